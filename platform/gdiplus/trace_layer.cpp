#include "platform/gdiplus/trace_layer.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

using Gdiplus::ARGB;
using Gdiplus::PointF;

// x * y / 255 for bytes, rounded the way the compositor rounds.
inline std::uint32_t MulByte(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t t = x * y + 0x80;
    return ((t >> 8) + t) >> 8;
}

// A straight colour premultiplied the way a solid source reaches the
// compositor: through 16 bits per channel, then the top byte.
std::uint32_t Premultiplied(ARGB colour)
{
    const double alpha = double((colour >> 24) & 0xFF) / 255.0;
    const auto channel = [alpha](ARGB value)
    { return std::uint32_t(double(value & 0xFF) / 255.0 * alpha * 65535.0 + 0.5) >> 8; };
    return (std::uint32_t(alpha * 65535.0 + 0.5) >> 8) << 24 | channel(colour >> 16) << 16 |
           channel(colour >> 8) << 8 | channel(colour);
}

// A premultiplied source seen through one coverage, laid over pixels the way
// the compositor does it, two channels at a time.
class OverPixel
{
public:
    OverPixel() = default;
    OverPixel(std::uint32_t source, std::uint32_t cover)
    {
        m_keep = 255 - MulByte(source >> 24, cover);
        for (int shift = 0; shift < 32; shift += 8)
        {
            m_source |= MulByte((source >> shift) & 0xFF, cover) << shift;
        }
    }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        std::uint32_t rb = (pixel & 0x00FF00FF) * m_keep + 0x00800080;
        rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        std::uint32_t ag = ((pixel >> 8) & 0x00FF00FF) * m_keep + 0x00800080;
        ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
        // Premultiplied channels never pass their alpha, so no channel overflows.
        return m_source + (rb | ag);
    }

    // How much of the pixel stays (0..255), and what the source adds.
    std::uint32_t Keep() const { return m_keep; }
    std::uint32_t Source() const { return m_source; }

private:
    std::uint32_t m_keep = 0;
    std::uint32_t m_source = 0;
};

// A coverage (any float) as 0..255.
inline std::uint32_t CoverByte(float share)
{
    return std::uint32_t(std::clamp(share, 0.0f, 1.0f) * 255 + 0.5f);
}

// Lays one source on pixels, each through its own coverage, and clears the
// coverage. Four pixels at a time where the processor can, each channel
// computed as OverPixel computes it, its blend worked out in the registers;
// no coverage lays OverPixel(source, 0), which keeps the pixel as it is.
// `over` holds OverPixel(source, amount) for each amount.
class ShareLayer
{
public:
    ShareLayer(std::uint32_t source, const std::array<OverPixel, 256>& over)
        : m_over(over)
#if defined(__SSE2__)
          ,
          // The source's red and blue, and its alpha and green, each in a 16-bit half.
          m_sourceRedBlue(_mm_set1_epi32(int(source & 0x00FF00FF))),
          m_sourceAlphaGreen(_mm_set1_epi32(int((source >> 8) & 0x00FF00FF)))
#endif
    {
        (void)source;
    }

    // `count` pixels from `pixels` and their coverage from `cover`; `room`
    // says how many each buffer holds from there on. Where four or more are
    // left the last pixels are laid four at a time too, those past the count
    // through no coverage and their own coverage left as it was.
    void Lay(std::uint32_t* pixels, float* cover, std::size_t count, std::size_t room) const
    {
        std::size_t k = 0;
#if defined(__SSE2__)
        for (; k + 4 <= count; k += 4)
        {
            // The pixels are loaded before their coverage is cleared: the two
            // buffers are alike in size, so lie alike within a page, and a load
            // after a store the same distance into one waits on it.
            auto* const four = reinterpret_cast<__m128i*>(pixels + k);
            const __m128i pixel = _mm_loadu_si128(four);
            const __m128 share = _mm_loadu_ps(cover + k);
            _mm_storeu_ps(cover + k, _mm_setzero_ps());
            _mm_storeu_si128(four, Blend(pixel, share));
        }
        if (k < count && k + 4 <= room)
        {
            const __m128i within =
                _mm_cmplt_epi32(_mm_set1_epi32(int(count - k)), _mm_setr_epi32(1, 2, 3, 4));
            const __m128 past = _mm_castsi128_ps(within);
            auto* const four = reinterpret_cast<__m128i*>(pixels + k);
            const __m128i pixel = _mm_loadu_si128(four);
            const __m128 share = _mm_loadu_ps(cover + k);
            _mm_storeu_ps(cover + k, _mm_and_ps(past, share));
            _mm_storeu_si128(four, Blend(pixel, _mm_andnot_ps(past, share)));
            k = count;
        }
#else
        (void)room;
#endif
        for (; k < count; ++k)
        {
            const std::uint32_t under = pixels[k]; // before the clear, as above
            const std::uint32_t amount = CoverByte(cover[k]);
            cover[k] = 0;
            if (amount != 0)
            {
                pixels[k] = m_over[amount](under);
            }
        }
    }

private:
    const std::array<OverPixel, 256>& m_over;
#if defined(__SSE2__)
    // x * y / 255 rounded, in each 16-bit half of each pixel, as MulByte: for
    // t = x * y + 0x80 below 65536, ((t >> 8) + t) >> 8 is (t * 257) >> 16,
    // one multiply for two shifts and an add.
    static __m128i Scaled(__m128i channels, __m128i by)
    {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, by), _mm_set1_epi16(0x80));
        return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
    }

    // Four pixels with the source laid through four coverages.
    __m128i Blend(__m128i pixel, __m128 cover) const
    {
        const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
        const __m128 share = _mm_min_ps(_mm_max_ps(cover, _mm_setzero_ps()), _mm_set1_ps(1.0f));
        const __m128i amount =
            _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(share, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
        const __m128i amountBoth = _mm_or_si128(amount, _mm_slli_epi32(amount, 16));
        // What the source adds through each coverage, and how much of the pixel stays.
        const __m128i addedRedBlue = Scaled(m_sourceRedBlue, amountBoth);
        const __m128i addedAlphaGreen = Scaled(m_sourceAlphaGreen, amountBoth);
        const __m128i added = _mm_or_si128(addedRedBlue, _mm_slli_epi16(addedAlphaGreen, 8));
        const __m128i addedAlpha = _mm_srli_epi32(addedAlphaGreen, 16);
        const __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), addedAlpha);
        const __m128i keepBoth = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
        const __m128i redBlue = Scaled(_mm_and_si128(pixel, lowBytes), keepBoth);
        const __m128i alphaGreen =
            Scaled(_mm_and_si128(_mm_srli_epi32(pixel, 8), lowBytes), keepBoth);
        return _mm_add_epi32(added, _mm_or_si128(redBlue, _mm_slli_epi16(alphaGreen, 8)));
    }

    __m128i m_sourceRedBlue;
    __m128i m_sourceAlphaGreen;
