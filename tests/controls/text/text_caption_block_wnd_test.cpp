/*
 * Checks the caption block: the background flag lays a faint accent wash while the border flag
 * draws nothing, a heading sits above a clipped body, and a tool tip change alone shows up at the
 * next repaint. The fixture uses a black surface and an accent of full red with half blue, so the
 * wash can be read channel by channel. RepaintPending reports whether the window has an update
 * region waiting.
 */
#include "controls/text/text_caption_block_wnd.h"

#include "tests/controls/text/text_widget_kit.h"

#include <gtest/gtest.h>

namespace
{

class TextCaptionBlock : public ControlTest
{
protected:
    static constexpr COLORREF kSurface = RGB(0, 0, 0);
    static constexpr COLORREF kAccent = RGB(0xFF, 0x00, 0x80);

    void SetUp() override
    {
        ControlTest::SetUp();
        CreateIn(block, CRect(CPoint(20, 20), block.GetPreferredSize()));
        block.SetBackgroundColor(kSurface);
        block.SetAccentColor(kAccent);
    }

    // With a null rectangle, GetUpdateRect only reports whether the update region is non-empty.
    bool RepaintPending() const { return ::GetUpdateRect(block.GetSafeHwnd(), nullptr, FALSE); }

    CTextCaptionBlockWnd block;
};

} // namespace

TEST_F(TextCaptionBlock, TheBackgroundFlagLaysAFaintAccentWashAndTheBorderFlagNothing)
{
    block.SetDrawBorder(true);
    WindowPicture picture = PaintedAt(block, CSize(280, 40));
    // With only the border flag on, the corners still show the bare surface.
    EXPECT_EQ(picture.ColorAt(0, 0), kSurface) << "no frame";
    EXPECT_EQ(picture.ColorAt(279, 39), kSurface);

    block.SetDrawBackground(true);
    picture = PaintedAt(block, CSize(280, 40));
    // 0x2A of 0xFF over black.
    for (const CPoint at : {CPoint(0, 0), CPoint(279, 39), CPoint(270, 2)})
    {
        const COLORREF wash = picture.ColorAt(at.x, at.y);
        // Blue scales the same way as red: 0x80 × 0x2A / 0xFF is about 21, which is 0x15, while
        // green stays 0.
        EXPECT_NEAR(GetRValue(wash), 0x2A, 1) << at.x << ", " << at.y;
        EXPECT_EQ(GetGValue(wash), 0);
        EXPECT_NEAR(GetBValue(wash), 0x15, 1);
    }

    // The blank flag is set on a copy of the snapshot and passed straight to the background
    // routine, without going through the window.
    ControlDrawState blank = block.GetDrawState();
    blank.blank = true;
    Gdiplus::Bitmap bitmap(20, 20);
    Gdiplus::Graphics graphics(&bitmap);
    PaintCaptionBlockBackground(graphics, RECT{0, 0, 20, 20}, blank);
    EXPECT_EQ(PixelAt(bitmap, 10, 10), kSurface) << "a blank block is only its colour";
}

TEST_F(TextCaptionBlock, HeadingAboveAndBodyBelowCutAtTheBottom)
{
    block.SetLabel(L"Heading");
    block.SetTextValue(L"Body words that go on and wrap over many lines, far more lines than "
                       L"the block has room for at its preferred height of forty pixels.");
    const WindowPicture picture = PaintedAt(block, CSize(280, 60));
    // Row 21 splits the heading's area from the body's area.
    const std::optional<CRect> heading = InkBounds(picture, kSurface, CRect(0, 0, 280, 21));
    const std::optional<CRect> body = InkBounds(picture, kSurface, CRect(0, 21, 280, 60));
    ASSERT_TRUE(heading.has_value());
    ASSERT_TRUE(body.has_value());
    EXPECT_GE(heading->top, 3);
    EXPECT_LE(body->bottom, 60 - 1) << "the body box ends 1 px above the bottom";
    // Ink below row 50 shows that the long body runs down to its box rather than stopping after a
    // line or two.
    EXPECT_GT(body->bottom, 50) << "the body fills its box";
}

TEST_F(TextCaptionBlock, AToolTipChangedAloneShowsAtTheNextRepaint)
{
    block.SetTextValue(L"Short supporting text.");
    const WindowPicture placeholder = PaintedAt(block, CSize(280, 40));
    block.SetToolTip(L"A tool tip that says more.");
    // Setting the tool tip does not invalidate the window by itself.
    EXPECT_FALSE(RepaintPending());
    // The repaint is forced by hand, and the picture is read from the window as it now stands
    // rather than painted again.
    block.Invalidate(FALSE);
    block.UpdateWindow();
    WindowPicture repainted;
    ASSERT_TRUE(ComposeWindowPicture(block.GetSafeHwnd(), repainted));
    // A changed picture shows that the tool tip text is part of what the block draws.
    EXPECT_FALSE(repainted.pixels == placeholder.pixels);
}
