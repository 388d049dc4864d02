/*
 * Exercises painting through the Gdiplus layer onto cairo-backed bitmaps: degenerate input, the
 * two pixel offset models, clearing and clipping, path and linear gradients, colour matrices, and
 * bitmaps over caller memory. Each test paints into a small Bitmap through a Graphics and reads
 * single pixels back with PixelAt. The expectations are exact channel values, or small tolerances
 * worked out from the geometry.
 */
#include "platform/gdiplus/gdiplus.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Gdiplus;

namespace
{

// Used to feed NaN and infinity into coordinates, sweeps, tensions and text boxes.
constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFloatInf = std::numeric_limits<float>::infinity();

// GetPixel's status is ignored, so callers pass coordinates inside the bitmap.
Color PixelAt(const Bitmap& bitmap, int x, int y)
{
    Color c;
    bitmap.GetPixel(x, y, &c);
    return c;
}

} // namespace

// Each degenerate call must leave the cairo context healthy, draw nothing at the probe pixel, and
// let a later fill land.
TEST(GdiplusPainting, DegenerateInputDrawsNothingAndLaterDrawingStillWorks)
{
    const Pen pen(Color(255, 255, 255, 255), 2.0f);
    const SolidBrush brush(Color(255, 255, 255, 255));
    const LinearGradientBrush flat(PointF(5, 5), PointF(5, 5), Color(255, 255, 0, 0),
                                   Color(255, 0, 0, 255));
    const Font noSize(L"Segoe UI", 0.0f, FontStyleRegular, UnitPixel);
    const Font font(L"Segoe UI", 12.0f, FontStyleRegular, UnitPixel);
    const PointF onePoint[] = {{3, 3}};
    const PointF twoPoints[] = {{3, 3}, {20, 20}};
    const PointF samePoint[] = {{20, 20}, {20, 20}, {20, 20}};
    const PointF nanPoints[] = {{3, 3}, {kFloatNaN, 20}, {30, 5}};
    Pen negativePen(Color(255, 255, 255, 255), -1.0f);
    Pen roundPen(Color(255, 255, 255, 255), 4.0f); // would make a dot of a figure of no length
    roundPen.SetStartCap(LineCapRound);
    roundPen.SetEndCap(LineCapRound);

    struct Case
    {
        const char* name;
        std::function<void(Graphics&)> draw;
    };
    // Zero, negative and NaN sizes, an infinite end, zero and NaN sweeps, one-point and
    // coincident-point figures, a null pen, and gradients with no extent, one per case.
    const Case cases[] = {
        {"zero-width ellipse", [&](Graphics& g) { g.FillEllipse(&brush, 5.f, 5.f, 0.f, 20.f); }},
        {"negative ellipse", [&](Graphics& g) { g.DrawEllipse(&pen, 5.f, 5.f, -10.f, 20.f); }},
        {"zero-height rectangle",
         [&](Graphics& g) { g.FillRectangle(&brush, 5.f, 5.f, 20.f, 0.f); }},
        {"NaN rectangle", [&](Graphics& g) { g.DrawRectangle(&pen, kFloatNaN, 5.f, 20.f, 20.f); }},
        {"infinite line", [&](Graphics& g) { g.DrawLine(&pen, 0.f, 0.f, kFloatInf, 10.f); }},
        {"zero-length line", [&](Graphics& g) { g.DrawLine(&pen, 10.f, 10.f, 10.f, 10.f); }},
        {"zero sweep arc", [&](Graphics& g) { g.DrawArc(&pen, RectF(5, 5, 30, 30), 45, 0); }},
        {"zero sweep pie", [&](Graphics& g) { g.FillPie(&brush, RectF(5, 5, 30, 30), 45, 0); }},
        {"NaN sweep", [&](Graphics& g) { g.DrawArc(&pen, RectF(5, 5, 30, 30), 45, kFloatNaN); }},
        {"arc box of no height", [&](Graphics& g) { g.DrawArc(&pen, RectF(5, 5, 30, 0), 0, 90); }},
        {"gradient with equal points",
         [&](Graphics& g) { g.FillRectangle(&flat, 0.f, 0.f, 40.f, 40.f); }},
        {"font size 0", [&](Graphics& g)
         { g.DrawString(L"text", -1, &noSize, RectF(0, 0, 40, 40), nullptr, &brush); }},
        {"text box without width", [&](Graphics& g)
         { g.DrawString(L"text", -1, &font, RectF(0, 0, 0, 40), nullptr, &brush); }},
        {"NaN text box", [&](Graphics& g)
         { g.DrawString(L"text", -1, &font, RectF(kFloatNaN, 0, 40, 40), nullptr, &brush); }},
        {"empty string",
         [&](Graphics& g) { g.DrawString(L"", -1, &font, RectF(0, 0, 40, 40), nullptr, &brush); }},
        {"lines of one point", [&](Graphics& g) { g.DrawLines(&pen, onePoint, 1); }},
        {"curve of one point", [&](Graphics& g) { g.DrawCurve(&pen, onePoint, 1); }},
        {"curve of coincident points", [&](Graphics& g) { g.DrawCurve(&roundPen, samePoint, 3); }},
        {"lines of coincident points", [&](Graphics& g) { g.DrawLines(&roundPen, samePoint, 3); }},
        {"polygon of two points", [&](Graphics& g) { g.FillPolygon(&brush, twoPoints, 2); }},
        {"NaN in a polygon", [&](Graphics& g) { g.FillPolygon(&brush, nanPoints, 3); }},
        {"NaN curve tension", [&](Graphics& g) { g.DrawCurve(&pen, twoPoints, 2, kFloatNaN); }},
        {"negative pen width",
         [&](Graphics& g) { g.DrawLine(&negativePen, 0.f, 0.f, 30.f, 30.f); }},
        {"null pen", [&](Graphics& g) { g.DrawLine(nullptr, 0.f, 0.f, 30.f, 30.f); }},
        {"empty path",
         [&](Graphics& g)
         {
             GraphicsPath path;
             g.FillPath(&brush, &path);
         }},
        {"path gradient over nothing",
         [&](Graphics& g)
         {
             GraphicsPath path;
             path.AddEllipse(RectF(10, 10, 0, 0));
             PathGradientBrush radial(&path);
             g.FillRectangle(&radial, 0.f, 0.f, 40.f, 40.f);
         }},
    };
    // Every case gets a fresh 40 × 40 anti-aliased bitmap, so one case's leftovers cannot hide
    // another's failure.
    for (const Case& c : cases)
    {
        Bitmap bitmap(40, 40);
        Graphics g(&bitmap);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        c.draw(g);
        // A cairo context in an error state ignores all later drawing, so the status must still be
        // success after the degenerate call.
        EXPECT_EQ(cairo_status(g.Context()), CAIRO_STATUS_SUCCESS) << c.name;
        // The 4 × 4 white fill read back at (1, 1) proves later drawing still lands.
        g.FillRectangle(&brush, 0.f, 0.f, 4.f, 4.f);
        EXPECT_EQ(PixelAt(bitmap, 1, 1).GetValue(), 0xFFFFFFFFu)
            << c.name << ": later drawing lost";
        // (20, 20) sits on the coincident points and on the two-point segment, where a
        // round-capped dot or a hairline would appear.
        EXPECT_EQ(PixelAt(bitmap, 20, 20).GetA(), 0) << c.name << ": drew something";
    }
}