#endif
};

// Lays `over` on the pixels [pixel, end), which one coverage covers alike.
// Under a fill's solid rows lie long runs of one pixel (the fills laid before
// it, or nothing): each run takes one blend, and its pixels are compared and
// stored sixteen, then four at a time where the processor can.
void LayOnRuns(std::uint32_t* pixel, std::uint32_t* const end, const OverPixel& over)
{
    while (pixel < end)
    {
        const std::uint32_t under = *pixel;
        const std::uint32_t out = over(under);
#if defined(__SSE2__)
        const __m128i under4 = _mm_set1_epi32(int(under));
        const __m128i out4 = _mm_set1_epi32(int(out));
        while (end - pixel >= 16)
        {
            auto* const sixteen = reinterpret_cast<__m128i*>(pixel);
            const auto same = [&](int four)
            { return _mm_cmpeq_epi32(_mm_loadu_si128(sixteen + four), under4); };
            const __m128i all =
                _mm_and_si128(_mm_and_si128(same(0), same(1)), _mm_and_si128(same(2), same(3)));
            if (_mm_movemask_epi8(all) != 0xFFFF)
            {
                break;
            }
            for (int four = 0; four < 4; ++four)
            {
                _mm_storeu_si128(sixteen + four, out4);
            }
            pixel += 16;
        }
        while (end - pixel >= 4)
        {
            auto* const four = reinterpret_cast<__m128i*>(pixel);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(four), under4)) != 0xFFFF)
            {
                break;
            }
            _mm_storeu_si128(four, out4);
            pixel += 4;
        }
#endif
        while (pixel < end && *pixel == under)
        {
            *pixel++ = out;
        }
    }
}

// clamp(u, 0, 1) and its integral from 0.
double Ramp(double u)
{
    return std::clamp(u, 0.0, 1.0);
}

double RampIntegral(double u)
{
    return u <= 0 ? 0 : (u < 1 ? 0.5 * u * u : u - 0.5);
}

// A coordinate made a whole row or column number, held to one step beyond
// either side of a layer `size` long first: a finite coordinate far outside
// would not fit an int, and the callers clamp to the layer anyway.
// Held that near, a coordinate fits an int, so it is cut to one and moved a
// step where the cut went the wrong way: std::floor and std::ceil without
// the processor's rounding instructions cost a good part of a line's column.
int FloorWithin(double v, int size)
{
    const double held = std::clamp(v, -1.0, double(size) + 1.0);
    const int cut = int(held);
    return cut - int(double(cut) > held);
}

int CeilWithin(double v, int size)
{
    const double held = std::clamp(v, -1.0, double(size) + 1.0);
    const int cut = int(held);
    return cut + int(double(cut) < held);
}

