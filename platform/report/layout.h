#pragma once
// A report layout: one page with its bands and their objects, read from the layout's JSON text.
// Objects keep what handlers set on them (text, visibility) for as long as the layout is loaded.
//
// The JSON text (sizes in mm, fonts in points):
//   {"name": "frxRptNmRresu", "title": "...", "printer": "Por defecto",
//    "dataSets": ["QryGnEmpre", "QryNmRpren"],
//    "variables": [{"name": "gSmCodEmpr", "category": " Reporte", "value": ""}],
//    "page": {"width": 215.9, "height": 300, "orientation": "portrait", "margins": 10,
//             "onBeforePrint": "Page1OnBeforePrint"},
//    "font": {"name": "Arial", "size": 8},                      (default for every memo)
//    "bands": [{"type": "pageHeader" | "columnHeader" | "groupHeader" | "masterData" | "groupFooter"
//                       | "reportSummary" | "pageFooter",
//               "name": "GroupHeader1", "height": 5, "visible": true,
//               "condition": "QryNmRpren.\"TIP_CONC\"",            (group header)
//               "dataSet": "QryNmRpren",                            (master data)
//               "onBeforePrint": "...", "onAfterPrint": "...", "font": {...},
//               "objects": [...]}]}
// Group headers stand before their master band, outermost first; group footers after it, innermost
// first. Objects: {"type": "memo" | "line" | "rectangle" | "picture", "name", "left", "top", "width",
// "height", "visible"}; memos add "text", "font" {"name", "size", "bold", "italic", "underline",
// "color"}, "hAlign" (left, center, right, justify), "vAlign" (top, center, bottom), "frame" ("ltrb"
// or {"left", "top", "right", "bottom", "all", "width", "color"}), "fill", "wordWrap", "growToFit",
// "allowHtml", "displayFormat" ("%2.2n", "#,##0.00" or {"kind": "date", "format": "dd/mm/yyyy"}) and
// "highlight" {"condition", "fill", "fontColor"}; lines and rectangles "color", "lineWidth" (and
// "fill"); pictures "dataSet", "dataField", "center", "keepAspectRatio", "frame". Colours are
// "#RRGGBB", a name ("clHotLight", "cl3DLight", "clSilver", ...) or the integer the original layouts
// stored (blue in the high byte: 15329769 is light grey).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Colours are 0xRRGGBB.
using Color = uint32_t;

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

struct Font {
    std::string family = "Arial";
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Color color = 0x000000;
    bool operator==(const Font&) const = default;
};

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.26; // mm
    Color color = 0x000000;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame&) const = default;
};

class Band;
class Memo;

// Anything with a name and a visibility that a handler may change.
class ReportComponent {
public:
    explicit ReportComponent(std::string name) : name_(std::move(name)) {}
    virtual ~ReportComponent() = default;
    const std::string& name() const { return name_; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

private:
    std::string name_;
    bool visible_ = true;
};

enum class ObjectKind { Memo, Line, Rectangle, Picture };

class ReportObject : public ReportComponent {
public:
    ReportObject(ObjectKind kind, std::string name) : ReportComponent(std::move(name)), kind_(kind) {}
    ObjectKind kind() const { return kind_; }
    Memo* asMemo();
    // Position inside the band, mm.
    double left = 0, top = 0, width = 0, height = 0;
    Band* band = nullptr;

private:
    ObjectKind kind_;
};

// How a bracketed value is turned into text when the memo gives a format: a pattern that starts with
// "%" goes through Format ("%2.2n"), any other through FormatFloat ("#,##0.00"); the date kind through
// FormatDateTime. Only numbers (and dates for the date kind) are formatted; texts print as they are.
struct DisplayFormat {
    enum class Kind { None, Numeric, Date };
    Kind kind = Kind::None;
    std::string format;
};

struct Highlight {
    std::string condition; // an expression; the fill and font colour apply while it is true
    std::optional<Color> fill;
    std::optional<Color> fontColor;
};

class Memo : public ReportObject {
public:
    explicit Memo(std::string name) : ReportObject(ObjectKind::Memo, std::move(name)) {}

