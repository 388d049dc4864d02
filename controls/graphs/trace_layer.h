#pragma once

#include "platform/gdiplus/gdiplus.h"

#include <cstdint>
#include <vector>

// Long traces of a graph (envelopes with their fills, gain lanes) drawn in
// software into one premultiplied layer, then put on the graphics in one copy.
// Cairo's general rasteriser samples every scanline of a jagged trace many
// times over and composites each span on its own; a trace that is a function
// of x needs neither: each pixel's share of a fill is its exact area, and a
// stroke's share follows from the pixel's distance to the line. The layer is
// composited like Cairo composites (premultiplied, over), so the picture is
// the same up to the rounding of anti-aliased edges.
class TraceLayer
{
public:
    // A transparent layer over the device pixels [left, left + width) x
    // [top, top + height); nothing is drawn outside it. A side of 0 or less
    // gives an empty layer that draws nothing.
    TraceLayer(int left, int top, int width, int height);
    ~TraceLayer();
    TraceLayer(const TraceLayer&) = delete;
    TraceLayer& operator=(const TraceLayer&) = delete;

    // The area between `trace` and the horizontal line at `lineY`, over the
    // trace's x range. The trace's x must not decrease; points that are not
    // finite leave the layer as it was.
    void FillToLine(const std::vector<Gdiplus::PointF>& trace, float lineY, Gdiplus::ARGB colour);
    // A polyline `lineWidth` wide with rounded joins and flat ends.
    void Stroke(const std::vector<Gdiplus::PointF>& points, float lineWidth, Gdiplus::ARGB colour);

    // Draws the layer at its place over what the graphics holds.
    void DrawOn(Gdiplus::Graphics& graphics) const;

    // The layer's premultiplied pixel at a device position (0 outside).
    std::uint32_t PixelAt(int x, int y) const;

private:
    // Part of a fill within one pixel column: `dx` wide, the trace going from
    // y0 to y1 without crossing the line (layer coordinates).
    struct Piece
    {
        double dx;
        double y0;
        double y1;
    };
    struct PieceRows;
    PieceRows RowsOf(const Piece& piece, double lineY) const;
    // Gathers the coverage of the pieces held for `column`, and drops them.
    void FlushColumn(int column, double lineY);
    void Touch(int column, int from, int to);
    // Lays `colour` through the coverage gathered so far, and clears it.
    void CompositeTouched(Gdiplus::ARGB colour);

    int m_left;
    int m_top;
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels; // column after column, premultiplied
    std::vector<float> m_cover;          // one operation's coverage of each pixel
    std::vector<int> m_solidFrom;        // per column, rows a fill covers wholly
    std::vector<int> m_solidTo;
    std::vector<float> m_solidCover; // and how much of them
    std::vector<Piece> m_pieces;     // the fill's pieces in the column at hand
    std::vector<int> m_rowsFrom;     // per column, the rows the operation touched
    std::vector<int> m_rowsTo;
};