// The length of (dx, dy). Every coordinate here comes from a float, so its
// square and their sum fit a double with room to spare, and the care hypot
// takes against overflow and underflow would cost much of a stroke.
double Length(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

bool AllFinite(const std::vector<PointF>& points)
{
    // A lambda, not a function's address, so that the check is inlined.
    return std::all_of(points.begin(), points.end(),
                       [](const PointF& p) { return std::isfinite(p.X) && std::isfinite(p.Y); });
}

// The offsets `qy` down from a segment's start at which a pixel centre, `qx`
// across from the start, lies within `reach` of the segment's inside or of
// the disc at its end (the start's disc is the segment before's). That
// region is convex, so the offsets are one span; empty when low > high.
struct RowSpan
{
    double low;
    double high;
};

// A segment as its columns' row spans need it: its direction, length and
// reach, and the reciprocals of its direction, as each of its columns would
// otherwise divide by them again. A side the segment runs (nearly) square to
// has no reciprocal and bounds the span by the column alone.
struct SpanOfSegment
{
    SpanOfSegment(double ux, double uy, double length, double reach)
        : ux(ux), uy(uy), length(length), reach(reach), alongRows(std::fabs(uy) > kTiny),
          acrossRows(std::fabs(ux) > kTiny), perUy(alongRows ? 1 / uy : 0),
          perUx(acrossRows ? 1 / ux : 0)
    {
    }

    static constexpr double kTiny = 1e-12;
    double ux;
    double uy;
    double length;
    double reach;
    bool alongRows;
    bool acrossRows;
    double perUy;
    double perUx;
};

RowSpan InsideAndEnd(double qx, const SpanOfSegment& segment)
{
    constexpr double kFar = 1e30;
    const double ux = segment.ux;
    const double uy = segment.uy;
    const double length = segment.length;
    const double reach = segment.reach;
    RowSpan span{-kFar, kFar};
    const auto keep = [&span](double a, double b)
    {
        span.low = std::max(span.low, std::min(a, b));
        span.high = std::min(span.high, std::max(a, b));
    };
    // Along the segment: 0 <= qx ux + qy uy <= length.
    if (segment.alongRows)
    {
        keep(-qx * ux * segment.perUy, (length - qx * ux) * segment.perUy);
    }
    else if (qx * ux < 0 || qx * ux > length)
    {
        span = {kFar, -kFar};
    }
    // Across it: |qx uy - qy ux| <= reach.
    if (segment.acrossRows)
    {
        keep((qx * uy - reach) * segment.perUx, (qx * uy + reach) * segment.perUx);
    }
    else if (std::fabs(qx * uy) > reach)
    {
        span = {kFar, -kFar};
    }
    const double fromEnd = qx - length * ux;
    if (std::fabs(fromEnd) < reach)
    {
        const double half = std::sqrt(reach * reach - fromEnd * fromEnd);
        const double endY = length * uy;
        if (span.low > span.high)
        {
            span = {endY - half, endY + half};
        }
        else
        {
            span.low = std::min(span.low, endY - half);
            span.high = std::max(span.high, endY + half);
        }
    }
    return span;
}

// The buffers of a layer that has gone, for the next one on the same thread:
// a graph repaints its layer on every tick, and fresh pages cost more than
// clearing old ones. A layer's coverage is all zero between its operations.
struct SpareBuffers
{
    std::vector<std::uint32_t> pixels;
    std::vector<float> cover;
    std::vector<std::uint32_t> rows;
};

thread_local SpareBuffers t_spare;

// A line from an anchor point, `dx` and `dy` to its far end, and how near
// the points between must lie to it.
struct AnchoredLine
{
    double dx;
    double dy;
    double lengthSquared;
    double reach; // the tolerance times the line's length
};

// Whether a point at (qx, qy) from the anchor lies within the line's reach
// across it and strictly between its ends.
bool NearLine(double qx, double qy, const AnchoredLine& line)
{
    const double along = qx * line.dx + qy * line.dy;
    return along > 0 && along < line.lengthSquared &&
           std::fabs(qx * line.dy - qy * line.dx) <= line.reach;
}

// Whether each of `count` points, given as offsets from the anchor, is
// NearLine. Four points at a time where the processor can, with the same
// operations in the same order as one at a time, so the answer is the same
// to the last bit: a smooth trace's runs are checked whole for each point
// they grow by, so most checks pass and only one branch per four is taken.
bool AllNearLine(const double* offsetX, const double* offsetY, std::size_t count,
                 const AnchoredLine& line)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128d dx = _mm_set1_pd(line.dx);
    const __m128d dy = _mm_set1_pd(line.dy);
    const __m128d lengthSquared = _mm_set1_pd(line.lengthSquared);
    const __m128d reach = _mm_set1_pd(line.reach);
    const __m128d sign = _mm_set1_pd(-0.0);
    const auto near = [&](std::size_t at)
    {
        const __m128d qx = _mm_loadu_pd(offsetX + at);
        const __m128d qy = _mm_loadu_pd(offsetY + at);
        const __m128d along = _mm_add_pd(_mm_mul_pd(qx, dx), _mm_mul_pd(qy, dy));
        const __m128d across =
            _mm_andnot_pd(sign, _mm_sub_pd(_mm_mul_pd(qx, dy), _mm_mul_pd(qy, dx)));
        return _mm_and_pd(
            _mm_and_pd(_mm_cmpgt_pd(along, _mm_setzero_pd()), _mm_cmplt_pd(along, lengthSquared)),
            _mm_cmple_pd(across, reach));
    };
    for (; k + 4 <= count; k += 4)
    {
        if (_mm_movemask_pd(_mm_and_pd(near(k), near(k + 2))) != 3)
        {
            return false;
        }
    }
    for (; k + 2 <= count; k += 2)
    {
        if (_mm_movemask_pd(near(k)) != 3)
        {
            return false;
        }
    }
#endif
    for (; k < count; ++k)
    {
        if (!NearLine(offsetX[k], offsetY[k], line))
        {
            return false;
        }
    }
    return true;
}

// A segment as the rows of its columns are shaded by their distance to it:
// its direction, and how far from it a pixel centre gets some of it (reach)
// and all of it (solid; below 0: none), in floats, and four of each alike
// where the processor can; found once for all its columns.
struct ShadeOfSegment
{
    ShadeOfSegment(double ux, double uy, double reachSquared, double solid, float reach)
        : ux(float(ux)), uy(float(uy)), reachSquared(float(reachSquared)), solid(float(solid)),
          reach(reach)
    {
    }

    float ux;
    float uy;
    float reachSquared;
    float solid;
    float reach;
#if defined(__SSE2__)
    __m128 uxFour = _mm_set1_ps(ux);
    __m128 uyFour = _mm_set1_ps(uy);
    __m128 reachSquaredFour = _mm_set1_ps(reachSquared);
    __m128 solidFour = _mm_set1_ps(solid);
    __m128 reachFour = _mm_set1_ps(reach);
#endif
};

// Where the first row of a column lies from a segment from (0, `ay`) with
// direction (`ux`, `uy`), the column's centre `qx` across from its start:
// short of the start, beyond the end, and across it. It is found in double;
// each row further down moves by the direction alone, and the rows near
// enough to be shaded lie within a few pixels of the segment, so floats hold
// what is left to far below a step of coverage.
struct ColumnStart
{
    float before;
    float past;
    float across;
};

