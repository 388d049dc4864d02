/*
 * Checks PictureLayer, which keeps copies of rectangular parts of a picture and paints a part from
 * its copy instead of calling the draw callback again. Each test compares what Paint puts on a
 * Canvas with the picture drawn straight onto another Canvas. It counts calls to Picture::Draw to
 * tell a copy from a fresh draw. The first test takes one layer through reuse, invalidation, a
 * change of picture size, overlapping parts and an area clipped at the edge; the second lists
 * inputs on which Paint returns false without drawing.
 */
#include "controls/base/picture_layer.h"

#include "controls/base/painting_helpers.h"
#include "tests/controls/control_test_kit.h"

#include <gtest/gtest.h>

namespace
{

const CSize kSize(200, 120);
const Gdiplus::Color kGround(255, 20, 30, 40);
// The ink is partly transparent and the ellipse sits at fractional coordinates, so its
// anti-aliased edge blends with the ground and any shift in the copy shows as differing pixels.
const Gdiplus::Color kInk(200, 250, 120, 10);

// A picture of a background and an anti-aliased disc that counts its draws.
struct Picture
{
    int draws = 0;

    void Draw(Gdiplus::Graphics& graphics)
    {
        ++draws;
        const Gdiplus::SolidBrush ground(kGround);
        graphics.FillRectangle(&ground, 0, 0, kSize.cx, kSize.cy);
        const Gdiplus::SolidBrush ink(kInk);
        graphics.FillEllipse(&ink, 30.3f, 20.6f, 61.2f, 47.9f);
    }
};

struct Canvas
{
    Gdiplus::Bitmap bitmap{kSize.cx, kSize.cy};
    Gdiplus::Graphics graphics{&bitmap};

    // The reference and every target start from the same prepared graphics and ground, so
    // DifferingPixels can demand an exact match.
    Canvas()
    {
        PrepareControlGraphics(graphics);
        const Gdiplus::SolidBrush ground(kGround);
        graphics.FillRectangle(&ground, 0, 0, kSize.cx, kSize.cy);
    }
};

TEST(PictureLayer, CopiesAPartUntilItsAreaThePictureOrAnOverlappingPartChanges)
{
    Picture picture;
    const auto paint = [&picture](Gdiplus::Graphics& g) { picture.Draw(g); };
    Canvas direct;
    picture.Draw(direct.graphics);
    // The reference draw is not counted, so from here draws counts only the layer's calls.
    picture.draws = 0;

    PictureLayer layer(2);
    const RECT area{20, 10, 110, 80};
    Canvas first;
    ASSERT_TRUE(layer.Paint(first.graphics, kSize, 0, area, paint));
    Canvas second;
    ASSERT_TRUE(layer.Paint(second.graphics, kSize, 0, area, paint));
    EXPECT_EQ(picture.draws, 1);
    EXPECT_EQ(DifferingPixels(first.bitmap, direct.bitmap), 0);
    EXPECT_EQ(DifferingPixels(second.bitmap, direct.bitmap), 0);

    // Outside its area a part leaves the target as it was.
    const RECT narrow{20, 10, 50, 80};
    Canvas left;
    ASSERT_TRUE(layer.Paint(left.graphics, kSize, 0, narrow, paint));
    // A new area for part 0 forces a new draw. The ellipse spans x 30.3 to 91.5, so x 60 lies on
    // it but outside narrow's 20 to 50.
    EXPECT_EQ(picture.draws, 2);
    EXPECT_EQ(PixelAt(left.bitmap, 60, 44), kGround.ToCOLORREF());
    EXPECT_NE(PixelAt(direct.bitmap, 60, 44), kGround.ToCOLORREF());
    EXPECT_EQ(PixelAt(left.bitmap, 40, 44), PixelAt(direct.bitmap, 40, 44));

    layer.Invalidate(0);
    EXPECT_FALSE(layer.Holds(kSize, 0, narrow));
    ASSERT_TRUE(layer.Paint(left.graphics, kSize, 0, narrow, paint));
    EXPECT_EQ(picture.draws, 3);
    EXPECT_TRUE(layer.Holds(kSize, 0, narrow));
    EXPECT_FALSE(layer.Holds(CSize(201, 120), 0, narrow));

    // A second part beside the first leaves it be; one over it does not.
    Canvas both;
    // Part 1 spans x 60 to 110 and does not meet part 0's 20 to 50, so part 0 keeps its copy; the
    // next Paint of part 0 leaves draws at 4, the one new draw being part 1's.
    ASSERT_TRUE(layer.Paint(both.graphics, kSize, 1, RECT{60, 10, 110, 80}, paint));
    EXPECT_TRUE(layer.Holds(kSize, 0, narrow));
    ASSERT_TRUE(layer.Paint(both.graphics, kSize, 0, narrow, paint));
    EXPECT_EQ(picture.draws, 4);
    EXPECT_EQ(PixelAt(both.bitmap, 40, 44), PixelAt(direct.bitmap, 40, 44));
    EXPECT_EQ(PixelAt(both.bitmap, 70, 44), PixelAt(direct.bitmap, 70, 44));
    ASSERT_TRUE(layer.Paint(both.graphics, kSize, 1, RECT{40, 10, 110, 80}, paint));
    EXPECT_FALSE(layer.Holds(kSize, 0, narrow));

    // An area reaching out of the picture is held by its part inside.
    Canvas corner;
    ASSERT_TRUE(layer.Paint(corner.graphics, kSize, 1, RECT{150, 60, 260, 200}, paint));
    // The requested 150..260 by 60..200 is cut to the 200 by 120 picture and held as 150..200 by
    // 60..120.
    EXPECT_TRUE(layer.Holds(kSize, 1, RECT{150, 60, 200, 120}));
    EXPECT_EQ(PixelAt(corner.bitmap, 199, 119), PixelAt(direct.bitmap, 199, 119));
}

TEST(PictureLayer, AnEmptyAreaAnUnknownPartOrAnImpossibleLayerIsLeftToTheCaller)
{
    Picture picture;
    const auto paint = [&picture](Gdiplus::Graphics& g) { picture.Draw(g); };
    PictureLayer layer(1);
    Canvas canvas;
    // In turn: a reversed area (left 50 past right 40), an area wholly right of the 200-wide
    // picture, part 1 on a layer built with 1, a zero size and a 40000-pixel width; none of them
    // draws.
    EXPECT_FALSE(layer.Paint(canvas.graphics, kSize, 0, RECT{50, 50, 40, 90}, paint));
    EXPECT_FALSE(layer.Paint(canvas.graphics, kSize, 0, RECT{300, 10, 400, 80}, paint));
    EXPECT_FALSE(layer.Paint(canvas.graphics, kSize, 1, RECT{0, 0, 10, 10}, paint));
    EXPECT_FALSE(layer.Paint(canvas.graphics, CSize(0, 0), 0, RECT{0, 0, 10, 10}, paint));
    EXPECT_FALSE(layer.Paint(canvas.graphics, CSize(40000, 10), 0, RECT{0, 0, 10, 10}, paint));
    EXPECT_EQ(picture.draws, 0);
    EXPECT_FALSE(layer.Holds(kSize, 0, RECT{0, 0, 10, 10}));
}

} // namespace
