/*
 * Keeps two alternating row colours and a focus colour, changed by letter, and picks the one a row
 * is painted with; a single on/off switch covers the whole grid, whichever letter was given.
 */
#include "platform/runtime/tolvex_dbgrid.h"

#include <cctype>

#include "platform/rtl/exceptions.h"

namespace runtime {

void TTolvexDBgrid::EstablecerColores(bool apagar, char letra, const rtl::Variant& color) {
    char l = static_cast<char>(std::toupper(static_cast<unsigned char>(letra)));
    if (l != 'F' && l != 'A' && l != 'B' && l != 'G')
        throw rtl::EConvertError(std::string("Letra de color no válida: \"") + letra +
                                 "\" (use F, A, B o G)");
    bool restore = apagar || color.IsEmptyOrNull();
    // Converted before any field is written, so a failed conversion leaves the grid as it was.
    vcl::TColor value = restore ? 0 : static_cast<vcl::TColor>(color.AsInt64());
    auto set = [&](vcl::TColor& target, vcl::TColor byDefault, vcl::TColor plain) {
        // Switching off wins over a colour passed along: with apagar true, letter 'a' and colour
        // 255, ColorFilaA becomes clWindow.
        target = apagar ? plain : restore ? byDefault : value;
    };
    if (l == 'A' || l == 'G') set(ColorFilaA, DefaultColorFilaA, vcl::clWindow);
    if (l == 'B' || l == 'G') set(ColorFilaB, DefaultColorFilaB, vcl::clWindow);
    if (l == 'F' || l == 'G') set(ColorFoco, DefaultColorFoco, vcl::clHighlight);
    ColoresActivos = !apagar;
    PeerChanged(vcl::TPeerChange::Color);
}

vcl::TColor TTolvexDBgrid::ColorDeFila(int recNo, bool enfocada) const {
    if (!ColoresActivos) return enfocada ? vcl::clHighlight : vcl::clWindow;
    if (enfocada) return ColorFoco;
    return recNo % 2 != 0 ? ColorFilaA : ColorFilaB;
}

} // namespace runtime
