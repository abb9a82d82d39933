/*
 * Handles such as Range, Font and Worksheet carry shared pointers to one AppState and to the
 * BookState or SheetState they act on, so a change through one handle is seen through the others.
 * A typical automation call runs in a fixed order: check() refuses it after Quit, the arguments
 * are validated, the cell map or merge list is read or changed, and record() logs the call if
 * logging is on. Because validation comes before the change, a refused call leaves the sheet as it
 * was. Nothing reaches the disk until SetVisible(true) on a hidden instance runs handOver, which
 * passes the sheets to WriteXlsx and publishes the result. Ownership runs from application to
 * books to sheets with no pointer back, so the states are freed once the last handle goes.
 */
#include "platform/excel/object_model.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "platform/excel/xlsx_export.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace excel {

namespace fs = std::filesystem;

namespace detail {

struct SheetState {
    SheetData data;
};

// An empty path means the workbook was never handed over. Once set, it stays, and later hand-overs
// replace that same file. The number stays as assigned by Workbooks::Add, even when the file ends
// up under a later number.
struct BookState {
    int number = 0;
    std::string name;
    std::vector<std::shared_ptr<SheetState>> sheets;
    std::string path; // set once handed over
};

struct AppState {
    ExcelSettings settings;
    std::string folder;
    bool running = true;
    bool visible = false;
    // screenUpdating and displayAlerts are only stored and read back; no other step depends on
    // them.
    bool screenUpdating = true;
    bool displayAlerts = true;
    std::vector<std::shared_ptr<BookState>> books;
    std::vector<Operation> log;
    std::vector<std::string> written;

    // Handles outlive Quit because they share this state, so the flag has to be tested on use
    // rather than relying on the handles being gone.
    void check() const {
        if (!running) throw rtl::EOleException("Excel ya no está disponible: la aplicación se cerró");
    }
    // Callers invoke this after the work has succeeded, so a call that raised leaves no entry. It
    // does not test running itself.
    void record(std::string object, std::string member, OperationKind kind, rtl::Variant value) {
        if (settings.RecordOperations)
            log.push_back({std::move(object), std::move(member), kind, std::move(value)});
    }
};

} // namespace detail

using detail::AppState;
using detail::BookState;
using detail::SheetState;

