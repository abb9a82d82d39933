#pragma once
// TTolvexDBgrid: the product's data grid with row colours A and B (alternating rows) and a colour
// for the focused row.
#include "platform/rtl/variant.h"
#include "platform/vcl/dbgrids.h"

namespace runtime {

class TTolvexDBgrid : public vcl::TDBGrid {
    VCL_CLASS(TTolvexDBgrid, vcl::TDBGrid)
    explicit TTolvexDBgrid(vcl::TComponent* AOwner) : vcl::TDBGrid(AOwner) {}

    static constexpr vcl::TColor DefaultColorFilaA = vcl::clWhite;
    static constexpr vcl::TColor DefaultColorFilaB = vcl::clWhite;
    static constexpr vcl::TColor DefaultColorFoco = vcl::clBlue;

    vcl::TColor ColorFilaA = DefaultColorFilaA;
    vcl::TColor ColorFilaB = DefaultColorFilaB;
    vcl::TColor ColorFoco = DefaultColorFoco;
    // Whether the grid paints its row and focus colours (off after a switch-off).
    bool ColoresActivos = true;

    // letra: 'F' focus, 'A' row A, 'B' row B, 'G' all three (lower case accepted).
    // apagar: colouring off; the named colours go back to the plain grid's (window colour for rows,
    //   highlight for the focus).
    // otherwise: colouring on; a colour (an integer) is set on the named colour(s), Null (or Empty)
    //   restores their defaults.
    // Another letter, or a colour that is not an integer, raises rtl::EConvertError.
    void EstablecerColores(bool apagar, char letra, const rtl::Variant& color);

    // The background of the row `recNo` (1-based) as the grid paints it: the focus colour for the
    // focused row, A for odd rows, B for even rows; the window colour when colouring is off.
    vcl::TColor ColorDeFila(int recNo, bool enfocada) const;
    vcl::TColor RowColor(int recNo, bool focused) const override { return ColorDeFila(recNo, focused); }
};

} // namespace runtime

using runtime::TTolvexDBgrid;
