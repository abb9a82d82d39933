#pragma once
// The spreadsheet automation object model, kept in memory: an application instance with its workbooks,
// worksheets and ranges. When the application becomes visible its workbooks are handed to the user:
// written as .xlsx files to the output folder and announced.
//
// Objects are handles: copies refer to the same object, as automation references do. Automation calls
// can be recorded in order (ExcelSettings::RecordOperations, Operations()), and every cell can be
// inspected (Worksheet::Data()).
// A refused call raises rtl::EOleException.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/address.h"
#include "platform/excel/number_format.h"
#include "platform/rtl/variant.h"

namespace excel {

// Constants of the automation model.
constexpr int xlWBATWorksheet = -4167; // workbook template: one worksheet
// Horizontal alignments.
constexpr int xlGeneral = 1;
constexpr int xlLeft = -4131;
constexpr int xlCenter = -4108;
constexpr int xlRight = -4152;
constexpr int xlFill = 5;
constexpr int xlJustify = -4130;
constexpr int xlCenterAcrossSelection = 7;
constexpr int xlDistributed = -4117;

// Colours are Excel colour numbers: red in the low byte, green in the middle, blue in the high byte.
constexpr int ExcelColor(int red, int green, int blue) {
    return red | (green << 8) | (blue << 16);
}
constexpr int DefaultInteriorColor = 0xFFFFFF; // what Interior.Color reads for a cell without fill

// A range may not hold more cells than this (a whole column); larger ranges are refused.
constexpr long long MaxRangeCells = 1048576;

// What one cell holds.
struct Cell {
    CellValue Value;
    std::string NumberFormat = "General";
    std::optional<int> InteriorColor; // no fill when empty
    int FontColor = 0;                // automatic (black)
    bool Bold = false;
    int HorizontalAlignment = xlGeneral;
    bool operator==(const Cell&) const = default;
};

struct SheetData {
    std::string Name;
    std::map<CellRef, Cell> Cells; // only cells that were touched
    std::vector<CellRect> MergeAreas;
};

enum class OperationKind { Call, Set, Get };

// One automation call, as the caller made it.
struct Operation {
    std::string Object; // "Application", "Workbooks", "Workbook(Libro1)", "Worksheets", "Worksheet(Hoja1)",
                        // "Range(B2:D2)", "Range(B2:D2).Interior", "Range(B2:D2).Font"
    std::string Member; // "Add", "Item", "Range", "MergeCells", "Color", "Bold", "Value2", "Text", ...
    OperationKind Kind = OperationKind::Call;
    rtl::Variant Value; // the argument(s) of a call or a set (several as an array), the result of a get
    // A readable line: Range(B2:D2).MergeCells := True, Worksheet(Hoja1).Range("B2", "D2"),
    // Range(B2).Text -> "00123".
    std::string Text() const;
};

// Process-wide settings of new application instances (each instance keeps a copy from its start).
struct ExcelSettings {
    std::string OutputFolder; // empty: the TOLVEX_OUT environment variable, else "./tolvex-out/"
    // The file name of the workbook with the given number; empty: "Libro<N>.xlsx". It must be a plain
    // file name (no folder part).
    std::function<std::string(int number)> FileName;
    // Called with the path of each file handed over; empty: prints "wrote: PATH" to standard output.
    std::function<void(const std::string& path)> OnHandOver;
    // Keep the record of automation calls (Operations()). Off by default: a long export makes millions
    // of calls; tests that check the order of calls switch it on.
    bool RecordOperations = false;
    FormatLocale Locale;                          // notation of number formats and of displayed texts
    std::string DefaultDateFormat = "dd/mm/yyyy"; // what a date gets in a cell formatted "General"
};
ExcelSettings& Settings();
// The folder that the settings name.
std::string ResolveOutputFolder(const ExcelSettings& settings);

namespace detail {
struct AppState;
struct BookState;
struct SheetState;
} // namespace detail

class Interior {
public:
    rtl::Variant Color() const; // Null when the cells differ
    void SetColor(int color);

private:
    friend class Range;
    Interior(std::shared_ptr<detail::AppState> app, std::shared_ptr<detail::SheetState> sheet, CellRect area)
        : app_(std::move(app)), sheet_(std::move(sheet)), area_(area) {}
    std::shared_ptr<detail::AppState> app_;
    std::shared_ptr<detail::SheetState> sheet_;
    CellRect area_;
};

class Font {
public:
    rtl::Variant Color() const; // Null when the cells differ
    void SetColor(int color);
    rtl::Variant Bold() const; // Null when the cells differ
    void SetBold(bool bold);

private:
    friend class Range;
    Font(std::shared_ptr<detail::AppState> app, std::shared_ptr<detail::SheetState> sheet, CellRect area)
        : app_(std::move(app)), sheet_(std::move(sheet)), area_(area) {}
    std::shared_ptr<detail::AppState> app_;
    std::shared_ptr<detail::SheetState> sheet_;
    CellRect area_;
};

class Range {
public:
    CellRect Area() const { return area_; }
    std::string Address() const { return RectName(area_); } // "B2" or "B2:D4"