TEST(GdiplusPainting, HalfPixelOffsetIsCairosModelAndTheDefaultShiftsByHalf)
{
    const SolidBrush white(Color(255, 255, 255, 255));
    Bitmap half(10, 10);
    {
        Graphics g(&half);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        // In half mode pixel edges lie on whole coordinates, so the rectangle from 2 to 5 covers
        // pixels 2, 3 and 4 fully and nothing else.
        g.FillRectangle(&white, 2, 2, 3, 3);
    }
    EXPECT_EQ(PixelAt(half, 2, 2).GetA(), 255) << "whole pixels covered exactly";
    EXPECT_EQ(PixelAt(half, 4, 4).GetA(), 255);
    EXPECT_EQ(PixelAt(half, 5, 5).GetA(), 0);
    EXPECT_EQ(PixelAt(half, 1, 1).GetA(), 0);

    Bitmap shifted(10, 10);
    {
        Graphics g(&shifted);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        // The default offset moves the same rectangle to 2.5..5.5 on the pixel grid, leaving
        // pixels 2 and 5 half covered.
        g.FillRectangle(&white, 2, 2, 3, 3);
    }
    EXPECT_GT(PixelAt(shifted, 2, 2).GetA(), 0);
    EXPECT_LT(PixelAt(shifted, 2, 2).GetA(), 255) << "half covered when shifted by half a pixel";
    EXPECT_GT(PixelAt(shifted, 5, 5).GetA(), 0);
}

