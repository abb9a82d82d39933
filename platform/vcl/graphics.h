#pragma once
// Colours, fonts, bitmaps and the named bitmap and cursor resources of the loaded libraries.
#include <cstdint>
#include <string>

namespace vcl {

// A colour value with red in the lowest byte; system colours have the high byte set.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// System colours.
constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000u);
constexpr TColor clBackground = static_cast<TColor>(0xFF000001u);
constexpr TColor clActiveCaption = static_cast<TColor>(0xFF000002u);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor clHighlight = static_cast<TColor>(0xFF00000Du);
constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000Eu);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
constexpr TColor clBtnText = static_cast<TColor>(0xFF000012u);
constexpr TColor clInfoText = static_cast<TColor>(0xFF000017u);
constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018u);

// A colour name such as "clWhite" when the colour has one, otherwise "$" and eight upper-case
// hexadecimal digits.
std::string ColorToString(TColor color);
// Reads a colour name, "$" hexadecimal or a decimal number; EConvertError otherwise.
TColor StringToColor(const std::string& text);
// The colour's red, green and blue (system colours resolved to the usual Windows defaults).
TColor ColorToRGB(TColor color);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    std::string Name = "Tahoma";
    int Size = 8;
    TColor Color = clWindowText;
    unsigned Style = 0; // TFontStyle bits
    bool Bold() const { return (Style & fsBold) != 0; }
    void SetBold(bool on) { Style = on ? (Style | fsBold) : (Style & ~unsigned(fsBold)); }
    bool Italic() const { return (Style & fsItalic) != 0; }
    void SetItalic(bool on) { Style = on ? (Style | fsItalic) : (Style & ~unsigned(fsItalic)); }
};

// A bitmap as the program uses it: a size, its bytes and the resource it came from.
class TBitmap {
public:
    int Width = 0;
    int Height = 0;
    std::string Data;         // the image bytes, possibly empty
    std::string ResourceName; // the resource last loaded, if any
    bool Empty() const { return Width == 0 || Height == 0; }
    // Raises EResNotFound "Resource NAME not found" when no bitmap of that name is registered.
    void LoadFromResourceName(const std::string& name);
    void Assign(const TBitmap& other) { *this = other; }
};

// Named bitmap resources (names compare without case, as resource names do).
void RegisterBitmapResource(const std::string& name, int width, int height, std::string data = {});
bool BitmapResourceExists(const std::string& name);
void UnregisterBitmapResource(const std::string& name);

// Named cursor resources: a registered name yields a non-zero cursor handle, a missing one 0.
using HCURSOR = uint32_t;
HCURSOR RegisterCursorResource(const std::string& name);
HCURSOR LoadCursorResource(const std::string& name);

} // namespace vcl