    // True when the range lies within merged areas, false when it touches none, Null when mixed.
    rtl::Variant MergeCells() const;
    // True merges the range (and any merged area it overlaps) into one, keeping the value of the
    // top-left cell only; false unmerges every merged area the range touches.
    void SetMergeCells(bool merge);

    excel::Interior Interior() const { return excel::Interior(app_, sheet_, area_); }
    excel::Font Font() const { return excel::Font(app_, sheet_, area_); }

    rtl::Variant HorizontalAlignment() const;
    void SetHorizontalAlignment(int alignment); // one of the xl... alignment constants

    rtl::Variant NumberFormat() const;
    void SetNumberFormat(const std::string& format); // in the locale's notation; "" is "General"

    // One cell: Empty, a double (numbers and dates, as serials), a string or a Boolean. Several cells:
    // a 1-based array of rows, each a 1-based array of values.
    rtl::Variant Value2() const;
    // A text (the empty text empties the cells), a number, a date (rtl::TDateTime, kept as Excel's
    // serial; a cell formatted "General" takes the default date format) or a Boolean; Empty or Null
    // clears. Texts are kept as texts whatever they look like.
    void SetValue2(const rtl::Variant& value);

    // What the cell displays after number formatting; for several cells the common text, or Null.
    rtl::Variant Text() const;

private:
    friend class Worksheet;
    Range(std::shared_ptr<detail::AppState> app, std::shared_ptr<detail::SheetState> sheet, CellRect area)
        : app_(std::move(app)), sheet_(std::move(sheet)), area_(area) {}
    std::shared_ptr<detail::AppState> app_;
    std::shared_ptr<detail::SheetState> sheet_;
    CellRect area_;
};

class Worksheet {
public:
    std::string Name() const;
    // The rectangle spanned by two addresses in A1 notation, in either order.
    excel::Range Range(std::string_view cell1, std::string_view cell2) const;
    // One address: a cell ("B2") or a rectangle ("B2:D4").
    excel::Range Range(std::string_view cell) const;

    // The model, for inspection.
    const SheetData& Data() const;
    // The cell as it stands (a default cell when never touched); throws for a bad address.
    Cell CellAt(std::string_view address) const;
    // The merged area holding the cell, if any.
    std::optional<CellRect> MergeAreaOf(std::string_view address) const;

private:
    friend class Worksheets;
    Worksheet(std::shared_ptr<detail::AppState> app, std::shared_ptr<detail::SheetState> sheet)
        : app_(std::move(app)), sheet_(std::move(sheet)) {}
    std::shared_ptr<detail::AppState> app_;
    std::shared_ptr<detail::SheetState> sheet_;
};

class Worksheets {
public:
    int Count() const;
    // By 1-based position or by name.
    Worksheet Item(const rtl::Variant& index) const;

private:
    friend class Workbook;
    Worksheets(std::shared_ptr<detail::AppState> app, std::shared_ptr<detail::BookState> book)
        : app_(std::move(app)), book_(std::move(book)) {}
    std::shared_ptr<detail::AppState> app_;
    std::shared_ptr<detail::BookState> book_;
};

class Workbook {
public:
    std::string Name() const; // "Libro<N>"
    excel::Worksheets Worksheets() const;
    std::string WrittenPath() const; // the file it was handed over as; empty before

private:
    friend class Workbooks;
    Workbook(std::shared_ptr<detail::AppState> app, std::shared_ptr<detail::BookState> book)
        : app_(std::move(app)), book_(std::move(book)) {}
    std::shared_ptr<detail::AppState> app_;
    std::shared_ptr<detail::BookState> book_;
};

class Workbooks {
public:
    int Count() const;
    // A new workbook: the template xlWBATWorksheet (or none) gives one worksheet; others are refused.
    Workbook Add(const rtl::Variant& templ = rtl::Variant());
    Workbook Item(int index) const; // 1-based

private:
    friend class ExcelApplication;
    explicit Workbooks(std::shared_ptr<detail::AppState> app) : app_(std::move(app)) {}
    std::shared_ptr<detail::AppState> app_;
};

// An application instance. Constructing one starts a new instance (never an existing one): hidden,
// with no workbook. It raises rtl::EOleException when it cannot start (an unusable output folder).
class ExcelApplication {
public:
    ExcelApplication(); // with a copy of Settings()
    explicit ExcelApplication(const ExcelSettings& settings);

    excel::Workbooks Workbooks() const;

    bool ScreenUpdating() const;
    void SetScreenUpdating(bool value);
    // Becoming visible hands the workbooks over to the user (written and announced); a failure to write
    // raises and leaves the instance hidden.
    bool Visible() const;
    void SetVisible(bool value);
    bool DisplayAlerts() const;
    void SetDisplayAlerts(bool value);
    // Ends the instance. Workbooks never handed over are discarded; files already written stay.
    void Quit();

    // Inspection.
    bool Running() const;                             // false after Quit
    const std::vector<Operation>& Operations() const; // empty unless RecordOperations was on at the start
    std::vector<std::string> WrittenFiles() const;    // in hand-over order
    const ExcelSettings& InstanceSettings() const;

private:
    std::shared_ptr<detail::AppState> app_;
};

} // namespace excel
