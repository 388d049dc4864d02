// The trace layer: each pixel of a fill gets its exact share of the area, a
// line its share by distance, and the layer lands on a picture the way the
// graphics' own painting would.

#include "platform/gdiplus/trace_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{

using Gdiplus::PointF;

constexpr Gdiplus::ARGB kOpaqueBlue = 0xFF0000FF;

// The layer's coverage of a pixel painted in opaque blue, 0..255.
unsigned Cover(const TraceLayer& layer, int x, int y)
{
    return layer.PixelAt(x, y) >> 24;
}

// A picture's pixel as COLORREF.
COLORREF PictureAt(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color color;
    bitmap.GetPixel(x, y, &color);
    return color.ToCOLORREF();
}

unsigned Share(double area)
{
    return unsigned(std::lround(area * 255));
}

} // namespace

TEST(TraceLayer, AFillCoversEachPixelByItsShareOfTheArea)
{
    const struct
    {
        const char* what;
        std::vector<PointF> trace;
        float line;
        int x;
        int y;
        double area;
    } cases[] = {
        // A flat trace at y 10.25 down to the line at 20.
        {"row the trace cuts", {{5, 10.25f}, {15, 10.25f}}, 20, 8, 10, 0.75},
        {"row wholly inside", {{5, 10.25f}, {15, 10.25f}}, 20, 8, 15, 1.0},
        {"row under the line", {{5, 10.25f}, {15, 10.25f}}, 20, 8, 20, 0.0},
        {"column past the trace", {{5, 10.25f}, {15, 10.25f}}, 15, 15, 15, 0.0},
        {"trace starting mid-pixel", {{5.5f, 10}, {15, 10}}, 20, 5, 12, 0.5},
        // A diagonal from (0, 0) to (10, 10) down to the line at 10: the
        // pixels it crosses are half inside.
        {"diagonal crossed", {{0, 0}, {10, 10}}, 10, 4, 4, 0.5},
        {"below the diagonal", {{0, 0}, {10, 10}}, 10, 4, 7, 1.0},
        {"above the diagonal", {{0, 0}, {10, 10}}, 10, 7, 4, 0.0},
        // A lane: the trace hangs below its line at 10, and crosses it.
        {"hanging below the line", {{0, 14}, {10, 14}}, 10, 3, 12, 1.0},
        // From (0, 6) to (10, 15) it crosses the line at x 4 4/9, within
        // column 4: over 4/9 of it the trace lies 0.2 above the line on
        // average, over 5/9 of it 0.25 below.
        {"crossing the line, above", {{0, 6}, {10, 15}}, 10, 4, 9, 4.0 / 9 * 0.2},
        {"crossing the line, below", {{0, 6}, {10, 15}}, 10, 4, 10, 5.0 / 9 * 0.25},
        {"crossing the line, before", {{0, 6}, {10, 15}}, 10, 2, 10, 0.0},
    };
    for (const auto& c : cases)
    {
        TraceLayer layer(0, 0, 30, 30);
        layer.FillToLine(c.trace, c.line, kOpaqueBlue);
        EXPECT_EQ(Cover(layer, c.x, c.y), Share(c.area)) << c.what;
    }
}

TEST(TraceLayer, ALineCoversByDistanceWithFlatEndsAndRoundJoints)
{
    const struct
    {
        const char* what;
        std::vector<PointF> line;
        float width;
        int x;
        int y;
        double area;
    } cases[] = {
        // One pixel wide along y 20: half of the rows on either side.
        {"on a pixel edge, above", {{10, 20}, {30, 20}}, 1, 15, 19, 0.5},
        {"on a pixel edge, below", {{10, 20}, {30, 20}}, 1, 15, 20, 0.5},
        {"flat start", {{10, 20}, {30, 20}}, 1, 9, 20, 0.0},
        {"flat end", {{10, 20}, {30, 20}}, 1, 30, 19, 0.0},
        // Two wide through the middle of row 20.
        {"middle row", {{10, 20.5f}, {30, 20.5f}}, 2, 15, 20, 1.0},
        {"edge row", {{10, 20.5f}, {30, 20.5f}}, 2, 15, 21, 0.5},
        {"past the edge", {{10, 20.5f}, {30, 20.5f}}, 2, 15, 22, 0.0},
        // A right angle at (20, 20): the outer corner is rounded, the inner filled.
        // A right angle at (20.5, 20.5), four wide: the pixel beyond both
        // arms' corners lies in the round joint, the next one not.
        {"inside the corner", {{10, 20.5f}, {20.5f, 20.5f}, {20.5f, 10}}, 4, 20, 19, 1.0},
        {"round joint", {{10, 20.5f}, {20.5f, 20.5f}, {20.5f, 10}}, 4, 21, 21, 1.0},
        {"outside the round joint", {{10, 20.5f}, {20.5f, 20.5f}, {20.5f, 10}}, 4, 22, 22, 0.0},
        {"a long run of one-pixel steps",
         {{0, 20.5f}, {1, 20.5f}, {2, 20.5f}, {3, 20.5f}},
         2,
         1,
         20,
         1.0},
    };
    for (const auto& c : cases)
    {
        TraceLayer layer(0, 0, 40, 40);
        layer.Stroke(c.line, c.width, kOpaqueBlue);
        EXPECT_EQ(Cover(layer, c.x, c.y), Share(c.area)) << c.what;
    }
}