    // The text as the layout holds it: literal text with [expressions].
    const std::string& text() const { return text_; }
    // Text set by a handler prints as it stands, never evaluated again.
    void setText(std::string text) {
        text_ = std::move(text);
        literal_ = true;
    }
    bool textIsLiteral() const { return literal_; }
    // Layout loading only: text with expressions.
    void setLayoutText(std::string text) {
        text_ = std::move(text);
        literal_ = false;
    }

    Font font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    Frame frame;
    std::optional<Color> fill;
    bool wordWrap = true;
    bool growToFit = false;
    bool allowHtml = false;
    DisplayFormat displayFormat;
    std::optional<Highlight> highlight;

private:
    std::string text_;
    bool literal_ = false;
};

class LineObject : public ReportObject {
public:
    explicit LineObject(std::string name) : ReportObject(ObjectKind::Line, std::move(name)) {}
    // From (left, top) to (left + width, top + height).
    Color color = 0x000000;
    double lineWidth = 0.26;
};

class RectangleObject : public ReportObject {
public:
    explicit RectangleObject(std::string name) : ReportObject(ObjectKind::Rectangle, std::move(name)) {}
    Color color = 0x000000;
    double lineWidth = 0.26;
    std::optional<Color> fill;
};

class PictureObject : public ReportObject {
public:
    explicit PictureObject(std::string name) : ReportObject(ObjectKind::Picture, std::move(name)) {}
    std::string dataSet;   // link user name
    std::string dataField; // blob field holding a BMP or PNG image
    bool center = true;
    bool keepAspectRatio = true;
    Frame frame;
};

enum class BandKind {
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    GroupFooter,
    ReportSummary,
    PageFooter
};

class Band : public ReportComponent {
public:
    Band(BandKind kind, std::string name) : ReportComponent(std::move(name)), kind_(kind) {}
    BandKind kind() const { return kind_; }
    double height = 0; // mm
    std::string onBeforePrint, onAfterPrint;
    std::string condition; // group header: the expression whose change starts a group
    std::string dataSet;   // master data: the link it runs over
    std::vector<std::unique_ptr<ReportObject>> objects;

private:
    BandKind kind_;
};

struct Margins {
    double left = 10, top = 10, right = 10, bottom = 10;
};

class Page : public ReportComponent {
public:
    explicit Page(std::string name) : ReportComponent(std::move(name)) {}
    double width = 210, height = 297; // mm, as printed (landscape already applied)
    bool landscape = false;
    Margins margins;
    std::string onBeforePrint;
    std::vector<std::unique_ptr<Band>> bands; // in layout order
};

struct LayoutVariable {
    std::string name;
    std::string category;
    std::string value; // an expression; empty means "ask the value handler"
};

class Layout {
public:
    std::string name;
    std::string title;
    std::string printer = "Por defecto";
    std::vector<std::string> dataSets;
    std::vector<LayoutVariable> variables;
    std::unique_ptr<Page> page;

    // Case of the name ignored; nullptr when absent.
    ReportObject* findObject(std::string_view name) const;
    Band* findBand(std::string_view name) const;
    // Every handler name the layout refers to.
    std::vector<std::string> handlerNames() const;
};

// Parses a layout; a malformed one raises rtl::Exception naming what is wrong.
std::unique_ptr<Layout> parseLayout(std::string_view json);

// Layouts embedded into the program at build time, by name.
void registerEmbeddedLayout(const std::string& name, std::string_view json);
bool hasEmbeddedLayout(const std::string& name);
std::string embeddedLayoutText(const std::string& name); // raises when unknown
std::vector<std::string> embeddedLayoutNames();

} // namespace report