ColumnStart StartOfColumn(double qx, double ay, double ux, double uy, double length, int yFrom)
{
    const double firstQy = yFrom + 0.5 - ay;
    const double firstAlong = qx * ux + firstQy * uy;
    return {float(-firstAlong), float(firstAlong - length), float(qx * uy - firstQy * ux)};
}

// Raises the coverage of `rows` rows of a column from `cover` on to the
// share their centres' distance to the segment gives them, the first row
// lying at `start`. Four rows at a time where the processor can, with the
// same operations in the same order as one at a time, so each share is the
// same to the last bit; `room` says how many floats the buffer holds from
// `cover` on, so the last four may reach past the rows and leave the floats
// there as they are.
void ShadeByDistance(float* cover, int rows, std::size_t room, const ColumnStart& start,
                     const ShadeOfSegment& shade)
{
    int y = 0;
#if defined(__SSE2__)
    const __m128 beforeFour = _mm_set1_ps(start.before);
    const __m128 pastFour = _mm_set1_ps(start.past);
    const __m128 acrossFour = _mm_set1_ps(start.across);
    const __m128 rowsFour = _mm_set1_ps(float(rows));
    __m128 row = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    for (; y < rows && std::size_t(y) + 4 <= room;
         y += 4, cover += 4, row = _mm_add_ps(row, _mm_set1_ps(4.0f)))
    {
        const __m128 off = _mm_sub_ps(acrossFour, _mm_mul_ps(row, shade.uxFour));
        const __m128 down = _mm_mul_ps(row, shade.uyFour);
        const __m128 beyond = _mm_max_ps(
            _mm_max_ps(_mm_sub_ps(beforeFour, down), _mm_add_ps(pastFour, down)), _mm_setzero_ps());
        const __m128 squared = _mm_add_ps(_mm_mul_ps(off, off), _mm_mul_ps(beyond, beyond));
        const __m128 near = _mm_cmplt_ps(squared, shade.reachSquaredFour);
        const __m128 within = _mm_cmple_ps(squared, shade.solidFour);
        const __m128 edge = _mm_sub_ps(shade.reachFour, _mm_sqrt_ps(squared));
        const __m128 amount = _mm_and_ps(
            _mm_and_ps(near, _mm_cmplt_ps(row, rowsFour)),
            _mm_or_ps(_mm_and_ps(within, _mm_set1_ps(1.0f)), _mm_andnot_ps(within, edge)));
        // Coverage is never below 0, so a row too far, or past the rows, keeps its own.
        _mm_storeu_ps(cover, _mm_max_ps(_mm_loadu_ps(cover), amount));
    }
#endif
    for (; y < rows; ++y, ++cover)
    {
        const float row = float(y);
        const float off = start.across - row * shade.ux;
        const float down = row * shade.uy;
        const float beyond = std::max(std::max(start.before - down, start.past + down), 0.0f);
        const float squared = off * off + beyond * beyond;
        if (squared < shade.reachSquared)
        {
            const float amount = squared <= shade.solid ? 1.0f : shade.reach - std::sqrt(squared);
            *cover = std::max(*cover, amount);
        }
    }
}

// `points` without those that lie within `tolerance` of the line between
// the points kept around them: a smooth trace one point per pixel wide needs
// few segments, and each segment costs its own pass over its pixels.
std::vector<PointF> WithoutStraightRuns(const std::vector<PointF>& points, double tolerance)
{
    constexpr std::size_t kLongestRun = 64; // bounds the checks per point
    if (points.size() < 3)
    {
        return points;
    }
    std::vector<PointF> kept;
    kept.reserve(points.size());
    kept.push_back(points.front());
    std::size_t anchor = 0;
    std::vector<double> offsetsX;
    std::vector<double> offsetsY;
    offsetsX.reserve(kLongestRun);
    offsetsY.reserve(kLongestRun);
    for (std::size_t next = 2; next < points.size(); ++next)
    {
        const PointF& a = points[anchor];
        const PointF& b = points[next];
        const double dx = double(b.X) - a.X;
        const double dy = double(b.Y) - a.Y;
        const double length = Length(dx, dy);
        const AnchoredLine line{dx, dy, length * length, tolerance * length};
        bool straight = length > 0 && next - anchor <= kLongestRun;
        if (straight && next - anchor == 2)
        {
            // One point between, as on most of a jagged trace: checked on its own.
            straight =
                NearLine(double(points[next - 1].X) - a.X, double(points[next - 1].Y) - a.Y, line);
        }
        else if (straight)
        {
            // The points between, as offsets from the anchor, each found once.
            for (std::size_t k = anchor + 1 + offsetsX.size(); k < next; ++k)
            {
                offsetsX.push_back(double(points[k].X) - a.X);
                offsetsY.push_back(double(points[k].Y) - a.Y);
            }
            straight = AllNearLine(offsetsX.data(), offsetsY.data(), next - anchor - 1, line);
        }
        if (!straight)
        {
            anchor = next - 1;
            kept.push_back(points[anchor]);
            offsetsX.clear();
            offsetsY.clear();
        }
    }
    kept.push_back(points.back());
    return kept;
}