TEST(TraceLayer, LandsOnAPictureAsTheGraphicsOwnFillWould)
{
    // Shapes whose edges lie on pixel edges, so the graphics' coverage is exact
    // too. One shape gives the same picture to the last bit; stacked shapes
    // are blended in the layer first, which rounds differently by one step.
    const Gdiplus::ARGB colours[] = {0x80FF8040, 0x34DB516F, 0xECDB516F, 0x05FFFFFF};
    Gdiplus::Bitmap byLayer(60, 40);
    Gdiplus::Bitmap byGraphics(60, 40);
    Gdiplus::Graphics layerGraphics(&byLayer);
    Gdiplus::Graphics ownGraphics(&byGraphics);
    for (Gdiplus::Graphics* graphics : {&layerGraphics, &ownGraphics})
    {
        // As the controls paint: smooth edges, pixel centres at half-pixels.
        graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        graphics->Clear(Gdiplus::Color(0xFF204060));
    }
    TraceLayer layer(2, 3, 56, 34);
    for (int i = 0; i < 4; ++i)
    {
        const float top = float(5 + 6 * i);
        layer.FillToLine({{float(4 + 5 * i), top}, {float(40 + 3 * i), top}}, 35, colours[i]);
        const Gdiplus::SolidBrush brush{Gdiplus::Color(colours[i])};
        ownGraphics.FillRectangle(&brush, float(4 + 5 * i), top, float(36 - 2 * i), 35 - top);
    }
    layer.DrawOn(layerGraphics);
    int largest = 0;
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            const COLORREF a = PictureAt(byLayer, x, y);
            const COLORREF b = PictureAt(byGraphics, x, y);
            for (int shift = 0; shift < 24; shift += 8)
            {
                largest = std::max(largest,
                                   std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            }
            if (y < 11)
            {
                EXPECT_EQ(a, b) << "one shape at " << x << "," << y;
            }
        }
    }
    EXPECT_LE(largest, 1) << "stacked shapes";
}

TEST(TraceLayer, EveryPixelLandsInItsPlaceWhateverTheLayersSize)
{
    // Sizes around the copy's tiles and blocks; each column its own colour
    // and height, opaque, so the picture shows the layer's pixels as they are.
    for (const auto& size :
         {std::pair{71, 45}, std::pair{64, 32}, std::pair{3, 5}, std::pair{33, 1}})
    {
        const int left = 3;
        const int top = 2;
        TraceLayer layer(left, top, size.first, size.second);
        for (int x = 0; x < size.first; ++x)
        {
            const float y = float(top + (x * 7) % size.second);
            const Gdiplus::ARGB colour = 0xFF000000 | Gdiplus::ARGB(x * 3) << 16 |
                                         Gdiplus::ARGB(255 - x) << 8 | Gdiplus::ARGB(x * 5 % 256);
            layer.FillToLine({{float(left + x), y}, {float(left + x + 1), y}},
                             float(top + size.second), colour);
        }
        Gdiplus::Bitmap bitmap(size.first + 6, size.second + 4);
        Gdiplus::Graphics graphics(&bitmap);
        graphics.Clear(Gdiplus::Color(0xFF000000));
        layer.DrawOn(graphics);
        for (int y = 0; y < size.second + 4; ++y)
        {
            for (int x = 0; x < size.first + 6; ++x)
            {
                const std::uint32_t p = layer.PixelAt(x, y);
                ASSERT_EQ(PictureAt(bitmap, x, y), RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF))
                    << size.first << " x " << size.second << " at " << x << "," << y;
            }
        }
    }
}

TEST(TraceLayer, ATraceStrokedAfterAnotherOfItsLengthIsStrokedAsItself)
{
    // The same bends, once far below the layer and once inside it.
    std::vector<PointF> inside;
    std::vector<PointF> below;
    for (int i = 0; i <= 30; ++i)
    {
        const float y = 20 + 8 * std::sin(0.4f * float(i));
        inside.emplace_back(float(5 + i), y);
        below.emplace_back(float(5 + i), y + 1000);
    }
    TraceLayer afterAnother(0, 0, 40, 40);
    afterAnother.Stroke(below, 1.5f, kOpaqueBlue);
    afterAnother.Stroke(inside, 1.5f, kOpaqueBlue);
    TraceLayer alone(0, 0, 40, 40);
    alone.Stroke(inside, 1.5f, kOpaqueBlue);
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            ASSERT_EQ(afterAnother.PixelAt(x, y), alone.PixelAt(x, y)) << x << "," << y;
            drawn += alone.PixelAt(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 30);
}