TEST(GdiplusPainting, ClearReplacesPixelsAndEachSetClipReplacesTheLast)
{
    Bitmap bitmap(20, 20);
    Graphics g(&bitmap);
    // Clear writes the colour with its alpha as given.
    g.Clear(Color(128, 255, 0, 0));
    EXPECT_EQ(PixelAt(bitmap, 0, 0).GetA(), 128) << "clear replaces, it does not blend";

    const SolidBrush blue(Color(255, 0, 0, 255));
    g.SetClip(RectF(0, 0, 5, 5));
    // The second clip replaces the first rather than intersecting it; 0..5 and 10..15 would
    // intersect to nothing, and (12, 12) would stay unpainted.
    g.SetClip(RectF(10, 10, 5, 5));
    g.FillRectangle(&blue, 0, 0, 20, 20);
    EXPECT_EQ(PixelAt(bitmap, 2, 2).GetB(), 0) << "the first clip was replaced";
    EXPECT_EQ(PixelAt(bitmap, 12, 12).GetB(), 255);

    Region saved;
    // saved keeps the 10..15 clip. ResetClip opens the whole surface, and SetClip(&saved) brings
    // the earlier clip back.
    g.GetClip(&saved);
    g.ResetClip();
    g.FillRectangle(&blue, 0, 0, 2, 2);
    EXPECT_EQ(PixelAt(bitmap, 0, 0).GetB(), 255);
    g.SetClip(&saved);
    const SolidBrush green(Color(255, 0, 255, 0));
    g.FillRectangle(&green, 0, 0, 20, 20);
    EXPECT_EQ(PixelAt(bitmap, 0, 0).GetG(), 0) << "a saved region restores the earlier clip";
    EXPECT_EQ(PixelAt(bitmap, 12, 12).GetG(), 255);
}

// The bounds are the pixels a clip lets through: a whole-pixel clip in either
// pixel model, a hard-edged one takes the pixels whose centres lie inside, and
// with no clip they are the surface.
TEST(GdiplusPainting, ClipBoundsAreThePixelsTheClipLetsThrough)
{
    Bitmap bitmap(20, 30);
    Graphics g(&bitmap);
    // Returns the clip bounds as integers and checks each GetClipBounds call succeeds.
    const auto bounds = [&g]
    {
        Rect rect;
        EXPECT_EQ(g.GetClipBounds(&rect), Ok);
        return std::array<int, 4>{rect.X, rect.Y, rect.Width, rect.Height};
    };
    EXPECT_EQ(bounds(), (std::array<int, 4>{0, 0, 20, 30}));
    for (const PixelOffsetMode mode : {PixelOffsetModeDefault, PixelOffsetModeHalf})
    {
        g.SetPixelOffsetMode(mode);
        g.SetClip(Rect(3, 4, 5, 6));
        // A whole-pixel clip gives the same bounds in both offset models.
        EXPECT_EQ(bounds(), (std::array<int, 4>{3, 4, 5, 6})) << mode;
    }
    // Pixel centres inside 2.5..5.5 are 2.5, 3.5 and 4.5, giving x 2 and width 3. Inside
    // 1.25..3.75 they are 1.5, 2.5 and 3.5, giving y 1 and height 3.
    g.SetClip(RectF(2.5f, 1.25f, 3.0f, 2.5f));
    EXPECT_EQ(bounds(), (std::array<int, 4>{2, 1, 3, 3}));
    // −10..40 by 25..75 meets the 20 × 30 surface in x 0..20 and y 25..30.
    g.SetClip(Rect(-10, 25, 50, 50));
    EXPECT_EQ(bounds(), (std::array<int, 4>{0, 25, 20, 5})) << "held to the surface";
    EXPECT_EQ(g.GetClipBounds(nullptr), InvalidParameter);
}

TEST(GdiplusPainting, PathGradientRunsFromTheCentreToTheOutlineAndStaysInside)
{
    Bitmap bitmap(60, 60);
    {
        Graphics g(&bitmap);
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        GraphicsPath path;
        path.AddEllipse(RectF(10, 10, 40, 40));
        PathGradientBrush brush(&path);
        // A circle of radius 20 at (30, 30), white at the centre and black at the outline.
        brush.SetCenterPoint(PointF(30, 30));
        brush.SetCenterColor(Color(255, 255, 255, 255));
        Color surround(255, 0, 0, 0);
        int count = 1;
        brush.SetSurroundColors(&surround, &count);
        g.FillRectangle(&brush, 0, 0, 60, 60);
    }
    EXPECT_GT(PixelAt(bitmap, 30, 30).GetR(), 240) << "centre colour at the centre";
    // x 12 is 2 px in from the outline at 10, so nearly black. x 20 is halfway between the centre
    // at 30 and the outline, so red lands near 128.
    EXPECT_LT(PixelAt(bitmap, 12, 30).GetR(), 40) << "surround colour at the outline";
    const Color mid = PixelAt(bitmap, 20, 30);
    EXPECT_NEAR(mid.GetR(), 128, 20) << "half-way blends half-way";
    // The fill covers the whole bitmap, yet (2, 2) stays transparent, because the brush paints
    // only inside its path.
    EXPECT_EQ(PixelAt(bitmap, 2, 2).GetA(), 0) << "nothing outside the path";
}