// `height` pixels of `width` columns, each column `stride` pixels after the
// one before, as rows of `width` pixels. Tiles keep both sides of the copy
// in the caches; within a tile, blocks of four by four are turned in
// registers where the processor has them.
void ColumnsToRows(const std::uint32_t* columns, std::size_t stride, std::size_t width,
                   std::size_t height, std::uint32_t* rows)
{
    constexpr std::size_t kTile = 32;
    constexpr std::size_t kBlock = 4;
    const std::size_t blockWidth = width / kBlock * kBlock;
    const std::size_t blockHeight = height / kBlock * kBlock;
    for (std::size_t x0 = 0; x0 < width; x0 += kTile)
    {
        const std::size_t x1 = std::min(x0 + kTile, width);
        for (std::size_t y0 = 0; y0 < height; y0 += kTile)
        {
            const std::size_t y1 = std::min(y0 + kTile, height);
            std::size_t xBlocks = x0;
#if defined(__SSE2__)
            const std::size_t blockX1 = std::min(x1, blockWidth);
            const std::size_t blockY1 = std::min(y1, blockHeight);
            for (; xBlocks + kBlock <= blockX1; xBlocks += kBlock)
            {
                const std::uint32_t* from = columns + xBlocks * stride;
                for (std::size_t y = y0; y + kBlock <= blockY1; y += kBlock)
                {
                    // Four columns of four rows in, four rows of four columns out.
                    const auto load = [&](std::size_t column) {
                        return _mm_loadu_si128(
                            reinterpret_cast<const __m128i*>(from + column * stride + y));
                    };
                    const __m128i c0 = load(0);
                    const __m128i c1 = load(1);
                    const __m128i c2 = load(2);
                    const __m128i c3 = load(3);
                    const __m128i low01 = _mm_unpacklo_epi32(c0, c1);
                    const __m128i low23 = _mm_unpacklo_epi32(c2, c3);
                    const __m128i high01 = _mm_unpackhi_epi32(c0, c1);
                    const __m128i high23 = _mm_unpackhi_epi32(c2, c3);
                    std::uint32_t* to = rows + y * width + xBlocks;
                    const auto store = [&](std::size_t row, __m128i value)
                    { _mm_storeu_si128(reinterpret_cast<__m128i*>(to + row * width), value); };
                    store(0, _mm_unpacklo_epi64(low01, low23));
                    store(1, _mm_unpackhi_epi64(low01, low23));
                    store(2, _mm_unpacklo_epi64(high01, high23));
                    store(3, _mm_unpackhi_epi64(high01, high23));
                }
                // The tile's rows below the last whole block.
                for (std::size_t x = xBlocks; x < xBlocks + kBlock; ++x)
                {
                    for (std::size_t y = std::max(y0, blockY1); y < y1; ++y)
                    {
                        rows[y * width + x] = columns[x * stride + y];
                    }
                }
            }
#else
            (void)blockWidth;
            (void)blockHeight;
#endif
            // The tile's columns right of the last whole block.
            for (std::size_t x = xBlocks; x < x1; ++x)
            {
                for (std::size_t y = y0; y < y1; ++y)
                {
                    rows[y * width + x] = columns[x * stride + y];
                }
            }
        }
    }
}

} // namespace

TraceLayer::TraceLayer(int left, int top, int width, int height)
    : m_left(left), m_top(top), m_width(std::max(width, 0)), m_height(std::max(height, 0))
{
    if (m_width == 0 || m_height == 0)
    {
        m_width = 0;
        m_height = 0;
    }
    const std::size_t size = std::size_t(m_width) * std::size_t(m_height);
    m_pixels = std::move(t_spare.pixels);
    m_pixels.assign(size, 0);
    m_cover = std::move(t_spare.cover);
    if (m_cover.size() != size)
    {
        m_cover.assign(size, 0.0f);
    }
    m_solidFrom.assign(std::size_t(m_width), 0);
    m_solidTo.assign(std::size_t(m_width), 0);
    m_solidCover.assign(std::size_t(m_width), 0.0f);
    m_rowsFrom.assign(std::size_t(m_width), m_height);
    m_rowsTo.assign(std::size_t(m_width), 0);
}

TraceLayer::~TraceLayer()
{
    t_spare.pixels = std::move(m_pixels);
    t_spare.cover = std::move(m_cover);
}

void TraceLayer::Touch(int column, int from, int to)
{
    m_rowsFrom[std::size_t(column)] = std::min(m_rowsFrom[std::size_t(column)], from);
    m_rowsTo[std::size_t(column)] = std::max(m_rowsTo[std::size_t(column)], to);
}

void TraceLayer::PrefetchTouched(std::size_t column) const
{
    // A line touches a few rows of each column, a column's length apart: the
    // processor cannot see them coming, and each would wait on its pixels.
    constexpr int kLine = 64 / int(sizeof(std::uint32_t));
    constexpr int kLines = 4; // the ends of a fill's span are what stall
    if (column >= std::size_t(m_width))
    {
        return;
    }
    const int from = m_rowsFrom[column];
    const int to = m_rowsTo[column];
    const std::uint32_t* const pixels = m_pixels.data() + column * std::size_t(m_height);
    for (int row = from; row < to && row < from + kLine * kLines; row += kLine)
    {
        __builtin_prefetch(pixels + row, 1);
    }
    if (from < to)
    {
        __builtin_prefetch(pixels + to - 1, 1);
    }
}

