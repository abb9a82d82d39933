#pragma once
// A1 cell addresses and the rectangles that two of them span.
#include <string>
#include <string_view>

namespace excel {

// The sheet's limits, as in current workbooks.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384; // column XFD

// A cell position, 1-based.
struct CellRef {
    int Row = 1;
    int Column = 1;
    auto operator<=>(const CellRef&) const = default;
};

// A rectangle of cells, corners included.
struct CellRect {
    CellRef First; // top-left
    CellRef Last;  // bottom-right
    bool operator==(const CellRect&) const = default;

    bool Contains(CellRef c) const {
        return c.Row >= First.Row && c.Row <= Last.Row && c.Column >= First.Column && c.Column <= Last.Column;
    }
    bool Intersects(const CellRect& o) const {
        return First.Row <= o.Last.Row && o.First.Row <= Last.Row && First.Column <= o.Last.Column &&
               o.First.Column <= Last.Column;
    }
    bool IsSingleCell() const { return First == Last; }
    int Rows() const { return Last.Row - First.Row + 1; }
    int Columns() const { return Last.Column - First.Column + 1; }
    // The smallest rectangle holding both.
    CellRect Union(const CellRect& o) const;
};

// "A" for 1 ... "XFD" for 16384; throws rtl::EOleException outside the sheet.
std::string ColumnName(int column);
// "B2" for row 2, column 2.
std::string CellName(CellRef cell);
// "B2" for one cell, "B2:D4" for a larger rectangle.
std::string RectName(const CellRect& rect);

// Parses "B2", "b2", "$B$2". Returns false for anything else or for a cell outside the sheet.
bool TryParseCell(std::string_view text, CellRef& out);
// Parses one cell or "B2:D4" (corners in any order). Returns false for anything else.
bool TryParseRect(std::string_view text, CellRect& out);
// As TryParseRect, raising rtl::EOleException with a clear message for a refused address.
CellRect ParseRect(std::string_view text);
// The rectangle spanned by two addresses given in either order; each may itself be a rectangle.
CellRect SpanRect(std::string_view cell1, std::string_view cell2);

} // namespace excel