TEST(GdiplusPainting, PathGradientFromTheEllipsesCentreIsMirrorSymmetric)
{
    // Pixels are worked out in pairs along a row, the last of an odd row alone.
    for (const int side : {40, 41, 7})
    {
        SCOPED_TRACE(side);
        Bitmap bitmap(side, side);
        {
            Graphics g(&bitmap);
            g.SetPixelOffsetMode(PixelOffsetModeHalf);
            const REAL extent = REAL(side);
            GraphicsPath path;
            path.AddEllipse(RectF(0, 0, extent, extent));
            PathGradientBrush brush(&path);
            // The centre is the ellipse's own, so the result must be symmetric about both axes.
            brush.SetCenterPoint(PointF(extent / 2, extent / 2));
            brush.SetCenterColor(Color(255, 255, 200, 40));
            Color surround(40, 10, 20, 250);
            int count = 1;
            brush.SetSurroundColors(&surround, &count);
            g.FillRectangle(&brush, 0.f, 0.f, extent, extent);
        }
        for (int y = 0; y < side; ++y)
        {
            for (int x = 0; x < side; ++x)
            {
                const ARGB here = PixelAt(bitmap, x, y).GetValue();
                // Every pixel must equal its mirror across both axes exactly, not merely nearly.
                ASSERT_EQ(here, PixelAt(bitmap, side - 1 - x, y).GetValue()) << x << "," << y;
                ASSERT_EQ(here, PixelAt(bitmap, x, side - 1 - y).GetValue()) << x << "," << y;
            }
        }
        EXPECT_EQ(PixelAt(bitmap, 0, 0).GetA(), 0) << "the corner lies outside the ellipse";
        EXPECT_GT(PixelAt(bitmap, side / 2, side / 2).GetA(), 200) << "the centre colour";
    }
}

TEST(GdiplusPainting, RepeatedPathGradientsPaintTheSameAsTheFirstTime)
{
    auto paint = [](const PointF& centre)
    {
        auto bitmap = std::make_unique<Bitmap>(40, 40);
        Graphics g(bitmap.get());
        GraphicsPath path;
        path.AddEllipse(RectF(0, 0, 40, 40));
        PathGradientBrush brush(&path);
        brush.SetCenterPoint(centre);
        brush.SetCenterColor(Color(255, 255, 255, 255));
        Color surround(255, 0, 0, 0);
        int count = 1;
        brush.SetSurroundColors(&surround, &count);
        g.FillPath(&brush, &path);
        return bitmap;
    };
    // The middle paint uses another centre, so anything it left behind would show in the repeat of
    // the first.
    const auto first = paint(PointF(12, 12));
    const auto other = paint(PointF(28, 28));
    const auto again = paint(PointF(12, 12));
    // This first confirms the two centres really paint differently at (12, 12); otherwise the
    // comparison below would prove nothing.
    EXPECT_NE(PixelAt(*first, 12, 12).GetValue(), PixelAt(*other, 12, 12).GetValue());
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            ASSERT_EQ(PixelAt(*first, x, y).GetValue(), PixelAt(*again, x, y).GetValue())
                << x << "," << y;
        }
    }
}

TEST(GdiplusPainting, LinearGradientPadsBeyondItsEnds)
{
    Bitmap bitmap(40, 4);
    {
        Graphics g(&bitmap);
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        // Black at x 10 to white at x 30. Padding continues the end colours beyond both ends
        // instead of repeating the gradient.
        LinearGradientBrush brush(PointF(10, 0), PointF(30, 0), Color(255, 0, 0, 0),
                                  Color(255, 255, 255, 255));
        g.FillRectangle(&brush, 0, 0, 40, 4);
    }
    EXPECT_EQ(PixelAt(bitmap, 2, 1).GetR(), 0);
    EXPECT_EQ(PixelAt(bitmap, 37, 1).GetR(), 255);
    // In half mode pixel 20's centre is 20.5, so t = (20.5 − 10) / 20 = 0.525, and 0.525 × 255 ≈
    // 134.
    EXPECT_NEAR(PixelAt(bitmap, 20, 1).GetR(), 134, 10);
}

