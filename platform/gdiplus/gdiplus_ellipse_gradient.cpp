#include "platform/gdiplus/gdiplus_ellipse_gradient.h"

#include <cairo.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Gdiplus
{

namespace
{

// The blend from a centre point to an ellipse's outline, computed per pixel:
// along every ray from the centre the colour runs linearly from the centre
// colour to the surround colour where the ray meets the outline. Colours blend
// straight, then premultiply; outside the ellipse stays transparent. (Cairo's
// own radial gradient gives the same picture at three times the cost.)
//
// Positions are taken in the unit circle the ellipse is scaled from. A
// column's terms are the same on every row: worked out once, they spare each
// pixel a division.
struct GradientRows
{
    double fx = 0, fy = 0, focusSquared = 0;
    double from[4] = {}; // a, r, g, b of the centre colour
    double span[4] = {}; // surround minus centre
    std::vector<double> columnPx;
    std::vector<double> columnDx;
};

uint32_t GradientPixel(const GradientRows& rows, size_t x, double py, double dy)
{
    const double px = rows.columnPx[x];
    const double dx = rows.columnDx[x];
    if (px * px + py * py > 1.0)
    {
        return 0;
    }
    // Where the ray from the focus through p meets the unit circle:
    // |f + s u| = 1 with u the ray's unit direction.
    const double distance = std::sqrt(dx * dx + dy * dy);
    double t = 0.0;
    if (distance > 1e-12)
    {
        const double along = (rows.fx * dx + rows.fy * dy) / distance;
        const double reach = -along + std::sqrt(along * along - rows.focusSquared + 1.0);
        t = reach > 1e-12 ? std::min(distance / reach, 1.0) : 1.0;
    }
    const double a = rows.from[0] + t * rows.span[0];
    const double r = rows.from[1] + t * rows.span[1];
    const double g = rows.from[2] + t * rows.span[2];
    const double b = rows.from[3] + t * rows.span[3];
    const auto byte = [](double v) { return uint32_t(v * 255.0 + 0.5); };
    return (byte(a) << 24) | (byte(r * a) << 16) | (byte(g * a) << 8) | byte(b * a);
}

// The vector rows below do the same operations in the same order as
// GradientPixel, each rounded as IEEE arithmetic rounds it, so their pixels
// are its pixels. What one lane must not take (a pixel outside the ellipse, a
// distance or reach of about 0) is computed and then masked away. Each starts
// at column x and returns the first column it left for a narrower width.
#if defined(__SSE2__)
int GradientRowTwoAtATime(const GradientRows& rows, uint32_t* row, int x, int width, double py,
                          double dy)
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d tiny = _mm_set1_pd(1e-12);
    const __m128d vfx = _mm_set1_pd(rows.fx);
    const __m128d vfocusSquared = _mm_set1_pd(rows.focusSquared);
    const __m128d scale = _mm_set1_pd(255.0);
    const __m128d half = _mm_set1_pd(0.5);
    __m128d from[4];
    __m128d span[4];
    for (int k = 0; k < 4; ++k)
    {
        from[k] = _mm_set1_pd(rows.from[k]);
        span[k] = _mm_set1_pd(rows.span[k]);
    }
    const auto byte = [&](__m128d v)
    { return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(v, scale), half)); };
    const __m128d vpySquared = _mm_set1_pd(py * py);
    const __m128d vdy = _mm_set1_pd(dy);
    const __m128d dySquared = _mm_mul_pd(vdy, vdy);
    const __m128d fyDy = _mm_mul_pd(_mm_set1_pd(rows.fy), vdy);
    for (; x + 1 < width; x += 2)
    {
        const __m128d px = _mm_loadu_pd(&rows.columnPx[size_t(x)]);
        const __m128d inside = _mm_cmple_pd(_mm_add_pd(_mm_mul_pd(px, px), vpySquared), one);
        if (_mm_movemask_pd(inside) == 0)
        {
            row[x] = 0;
            row[x + 1] = 0;
            continue;
        }
        const __m128d dx = _mm_loadu_pd(&rows.columnDx[size_t(x)]);
        const __m128d distance = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), dySquared));
        const __m128d along = _mm_div_pd(_mm_add_pd(_mm_mul_pd(vfx, dx), fyDy), distance);
        const __m128d reach = _mm_add_pd(
            _mm_xor_pd(along, _mm_set1_pd(-0.0)),
            _mm_sqrt_pd(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(along, along), vfocusSquared), one)));
        // std::min(ratio, 1.0): 1 where 1 < ratio, else the ratio.
        const __m128d capped = _mm_min_pd(one, _mm_div_pd(distance, reach));
        const __m128d reached = _mm_cmpgt_pd(reach, tiny);
        const __m128d far = _mm_cmpgt_pd(distance, tiny);
        const __m128d t =
            _mm_and_pd(far, _mm_or_pd(_mm_and_pd(reached, capped), _mm_andnot_pd(reached, one)));
        const __m128d a = _mm_add_pd(from[0], _mm_mul_pd(t, span[0]));
        const __m128d r = _mm_add_pd(from[1], _mm_mul_pd(t, span[1]));
        const __m128d g = _mm_add_pd(from[2], _mm_mul_pd(t, span[2]));
        const __m128d b = _mm_add_pd(from[3], _mm_mul_pd(t, span[3]));
        const __m128i argb = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi32(byte(a), 24), _mm_slli_epi32(byte(_mm_mul_pd(r, a)), 16)),
            _mm_or_si128(_mm_slli_epi32(byte(_mm_mul_pd(g, a)), 8), byte(_mm_mul_pd(b, a))));
        const __m128i kept = _mm_and_si128(
            argb, _mm_shuffle_epi32(_mm_castpd_si128(inside), _MM_SHUFFLE(3, 1, 2, 0)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), kept);
    }
    return x;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define BRVL_AVX_TARGET __attribute__((target("avx")))

