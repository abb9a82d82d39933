/*
 * Holds the state of a data grid: its columns, options, colours and the data source it shows. The
 * grid owns its column list, which owns the columns, while the data source is only referenced and
 * is forgotten when it is removed. Changing the source through SetDataSource reports a change of
 * items to the peer; the public fields are plain data and report nothing when written.
 */
#pragma once
// The data grid with its columns.
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/db.h"

namespace vcl {

struct TColumnTitle {
    std::string Caption;
    TAlignment Alignment = TAlignment::LeftJustify;
    TFont Font;
};

class TColumn {
public:
    std::string FieldName;
    TColumnTitle Title;
    int Width = 0; // 0: sized to its title and data on screen
    bool Visible = true;
    bool ReadOnly = false;
    TColor Color = clWindow;
    TAlignment Alignment = TAlignment::LeftJustify;
    // Position in the list, written by Add and Delete; assigning it does not move the column.
    int Index = 0;
};

class TDBGridColumns {
public:
    int Count() const { return static_cast<int>(columns_.size()); }
    TColumn& Add();
    TColumn& Items(int index);
    TColumn& operator[](int index) { return Items(index); }
    void Delete(int index);
    // Destroys the columns, so references obtained from Add or Items are dead afterwards.
    void Clear() { columns_.clear(); }
    // The column showing `fieldName` (compared without case), or nullptr.
    TColumn* FindByFieldName(const std::string& fieldName);

private:
    // Held by pointer so that a TColumn reference stays valid when the vector grows or another
    // column is deleted.
    std::vector<std::unique_ptr<TColumn>> columns_;
};

enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
    dgTitleClick = 1u << 13,
    dgTitleHotTrack = 1u << 14,
};
using TDBGridOptions = unsigned;

using TColumnEvent = std::function<void(TColumn* Column)>;

class TCustomDBGrid : public TWinControl {
    VCL_CLASS(TCustomDBGrid, TWinControl)
    explicit TCustomDBGrid(TComponent* AOwner);
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDBGridColumns& Columns() { return columns_; }
    // The options are single bits joined with OR; test one with Options & dgTitles.
    TDBGridOptions Options = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                             dgTabs | dgConfirmDelete | dgCancelOnExit;
    bool ReadOnly = false;
    TFont TitleFont;
    TColor FixedColor = clBtnFace;
    int SelectedIndex = 0;
    TColumnEvent OnTitleClick;
    // The background of the row `recNo` (1-based) as the grid paints it; `focused` for the current row.
    virtual TColor RowColor(int recNo, bool focused) const {
        (void)recNo;
        // This default ignores recNo; an override can use it to colour rows individually.
        return focused ? clHighlight : clWindow;
    }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSource* dataSource_ = nullptr;
    TDBGridColumns columns_;
};

class TDBGrid : public TCustomDBGrid {
    VCL_CLASS(TDBGrid, TCustomDBGrid)
    explicit TDBGrid(TComponent* AOwner) : TCustomDBGrid(AOwner) {}
};

} // namespace vcl
