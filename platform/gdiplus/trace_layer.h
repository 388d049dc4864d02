#pragma once

#include "platform/gdiplus/gdiplus.h"

#include <cstdint>
#include <vector>

// Long traces of a graph (envelopes with their fills, gain lanes) drawn in
// software into one premultiplied layer, then put on the graphics in one copy.
// Cairo's general rasteriser samples every scanline of a jagged trace many
// times over and composites each span on its own; a trace that is a function
// of x needs neither. A fill's pixels get their exact share of its area
// (Cairo samples fifteen rows a pixel); a line's edge pixels are shaded by
// their distance to it, so where two thin arms of a line meet inside one
// pixel it gets the larger arm's share rather than their union. Shapes are
// blended in the layer before it lands, premultiplied and over as Cairo
// blends, which rounds one step differently where shapes overlap.
class TraceLayer
{
public:
    // A transparent layer over the pixels [left, left + width) x
    // [top, top + height), pixel (x, y) covering x..x + 1 and y..y + 1 as in
    // the controls' half-pixel model; nothing is drawn outside it. A side of
    // 0 or less gives an empty layer that draws nothing.
    TraceLayer(int left, int top, int width, int height);
    ~TraceLayer();
    TraceLayer(const TraceLayer&) = delete;
    TraceLayer& operator=(const TraceLayer&) = delete;

    // The area between `trace` and the horizontal line at `lineY`, over the
    // trace's x range. Segments whose x runs back add nothing; a trace or line
    // that is not finite leaves the layer as it was.
    void FillToLine(const std::vector<Gdiplus::PointF>& trace, float lineY, Gdiplus::ARGB colour);
    // A polyline `lineWidth` wide with rounded joins and flat ends; points
    // not finite or a width not above 0 leave the layer as it was.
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
    // The rows of a piece: those it covers wholly, and those it crosses.
    struct PieceRows
    {
        int from;
        int to;
        int fullFrom;
        int fullTo;
    };
    PieceRows RowsOf(const Piece& piece, double lineY) const;
    // Gathers the coverage of the pieces held for `column`, and drops them.
    void FlushColumn(int column, double lineY);
    void Touch(int column, int from, int to);
    // Lays `colour` through the coverage gathered so far, and clears it.
    void CompositeTouched(Gdiplus::ARGB colour);
    // Asks for the pixels a column's coverage will be laid on ahead of time.
    void PrefetchTouched(std::size_t column) const;
    static constexpr std::size_t kPrefetchColumns = 16;

    int m_left;
    int m_top;
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels; // column after column, premultiplied
    std::vector<float> m_cover;          // one operation's coverage of each pixel
    std::vector<int> m_solidFrom;        // per column, rows a fill covers wholly
    std::vector<int> m_solidTo;
    std::vector<float> m_solidCover;    // and how much of them
    std::vector<Piece> m_pieces;        // the fill's pieces in the column at hand
    std::vector<PieceRows> m_pieceRows; // and their rows
    std::vector<int> m_rowsFrom;        // per column, the rows the operation touched
    std::vector<int> m_rowsTo;
    // A column of the segment being stroked: the rows shaded by their
    // distance alone, and where the first of them lies from the segment.
    struct SegmentColumn
    {
        int from;
        int to;
        float before;
        float past;
        float across;
        bool level; // a lone level line's column, shaded as m_levelShares
    };
    std::vector<SegmentColumn> m_segmentColumns;
    std::vector<float> m_levelShares;
    std::vector<Gdiplus::PointF> m_segmentsOf; // the last trace stroked
    std::vector<Gdiplus::PointF> m_segments;   // and the points of its segments
};