// v * 255 + 0.5 truncated, as GradientPixel makes a byte.
BRVL_AVX_TARGET inline __m128i QuadBytes(__m256d v)
{
    return _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(v, _mm256_set1_pd(255.0)), _mm256_set1_pd(0.5)));
}

// Four at a time, for processors with 256-bit vectors. Only AVX, never FMA:
// a fused multiply-add would round differently from the pixel above.
BRVL_AVX_TARGET int GradientRowFourAtATime(const GradientRows& rows, uint32_t* row, int x,
                                           int width, double py, double dy)
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d tiny = _mm256_set1_pd(1e-12);
    const __m256d vfx = _mm256_set1_pd(rows.fx);
    const __m256d vfocusSquared = _mm256_set1_pd(rows.focusSquared);
    __m256d from[4];
    __m256d span[4];
    for (int k = 0; k < 4; ++k)
    {
        from[k] = _mm256_set1_pd(rows.from[k]);
        span[k] = _mm256_set1_pd(rows.span[k]);
    }
    const __m256d vpySquared = _mm256_set1_pd(py * py);
    const __m256d vdy = _mm256_set1_pd(dy);
    const __m256d dySquared = _mm256_mul_pd(vdy, vdy);
    const __m256d fyDy = _mm256_mul_pd(_mm256_set1_pd(rows.fy), vdy);
    for (; x + 3 < width; x += 4)
    {
        const __m256d px = _mm256_loadu_pd(&rows.columnPx[size_t(x)]);
        const __m256d inside =
            _mm256_cmp_pd(_mm256_add_pd(_mm256_mul_pd(px, px), vpySquared), one, _CMP_LE_OQ);
        if (_mm256_movemask_pd(inside) == 0)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_setzero_si128());
            continue;
        }
        const __m256d dx = _mm256_loadu_pd(&rows.columnDx[size_t(x)]);
        const __m256d distance = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), dySquared));
        const __m256d along = _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(vfx, dx), fyDy), distance);
        const __m256d reach =
            _mm256_add_pd(_mm256_xor_pd(along, _mm256_set1_pd(-0.0)),
                          _mm256_sqrt_pd(_mm256_add_pd(
                              _mm256_sub_pd(_mm256_mul_pd(along, along), vfocusSquared), one)));
        const __m256d capped = _mm256_min_pd(one, _mm256_div_pd(distance, reach));
        const __m256d reached = _mm256_cmp_pd(reach, tiny, _CMP_GT_OQ);
        const __m256d far = _mm256_cmp_pd(distance, tiny, _CMP_GT_OQ);
        const __m256d t = _mm256_and_pd(
            far, _mm256_or_pd(_mm256_and_pd(reached, capped), _mm256_andnot_pd(reached, one)));
        const __m256d a = _mm256_add_pd(from[0], _mm256_mul_pd(t, span[0]));
        const __m256d r = _mm256_add_pd(from[1], _mm256_mul_pd(t, span[1]));
        const __m256d g = _mm256_add_pd(from[2], _mm256_mul_pd(t, span[2]));
        const __m256d b = _mm256_add_pd(from[3], _mm256_mul_pd(t, span[3]));
        const __m128i argb =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi32(QuadBytes(a), 24),
                                      _mm_slli_epi32(QuadBytes(_mm256_mul_pd(r, a)), 16)),
                         _mm_or_si128(_mm_slli_epi32(QuadBytes(_mm256_mul_pd(g, a)), 8),
                                      QuadBytes(_mm256_mul_pd(b, a))));
        // Each lane's 64-bit mask narrowed to the 32 bits of its pixel.
        const __m128 halves = _mm_shuffle_ps(_mm256_castps256_ps128(_mm256_castpd_ps(inside)),
                                             _mm256_extractf128_ps(_mm256_castpd_ps(inside), 1),
                                             _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                         _mm_and_si128(argb, _mm_castps_si128(halves)));
    }
    return x;
}

bool ProcessorHasFourLaneGradients()
{
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}
#endif