void TraceLayer::CompositeTouched(ARGB colour)
{
    const std::uint32_t source = Premultiplied(colour);
    std::array<OverPixel, 256> over;
    for (std::uint32_t amount = 0; amount < over.size(); ++amount)
    {
        over[amount] = OverPixel(source, amount);
    }
    const ShareLayer shares(source, over);
    const std::size_t width = std::size_t(m_width);
    const std::size_t height = std::size_t(m_height);
    for (std::size_t column = 0; column < width; ++column)
    {
        PrefetchTouched(column + kPrefetchColumns);
        const int from = m_rowsFrom[column];
        const int to = m_rowsTo[column];
        if (from >= to)
        {
            continue;
        }
        std::uint32_t* const pixels = m_pixels.data() + column * height;
        float* const cover = m_cover.data() + column * height;
        const auto layShares = [&](int rowFrom, int rowTo)
        {
            shares.Lay(pixels + rowFrom, cover + rowFrom, std::size_t(rowTo - rowFrom),
                       m_cover.size() - (column * height + std::size_t(rowFrom)));
        };
        const int solidFrom = std::clamp(m_solidFrom[column], from, to);
        const int solidTo = std::clamp(m_solidTo[column], solidFrom, to);
        // A line's columns have no solid rows: its shares are laid in one go.
        if (solidFrom > from)
        {
            layShares(from, solidFrom);
        }
        if (solidTo > solidFrom)
        {
            const std::uint32_t solid = CoverByte(m_solidCover[column]);
            if (solid != 0)
            {
                LayOnRuns(pixels + solidFrom, pixels + solidTo, over[solid]);
            }
        }
        layShares(solidTo, to);
        m_rowsFrom[column] = m_height;
        m_rowsTo[column] = 0;
        m_solidFrom[column] = 0;
        m_solidTo[column] = 0;
    }
}

TraceLayer::PieceRows TraceLayer::RowsOf(const Piece& piece, double lineY) const
{
    const double low = std::min(piece.y0, piece.y1);
    const double high = std::max(piece.y0, piece.y1);
    PieceRows rows{};
    rows.from = std::max(0, FloorWithin(std::min(low, lineY), m_height));
    rows.to = std::min(m_height, CeilWithin(std::max(high, lineY), m_height));
    // Rows wholly between the trace and the line are covered over the piece's width.
    if (high <= lineY)
    {
        rows.fullFrom = CeilWithin(high, m_height);
        rows.fullTo = FloorWithin(lineY, m_height);
    }
    else if (low >= lineY)
    {
        rows.fullFrom = CeilWithin(lineY, m_height);
        rows.fullTo = FloorWithin(low, m_height);
    }
    rows.fullFrom = std::clamp(rows.fullFrom, rows.from, std::max(rows.from, rows.to));
    rows.fullTo = std::clamp(rows.fullTo, rows.fullFrom, std::max(rows.from, rows.to));
    return rows;
}

void TraceLayer::FlushColumn(int column, double lineY)
{
    if (m_pieces.empty())
    {
        return;
    }
    // Rows every piece covers wholly are laid as one run; the rest pixel by pixel.
    int solidFrom = 0;
    int solidTo = m_height;
    double solidCover = 0;
    int from = m_height;
    int to = 0;
    m_pieceRows.clear();
    for (const Piece& piece : m_pieces)
    {
        const PieceRows& rows = m_pieceRows.emplace_back(RowsOf(piece, lineY));
        solidFrom = std::max(solidFrom, rows.fullFrom);
        solidTo = std::min(solidTo, rows.fullTo);
        solidCover += piece.dx;
        from = std::min(from, rows.from);
        to = std::max(to, rows.to);
    }
    if (solidTo <= solidFrom)
    {
        solidFrom = 0;
        solidTo = 0;
    }
    const std::size_t height = std::size_t(m_height);
    for (std::size_t index = 0; index < m_pieces.size(); ++index)
    {
        const Piece& piece = m_pieces[index];
        const PieceRows& rows = m_pieceRows[index];
        const bool flat = std::fabs(piece.y1 - piece.y0) < 1e-9;
        for (int y = rows.from; y < rows.to; ++y)
        {
            if (y == solidFrom && solidTo > solidFrom)
            {
                y = solidTo - 1;
                continue;
            }
            double share = piece.dx;
            if (y < rows.fullFrom || y >= rows.fullTo)
            {
                // The line's share of the row against the trace's, over the piece.
                const double traced =
                    flat ? Ramp(0.5 * (piece.y0 + piece.y1) - y) * piece.dx
                         : (RampIntegral(piece.y1 - y) - RampIntegral(piece.y0 - y)) /
                               (piece.y1 - piece.y0) * piece.dx;
                share = std::fabs(Ramp(lineY - y) * piece.dx - traced);
            }
            m_cover[std::size_t(column) * height + std::size_t(y)] += float(share);
        }
    }
    if (from < to)
    {
        Touch(column, from, to);
        m_solidFrom[std::size_t(column)] = solidFrom;
        m_solidTo[std::size_t(column)] = solidTo;
        m_solidCover[std::size_t(column)] = float(solidCover);
    }
    m_pieces.clear();
}

void TraceLayer::FillToLine(const std::vector<PointF>& trace, float lineY, ARGB colour)
{
    if (m_width == 0 || trace.size() < 2 || !AllFinite(trace) || !std::isfinite(lineY))
    {
        return;
    }
    const double line = double(lineY) - m_top;
    int pieceColumn = -1;
    for (std::size_t k = 0; k + 1 < trace.size(); ++k)
    {
        double x0 = double(trace[k].X) - m_left;
        double x1 = double(trace[k + 1].X) - m_left;
        double y0 = double(trace[k].Y) - m_top;
        double y1 = double(trace[k + 1].Y) - m_top;
        if (!(x1 > x0) || x1 <= 0 || x0 >= m_width)
        {
            continue;
        }
        const double slope = (y1 - y0) / (x1 - x0);
        if (x0 < 0)
        {
            y0 += slope * (0 - x0);
            x0 = 0;
        }
        if (x1 > m_width)
        {
            y1 -= slope * (x1 - m_width);
            x1 = m_width;
        }
        // Pieces within one pixel column, split again where the trace crosses the line.
        for (double xs = x0; xs < x1;)
        {
            const double columnLeft = double(int(xs)); // xs is never below 0
            const double xe = std::min(x1, columnLeft + 1);
            const double ys = y0 + slope * (xs - x0);
            const double ye = y0 + slope * (xe - x0);
            const int column = int(columnLeft);
            if (column != pieceColumn)
            {
                FlushColumn(pieceColumn, line);
                pieceColumn = column;
            }
            if ((ys - line) * (ye - line) < 0)
            {
                const double xc = xs + (line - ys) / (ye - ys) * (xe - xs);
                m_pieces.push_back({xc - xs, ys, line});
                m_pieces.push_back({xe - xc, line, ye});
            }
            else
            {
                m_pieces.push_back({xe - xs, ys, ye});
            }
            xs = xe;
        }
    }
    FlushColumn(pieceColumn, line);
    CompositeTouched(colour);
}

