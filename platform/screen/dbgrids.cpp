// Peer of the data grid: a table over the rows of the grid's dataset, with the grid's columns, its
// row and focus colours, the current record as the dataset's, and Tab kept by the grid itself. The
// columns keep their titles while the dataset is closed and are sized to their title and data.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/data/dataset.h"
#include "platform/screen/peer_base.h"
#include "platform/vcl/dbgrids.h"

namespace screen {

namespace {

// `preferred` when it reads on `back`, otherwise black or white, whichever reads.
QColor readableOn(const QColor& back, const QColor& preferred) {
    auto luma = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
    if (std::abs(luma(preferred) - luma(back)) >= 100) return preferred;
    return luma(back) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(vcl::TCustomDBGrid& grid) : grid_(grid) {}

    data::TDataSet* dataset() const {
        vcl::TDataSource* source = grid_.DataSource();
        return source ? source->DataSet() : nullptr;
    }

    // Takes the columns and the row count again and forgets the texts read so far. A closed dataset
    // keeps the columns of its persistent fields, with no rows.
    void reload() {
        beginResetModel();
        rows_.clear();
        fields_.clear();
        titles_.clear();
        widths_.clear();
        rowCount_ = 0;
        data::TDataSet* ds = dataset();
        if (ds) {
            vcl::TDBGridColumns& columns = grid_.Columns();
            if (columns.Count() > 0) {
                for (int i = 0; i < columns.Count(); ++i) {
                    vcl::TColumn& c = columns[i];
                    data::TField* f = ds->FindField(c.FieldName);
                    if (!c.Visible || (f && !f->Visible)) continue;
                    fields_.push_back(c.FieldName);
                    titles_.push_back(c.Title.Caption.empty() ? (f ? f->DisplayLabel() : c.FieldName)
                                                              : c.Title.Caption);
                    widths_.push_back(c.Width);
                }
            } else {
                for (int i = 0; i < ds->FieldCount(); ++i) {
                    const data::TField& f = ds->Fields(i);
                    if (!f.Visible) continue;
                    fields_.push_back(f.FieldName);
                    titles_.push_back(f.DisplayLabel());
                    widths_.push_back(0);
                }
            }
            if (ds->Active()) rowCount_ = ds->RecordCount();
        }
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rowCount_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(fields_.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Horizontal)
            return section >= 0 && section < static_cast<int>(titles_.size()) ? qs(titles_[section]) : QVariant();
        return QVariant();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int recNo = index.row() + 1;
        data::TDataSet* ds = dataset();
        const bool focused = ds && ds->Active() && ds->RecNo() == recNo;
        switch (role) {
        case Qt::DisplayRole: {
            const std::vector<std::string>* row = rowTexts(index.row());
            if (!row || index.column() >= static_cast<int>(row->size())) return {};
            return qs((*row)[static_cast<size_t>(index.column())]);
        }
        case Qt::BackgroundRole: {
            QColor c = toQColor(grid_.RowColor(recNo, focused));
            if (!c.isValid()) c = QColor(Qt::white);
            return c;
        }
        case Qt::ForegroundRole: {
            QColor back = toQColor(grid_.RowColor(recNo, focused));
            if (!back.isValid()) back = QColor(Qt::white);
            const QPalette palette = QApplication::palette();
            // A brush: the item delegate takes the text colour only as one.
            return QBrush(readableOn(back, palette.color(focused ? QPalette::HighlightedText : QPalette::Text)));
        }
        default:
            return {};
        }
    }

    const std::vector<std::string>& fields() const { return fields_; }
    int designedWidth(int column) const {
        return column < static_cast<int>(widths_.size()) ? widths_[static_cast<size_t>(column)] : 0;
    }

    bool reading() const { return reading_; }

private:
    // The texts of a row, read from the dataset the first time the row is painted (with those after it,
    // in one pass); the current record is restored and the grid's own notifications ignored meanwhile.
    const std::vector<std::string>* rowTexts(int row) const {
        if (auto it = rows_.find(row); it != rows_.end()) return &it->second;
        data::TDataSet* ds = dataset();
        if (!ds || !ds->Active() || ds->State() != data::TDataSetState::Browse || reading_) return nullptr;
        reading_ = true;
        ds->DisableControls();
        const int keep = ds->RecNo();
        try {
            const int last = std::min(rowCount_, row + 60);
            for (int r = row; r < last; ++r) {
                if (rows_.count(r)) continue;
                ds->SetRecNo(r + 1);
                std::vector<std::string> texts;
                for (const std::string& name : fields_) {
                    data::TField* f = ds->FindField(name);
                    texts.push_back(f ? f->DisplayText() : std::string());
                }
                rows_.emplace(r, std::move(texts));
            }
            if (keep > 0) ds->SetRecNo(keep);
        } catch (...) {
            // A row that cannot be read shows empty.
        }
        ds->EnableControls();
        reading_ = false;
        auto it = rows_.find(row);
        return it == rows_.end() ? nullptr : &it->second;
    }

    vcl::TCustomDBGrid& grid_;
    std::vector<std::string> fields_, titles_;
    std::vector<int> widths_;
    int rowCount_ = 0;
    mutable std::map<int, std::vector<std::string>> rows_;
    mutable bool reading_ = false;
};

// A grid with Tab navigation keeps Tab and Shift+Tab for its cells; from its last cell (its first,
// going back), or when it has none, they go on to the form's next (previous) control.
class GridView : public QTableView {
public:
    explicit GridView(vcl::TCustomDBGrid& grid) : grid_(grid) {}

protected:
    bool focusNextPrevChild(bool next) override {
        if (!tabKeyNavigation()) return QTableView::focusNextPrevChild(next);
        if (atEdge(next)) {
            MoveFocusOn(grid_, next);
            return true;
        }
        QTableView::focusNextPrevChild(next);
        if (!hasFocus()) setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    // Whether Tab (Shift+Tab) has no cell left to go to.
    bool atEdge(bool next) const {
        const QAbstractItemModel* m = model();
        const int rows = m ? m->rowCount() : 0;
        int first = -1, last = -1;
        for (int v = 0; m && v < m->columnCount(); ++v) {
            const int logical = horizontalHeader()->logicalIndex(v);
            if (isColumnHidden(logical)) continue;
            if (first < 0) first = logical;
            last = logical;
        }
        if (rows == 0 || first < 0) return true;
        const QModelIndex current = currentIndex();
        if (!current.isValid()) return false;
        return next ? current.row() == rows - 1 && current.column() == last
                    : current.row() == 0 && current.column() == first;
    }

    vcl::TCustomDBGrid& grid_;
};

class GridPeer : public ControlPeer {
public:
    explicit GridPeer(vcl::TCustomDBGrid& grid)
        : ControlPeer(grid, new GridView(grid)), grid_(grid), model_(new GridModel(grid)) {
        model_->setParent(guard());
        table()->setModel(model_);
        table()->setSelectionMode(QAbstractItemView::NoSelection);
        table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table()->setTabKeyNavigation((grid.Options & vcl::dgTabs) != 0);
        table()->verticalHeader()->setDefaultSectionSize(18);
        table()->verticalHeader()->setVisible((grid.Options & vcl::dgIndicator) != 0);
        table()->horizontalHeader()->setVisible((grid.Options & vcl::dgTitles) != 0);
        // Sizing a column to its data reads the rows in view and some around them, not the whole set.
        table()->horizontalHeader()->setResizeContentsPrecision(200);
        QObject::connect(table(), &QTableView::pressed, guard(), [this](const QModelIndex& index) {
            data::TDataSet* ds = model_->dataset();
            if (updating_ || !ds || !ds->Active() || ds->State() != data::TDataSetState::Browse) return;
            userAction([&] {
                grid_.CheckUserAction("elegir una fila de");
                ds->SetRecNo(index.row() + 1);
            });
        });
        poll_.setInterval(300);
        QObject::connect(&poll_, &QTimer::timeout, guard(), [this] {
            if (model_->dataset() != linked_) relink();
        });
        poll_.start();
    }