TEST(GdiplusPainting, ColorMatrixGreysAndFadesAnImage)
{
    Bitmap source(2, 1);
    source.SetPixel(0, 0, Color(255, 255, 0, 0));
    source.SetPixel(1, 0, Color(255, 0, 255, 0));
    ColorMatrix grey{};
    // Rows 0..2 into columns 0..2 put 0.299 R + 0.587 G + 0.114 B into each of red, green and
    // blue, which turns the colour grey.
    for (int column = 0; column < 3; ++column)
    {
        grey.m[0][column] = 0.299f;
        grey.m[1][column] = 0.587f;
        grey.m[2][column] = 0.114f;
    }
    // m[3][3] scales alpha by 0.45. m[4][4] is the matrix's homogeneous 1, and row 4 carries no
    // offsets here.
    grey.m[3][3] = 0.45f;
    grey.m[4][4] = 1.0f;
    ImageAttributes attributes;
    attributes.SetColorMatrix(&grey);

    Bitmap target(2, 1);
    {
        Graphics g(&target);
        // Nearest neighbour with half offset maps each source pixel onto exactly one target pixel,
        // so no neighbours mix in.
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        g.DrawImage(&source, Rect(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel, &attributes);
    }
    const Color red = PixelAt(target, 0, 0);
    const Color green = PixelAt(target, 1, 0);
    // Alpha 255 × 0.45 = 114.75 ≈ 115, red 255 × 0.299 ≈ 76, and green 255 × 0.587 ≈ 150.
    EXPECT_NEAR(red.GetA(), 115, 2) << "alpha x 0.45";
    EXPECT_NEAR(red.GetR(), 76, 3) << "grey = 0.299 R";
    EXPECT_NEAR(red.GetG(), red.GetR(), 1);
    EXPECT_NEAR(green.GetR(), 150, 3) << "grey = 0.587 G";
}

TEST(GdiplusPainting, BitmapOverCallerPixelsDrawsThemAndRefusesWhatItCannotHold)
{
    // Premultiplied: half-transparent red is 0x80800000.
    std::vector<uint32_t> pixels = {0x80800000, 0xFF0000FF, 0x00000000, 0xFF00FF00};
    // Stride 8 is two 4-byte pixels per row.
    Bitmap wrapped(2, 2, 8, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()));
    ASSERT_EQ(wrapped.GetLastStatus(), Ok);
    Bitmap target(2, 2);
    Graphics graphics(&target);
    graphics.SetPixelOffsetMode(PixelOffsetModeHalf); // one image pixel on one pixel
    graphics.Clear(Color(255, 255, 255, 255));
    EXPECT_EQ(graphics.DrawImage(&wrapped, 0.0f, 0.0f), Ok);
    // Premultiplied over white: red 0x80 + 255 × (1 − 128/255) = 255, and green and blue 0 + 127 =
    // 0x7F, giving 0xFFFF7F7F.
    EXPECT_EQ(PixelAt(target, 0, 0).GetValue(), 0xFFFF7F7Fu) << "half red over white";
    EXPECT_EQ(PixelAt(target, 1, 0).GetValue(), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(target, 0, 1).GetValue(), 0xFFFFFFFFu) << "transparent leaves white";
    EXPECT_EQ(PixelAt(target, 1, 1).GetValue(), 0xFF00FF00u);

    // Each row breaks one rule: no memory, a stride under width × 4, a stride not a multiple of 4,
    // a non-premultiplied format, or zero width.
    const struct
    {
        const char* what;
        int width;
        int height;
        int stride;
        PixelFormat format;
        bool memory;
    } refused[] = {
        {"no pixels", 2, 2, 8, PixelFormat32bppPARGB, false},
        {"stride shorter than a row", 2, 2, 4, PixelFormat32bppPARGB, true},
        {"stride not whole pixels", 2, 1, 9, PixelFormat32bppPARGB, true},
        {"straight alpha", 2, 2, 8, PixelFormat32bppARGB, true},
        {"no width", 0, 2, 8, PixelFormat32bppPARGB, true},
    };
    // Eight zeroed pixels, enough for the rows of any refused shape.
    std::vector<uint32_t> memory(8, 0);
    for (const auto& c : refused)
    {
        Bitmap bitmap(c.width, c.height, c.stride, c.format,
                      c.memory ? reinterpret_cast<BYTE*>(memory.data()) : nullptr);
        EXPECT_EQ(bitmap.GetLastStatus(), InvalidParameter) << c.what;
        // A bitmap refused at construction is refused by DrawImage as well, with InvalidParameter.
        EXPECT_EQ(graphics.DrawImage(&bitmap, 0.0f, 0.0f), InvalidParameter) << c.what;
    }
}
