/*
 * Checks that the caption centres one line of text on its background colour whatever its border
 * and background flags say, and that it shows its text value instead of its label. The fixture
 * places it on a dark blue surface so any text ink stands out.
 */
#include "controls/text/text_caption_wnd.h"

#include "tests/controls/text/text_widget_kit.h"

#include <gtest/gtest.h>

namespace
{

class TextCaption : public ControlTest
{
protected:
    static constexpr COLORREF kSurface = RGB(0x08, 0x10, 0x20);

    void SetUp() override
    {
        ControlTest::SetUp();
        CreateIn(caption, CRect(CPoint(20, 20), caption.GetPreferredSize()));
        caption.SetBackgroundColor(kSurface);
    }

    CTextCaptionWnd caption;
};

} // namespace

TEST_F(TextCaption, CentresItsLineOnTheBackgroundColourWhateverTheFlags)
{
    caption.SetDrawBorder(true);
    caption.SetDrawBackground(true);
    const WindowPicture picture = PaintedAt(caption, CSize(200, 32));
    const std::optional<CRect> ink = InkBounds(picture, kSurface, Whole(picture));
    ASSERT_TRUE(ink.has_value());
    // For a 200 x 32 caption, the ink's horizontal centre must be within 2 px of 100 and its
    // vertical centre within 3 px of 16.
    EXPECT_NEAR((ink->left + ink->right) / 2.0, 100, 2);
    EXPECT_NEAR((ink->top + ink->bottom) / 2.0, 16, 3);
    EXPECT_EQ(picture.ColorAt(0, 0), kSurface) << "no frame";
    EXPECT_EQ(picture.ColorAt(5, 16), kSurface) << "no body";
}

TEST_F(TextCaption, ShowsTheTextValueInPlaceOfTheLabel)
{
    caption.SetLabel(L"Label");
    caption.SetTextValue(L"Value");
    const WindowPicture withLabel = PaintedAt(caption, CSize(200, 32));
    caption.SetLabel(L"Another label");
    // Identical pixels after the label changes show that the label is not drawn while a text value
    // is set.
    EXPECT_TRUE(PaintedAt(caption, CSize(200, 32)).pixels == withLabel.pixels);
}
