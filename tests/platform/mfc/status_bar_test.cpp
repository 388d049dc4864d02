// The status bar's picture, painted from a snapshot without a window and by
// the window itself.

#include "tests/platform/test_windows.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/status_bar.h"
#include "platform/ui_base/dpi_scale.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/backend_bridge.h"
#include "platform/win32/window_picture.h"

#include <filesystem>
#include <string>

namespace
{

using brvl::ui::ScaleForDpi;

// Reads one pixel as a COLORREF so it can be compared with the palette constants.
COLORREF ColorRefAt(const Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color color;
    bitmap.GetPixel(x, y, &color);
    return color.ToCOLORREF();
}

// Pixels in columns [left, right) that are neither background nor divider.
int InkBetween(const Gdiplus::Bitmap& bitmap, int left, int right)
{
    // Rows start at 1, leaving out the top edge row, which the test checks separately as a
    // separator line.
    int ink = 0;
    for (int y = 1; y < static_cast<int>(bitmap.GetHeight()); ++y)
    {
        for (int x = left; x < right; ++x)
        {
            const COLORREF c = ColorRefAt(bitmap, x, y);
            // Any colour other than the two palette colours counts, so anti-aliased glyph edges
            // count as ink too.
            ink += c != brvl::palette::kBackground && c != brvl::palette::kSeparator ? 1 : 0;
        }
    }
    return ink;
}

// The bar is 22 design pixels tall, scaled for the DPI, for example 33 px at 144 DPI. CAP and SCRL
// are lit and NUM is dark.
CMFCStatusBar::State ThreeIndicators(UINT dpi, int width, const wchar_t* message)
{
    CMFCStatusBar::State state;
    state.dpi = dpi;
    state.size = CSize(width, ScaleForDpi(22, dpi));
    state.hasMessagePane = true;
    state.message = message;
    state.indicators = {{L"CAP", true}, {L"NUM", false}, {L"SCRL", true}};
    return state;
}

class StatusBarWindow : public WindowTest
{
};

} // namespace

TEST(StatusBar, DrawsTheMessageLeftAndLitIndicatorsFromTheRight)
{
    struct Case
    {
        UINT dpi;
        int width;
        const wchar_t* message;
    };
    // The cases cover a short message, a message far wider than the 300-px bar leaves it, and a
    // 1.5× DPI.
    const Case cases[] = {
        {96, 480, L"Ready"},
        {96, 300, L"A message too long for the room the indicators leave it"},
        {144, 720, L"Show or hide Toolbar"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dpi);
        const CMFCStatusBar::State state = ThreeIndicators(c.dpi, c.width, c.message);
        Gdiplus::Bitmap bitmap(state.size.cx, state.size.cy);
        {
            Gdiplus::Graphics graphics(&bitmap);
            CMFCStatusBar::Draw(graphics, state);
        }
        // The PNG is named by DPI and width, so each case leaves its own picture in the output
        // directory.
        const std::string name =
            "status_bar_" + std::to_string(c.dpi) + "_" + std::to_string(c.width) + ".png";
        ASSERT_EQ(bitmap.SaveAsPng((std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / name).string()),
                  Gdiplus::Ok);

        EXPECT_EQ(ColorRefAt(bitmap, c.width / 2, 0), brvl::palette::kSeparator) << "the top edge";
        // The three indicator boxes are laid right to left from the bar's right edge. At 96 DPI
        // and a width of 480, the box is 52 px, so SCRL starts at 428, NUM at 376 and CAP at 324.
        const int box = ScaleForDpi(52, c.dpi);
        const int scrl = c.width - box;
        const int num = scrl - box;
        const int cap = num - box;
        // Each box's left column is expected to be a divider at mid height.
        for (const int divider : {cap, num, scrl})
        {
            EXPECT_EQ(ColorRefAt(bitmap, divider, state.size.cy / 2), brvl::palette::kSeparator);
        }
        // The + 1 skips each box's divider column.
        EXPECT_GT(InkBetween(bitmap, cap + 1, num), 0) << "CAP is lit";
        EXPECT_EQ(InkBetween(bitmap, num + 1, scrl), 0) << "NUM is dark";
        EXPECT_GT(InkBetween(bitmap, scrl + 1, c.width), 0) << "SCRL is lit";

        const int inset = ScaleForDpi(8, c.dpi);
        EXPECT_EQ(InkBetween(bitmap, 0, inset), 0) << "the message starts at the inset";
        // At width 300, CAP starts at 300 − 3 × 52 = 144, so the long message must show within [8,
        // 136) and stop short of the gap before CAP.
        EXPECT_GT(InkBetween(bitmap, inset, cap - inset), 0) << "the message shows";
        EXPECT_EQ(InkBetween(bitmap, cap - inset, cap), 0)
            << "the message keeps off the indicators";
    }
}

TEST_F(StatusBarWindow, PaintsWhatDrawPaintsForItsSnapshot)
{
    // The DPI is changed before the windows exist, so the bar is created at 120 DPI. The call at
    // the end puts 96 back.
    brvl::win32::ChangeDpi(120);
    RecordingWnd top("top", log);
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 420, 60)));
    CMFCStatusBar bar;
    ASSERT_TRUE(bar.Create(&top));
    // ID_SEPARATOR comes first, which makes pane 0 the message pane that SetPaneText fills.
    const UINT ids[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    ASSERT_TRUE(bar.SetIndicators(ids, 3));
    ASSERT_TRUE(bar.SetPaneText(0, L"Exporting the master"));
    // The bar's height comes from its own fixed layout, which the size check below expects to be
    // ScaleForDpi(22, 120), or 28.
    bar.MoveWindow(0, 0, 420, bar.CalcFixedLayout(TRUE, TRUE).cy);

    const CMFCStatusBar::State state = bar.GetState();
    EXPECT_EQ(state.dpi, 120u);
    EXPECT_EQ(state.size, CSize(420, ScaleForDpi(22, 120)));
    Gdiplus::Bitmap drawn(state.size.cx, state.size.cy);
    {
        Gdiplus::Graphics graphics(&drawn);
        CMFCStatusBar::Draw(graphics, state);
    }
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(bar.GetSafeHwnd(), picture));
    ASSERT_EQ(picture.width, state.size.cx);
    ASSERT_EQ(picture.height, state.size.cy);
    // Every pixel is compared exactly, with no tolerance for any difference.
    int differing = 0;
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            differing += picture.ColorAt(x, y) != ColorRefAt(drawn, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "the window's picture differs from Draw's";
    brvl::win32::ChangeDpi(96);
}
