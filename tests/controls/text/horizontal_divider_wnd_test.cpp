/*
 * Checks that the horizontal divider draws a two-pixel accent line, blended over three rows and
 * inset 8 px from each side. The fixture creates the divider at its preferred size on a black
 * surface with a pure green accent, so the green channel alone measures how much of the line
 * covers a pixel. The second test compares the window with a bitmap painted by the shared control
 * background routine, then checks that a blank draw state paints only the surface colour.
 */
#include "controls/text/horizontal_divider_wnd.h"

#include "tests/controls/text/text_widget_kit.h"

#include <gtest/gtest.h>

namespace
{

class HorizontalDivider : public ControlTest
{
protected:
    static constexpr COLORREF kSurface = RGB(0, 0, 0);
    static constexpr COLORREF kAccent = RGB(0x00, 0xFF, 0x00);

    void SetUp() override
    {
        ControlTest::SetUp();
        CreateIn(divider, CRect(CPoint(20, 20), divider.GetPreferredSize()));
        divider.SetBackgroundColor(kSurface);
        divider.SetAccentColor(kAccent);
    }

    CHorizontalDividerWnd divider;
};

} // namespace

TEST_F(HorizontalDivider, ATwoPixelLineHalfAPixelBelowTheMiddleRowFrom8ToWMinus8)
{
    for (const CSize size : {CSize(160, 40), CSize(61, 7)})
    {
        SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy);
        const WindowPicture picture = PaintedAt(divider, size);
        // For 160 x 40 the middle row is 20: row 20 is fully lit, rows 19 and 21 are half lit, and
        // rows 18 and 22 stay surface. For 61 x 7 the middle row is 3.
        const int middle = size.cy / 2;
        // The line covers middle - 0.5 .. middle + 1.5: one full row between two halves.
        EXPECT_NEAR(GetGValue(picture.ColorAt(size.cx / 2, middle)), 0xE4, 1);
        // Half coverage of 0xE4 is about 0x72; the looser tolerance of 3 allows for rounding in
        // the blending.
        EXPECT_NEAR(GetGValue(picture.ColorAt(size.cx / 2, middle - 1)), 0xE4 / 2, 3);
        EXPECT_NEAR(GetGValue(picture.ColorAt(size.cx / 2, middle + 1)), 0xE4 / 2, 3);
        EXPECT_EQ(picture.ColorAt(size.cx / 2, middle - 2), kSurface);
        EXPECT_EQ(picture.ColorAt(size.cx / 2, middle + 2), kSurface);
        // The lit span runs from column 8 to column cx - 9; for a width of 61 that is columns 8 to
        // 52, with 7 and 53 left as surface.
        EXPECT_EQ(picture.ColorAt(7, middle), kSurface);
        EXPECT_NEAR(GetGValue(picture.ColorAt(8, middle)), 0xE4, 1);
        EXPECT_NEAR(GetGValue(picture.ColorAt(size.cx - 9, middle)), 0xE4, 1);
        EXPECT_EQ(picture.ColorAt(size.cx - 8, middle), kSurface);
    }
}

TEST_F(HorizontalDivider, WithItsFlagsOnTheStandardBodyAndFrameShowUnderTheLine)
{
    divider.SetDrawBorder(true);
    divider.SetDrawBackground(true);
    const WindowPicture picture = PaintedAt(divider, CSize(160, 40));
    // This same snapshot paints the reference bitmap, so both pictures use the same colours and
    // flags.
    ControlDrawState standard = divider.GetDrawState();
    Gdiplus::Bitmap bitmap(160, 40);
    {
        Gdiplus::Graphics graphics(&bitmap);
        PrepareControlGraphics(graphics);
        PaintControlBackground(graphics, RECT{0, 0, 160, 40}, standard);
    }
    // Each point lies away from the line, at corners, edges and inside the body, where only the
    // background routine paints.
    for (const CPoint at : {CPoint(0, 0), CPoint(0, 20), CPoint(4, 10), CPoint(80, 5),
                            CPoint(159, 39), CPoint(155, 20)})
    {
        EXPECT_EQ(picture.ColorAt(at.x, at.y), PixelAt(bitmap, at.x, at.y)) << at.x << ", " << at.y;
    }
    EXPECT_NEAR(GetGValue(picture.ColorAt(80, 20)), 0xE4, 2) << "the line over the body";

    ControlDrawState blank = standard;
    // The blank flag is set on a copy, so the divider's own state is left as it was.
    blank.blank = true;
    Gdiplus::Graphics graphics(&bitmap);
    // This draws over the bitmap that already holds the body and frame, so a surface-coloured
    // result shows that a blank divider paints over all of it.
    DrawHorizontalDivider(graphics, RECT{0, 0, 160, 40}, blank);
    EXPECT_EQ(PixelAt(bitmap, 80, 20), kSurface) << "a blank divider is only its colour";
    EXPECT_EQ(PixelAt(bitmap, 0, 0), kSurface);
}