    ~GridPeer() override { unlink(); }

protected:
    QTableView* table() const { return static_cast<QTableView*>(widget_.data()); }

    void update(vcl::TPeerChange change) override {
        if (change == vcl::TPeerChange::Items) relink();
    }
    void applyColor() override {
        ControlPeer::applyColor();
        if (table()) table()->viewport()->update();
    }

private:
    void relink() {
        unlink();
        linked_ = model_->dataset();
        if (linked_)
            linkId_ = linked_->AddDataLink([this](data::TDataSet&, data::TDataEvent event) { onData(event); });
        reload();
    }
    void unlink() {
        if (linked_ && linkId_ >= 0) linked_->RemoveDataLink(linkId_);
        linked_ = nullptr;
        linkId_ = -1;
    }
    void onData(data::TDataEvent event) {
        if (model_->reading()) return;
        if (event == data::TDataEvent::DataSetScroll) {
            scrollPending_ = true;
        } else {
            reloadPending_ = true;
        }
        if (!scheduled_) {
            scheduled_ = true;
            QTimer::singleShot(0, guard(), [this] {
                scheduled_ = false;
                if (reloadPending_) reload();
                else if (scrollPending_) showCurrent();
                reloadPending_ = scrollPending_ = false;
            });
        }
    }
    void reload() {
        if (!table()) return;
        model_->reload();
        // The columns are sized to their titles and data when they change and when rows come after
        // none, as a data grid does; a designed width wins; a resize by the user stays meanwhile.
        const bool rows = model_->rowCount({}) > 0;
        if (model_->fields() != sizedFields_ || (rows && !sizedWithRows_)) {
            for (int c = 0; c < model_->columnCount({}); ++c) {
                if (int w = model_->designedWidth(c); w > 0) {
                    table()->setColumnWidth(c, w);
                } else {
                    table()->resizeColumnToContents(c);
                    table()->setColumnWidth(c, std::min(table()->columnWidth(c), kWidestColumn));
                }
            }
            sizedFields_ = model_->fields();
            sizedWithRows_ = rows;
        }
        if (!rows) sizedWithRows_ = false;
        showCurrent();
    }
    void showCurrent() {
        if (!table()) return;
        data::TDataSet* ds = model_->dataset();
        if (ds && ds->Active() && ds->RecNo() > 0 && model_->columnCount({}) > 0)
            table()->scrollTo(model_->index(ds->RecNo() - 1, 0));
        table()->viewport()->update();
    }

    vcl::TCustomDBGrid& grid_;
    GridModel* model_;
    data::TDataSet* linked_ = nullptr;
    int linkId_ = -1;
    QTimer poll_;
    bool scheduled_ = false, reloadPending_ = false, scrollPending_ = false;
    std::vector<std::string> sizedFields_;
    bool sizedWithRows_ = false;
    static constexpr int kWidestColumn = 320;
};

} // namespace

void RegisterDbGridsPeers(PeerRegistry& r) {
    r.add("TCustomDBGrid", [](vcl::TControl& c) {
        return std::make_unique<GridPeer>(static_cast<vcl::TCustomDBGrid&>(c));
    });
}

} // namespace screen