void TraceLayer::Stroke(const std::vector<PointF>& trace, float lineWidth, ARGB colour)
{
    if (m_width == 0 || trace.size() < 2 || !AllFinite(trace) || !(lineWidth > 0) ||
        !std::isfinite(lineWidth))
    {
        return;
    }
    // A sixty-fourth of a pixel off the line changes no pixel by more than
    // a step of its coverage.
    // A trace is often stroked twice (a glow under its line): its segments
    // are found once.
    const auto samePoint = [](const PointF& a, const PointF& b)
    { return a.X == b.X && a.Y == b.Y; };
    if (!std::equal(trace.begin(), trace.end(), m_segmentsOf.begin(), m_segmentsOf.end(),
                    samePoint))
    {
        m_segments = WithoutStraightRuns(trace, 1.0 / 64);
        m_segmentsOf = trace;
    }
    const std::vector<PointF>& points = m_segments;
    const double radius = 0.5 * lineWidth;
    const std::size_t height = std::size_t(m_height);
    const std::size_t count = points.size();
    std::size_t first = count;
    std::size_t last = 0;
    for (std::size_t k = 0; k + 1 < count; ++k)
    {
        if (points[k].X != points[k + 1].X || points[k].Y != points[k + 1].Y)
        {
            first = std::min(first, k);
            last = k;
        }
    }
    if (first == count)
    {
        return; // a line of length 0 draws nothing
    }
    // The flat end: the last segment's direction at its far point.
    const double endX = double(points[last + 1].X) - m_left;
    const double endY = double(points[last + 1].Y) - m_top;
    const double endLength =
        Length(endX - (double(points[last].X) - m_left), endY - (double(points[last].Y) - m_top));
    const double endUx = (endX - (double(points[last].X) - m_left)) / endLength;
    const double endUy = (endY - (double(points[last].Y) - m_top)) / endLength;
    for (std::size_t k = first; k <= last; ++k)
    {
        const double ax = double(points[k].X) - m_left;
        const double ay = double(points[k].Y) - m_top;
        const double bx = double(points[k + 1].X) - m_left;
        const double by = double(points[k + 1].Y) - m_top;
        const double length = Length(bx - ax, by - ay);
        if (length == 0)
        {
            continue;
        }
        const double ux = (bx - ax) / length;
        const double uy = (by - ay) / length;
        // Pixel centres nearer the segment than this get some of it.
        const double reach = radius + 0.5;
        const double reachSquared = reach * reach;
        const double solid = radius > 0.5 ? (radius - 0.5) * (radius - 0.5) : -1.0;
        // A joint's disc near the flat end would show past it.
        const bool nearEnd =
            (bx - endX) * (bx - endX) + (by - endY) * (by - endY) < (reach + 1) * (reach + 1);
        const int xFrom = std::max(0, FloorWithin(std::min(ax, bx) - reach, m_width));
        const int xTo = std::min(m_width, CeilWithin(std::max(ax, bx) + reach, m_width));
        const double leftX = std::min(ax, bx);
        const double rightX = std::max(ax, bx);
        const double slope = bx != ax ? (by - ay) / (bx - ax) : 0.0;
        const bool upright = bx == ax;
        const SpanOfSegment spanOf(ux, uy, length, reach);
        const bool interior = k != first && k != last;
        // A lone level line, as a graph's baseline: its direction is exactly
        // (1, 0) or (-1, 0), so every column whose centre lies along it takes
        // the same rows, nothing there lies beyond either end, and the rows'
        // distances and shares are the same. The first such column is worked
        // out, the others take its rows and shares.
        const bool level = first == last && ay == by;
        const auto alongLevel = [&](int x)
        {
            const double along = (x + 0.5 - ax) * ux;
            return level && along >= 0 && along <= length;
        };
        const SegmentColumn* levelRows = nullptr;
        // The columns' rows and where each starts first, then their shading,
        // which wants little more than the registers that way.
        if (m_segmentColumns.size() < std::size_t(std::max(xTo - xFrom, 0)))
        {
            m_segmentColumns.resize(std::size_t(xTo - xFrom));
        }
        for (int x = xFrom; x < xTo; ++x)
        {
            SegmentColumn& column = m_segmentColumns[std::size_t(x - xFrom)];
            column.from = 0;
            column.to = 0;
            column.level = false;
            if (levelRows != nullptr && alongLevel(x))
            {
                column = *levelRows;
                continue;
            }
            // The segment's rows within `reach` across of this column's centre.
            const double cx = x + 0.5;
            const double near0 = std::max(leftX, cx - reach);
            const double near1 = std::min(rightX, cx + reach);
            if (near0 > near1)
            {
                continue;
            }
            double low = std::min(ay, by);
            double high = std::max(ay, by);
            if (!upright)
            {
                const double ya = ay + slope * (near0 - ax);
                const double yb = ay + slope * (near1 - ax);
                low = std::min(ya, yb);
                high = std::max(ya, yb);
            }
            low -= reach;
            high += reach;
            if (interior)
            {
                // Only what the segment before has not covered.
                const RowSpan span = InsideAndEnd(cx - ax, spanOf);
                low = std::max(low, ay + span.low);
                high = std::min(high, ay + span.high);
            }
            const int yFrom = std::max(0, CeilWithin(low - 0.5, m_height));
            const int yTo = std::min(m_height, FloorWithin(high - 0.5, m_height) + 1);
            if (yFrom >= yTo)
            {
                continue;
            }
            const double qx = cx - ax;
            // Whether a row of the column lies short of the flat ends, where
            // the distance to the segment decides alone. The rows that do
            // lie between half-planes, so a column's first and last decide.
            const auto shortOfEnds = [&](int y)
            {
                const double qy = y + 0.5 - ay;
                const double along = qx * ux + qy * uy;
                if ((along < 0 && k == first) || (along > length && k == last))
                {
                    return false;
                }
                return !nearEnd || k == last ||
                       (cx - endX) * endUx + (y + 0.5 - endY) * endUy <= -0.5;
            };
            if ((interior && !nearEnd) || (shortOfEnds(yFrom) && shortOfEnds(yTo - 1)))
            {
                const ColumnStart start = StartOfColumn(qx, ay, ux, uy, length, yFrom);
                column = {yFrom, yTo, start.before, start.past, start.across, alongLevel(x)};
                if (column.level)
                {
                    levelRows = &column;
                }
                continue;
            }
            float* cover = &m_cover[std::size_t(x) * height + std::size_t(yFrom)];
            for (int y = yFrom; y < yTo; ++y, ++cover)
            {
                const double qy = y + 0.5 - ay;
                const double along = qx * ux + qy * uy;
                double amount = 0;
                if ((along < 0 && k == first) || (along > length && k == last))
                {
                    // Past a flat end.
                    const double across = std::fabs(qx * uy - qy * ux);
                    const double beyond = along < 0 ? -along : along - length;
                    amount = std::min(Ramp(reach - across), Ramp(0.5 - beyond));
                }
                else
                {
                    const double t = std::clamp(along, 0.0, length);
                    amount = Ramp(reach - Length(qx - t * ux, qy - t * uy));
                    if (nearEnd && k != last)
                    {
                        const double beyond = (cx - endX) * endUx + (y + 0.5 - endY) * endUy;
                        amount = std::min(amount, Ramp(0.5 - beyond));
                    }
                }
                *cover = std::max(*cover, float(amount));
            }
            Touch(x, yFrom, yTo);
        }
        const ShadeOfSegment shade(ux, uy, reachSquared, solid, float(reach));
        if (levelRows != nullptr)
        {
            // The shares of a level line's columns, laid on each of them below.
            const int rows = levelRows->to - levelRows->from;
            m_levelShares.assign(std::size_t(rows), 0.0f);
            ShadeByDistance(m_levelShares.data(), rows, m_levelShares.size(),
                            {levelRows->before, levelRows->past, levelRows->across}, shade);
        }
        for (int x = xFrom; x < xTo; ++x)
        {
            const SegmentColumn& column = m_segmentColumns[std::size_t(x - xFrom)];
            if (column.from >= column.to)
            {
                continue;
            }
            const std::size_t at = std::size_t(x) * height + std::size_t(column.from);
            if (column.level)
            {
                float* const cover = m_cover.data() + at;
                for (std::size_t y = 0; y < m_levelShares.size(); ++y)
                {
                    cover[y] = std::max(cover[y], m_levelShares[y]);
                }
            }
            else
            {
                ShadeByDistance(m_cover.data() + at, column.to - column.from, m_cover.size() - at,
                                {column.before, column.past, column.across}, shade);
            }
            Touch(x, column.from, column.to);
        }
    }
    CompositeTouched(colour);
}