TEST(TraceLayer, BadInputLeavesTheLayerAsItWas)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    TraceLayer layer(10, 10, 20, 20);
    layer.FillToLine({{0, 0}, {kNaN, 15}}, 25, kOpaqueBlue);
    layer.FillToLine({{12, 15}, {20, 15}}, kInf, kOpaqueBlue);
    layer.FillToLine({{20, 15}, {12, 15}}, 25, kOpaqueBlue); // x running back
    layer.FillToLine({{12, 15}}, 25, kOpaqueBlue);
    layer.Stroke({{12, 15}, {kInf, 15}}, 2, kOpaqueBlue);
    layer.Stroke({{12, 15}, {20, 15}}, kNaN, kOpaqueBlue);
    layer.Stroke({{12, 15}, {20, 15}}, 0, kOpaqueBlue);
    layer.Stroke({{15, 15}, {15, 15}, {15, 15}}, 2, kOpaqueBlue); // length 0
    // Far outside the layer: clipped, nothing inside.
    layer.FillToLine({{-1e6f, -1e6f}, {-1e5f, -1e6f}}, 1e6f, kOpaqueBlue);
    layer.Stroke({{1e6f, 1e6f}, {2e6f, 1e6f}}, 4, kOpaqueBlue);
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            ASSERT_EQ(layer.PixelAt(x, y), 0u) << x << "," << y;
        }
    }

    // An empty layer takes everything and draws nothing.
    for (const auto& size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, -3}})
    {
        TraceLayer empty(0, 0, size.first, size.second);
        empty.FillToLine({{0, 0}, {4, 4}}, 4, kOpaqueBlue);
        empty.Stroke({{0, 0}, {4, 4}}, 2, kOpaqueBlue);
        Gdiplus::Bitmap bitmap(4, 4);
        Gdiplus::Graphics graphics(&bitmap);
        empty.DrawOn(graphics);
        EXPECT_EQ(PictureAt(bitmap, 1, 1), 0u);
        EXPECT_EQ(empty.PixelAt(0, 0), 0u);
    }
}

TEST(TraceLayer, FarOffPointsStillCoverWhatLiesBetweenThemAndTheLayer)
{
    // Finite but far beyond any row or column number: a fill from a trace far
    // below to a line far above covers every pixel, and a line through the
    // layer from far away covers the pixels it crosses.
    const float kFar = 1e30f;
    TraceLayer fill(0, 0, 20, 20);
    fill.FillToLine({{-kFar, kFar}, {kFar, kFar}}, -kFar, kOpaqueBlue);
    EXPECT_EQ(Cover(fill, 0, 0), 255u);
    EXPECT_EQ(Cover(fill, 19, 19), 255u);

    TraceLayer line(0, 0, 20, 20);
    line.Stroke({{-kFar, 10.5f}, {kFar, 10.5f}}, 2, kOpaqueBlue);
    EXPECT_EQ(Cover(line, 0, 10), 255u);
    EXPECT_EQ(Cover(line, 19, 10), 255u);
    EXPECT_EQ(Cover(line, 10, 5), 0u);
}

TEST(TraceLayer, ALineAlongTheBottomLeavesTheTopOfTheNextColumn)
{
    // The layer's columns lie one after the other: the rows a line would
    // cover below a column's last are the top of the next, and must stay
    // clear for the next shape's coverage there.
    const auto fillAfter = [](bool lineFirst)
    {
        TraceLayer layer(0, 0, 4, 6);
        if (lineFirst)
        {
            layer.Stroke({{0, 6}, {4, 6}}, 2, 0x80FF0000);
        }
        layer.FillToLine({{0, 0.5f}, {4, 0.5f}}, 3, kOpaqueBlue);
        return layer.PixelAt(2, 0);
    };
    EXPECT_EQ(fillAfter(true), fillAfter(false));
    EXPECT_EQ(fillAfter(false) >> 24, Share(0.5));
}

TEST(TraceLayer, ALayerAfterAnotherStartsTransparent)
{
    // Layers on one thread share their buffers; what one drew must not show
    // through the next, of the same size or not.
    const auto draw = [](int width, int height)
    {
        TraceLayer layer(0, 0, width, height);
        layer.FillToLine({{0, 2.5f}, {float(width), 6.5f}}, float(height), 0xC0102030);
        layer.Stroke({{0, 3}, {float(width), 7}}, 3, 0xFFFFFFFF);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                pixels.push_back(layer.PixelAt(x, y));
            }
        }
        return pixels;
    };
    const std::vector<std::uint32_t> first = draw(30, 20);
    draw(30, 20);
    draw(50, 10);
    EXPECT_EQ(draw(30, 20), first);
    TraceLayer fresh(0, 0, 30, 20);
    EXPECT_EQ(fresh.PixelAt(10, 15), 0u);
}
