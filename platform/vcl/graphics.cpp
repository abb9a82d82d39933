/*
 * Converts colours between numbers, names and plain RGB, and keeps two process-wide tables of
 * named resources, one for bitmaps and one for cursors. Both colour conversions read the same name
 * table, so a named colour survives a round trip. Resource names are folded to upper case on
 * registration and on lookup alike. Loading copies a registered bitmap into a TBitmap, while a
 * cursor is just a number handed out here.
 */
#include "platform/vcl/graphics.h"

#include <cstdio>
#include <map>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace vcl {

namespace {

const std::pair<TColor, const char*> kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnText, "clBtnText"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
};

struct BitmapResource {
    int width = 0;
    int height = 0;
    std::string data;
};

// The function-local static is built on first use, so a static initialiser in another file can
// register a resource whatever the initialisation order.
std::map<std::string, BitmapResource>& bitmaps() {
    static std::map<std::string, BitmapResource> map;
    return map;
}

std::map<std::string, HCURSOR>& cursors() {
    static std::map<std::string, HCURSOR> map;
    return map;
}

std::string key(const std::string& name) {
    return rtl::UpperCase(name);
}

} // namespace

std::string ColorToString(TColor color) {
    for (const auto& [value, name] : kColorNames)
        if (value == color) return name;
    char buf[16];
    // The unsigned cast keeps system colours at eight digits: 0x123456 gives "$00123456", ten
    // bytes with the terminator.
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

TColor StringToColor(const std::string& text) {
    std::string t = rtl::Trim(text);
    for (const auto& [value, name] : kColorNames)
        if (rtl::SameText(t, name)) return value;
    if (!t.empty() && t[0] == '$') {
        int v; // at most eight hex digits
        // "$" plus eight digits makes nine characters, the longest hexadecimal form ColorToString
        // writes.
        if (t.size() > 9 || !rtl::TryStrToInt(t, v))
            throw rtl::EConvertError("'" + text + "' no es un valor entero válido");
        return static_cast<TColor>(v);
    }
    return rtl::StrToInt(t);
}

TColor ColorToRGB(TColor color) {
    switch (color) {
    case clWindow:
        return clWhite;
    case clWindowText:
        return clBlack;
    case clHighlight:
        return 0xD77800;
    case clHighlightText:
        return clWhite;
    case clBtnFace:
        return 0xF0F0F0;
    case clBtnText:
        return clBlack;
    case clInfoText:
        return clBlack;
    case clInfoBk:
        return 0xE1FFFF;
    default:
        break;
    }
    // System colours are negative as int32_t, and those without a case above, such as clScrollBar,
    // give 0. Otherwise the mask drops the high byte: clNone becomes 0xFFFFFF.
    if (color < 0) return 0;
    return color & 0xFFFFFF;
}

void TBitmap::LoadFromResourceName(const std::string& name) {
    auto it = bitmaps().find(key(name));
    // Thrown before any field changes, so a failed load leaves the bitmap as it was.
    if (it == bitmaps().end()) throw rtl::EResNotFound("No se encontró el recurso " + name);
    Width = it->second.width;
    Height = it->second.height;
    Data = it->second.data;
    ResourceName = name;
}

void RegisterBitmapResource(const std::string& name, int width, int height, std::string data) {
    // Registering a name again replaces its entry; bitmaps loaded earlier keep their own copy.
    bitmaps()[key(name)] = BitmapResource{width, height, std::move(data)};
}

bool BitmapResourceExists(const std::string& name) {
    return bitmaps().count(key(name)) != 0;
}

void UnregisterBitmapResource(const std::string& name) {
    bitmaps().erase(key(name));
}

HCURSOR RegisterCursorResource(const std::string& name) {
    auto& map = cursors();
    auto it = map.find(key(name));
    if (it != map.end()) return it->second;
    // The first handle is 0x00C00004, the second 0x00C00008. They stay distinct because cursor
    // entries are never erased; with removal, a table size and thus a handle could repeat.
    HCURSOR handle = 0x00C00000u + static_cast<HCURSOR>(map.size() + 1) * 4u;
    map[key(name)] = handle;
    return handle;
}

HCURSOR LoadCursorResource(const std::string& name) {
    auto it = cursors().find(key(name));
    return it == cursors().end() ? 0 : it->second;
}

} // namespace vcl
