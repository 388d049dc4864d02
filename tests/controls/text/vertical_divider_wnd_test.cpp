/*
 * Checks that the vertical divider draws a two-pixel accent line, blended over three columns and
 * inset 8 px from the top and bottom. With the flags on, the standard body and frame must show
 * under the line, and when blank the divider paints only the surface colour. The accent is pure
 * blue on black, so the blue channel measures how much of the line covers a pixel.
 */
#include "controls/text/vertical_divider_wnd.h"

#include "tests/controls/text/text_widget_kit.h"

#include <gtest/gtest.h>

namespace
{

class VerticalDivider : public ControlTest
{
protected:
    static constexpr COLORREF kSurface = RGB(0, 0, 0);
    static constexpr COLORREF kAccent = RGB(0x00, 0x00, 0xFF);

    void SetUp() override
    {
        ControlTest::SetUp();
        CreateIn(divider, CRect(CPoint(20, 20), divider.GetPreferredSize()));
        divider.SetBackgroundColor(kSurface);
        divider.SetAccentColor(kAccent);
    }

    CVerticalDividerWnd divider;
};

} // namespace

TEST_F(VerticalDivider, ATwoPixelLineHalfAPixelRightOfTheMiddleColumnFrom8ToHMinus8)
{
    for (const CSize size : {CSize(40, 160), CSize(7, 61)})
    {
        SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy);
        const WindowPicture picture = PaintedAt(divider, size);
        // For 40 x 160 the middle column is 20; for 7 x 61 it is 3, with columns 2 and 4 half lit.
        const int middle = size.cx / 2;
        EXPECT_NEAR(GetBValue(picture.ColorAt(middle, size.cy / 2)), 0xE4, 1);
        EXPECT_NEAR(GetBValue(picture.ColorAt(middle - 1, size.cy / 2)), 0xE4 / 2, 3);
        EXPECT_NEAR(GetBValue(picture.ColorAt(middle + 1, size.cy / 2)), 0xE4 / 2, 3);
        // Column middle - 2 is checked only when it is not negative; both widths here, with
        // middles of 20 and 3, reach it.
        if (middle >= 2)
        {
            EXPECT_EQ(picture.ColorAt(middle - 2, size.cy / 2), kSurface);
        }
        // The lit span runs from row 8 to row cy - 9; for a height of 61 that is rows 8 to 52.
        EXPECT_EQ(picture.ColorAt(middle, 7), kSurface);
        EXPECT_NEAR(GetBValue(picture.ColorAt(middle, 8)), 0xE4, 1);
        EXPECT_NEAR(GetBValue(picture.ColorAt(middle, size.cy - 9)), 0xE4, 1);
        EXPECT_EQ(picture.ColorAt(middle, size.cy - 8), kSurface);
    }
}

TEST_F(VerticalDivider, WithItsFlagsOnTheStandardBodyAndFrameShowUnderTheLine)
{
    divider.SetDrawBorder(true);
    divider.SetDrawBackground(true);
    const WindowPicture picture = PaintedAt(divider, CSize(40, 160));
    Gdiplus::Bitmap bitmap(40, 160);
    {
        Gdiplus::Graphics graphics(&bitmap);
        PrepareControlGraphics(graphics);
        // The reference bitmap is painted by the shared background routine from the divider's own
        // draw state.
        PaintControlBackground(graphics, RECT{0, 0, 40, 160}, divider.GetDrawState());
    }
    for (const CPoint at :
         {CPoint(0, 0), CPoint(20, 0), CPoint(5, 80), CPoint(39, 159), CPoint(20, 3)})
    {
        EXPECT_EQ(picture.ColorAt(at.x, at.y), PixelAt(bitmap, at.x, at.y)) << at.x << ", " << at.y;
    }
    EXPECT_NEAR(GetBValue(picture.ColorAt(20, 80)), 0xE4, 2) << "the line over the body";

    // Here blank is set on the window itself and read back from a fresh paint.
    divider.SetBlank(true);
    const WindowPicture blank = PaintedAt(divider, CSize(40, 160));
    EXPECT_EQ(blank.ColorAt(20, 80), kSurface);
}