namespace {

// Shared by the instances of the process, so two applications never give out the same number;
// atomic so that this also holds across threads. The first number is 1.
std::atomic<int> gWorkbookNumber{0};

int nextWorkbookNumber() {
    return ++gWorkbookNumber;
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", and 5.0 gives "5"
// without a decimal point.
std::string numberText(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// Spelling of a value in log lines and error messages, not what a cell displays. An array becomes
// its items joined by ", " without brackets, so the two arguments of a Range call read "B2", "D2",
// and nested arrays come out flat.
std::string variantText(const rtl::Variant& v) {
    switch (v.Type()) {
    case rtl::VarType::Empty:
        return "Empty";
    case rtl::VarType::Null:
        return "Null";
    case rtl::VarType::Boolean:
        return v.AsBoolean() ? "True" : "False";
    case rtl::VarType::SmallInt:
    case rtl::VarType::Integer:
    case rtl::VarType::Int64:
        return std::to_string(v.AsInt64());
    case rtl::VarType::Double:
        return numberText(v.AsDouble());
    case rtl::VarType::Currency:
        return numberText(v.AsCurrency().ToDouble());
    case rtl::VarType::Date: {
        int y, m, d, h, n, s, ms;
        rtl::DecodeDateTime(v.AsDateTime(), y, m, d, h, n, s, ms);
        char buf[64];
        // Milliseconds alone also select the long form, although they are not printed.
        if (h || n || s || ms)
            std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d %02d:%02d:%02d#", y, m, d, h, n, s);
        else
            std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d#", y, m, d);
        return buf;
    }
    case rtl::VarType::String:
        return "\"" + v.AsString() + "\"";
    case rtl::VarType::Array: {
        std::string s;
        for (const auto& item : v.Items())
            s += (s.empty() ? "" : ", ") + variantText(item);
        return s;
    }
    default:
        return v.TypeName();
    }
}

std::string rangeObject(const CellRect& area) {
    return "Range(" + RectName(area) + ")";
}

// Counts UTF-16 code units, the unit of Excel's cell text limit.
size_t utf16Length(const std::string& s) {
    // Assumes UTF-8. Continuation bytes (10xxxxxx) are skipped, so each character is counted at
    // its lead byte; a lead byte from 0xF0 up starts a character outside the basic plane, which
    // takes a surrogate pair. "é" (C3 A9) counts 1, an emoji (F0 ...) counts 2.
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

// Looks up without inserting, so reading a cell never adds it to the sheet's map. The result
// refers either to the map entry or to one shared default cell, hence no copy; don't hold it
// across a change that could erase the entry.
const Cell& cellOrDefault(const SheetData& data, CellRef ref) {
    static const Cell empty;
    auto it = data.Cells.find(ref);
    return it == data.Cells.end() ? empty : it->second;
}

// Visits row by row with both corners included; B2:C3 gives B2, C2, B3, C3.
template <class F> void forEachRef(const CellRect& area, F f) {
    for (int r = area.First.Row; r <= area.Last.Row; ++r)
        for (int c = area.First.Column; c <= area.Last.Column; ++c)
            f(CellRef{r, c});
}

// The value common to every cell of the area, or Null.
template <class Get> rtl::Variant common(const SheetData& data, const CellRect& area, Get get) {
    // Stays unset until the first cell is read. The area must hold at least one cell, because the
    // return below reads it without a test.
    std::optional<rtl::Variant> first;
    bool same = true;
    forEachRef(area, [&](CellRef ref) {
        if (!same) return;
        rtl::Variant v = get(cellOrDefault(data, ref));
        // Types are compared before values, so values of different types count as different even
        // if the Variant comparison would call them equal. After the first difference the walk
        // goes on but no longer calls get.
        if (!first)
            first = v;
        else if (first->Type() != v.Type() || *first != v)
            same = false;
    });
    return same ? *first : rtl::Variant::Null();
}

// Dates come back as their plain serial number, like any other number, so the caller cannot tell
// the two apart from the result. An empty cell gives an Empty variant.
rtl::Variant valueOf(const CellValue& v) {
    switch (v.Type) {
    case ValueType::Number:
    case ValueType::Date:
        return rtl::Variant(v.Number);
    case ValueType::Text:
        return rtl::Variant(v.Text);
    case ValueType::Boolean:
        return rtl::Variant(v.Number != 0);
    default:
        return rtl::Variant();
    }
}

// Refuses an area of more cells than a range may hold; `what` ends the message (" para combinarlo").
void checkRangeSize(const CellRect& area, const char* what = "") {
    // The product is widened first because a large rectangle overflows 32 bits: 1048576 rows by
    // 16384 columns is over 17 thousand million cells. Exactly MaxRangeCells still passes, so one
    // whole column is accepted and two (2097152 cells) are refused.
    if (static_cast<long long>(area.Rows()) * area.Columns() > MaxRangeCells)
        throw rtl::EOleException("El rango " + RectName(area) + " es demasiado grande" + what);
}

// Accepts three bytes of colour. ExcelColor(0, 0, 256) is 16777216, one past the top, and is
// refused.
void checkColor(int color) {
    if (color < 0 || color > 0xFFFFFF)
        throw rtl::EOleException("El color " + std::to_string(color) + " no es un color de Excel válido");
}

std::string defaultFileName(int number) {
    return "Libro" + std::to_string(number) + ".xlsx";
}

// The name is later joined to the output folder, so anything that could lead out of the folder is
// refused: a slash, "." or "..". A NUL is refused because system calls would stop reading the name
// there.
std::string fileNameFor(const ExcelSettings& settings, int number) {
    std::string name = settings.FileName ? settings.FileName(number) : defaultFileName(number);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw rtl::EOleException("El nombre de archivo \"" + name + "\" para el libro no es válido");
    return name;
}

// Creates missing parent folders too. Adding a file to a directory takes both write and search
// permission, hence W_OK | X_OK. Runs when an instance starts and again before a hand-over, since
// the folder may have changed in between.
void prepareFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        std::string why = ec ? ec.message() : std::strerror(errno ? errno : EACCES);
        throw rtl::EOleException("No se pudo iniciar Excel: la carpeta de salida \"" + folder +
                                 "\" no admite escritura (" + why + ")");
    }
}

// Writes the books in the order they were added. If one fails, the books before it are already
// published and keep their path, so the next attempt replaces their files instead of creating new
// ones.
void handOver(AppState& app) {
    prepareFolder(app.folder);
    for (auto& book : app.books) {
        // Pointers into the live sheets, not copies; the sheets must not change until WriteXlsx
        // returns.
        std::vector<const SheetData*> sheets;
        for (auto& s : book->sheets)
            sheets.push_back(&s->data);
        // Written whole under a temporary name, checked to the disk, and only then given its name.
        const std::string firstName =
            book->path.empty() ? (fs::path(app.folder) / fileNameFor(app.settings, book->number)).string()
                               : book->path;
        // Texts are read with the separators that the program writes numbers with.
        const NumberSpelling spelling{rtl::FormatSettings().DecimalSeparator, rtl::FormatSettings().ThousandSeparator};
        // Optional so that the object can be constructed inside the try block and still be there
        // for the publishing step after it.
        std::optional<rtl::PendingFile> file;
        try {
            file.emplace(firstName);
            file->WriteByName([&](const std::string& temp) { WriteXlsx(sheets, app.settings.Locale, spelling, temp); });
            file->Finish();
        } catch (const rtl::EOleException&) {
            throw;
        } catch (const rtl::Exception& e) {
            throw rtl::EOleException(e.Message()); // reaches the program as an automation error
        }
        if (!book->path.empty()) {
            // Handed over before: the same file shows the workbook as it stands now.
            file->Replace();
        } else {
            // A file already there is never replaced: the workbook takes the next number's name.
            std::string name = fileNameFor(app.settings, book->number);
            // A false result from PublishNew is taken to mean that the name is in use. With one
            // workbook and Libro1.xlsx already there, the next number is 2 and Libro2.xlsx is
            // tried; the workbook keeps the name Libro1, and the next one added becomes Libro3, as
            // number 2 is used up.
            for (int attempt = 0;; ++attempt) {
                std::string target = (fs::path(app.folder) / name).string();
                if (file->PublishNew(target)) {
                    book->path = target;
                    break;
                }
                std::string next = fileNameFor(app.settings, nextWorkbookNumber());
                // A FileName callback that ignores its number gives the same name again and would
                // loop for ever, so a repeated name ends the search; the attempt limit covers
                // callbacks that alternate between names in use.
                if (next == name || attempt > 10000)
                    throw rtl::EOleException("No se pudo guardar el libro: el archivo \"" + target +
                                             "\" ya existe");
                name = next;
            }
        }
        // Set only after publishing succeeded. A book handed over twice appears twice in this
        // list.
        app.written.push_back(book->path);
        if (app.settings.OnHandOver)
            app.settings.OnHandOver(book->path);
        else
            std::cout << "wrote: " << book->path << std::endl;
    }
}

} // namespace

std::string Operation::Text() const {
    switch (Kind) {
    case OperationKind::Call:
        // A call with an Empty value prints as "()", so no argument and an Empty argument look
        // alike here; a set or a get spells out "Empty".
        return Object + "." + Member + "(" + (Value.IsEmpty() ? "" : variantText(Value)) + ")";
    case OperationKind::Set:
        return Object + "." + Member + " := " + variantText(Value);
    case OperationKind::Get:
        return Object + "." + Member + " -> " + variantText(Value);
    }
    // Reached only by a Kind outside the enumerators.
    return Object + "." + Member;
}

ExcelSettings& Settings() {
    static ExcelSettings settings;
    return settings;
}

// A variable that is set but empty counts as unset and falls through to the default folder.
std::string ResolveOutputFolder(const ExcelSettings& settings) {
    if (!settings.OutputFolder.empty()) return settings.OutputFolder;
    if (const char* env = std::getenv("TOLVEX_OUT"); env && *env) return env;
    return "./tolvex-out/";
}

// ---- Interior

rtl::Variant Interior::Color() const {
    app_->check();
    rtl::Variant v = common(sheet_->data, area_, [](const Cell& c) {
        // An unfilled cell reads as white, so a range mixing unfilled cells and cells filled with
        // 0xFFFFFF reports 16777215, not Null.
        return rtl::Variant(c.InteriorColor ? *c.InteriorColor : DefaultInteriorColor);
    });
    app_->record(rangeObject(area_) + ".Interior", "Color", OperationKind::Get, v);
    return v;
}

void Interior::SetColor(int color) {
    app_->check();
    checkColor(color);
    // Indexing the map creates missing cells, so formatting a range adds an entry for each of its
    // cells, even those without a value.
    forEachRef(area_, [&](CellRef ref) { sheet_->data.Cells[ref].InteriorColor = color; });
    app_->record(rangeObject(area_) + ".Interior", "Color", OperationKind::Set, color);
}

// ---- Font

rtl::Variant Font::Color() const {
    app_->check();
    rtl::Variant v = common(sheet_->data, area_, [](const Cell& c) { return rtl::Variant(c.FontColor); });
    app_->record(rangeObject(area_) + ".Font", "Color", OperationKind::Get, v);
    return v;
}

void Font::SetColor(int color) {
    app_->check();
    checkColor(color);
    forEachRef(area_, [&](CellRef ref) { sheet_->data.Cells[ref].FontColor = color; });
    app_->record(rangeObject(area_) + ".Font", "Color", OperationKind::Set, color);
}

rtl::Variant Font::Bold() const {
    app_->check();
    rtl::Variant v = common(sheet_->data, area_, [](const Cell& c) { return rtl::Variant(c.Bold); });
    app_->record(rangeObject(area_) + ".Font", "Bold", OperationKind::Get, v);
    return v;
}

void Font::SetBold(bool bold) {
    app_->check();
    forEachRef(area_, [&](CellRef ref) { sheet_->data.Cells[ref].Bold = bold; });
    app_->record(rangeObject(area_) + ".Font", "Bold", OperationKind::Set, bold);
}

// ---- Range

rtl::Variant Range::MergeCells() const {
    app_->check();
    long long inside = 0, total = 0;
    forEachRef(area_, [&](CellRef ref) {
        ++total;
        for (const CellRect& m : sheet_->data.MergeAreas)
            if (m.Contains(ref)) {
                ++inside;
                // Stops at the first hit so that a cell is counted once.
                break;
            }
    });
    rtl::Variant v = inside == total ? rtl::Variant(true)
                     : inside == 0   ? rtl::Variant(false)
                                     : rtl::Variant::Null();
    app_->record(rangeObject(area_), "MergeCells", OperationKind::Get, v);
    return v;
}

// Keeps the rule that merged areas never overlap and never consist of a single cell, which
// SetValue2 and MergeAreaOf build on.
void Range::SetMergeCells(bool merge) {
    app_->check();
    auto& merges = sheet_->data.MergeAreas;
    if (merge) {
        // Merging takes in every merged area it overlaps.
        CellRect area = area_;
        // Repeats until nothing grows, because taking in one area can bring another into reach.
        // With A3:B3 and C2:C3 merged, merging B2:C2 first misses A3:B3, takes in C2:C3 to become
        // B2:C3, and on the second pass takes in A3:B3, ending as A2:C3.
        for (bool grown = true; grown;) {
            grown = false;
            for (const CellRect& m : merges)
                if (m.Intersects(area) && area.Union(m) != area) {
                    area = area.Union(m);
                    grown = true;
                }
        }
        // Tests the grown area, which can exceed the limit although the range itself did not, and
        // does so before any old merge is dropped.
        checkRangeSize(area, " para combinarlo");
        // The absorbed areas now lie wholly inside the new one and must go, or the list would hold
        // overlapping entries.
        std::erase_if(merges, [&](const CellRect& m) { return m.Intersects(area); });
        if (!area.IsSingleCell()) {
            merges.push_back(area);
            // Only the top-left value survives a merge; the other cells keep their formats.
            forEachRef(area, [&](CellRef ref) {
                if (ref == area.First) return;
                // Uses find so that clearing does not create entries for untouched cells.
                auto it = sheet_->data.Cells.find(ref);
                if (it != sheet_->data.Cells.end()) it->second.Value = CellValue{};
            });
        }
    } else {
        // A merged area goes as a whole even if the range touches just one of its cells. Values
        // dropped by the merge do not come back.
        std::erase_if(merges, [&](const CellRect& m) { return m.Intersects(area_); });
    }
    app_->record(rangeObject(area_), "MergeCells", OperationKind::Set, merge);
}

rtl::Variant Range::HorizontalAlignment() const {
    app_->check();
    rtl::Variant v =
        common(sheet_->data, area_, [](const Cell& c) { return rtl::Variant(c.HorizontalAlignment); });
    app_->record(rangeObject(area_), "HorizontalAlignment", OperationKind::Get, v);
    return v;
}

void Range::SetHorizontalAlignment(int alignment) {
    app_->check();
    switch (alignment) {
    case xlGeneral:
    case xlLeft:
    case xlCenter:
    case xlRight:
    case xlFill:
    case xlJustify:
    case xlCenterAcrossSelection:
    case xlDistributed:
        break;
    default:
        throw rtl::EOleException("La alineación horizontal " + std::to_string(alignment) + " no es válida");
    }
    forEachRef(area_, [&](CellRef ref) { sheet_->data.Cells[ref].HorizontalAlignment = alignment; });
    app_->record(rangeObject(area_), "HorizontalAlignment", OperationKind::Set, alignment);
}

rtl::Variant Range::NumberFormat() const {
    app_->check();
    rtl::Variant v = common(sheet_->data, area_, [](const Cell& c) { return rtl::Variant(c.NumberFormat); });
    app_->record(rangeObject(area_), "NumberFormat", OperationKind::Get, v);
    return v;
}

void Range::SetNumberFormat(const std::string& format) {
    app_->check();
    // The cells store what CheckNumberFormat returns, and NumberFormat() reads that back; the log
    // keeps the text as the caller passed it.
    std::string code = CheckNumberFormat(format, app_->settings.Locale);
    forEachRef(area_, [&](CellRef ref) { sheet_->data.Cells[ref].NumberFormat = code; });
    app_->record(rangeObject(area_), "NumberFormat", OperationKind::Set, format);
}

rtl::Variant Range::Value2() const {
    app_->check();
    const SheetData& data = sheet_->data;
    rtl::Variant v;
    if (area_.IsSingleCell()) {
        v = valueOf(cellOrDefault(data, area_.First).Value);
    } else {
        // Both array levels start at 1, hence the + 1 on the zero-based offsets: for B2:C3,
        // v[2][1] is the value of B3. Cells hidden under a merge read as Empty.
        v = rtl::Variant::CreateArray(1, area_.Rows());
        for (int r = 0; r < area_.Rows(); ++r) {
            rtl::Variant row = rtl::Variant::CreateArray(1, area_.Columns());
            for (int c = 0; c < area_.Columns(); ++c)
                row[c + 1] =
                    valueOf(cellOrDefault(data, {area_.First.Row + r, area_.First.Column + c}).Value);
            v[r + 1] = row;
        }
    }
    // For several cells the log gets Empty in place of the array; the caller still receives the
    // full array.
    app_->record(rangeObject(area_), "Value2", OperationKind::Get, area_.IsSingleCell() ? v : rtl::Variant());
    return v;
}

// Turns the argument into one CellValue first and then puts that same value into the range's
// cells. An array is refused by the default case, so cells cannot be given different values in one
// call.
void Range::SetValue2(const rtl::Variant& value) {
    app_->check();
    CellValue cv;
    switch (value.Type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null:
        // cv stays a default CellValue, which clears the cells; an empty string takes the same
        // route.
        break;
    case rtl::VarType::Boolean:
        // Booleans live in Number as 1 or 0, which valueOf turns back with != 0.
        cv = {ValueType::Boolean, value.AsBoolean() ? 1.0 : 0.0, ""};
        break;
    case rtl::VarType::SmallInt:
    case rtl::VarType::Integer:
    case rtl::VarType::Int64:
    case rtl::VarType::Double:
    case rtl::VarType::Currency: {
        double d = value.AsDouble();
        // NaN and the infinities are refused.
        if (!std::isfinite(d)) throw rtl::EOleException("El valor no es un número que Excel pueda guardar");
        cv = {ValueType::Number, d, ""};
        break;
    }
    case rtl::VarType::Date: {
        double serial = 0;
        if (!DateTimeToSerial(value.AsDateTime(), serial))
            throw rtl::EOleException("La fecha " + variantText(value) +
                                     " no se puede guardar en Excel: es anterior a 1900");
        cv = {ValueType::Date, serial, ""};
        break;
    }
    case rtl::VarType::String: {
        std::string s = value.AsString();
        if (utf16Length(s) > 32767)
            throw rtl::EOleException("El texto tiene más de 32767 caracteres, el máximo de una celda");
        if (!s.empty()) cv = {ValueType::Text, 0, std::move(s)};
        break;
    }
    default:
        throw rtl::EOleException(std::string("Un valor de tipo ") + value.TypeName() +
                                 " no se puede guardar en una celda");
    }

    // A value may cover whole merged areas only; each keeps it in its top-left cell.
    auto& merges = sheet_->data.MergeAreas;
    // The range must contain every merged area it touches. With B2:D2 merged, writing B2:D2 or
    // A1:E5 passes, but B2 or C2 alone raises. The test covers the whole list before the first
    // cell is written.
    for (const CellRect& m : merges)
        if (m.Intersects(area_) && area_.Union(m) != area_)
            throw rtl::EOleException("No se puede cambiar parte de una celda combinada (" + RectName(m) +
                                     ")");
    // Cells under a merge other than its top-left one are skipped and not created, so they stay
    // empty.
    forEachRef(area_, [&](CellRef ref) {
        for (const CellRect& m : merges)
            if (m.Contains(ref) && ref != m.First) return;
        Cell& cell = sheet_->data.Cells[ref];
        cell.Value = cv;
        // An explicit format set earlier wins. The date format then belongs to the cell and
        // remains when a later value replaces the date.
        if (cv.Type == ValueType::Date && cell.NumberFormat == "General")
            cell.NumberFormat = app_->settings.DefaultDateFormat;
    });
    app_->record(rangeObject(area_), "Value2", OperationKind::Set, value);
}

rtl::Variant Range::Text() const {
    app_->check();
    const auto& locale = app_->settings.Locale;
    // Compares displayed texts, not values, so 1.2 and 1.4 shown without decimals share the text
    // "1" and do not give Null.
    rtl::Variant v = common(sheet_->data, area_, [&](const Cell& c) {
        return rtl::Variant(FormatCellValue(c.NumberFormat, c.Value, locale));
    });
    app_->record(rangeObject(area_), "Text", OperationKind::Get, v);
    return v;
}

// ---- Worksheet

std::string Worksheet::Name() const {
    return sheet_->data.Name;
}

// Inside this class the name Range means the method, so the type has to be written excel::Range.
excel::Range Worksheet::Range(std::string_view cell1, std::string_view cell2) const {
    app_->check();
    CellRect area = SpanRect(cell1, cell2);
    checkRangeSize(area);
    app_->record("Worksheet(" + sheet_->data.Name + ")", "Range", OperationKind::Call,
                 rtl::Variant::ArrayOf({rtl::Variant(std::string(cell1)), rtl::Variant(std::string(cell2))}));
    return excel::Range(app_, sheet_, area);
}

excel::Range Worksheet::Range(std::string_view cell) const {
    app_->check();
    CellRect area = ParseRect(cell);
    checkRangeSize(area);
    app_->record("Worksheet(" + sheet_->data.Name + ")", "Range", OperationKind::Call,
                 rtl::Variant(std::string(cell)));
    return excel::Range(app_, sheet_, area);
}

// Data, CellAt and MergeAreaOf neither call check() nor record, so they still work after Quit and
// leave no trace in the log. The reference follows later changes and lasts as long as some handle
// keeps the sheet alive.
const SheetData& Worksheet::Data() const {
    return sheet_->data;
}

Cell Worksheet::CellAt(std::string_view address) const {
    CellRef ref;
    if (!TryParseCell(address, ref))
        throw rtl::EOleException("La dirección de celda \"" + std::string(address) + "\" no es válida");
    return cellOrDefault(sheet_->data, ref);
}

std::optional<CellRect> Worksheet::MergeAreaOf(std::string_view address) const {
    CellRef ref;
    if (!TryParseCell(address, ref))
        throw rtl::EOleException("La dirección de celda \"" + std::string(address) + "\" no es válida");
    // The first match is enough because merged areas do not overlap.
    for (const CellRect& m : sheet_->data.MergeAreas)
        if (m.Contains(ref)) return m;
    return std::nullopt;
}

// ---- Worksheets, Workbook, Workbooks

int Worksheets::Count() const {
    return static_cast<int>(book_->sheets.size());
}

Worksheet Worksheets::Item(const rtl::Variant& index) const {
    app_->check();
    std::shared_ptr<SheetState> found;
    if (index.IsString()) {
        std::string name = index.AsString();
        for (auto& s : book_->sheets)
            if (rtl::SameText(s->data.Name, name)) found = s;
    } else if (index.IsNumeric()) {
        double d = index.AsDouble();
        // The bounds are tested on the double before the cast, so a huge value or NaN is never
        // converted to an index. 1 picks the first sheet; 0 and 1.5 are refused.
        if (d >= 1 && d <= static_cast<double>(book_->sheets.size()) && d == std::floor(d))
            found = book_->sheets[static_cast<size_t>(d) - 1];
    }
    if (!found) throw rtl::EOleException("Subíndice fuera del intervalo: no hay hoja " + variantText(index));
    app_->record("Worksheets", "Item", OperationKind::Call, index);
    return Worksheet(app_, found);
}

std::string Workbook::Name() const {
    return book_->name;
}

excel::Worksheets Workbook::Worksheets() const {
    return excel::Worksheets(app_, book_);
}

std::string Workbook::WrittenPath() const {
    return book_->path;
}

int Workbooks::Count() const {
    return static_cast<int>(app_->books.size());
}

// Templates are checked before a number is drawn, so a refused call leaves no gap in the
// numbering. A book added while the application is visible is not written until it is hidden and
// shown again.
Workbook Workbooks::Add(const rtl::Variant& templ) {
    app_->check();
    if (!templ.IsEmpty()) {
        if (!templ.IsNumeric())
            throw rtl::EOleException("No se admiten plantillas de archivo para un libro nuevo: " +
                                     variantText(templ));
        if (templ.AsDouble() != xlWBATWorksheet)
            throw rtl::EOleException("La plantilla de libro " + variantText(templ) + " no se admite");
    }
    auto book = std::make_shared<BookState>();
    book->number = nextWorkbookNumber();
    book->name = "Libro" + std::to_string(book->number);
    auto sheet = std::make_shared<SheetState>();
    sheet->data.Name = "Hoja1";
    book->sheets.push_back(sheet);
    app_->books.push_back(book);
    app_->record("Workbooks", "Add", OperationKind::Call, templ);
    return Workbook(app_, book);
}

Workbook Workbooks::Item(int index) const {
    app_->check();
    if (index < 1 || index > Count())
        throw rtl::EOleException("Subíndice fuera del intervalo: no hay libro " + std::to_string(index));
    app_->record("Workbooks", "Item", OperationKind::Call, index);
    return Workbook(app_, app_->books[index - 1]);
}

// ---- ExcelApplication

ExcelApplication::ExcelApplication() : ExcelApplication(Settings()) {}

// The folder is settled here once; changing the settings or the environment variable later does
// not move this instance's output. An unusable folder makes construction fail, before any work is
// put into a workbook.
ExcelApplication::ExcelApplication(const ExcelSettings& settings) : app_(std::make_shared<AppState>()) {
    app_->settings = settings;
    app_->folder = ResolveOutputFolder(settings);
    prepareFolder(app_->folder);
}

excel::Workbooks ExcelApplication::Workbooks() const {
    app_->check();
    return excel::Workbooks(app_);
}

bool ExcelApplication::ScreenUpdating() const {
    app_->check();
    app_->record("Application", "ScreenUpdating", OperationKind::Get, app_->screenUpdating);
    return app_->screenUpdating;
}

void ExcelApplication::SetScreenUpdating(bool value) {
    app_->check();
    app_->screenUpdating = value;
    app_->record("Application", "ScreenUpdating", OperationKind::Set, value);
}

bool ExcelApplication::Visible() const {
    app_->check();
    app_->record("Application", "Visible", OperationKind::Get, app_->visible);
    return app_->visible;
}

void ExcelApplication::SetVisible(bool value) {
    app_->check();
    // Only the step from hidden to visible writes; setting true again does nothing. The flag is
    // set after handOver returns, so a failure leaves it false and the call can be repeated.
    // Hiding and showing again rewrites the books to their existing paths.
    if (value && !app_->visible) handOver(*app_);
    app_->visible = value;
    app_->record("Application", "Visible", OperationKind::Set, value);
}

bool ExcelApplication::DisplayAlerts() const {
    app_->check();
    app_->record("Application", "DisplayAlerts", OperationKind::Get, app_->displayAlerts);
    return app_->displayAlerts;
}

void ExcelApplication::SetDisplayAlerts(bool value) {
    app_->check();
    app_->displayAlerts = value;
    app_->record("Application", "DisplayAlerts", OperationKind::Set, value);
}

// Writes nothing. Other handles to this instance raise on their next checked call, and so does a
// second Quit.
void ExcelApplication::Quit() {
    app_->check();
    app_->record("Application", "Quit", OperationKind::Call, rtl::Variant());
    app_->running = false;
    app_->visible = false;
}

bool ExcelApplication::Running() const {
    return app_->running;
}

// Refers to the live log: a later recorded call can move its elements, so don't keep iterators or
// element references across calls. WrittenFiles returns a copy instead.
const std::vector<Operation>& ExcelApplication::Operations() const {
    return app_->log;
}

std::vector<std::string> ExcelApplication::WrittenFiles() const {
    return app_->written;
}

const ExcelSettings& ExcelApplication::InstanceSettings() const {
    return app_->settings;
}

} // namespace excel
