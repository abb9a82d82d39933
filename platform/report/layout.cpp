#include "platform/report/layout.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace report {

using nlohmann::json;

Memo* ReportObject::asMemo() {
    return kind_ == ObjectKind::Memo ? static_cast<Memo*>(this) : nullptr;
}

ReportObject* Layout::findObject(std::string_view n) const {
    if (!page) return nullptr;
    for (auto& b : page->bands)
        for (auto& o : b->objects)
            if (rtl::SameText(o->name(), n)) return o.get();
    return nullptr;
}

Band* Layout::findBand(std::string_view n) const {
    if (!page) return nullptr;
    for (auto& b : page->bands)
        if (rtl::SameText(b->name(), n)) return b.get();
    return nullptr;
}

std::vector<std::string> Layout::handlerNames() const {
    std::vector<std::string> out;
    if (!page) return out;
    if (!page->onBeforePrint.empty()) out.push_back(page->onBeforePrint);
    for (auto& b : page->bands) {
        if (!b->onBeforePrint.empty()) out.push_back(b->onBeforePrint);
        if (!b->onAfterPrint.empty()) out.push_back(b->onAfterPrint);
    }
    return out;
}

namespace {

[[noreturn]] void fail(const std::string& layout, const std::string& what) {
    throw rtl::Exception("Diseño de reporte '" + layout + "' inválido: " + what);
}

const std::map<std::string, Color, std::less<>>& namedColors() {
    static const std::map<std::string, Color, std::less<>> m = {
        {"clblack", 0x000000},   {"clwhite", 0xFFFFFF},     {"clsilver", 0xC0C0C0}, {"clgray", 0x808080},
        {"clgrey", 0x808080},    {"clred", 0xFF0000},       {"clgreen", 0x008000},  {"clblue", 0x0000FF},
        {"clnavy", 0x000080},    {"clmaroon", 0x800000},    {"clyellow", 0xFFFF00}, {"clhotlight", 0x0066CC},
        {"cl3dlight", 0xE3E3E3}, {"clbtnface", 0xF0F0F0},   {"clcream", 0xFFFBF0},  {"clmedgray", 0xA0A0A4},
        {"clwindow", 0xFFFFFF},  {"clwindowtext", 0x000000}};
    return m;
}

// A colour is "#RRGGBB", a named colour ("clHotLight") or an integer as the original layouts stored it
// (blue in the high byte, red in the low byte).
Color parseColor(const std::string& layout, const json& j) {
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < 0 || v > 0xFFFFFF) fail(layout, "color fuera de rango");
        uint32_t u = static_cast<uint32_t>(v);
        return ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() == 7 && s[0] == '#') {
            try {
                return static_cast<Color>(std::stoul(s.substr(1), nullptr, 16));
            } catch (const std::exception&) {
            }
        }
        auto it = namedColors().find(rtl::LowerCase(s));
        if (it != namedColors().end()) return it->second;
        fail(layout, "color desconocido '" + s + "'");
    }
    fail(layout, "color inválido");
}

std::optional<Color> parseOptionalColor(const std::string& layout, const json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    if (j[key].is_string() && rtl::SameText(j[key].get<std::string>(), "clNone")) return std::nullopt;
    return parseColor(layout, j[key]);
}

template <typename T> T get(const json& j, const char* key, T def) {
    if (!j.contains(key) || j[key].is_null()) return def;
    return j[key].get<T>();
}

HAlign parseHAlign(const std::string& layout, const std::string& s) {
    if (s == "left") return HAlign::Left;
    if (s == "center") return HAlign::Center;
    if (s == "right") return HAlign::Right;
    if (s == "justify") return HAlign::Justify;
    fail(layout, "alineación horizontal '" + s + "'");
}

VAlign parseVAlign(const std::string& layout, const std::string& s) {
    if (s == "top") return VAlign::Top;
    if (s == "center") return VAlign::Center;
    if (s == "bottom") return VAlign::Bottom;
    fail(layout, "alineación vertical '" + s + "'");
}

Frame parseFrame(const std::string& layout, const json& j) {
    Frame f;
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        for (char c : s) {
            if (c == 'l')
                f.left = true;
            else if (c == 't')
                f.top = true;
            else if (c == 'r')
                f.right = true;
            else if (c == 'b')
                f.bottom = true;
            else
                fail(layout, "marco '" + s + "'");
        }
        return f;
    }
    bool all = get(j, "all", false);
    f.left = get(j, "left", all);
    f.top = get(j, "top", all);
    f.right = get(j, "right", all);
    f.bottom = get(j, "bottom", all);
    f.width = get(j, "width", f.width);
    if (j.contains("color")) f.color = parseColor(layout, j["color"]);
    return f;
}

void parseFont(const std::string& layout, const json& j, Font& f) {
    f.family = get<std::string>(j, "name", f.family);
    f.size = get(j, "size", f.size);
    f.bold = get(j, "bold", f.bold);
    f.italic = get(j, "italic", f.italic);
    f.underline = get(j, "underline", f.underline);
    if (j.contains("color")) f.color = parseColor(layout, j["color"]);
}

