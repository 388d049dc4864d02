/*
 * Checks that the ellipse gradient rasteriser gives bit-identical pixels whatever lane width it
 * uses, and that it refuses a centre not strictly inside the ellipse. GradientCases supplies
 * hand-picked edge cases plus 300 seeded random ellipses. Each case is rasterised with one lane as
 * the reference and compared with two- and four-lane output. RasterPixels strips row padding, so
 * only real pixels are compared.
 */
#include "platform/gdiplus/gdiplus_ellipse_gradient.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using namespace Gdiplus;

// One rasterisation input: the ellipse's bounding box, the gradient's centre, and the colours at
// the centre and at the outline.
struct GradientCase
{
    RectF ellipse;
    PointF centre;
    Color inner;
    Color outer;
};

// A raster's pixels row by row, without the padding at the end of each row.
std::vector<uint32_t> RasterPixels(cairo_surface_t* surface)
{
    // cairo may pad rows, so stride can exceed width × 4; only the first width × 4 bytes of each
    // row are copied.
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
    {
        std::memcpy(&pixels[size_t(y) * size_t(width)], data + size_t(y) * size_t(stride),
                    size_t(width) * sizeof(uint32_t));
    }
    return pixels;
}

std::vector<GradientCase> GradientCases()
{
    const Color white(255, 255, 255, 255);
    const Color clear(0, 0, 0, 0);
    std::vector<GradientCase> cases = {
        // A centre on a pixel's centre: one ray has no length.
        {RectF(0, 0, 9, 9), PointF(4.5f, 4.5f), white, clear},
        // One, two, three and five columns: every width's tail.
        {RectF(0.25f, 0, 1, 6), PointF(0.75f, 3), white, clear},
        {RectF(0, 0, 2, 6), PointF(1, 3), Color(200, 10, 250, 40), white},
        {RectF(0.5f, 0.5f, 2.5f, 3), PointF(1.7f, 2), white, Color(40, 10, 20, 250)},
        {RectF(-0.4f, 0, 5, 5), PointF(2.2f, 2.5f), Color(128, 255, 0, 0), clear},
        // A centre just inside the outline: rays of almost no reach.
        {RectF(0, 0, 40, 24), PointF(39.9f, 12), white, Color(255, 0, 0, 0)},
    };
    // A fixed seed makes the 300 random cases identical on every run, so a failure can be
    // reproduced.
    std::mt19937 random(20261212);
    std::uniform_real_distribution<float> offset(-3.f, 3.f);
    std::uniform_real_distribution<float> side(1.f, 70.f);
    std::uniform_real_distribution<float> share(-0.97f, 0.97f);
    std::uniform_int_distribution<int> channel(0, 255);
    const auto colour = [&]
    {
        return Color(BYTE(channel(random)), BYTE(channel(random)), BYTE(channel(random)),
                     BYTE(channel(random)));
    };
    for (int i = 0; i < 300; ++i)
    {
        const RectF ellipse(offset(random), offset(random), side(random), side(random));
        // Within the ellipse: a point of the inscribed diamond.
        const float across = share(random);
        const float down = share(random) * (1.f - std::abs(across));
        const PointF centre(ellipse.X + ellipse.Width * (0.5f + across / 2),
                            ellipse.Y + ellipse.Height * (0.5f + down / 2));
        cases.push_back({ellipse, centre, colour(), colour()});
    }
    return cases;
}

TEST(EllipseGradientRaster, EveryLaneWidthGivesTheSamePixels)
{
    for (const GradientCase& c : GradientCases())
    {
        SCOPED_TRACE(testing::Message()
                     << c.ellipse.X << "," << c.ellipse.Y << " " << c.ellipse.Width << "x"
                     << c.ellipse.Height << " centre " << c.centre.X << "," << c.centre.Y);
        cairo_surface_t* one =
            RasteriseEllipseGradient(c.ellipse, c.centre, c.inner, c.outer, GradientLanes::One);
        // ASSERT ends the test here, since RasterPixels would dereference a null surface.
        ASSERT_NE(one, nullptr);
        const std::vector<uint32_t> expected = RasterPixels(one);
        cairo_surface_destroy(one);
        for (const GradientLanes lanes : {GradientLanes::Two, GradientLanes::Four})
        {
            cairo_surface_t* wide =
                RasteriseEllipseGradient(c.ellipse, c.centre, c.inner, c.outer, lanes);
            ASSERT_NE(wide, nullptr);
            EXPECT_EQ(RasterPixels(wide), expected) << int(lanes) << " lanes";
            cairo_surface_destroy(wide);
        }
    }
}

TEST(EllipseGradientRaster, ACentreOnOrOutsideTheOutlineGivesNoRaster)
{
    const Color white(255, 255, 255, 255);
    // (10, 5) lies on the outline of the 10 × 10 ellipse centred at (5, 5), while (11, 5) and (−1,
    // −1) lie outside it. Each must give nullptr.
    for (const PointF centre : {PointF(10, 5), PointF(11, 5), PointF(-1, -1)})
    {
        EXPECT_EQ(RasteriseEllipseGradient(RectF(0, 0, 10, 10), centre, white, white,
                                           GradientLanes::Widest),
                  nullptr);
    }
}

} // namespace