void FillGradientRow(const GradientRows& rows, uint32_t* row, int width, double py, double dy,
                     GradientLanes lanes)
{
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (lanes >= GradientLanes::Four && ProcessorHasFourLaneGradients())
    {
        x = GradientRowFourAtATime(rows, row, x, width, py, dy);
    }
#endif
#if defined(__SSE2__)
    if (lanes >= GradientLanes::Two)
    {
        x = GradientRowTwoAtATime(rows, row, x, width, py, dy);
    }
#endif
    for (; x < width; ++x)
    {
        row[x] = GradientPixel(rows, size_t(x), py, dy);
    }
}

} // namespace

cairo_surface_t* RasteriseEllipseGradient(const RectF& ellipse, const PointF& centre,
                                          const Color& inner, const Color& outer,
                                          GradientLanes lanes)
{
    const double rx = ellipse.Width / 2.0;
    const double ry = ellipse.Height / 2.0;
    const double cx = ellipse.X + rx;
    const double cy = ellipse.Y + ry;
    GradientRows rows;
    // The centre point in the unit circle the ellipse is scaled from.
    rows.fx = (centre.X - cx) / rx;
    rows.fy = (centre.Y - cy) / ry;
    rows.focusSquared = rows.fx * rows.fx + rows.fy * rows.fy;
    if (!(rows.focusSquared < 1.0))
    {
        return nullptr;
    }
    const double originX = std::floor(ellipse.X);
    const double originY = std::floor(ellipse.Y);
    const int width = int(std::ceil(ellipse.X + ellipse.Width) - originX);
    const int height = int(std::ceil(ellipse.Y + ellipse.Height) - originY);
    constexpr int kMaxSide = 32767;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const Color* ends[2] = {&inner, &outer};
    double channels[2][4];
    for (int end = 0; end < 2; ++end)
    {
        channels[end][0] = ends[end]->GetA() / 255.0;
        channels[end][1] = ends[end]->GetR() / 255.0;
        channels[end][2] = ends[end]->GetG() / 255.0;
        channels[end][3] = ends[end]->GetB() / 255.0;
    }
    for (int k = 0; k < 4; ++k)
    {
        rows.from[k] = channels[0][k];
        rows.span[k] = channels[1][k] - channels[0][k];
    }
    rows.columnPx.resize(static_cast<size_t>(width));
    rows.columnDx.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
    {
        rows.columnPx[size_t(x)] = (originX + x + 0.5 - cx) / rx;
        rows.columnDx[size_t(x)] = rows.columnPx[size_t(x)] - rows.fx;
    }
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        const double py = (originY + y + 0.5 - cy) / ry;
        FillGradientRow(rows, row, width, py, py - rows.fy, lanes);
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

namespace
{

// Controls repaint the same body many times a second; the last few rasters are
// kept (each holds a reference) so an unchanged gradient is computed once.
class EllipseGradientCache
{
public:
    EllipseGradientCache() = default;
    EllipseGradientCache(const EllipseGradientCache&) = delete;
    EllipseGradientCache& operator=(const EllipseGradientCache&) = delete;
    ~EllipseGradientCache()
    {
        for (Entry& entry : m_entries)
        {
            cairo_surface_destroy(entry.surface);
        }
    }

    cairo_surface_t* Get(const RectF& ellipse, const PointF& centre, const Color& inner,
                         const Color& outer)
    {
        const Key key{ellipse.X, ellipse.Y, ellipse.Width,    ellipse.Height,
                      centre.X,  centre.Y,  inner.GetValue(), outer.GetValue()};
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_entries.size(); ++i)
        {
            if (m_entries[i].key == key)
            {
                std::rotate(m_entries.begin(), m_entries.begin() + long(i),
                            m_entries.begin() + long(i) + 1);
                return cairo_surface_reference(m_entries.front().surface);
            }
        }
        cairo_surface_t* surface =
            RasteriseEllipseGradient(ellipse, centre, inner, outer, GradientLanes::Widest);
        if (surface == nullptr)
        {
            return nullptr;
        }
        const size_t bytes = size_t(cairo_image_surface_get_stride(surface)) *
                             size_t(cairo_image_surface_get_height(surface));
        if (bytes <= kMaxCachedBytes)
        {
            if (m_entries.size() == kMaxEntries)
            {
                cairo_surface_destroy(m_entries.back().surface);
                m_entries.pop_back();
            }
            m_entries.insert(m_entries.begin(), Entry{key, cairo_surface_reference(surface)});
        }
        return surface;
    }

private:
    struct Key
    {
        float x, y, width, height, centreX, centreY;
        ARGB inner, outer;
        bool operator==(const Key&) const = default;
    };
    struct Entry
    {
        Key key;
        cairo_surface_t* surface;
    };
    // The stereo bloom paints twelve glows each time: all of them must fit.
    static constexpr size_t kMaxEntries = 16;
    static constexpr size_t kMaxCachedBytes = 1 << 20;

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace

cairo_surface_t* EllipseGradientRaster(const RectF& ellipse, const PointF& centre,
                                       const Color& inner, const Color& outer)
{
    static EllipseGradientCache cache;
    return cache.Get(ellipse, centre, inner, outer);
}

} // namespace Gdiplus