std::unique_ptr<ReportObject> parseObject(const std::string& layout, const json& j, const Font& bandFont) {
    std::string type = get<std::string>(j, "type", "memo");
    std::string name = get<std::string>(j, "name", "");
    if (name.empty()) fail(layout, "objeto sin nombre");
    std::unique_ptr<ReportObject> obj;
    if (type == "memo") {
        auto m = std::make_unique<Memo>(name);
        m->setLayoutText(get<std::string>(j, "text", ""));
        m->font = bandFont;
        if (j.contains("font")) parseFont(layout, j["font"], m->font);
        m->hAlign = parseHAlign(layout, get<std::string>(j, "hAlign", "left"));
        m->vAlign = parseVAlign(layout, get<std::string>(j, "vAlign", "top"));
        if (j.contains("frame")) m->frame = parseFrame(layout, j["frame"]);
        m->fill = parseOptionalColor(layout, j, "fill");
        m->wordWrap = get(j, "wordWrap", true);
        m->growToFit = get(j, "growToFit", false);
        m->allowHtml = get(j, "allowHtml", false);
        if (j.contains("displayFormat")) {
            const json& d = j["displayFormat"];
            if (d.is_string()) {
                m->displayFormat = {DisplayFormat::Kind::Numeric, d.get<std::string>()};
            } else {
                std::string kind = get<std::string>(d, "kind", "numeric");
                if (kind != "numeric" && kind != "date") fail(layout, "formato '" + kind + "'");
                m->displayFormat = {kind == "date" ? DisplayFormat::Kind::Date : DisplayFormat::Kind::Numeric,
                                    get<std::string>(d, "format", "")};
            }
        }
        if (j.contains("highlight")) {
            const json& h = j["highlight"];
            Highlight hl;
            hl.condition = get<std::string>(h, "condition", "");
            hl.fill = parseOptionalColor(layout, h, "fill");
            hl.fontColor = parseOptionalColor(layout, h, "fontColor");
            if (hl.condition.empty()) fail(layout, "resaltado sin condición en " + name);
            m->highlight = hl;
        }
        obj = std::move(m);
    } else if (type == "line") {
        auto l = std::make_unique<LineObject>(name);
        if (j.contains("color")) l->color = parseColor(layout, j["color"]);
        l->lineWidth = get(j, "lineWidth", l->lineWidth);
        obj = std::move(l);
    } else if (type == "rectangle") {
        auto r = std::make_unique<RectangleObject>(name);
        if (j.contains("color")) r->color = parseColor(layout, j["color"]);
        r->lineWidth = get(j, "lineWidth", r->lineWidth);
        r->fill = parseOptionalColor(layout, j, "fill");
        obj = std::move(r);
    } else if (type == "picture") {
        auto p = std::make_unique<PictureObject>(name);
        p->dataSet = get<std::string>(j, "dataSet", "");
        p->dataField = get<std::string>(j, "dataField", "");
        p->center = get(j, "center", true);
        p->keepAspectRatio = get(j, "keepAspectRatio", true);
        if (j.contains("frame")) p->frame = parseFrame(layout, j["frame"]);
        obj = std::move(p);
    } else {
        fail(layout, "tipo de objeto '" + type + "'");
    }
    obj->left = get(j, "left", 0.0);
    obj->top = get(j, "top", 0.0);
    obj->width = get(j, "width", 0.0);
    obj->height = get(j, "height", 0.0);
    obj->setVisible(get(j, "visible", true));
    return obj;
}

BandKind parseBandKind(const std::string& layout, const std::string& s) {
    static const std::map<std::string, BandKind, std::less<>> m = {
        {"pageHeader", BandKind::PageHeader},   {"columnHeader", BandKind::ColumnHeader},
        {"groupHeader", BandKind::GroupHeader}, {"masterData", BandKind::MasterData},
        {"groupFooter", BandKind::GroupFooter}, {"reportSummary", BandKind::ReportSummary},
        {"pageFooter", BandKind::PageFooter}};
    auto it = m.find(s);
    if (it == m.end()) fail(layout, "tipo de banda '" + s + "'");
    return it->second;
}

} // namespace