void TraceLayer::DrawOn(Gdiplus::Graphics& graphics) const
{
    if (m_width == 0)
    {
        return;
    }
    // The layer is kept column by column, where its traces are drawn; the
    // bitmap wants rows. It is turned and drawn a band of rows at a time:
    // a band's rows are still in the cache when the graphics reads them, as
    // a whole layer's are not.
    constexpr int kBandRows = 32;
    const int bandRows = std::min(kBandRows, m_height);
    std::vector<std::uint32_t> rows = std::move(t_spare.rows);
    rows.resize(std::size_t(m_width) * std::size_t(bandRows));
    // One layer pixel on one device pixel, whatever the graphics' settings.
    const Gdiplus::PixelOffsetMode offset = graphics.GetPixelOffsetMode();
    const Gdiplus::InterpolationMode interpolation = graphics.GetInterpolationMode();
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    for (int top = 0; top < m_height; top += bandRows)
    {
        const int height = std::min(bandRows, m_height - top);
        ColumnsToRows(m_pixels.data() + top, std::size_t(m_height), std::size_t(m_width),
                      std::size_t(height), rows.data());
        Gdiplus::Bitmap band(m_width, height, m_width * 4, Gdiplus::PixelFormat32bppPARGB,
                             reinterpret_cast<BYTE*>(rows.data()));
        graphics.DrawImage(&band, Gdiplus::REAL(m_left), Gdiplus::REAL(m_top + top));
    }
    graphics.SetInterpolationMode(interpolation);
    graphics.SetPixelOffsetMode(offset);
    t_spare.rows = std::move(rows);
}

std::uint32_t TraceLayer::PixelAt(int x, int y) const
{
    x -= m_left;
    y -= m_top;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    {
        return 0;
    }
    return m_pixels[std::size_t(x) * std::size_t(m_height) + std::size_t(y)];
}
