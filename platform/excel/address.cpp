/*
 * Converts between A1 addresses and 1-based row and column numbers, and combines rectangles.
 * Parsing builds up from TryParseCell through TryParseRect to ParseRect, which throws where the
 * others return false. Parsed rectangles have First at the top left, whatever order the corners
 * came in.
 */
#include "platform/excel/address.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"

namespace excel {

CellRect CellRect::Union(const CellRect& o) const {
    return {{std::min(First.Row, o.First.Row), std::min(First.Column, o.First.Column)},
            {std::max(Last.Row, o.Last.Row), std::max(Last.Column, o.Last.Column)}};
}

std::string ColumnName(int column) {
    if (column < 1 || column > MaxColumns)
        throw rtl::EOleException("La columna " + std::to_string(column) + " está fuera de la hoja");
    std::string name;
    while (column > 0) {
        // Letters count from 1 to 26 with no zero, hence the less one: 28 gives rem 1, B, then
        // column 1, A, so AB.
        int rem = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

std::string CellName(CellRef cell) {
    return ColumnName(cell.Column) + std::to_string(cell.Row);
}

std::string RectName(const CellRect& rect) {
    if (rect.IsSingleCell()) return CellName(rect.First);
    return CellName(rect.First) + ":" + CellName(rect.Last);
}

bool TryParseCell(std::string_view text, CellRef& out) {
    size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;
    int column = 0;
    size_t letters = 0;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        // At most three letters, so column cannot overflow before it is compared with MaxColumns.
        if (++letters > 3) return false;
        // Clearing bit 0x20 turns a lower-case letter into its capital; the loop condition lets
        // only letters get here.
        char c = static_cast<char>(text[i] & ~0x20);
        column = column * 26 + (c - 'A' + 1);
        ++i;
    }
    if (letters == 0 || column > MaxColumns) return false;
    if (i < text.size() && text[i] == '$') ++i;
    long row = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (++digits > 7) return false;
        row = row * 10 + (text[i] - '0');
        ++i;
    }
    // Anything left over, such as the x of B2x, refuses the whole address, and out is written only
    // on success.
    if (digits == 0 || i != text.size() || row < 1 || row > MaxRows) return false;
    out = {static_cast<int>(row), column};
    return true;
}

namespace {
CellRect spanOf(CellRef a, CellRef b) {
    return {{std::min(a.Row, b.Row), std::min(a.Column, b.Column)},
            {std::max(a.Row, b.Row), std::max(a.Column, b.Column)}};
}

std::string shown(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}
} // namespace

bool TryParseRect(std::string_view text, CellRect& out) {
    size_t colon = text.find(':');
    CellRef a, b;
    if (colon == std::string_view::npos) {
        if (!TryParseCell(text, a)) return false;
        out = {a, a};
        return true;
    }
    // A second colon falls in the part after the first, where TryParseCell refuses it.
    if (!TryParseCell(text.substr(0, colon), a) || !TryParseCell(text.substr(colon + 1), b)) return false;
    out = spanOf(a, b);
    return true;
}

CellRect ParseRect(std::string_view text) {
    CellRect rect;
    if (!TryParseRect(text, rect))
        throw rtl::EOleException("La dirección de celda " + shown(text) + " no es válida");
    return rect;
}

CellRect SpanRect(std::string_view cell1, std::string_view cell2) {
    // Each address is parsed on its own, so B2:C3 with A5 gives A2:C5.
    return ParseRect(cell1).Union(ParseRect(cell2));
}

} // namespace excel