std::unique_ptr<Layout> parseLayout(std::string_view text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw rtl::Exception(std::string("Diseño de reporte inválido: ") + e.what());
    }
    auto lay = std::make_unique<Layout>();
    try {
        lay->name = get<std::string>(j, "name", "");
        const std::string& ln = lay->name;
        if (ln.empty()) fail("?", "sin nombre");
        lay->title = get<std::string>(j, "title", "");
        lay->printer = get<std::string>(j, "printer", lay->printer);
        if (j.contains("dataSets"))
            for (auto& d : j["dataSets"])
                lay->dataSets.push_back(d.get<std::string>());
        if (j.contains("variables"))
            for (auto& v : j["variables"])
                lay->variables.push_back({get<std::string>(v, "name", ""),
                                          get<std::string>(v, "category", ""),
                                          get<std::string>(v, "value", "")});

        const json& pj = j.contains("page") ? j["page"] : json::object();
        auto page = std::make_unique<Page>(get<std::string>(pj, "name", "Page1"));
        page->width = get(pj, "width", page->width);
        page->height = get(pj, "height", page->height);
        // A stated orientation turns the paper size; without one the size stands as given.
        std::string orientation = get<std::string>(pj, "orientation", "");
        if (orientation.empty()) {
            page->landscape = page->width > page->height;
        } else {
            if (orientation != "portrait" && orientation != "landscape")
                fail(ln, "orientación '" + orientation + "'");
            page->landscape = orientation == "landscape";
            if ((page->landscape && page->width < page->height) ||
                (!page->landscape && page->width > page->height))
                std::swap(page->width, page->height);
        }
        if (pj.contains("margins")) {
            const json& m = pj["margins"];
            if (m.is_number()) {
                double v = m.get<double>();
                page->margins = {v, v, v, v};
            } else {
                page->margins.left = get(m, "left", 10.0);
                page->margins.top = get(m, "top", 10.0);
                page->margins.right = get(m, "right", 10.0);
                page->margins.bottom = get(m, "bottom", 10.0);
            }
        }
        page->onBeforePrint = get<std::string>(pj, "onBeforePrint", "");
        if (page->width <= 0 || page->height <= 0) fail(ln, "tamaño de página");

        Font defaultFont;
        if (j.contains("font")) parseFont(ln, j["font"], defaultFont);
        if (j.contains("bands")) {
            for (auto& bj : j["bands"]) {
                auto band = std::make_unique<Band>(parseBandKind(ln, get<std::string>(bj, "type", "")),
                                                   get<std::string>(bj, "name", ""));
                if (band->name().empty()) fail(ln, "banda sin nombre");
                band->height = get(bj, "height", 0.0);
                if (band->height < 0) fail(ln, "altura negativa en " + band->name());
                band->onBeforePrint = get<std::string>(bj, "onBeforePrint", "");
                band->onAfterPrint = get<std::string>(bj, "onAfterPrint", "");
                band->condition = get<std::string>(bj, "condition", "");
                band->dataSet = get<std::string>(bj, "dataSet", "");
                band->setVisible(get(bj, "visible", true));
                if (band->kind() == BandKind::GroupHeader && band->condition.empty())
                    fail(ln, "grupo sin condición: " + band->name());
                if (band->kind() == BandKind::MasterData) {
                    bool listed = false;
                    for (auto& d : lay->dataSets)
                        listed = listed || rtl::SameText(d, band->dataSet);
                    if (!listed)
                        fail(ln, "la banda " + band->name() + " usa un conjunto de datos no declarado");
                }
                Font bandFont = defaultFont;
                if (bj.contains("font")) parseFont(ln, bj["font"], bandFont);
                if (bj.contains("objects"))
                    for (auto& oj : bj["objects"]) {
                        auto obj = parseObject(ln, oj, bandFont);
                        obj->band = band.get();
                        band->objects.push_back(std::move(obj));
                    }
                page->bands.push_back(std::move(band));
            }
        }
        lay->page = std::move(page);
        // Names are unique, case ignored, over bands and objects.
        std::vector<std::string> seen;
        auto check = [&](const std::string& n) {
            for (auto& s : seen)
                if (rtl::SameText(s, n)) fail(ln, "nombre repetido '" + n + "'");
            seen.push_back(n);
        };
        for (auto& b : lay->page->bands) {
            check(b->name());
            for (auto& o : b->objects)
                check(o->name());
        }
    } catch (const json::exception& e) {
        fail(lay->name, e.what());
    }
    return lay;
}

namespace {
struct EmbeddedLayouts {
    std::mutex mutex;
    std::map<std::string, std::string> texts;
};
EmbeddedLayouts& embedded() {
    static EmbeddedLayouts e;
    return e;
}
} // namespace

void registerEmbeddedLayout(const std::string& name, std::string_view json) {
    auto& e = embedded();
    std::lock_guard lock(e.mutex);
    e.texts[name] = std::string(json);
}

bool hasEmbeddedLayout(const std::string& name) {
    auto& e = embedded();
    std::lock_guard lock(e.mutex);
    return e.texts.count(name) != 0;
}

std::string embeddedLayoutText(const std::string& name) {
    auto& e = embedded();
    std::lock_guard lock(e.mutex);
    auto it = e.texts.find(name);
    if (it == e.texts.end()) throw rtl::Exception("No existe el diseño de reporte '" + name + "'");
    return it->second;
}

std::vector<std::string> embeddedLayoutNames() {
    auto& e = embedded();
    std::lock_guard lock(e.mutex);
    std::vector<std::string> out;
    for (auto& [k, v] : e.texts)
        out.push_back(k);
    return out;
}

} // namespace report
