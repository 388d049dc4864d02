/*
 * Tests the seven-segment, nixie and panel-light painters by drawing them straight into GDI+
 * bitmaps, with no window. A background painter fills the rectangle, then the control's Draw
 * paints the face from a State built here. Pixel probes check where lit segments, decimal points
 * and the light's core and halo fall. A picture loop saves each display at two sizes, and odd
 * sizes, strings, NaN values and an all-bits accent colour are painted only to show that painting
 * completes. A window fixture checks the creators' defaults and that a blank display fills with
 * its background colour.
 */
#include "controls/base/painting_helpers.h"
#include "controls/displays/nixie_display_wnd.h"
#include "controls/displays/panel_light_wnd.h"
#include "controls/displays/seven_segment_display_wnd.h"
#include "tests/controls/control_test_kit.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace
{

using Painter = void (*)(Gdiplus::Graphics&, const RECT&, const ControlDrawState&);
using Face = std::function<void(Gdiplus::Graphics&, const CBaseControlWnd::State&)>;

void PaintDisplay(Gdiplus::Bitmap& bitmap, Painter background, const Face& face,
                  const ControlDrawState& snapshot)
{
    // The state's size comes from the bitmap, so the face lays itself out to whatever size the
    // caller chose. The background is painted first and the face over it, on one Graphics.
    CBaseControlWnd::State state;
    state.size = CSize(int(bitmap.GetWidth()), int(bitmap.GetHeight()));
    state.snapshot = snapshot;
    Gdiplus::Graphics graphics(&bitmap);
    PrepareControlGraphics(graphics);
    background(graphics, RECT{0, 0, state.size.cx, state.size.cy}, snapshot);
    face(graphics, state);
}

ControlDrawState Showing(const wchar_t* text, double value = 0.0)
{
    ControlDrawState snapshot;
    snapshot.label = L"Readout";
    snapshot.textValue = text;
    snapshot.value = value;
    return snapshot;
}

// Draw converts to a function of (Graphics&, const State&), so each face paints from the State
// alone, without a window.
const Face kSevenSegment = &CSevenSegmentDisplayWnd::Draw;
const Face kNixie = &CNixieDisplayWnd::Draw;
const Face kLight = &CPanelLightWnd::Draw;

} // namespace

TEST(SevenSegmentDisplay, DigitsAndPointsSitWhereTheGeometrySays)
{
    // 160 x 80: digits 26 x 45 from x 14 in steps of 33; points centred in the gap.
    Gdiplus::Bitmap bitmap(160, 80);
    PaintDisplay(bitmap, &PaintSevenSegmentBackground, kSevenSegment, Showing(L"12.3"));
    // A pixel counts as lit when its red channel is above 150.
    const auto lit = [&](int x, int y) { return GetRValue(PixelAt(bitmap, x, y)) > 150; };
    // Digit 1 (k = 1) shows 1: segment b at its right edge, not a at its top.
    EXPECT_TRUE(lit(14 + 33 + 26 - 1, 25 + 12));
    // x 60 is the middle of digit 1 and y 26 its top row, where segment a would be.
    EXPECT_FALSE(lit(14 + 33 + 13, 25 + 1));
    // Digit 3 shows 3: a lit, f (upper left) not.
    EXPECT_TRUE(lit(14 + 99 + 13, 25 + 1));
    // x 114 is digit 3's first column (it starts at 113), at the height of segment f.
    EXPECT_FALSE(lit(14 + 99 + 1, 25 + 12));
    // The point after digit 2 (c = 3.38, x = 14 + 66 + 26 + 1.81, y = 65.62) is lit;
    // the one after digit 1 is not.
    EXPECT_TRUE(lit(14 + 66 + 26 + 3, 67));
    // The same offset after digit 1 finds nothing, because "12.3" has a point only after the 2.
    EXPECT_FALSE(lit(14 + 33 + 26 + 3, 67));
}

TEST(DigitDisplays, PicturesAtTwoSizesAndOddInputs)
{
    struct Picture
    {
        const char* name;
        Painter background;
        Face face;
        ControlDrawState snapshot;
        CSize size;
    };
    // Each at its preferred size and at twice that.
    const Picture pictures[] = {
        {"seven_segment_12.3", &PaintSevenSegmentBackground, kSevenSegment, Showing(L"12.3"),
         CSize(160, 80)},
        {"seven_segment_-9.8", &PaintSevenSegmentBackground, kSevenSegment, Showing(L"-9.8"),
         CSize(160, 80)},
        {"nixie_1234", &PaintNixieBackground, kNixie, Showing(L"1234"), CSize(160, 80)},
        {"nixie_-5", &PaintNixieBackground, kNixie, Showing(L"-5"), CSize(160, 80)},
        {"panel_light_0", &PaintPanelLightBackground, kLight, Showing(L"", 0.0), CSize(40, 40)},
        {"panel_light_half", &PaintPanelLightBackground, kLight, Showing(L"", 0.5), CSize(40, 40)},
        {"panel_light_1", &PaintPanelLightBackground, kLight, Showing(L"", 1.0), CSize(40, 40)},
    };
    for (const Picture& p : pictures)
    {
        for (const int scale : {1, 2})
        {
            Gdiplus::Bitmap bitmap(p.size.cx * scale, p.size.cy * scale);
            PaintDisplay(bitmap, p.background, p.face, p.snapshot);
            // The file name carries the bitmap's real size, so both scales are kept. For example,
            // nixie_1234 is saved at 160x80 and at 320x160.
            ASSERT_TRUE(SaveControlPicture(bitmap, std::string("display_") + p.name + "_" +
                                                       std::to_string(bitmap.GetWidth()) + "x" +
                                                       std::to_string(bitmap.GetHeight())));
        }
    }

    // Ten thousand eights are far more digits than any display here can show.
    const std::wstring longText(10000, L'8');
    // A lone high surrogate sits among ordinary characters.
    const wchar_t invalid[] = {L'1', wchar_t(0xD800), wchar_t(0x110000), L'.', 0};
    // The sizes include a single pixel and flat strips that are too short for a digit.
    for (const CSize size : {CSize(1, 1), CSize(20, 20), CSize(160, 23), CSize(40, 10)})
    {
        for (const wchar_t* text : {L"....", L"abc", longText.c_str(), invalid})
        {
            Gdiplus::Bitmap bitmap(size.cx, size.cy);
            ControlDrawState odd = Showing(text, std::numeric_limits<double>::quiet_NaN());
            // Every bit is set, including the high byte, which RGB values leave at zero.
            odd.accentColor = 0xFFFFFFFF;
            // All three faces paint over one bitmap in turn. No checks follow, because each odd
            // case only has to complete.
            PaintDisplay(bitmap, &PaintSevenSegmentBackground, kSevenSegment, odd);
            PaintDisplay(bitmap, &PaintNixieBackground, kNixie, odd);
            PaintDisplay(bitmap, &PaintPanelLightBackground, kLight, odd);
        }
    }
}

TEST(PanelLight, DarkAtZeroAndGlowingAtOne)
{
    ControlDrawState red = Showing(L"", 0.0);
    red.accentColor = RGB(255, 0, 0);
    Gdiplus::Bitmap off(80, 80);
    PaintDisplay(off, &PaintPanelLightBackground, kLight, red);
    red.value = 1.0;
    Gdiplus::Bitmap on(80, 80);
    PaintDisplay(on, &PaintPanelLightBackground, kLight, red);
    // The core: the centre is near-black red at 0 and bright at 1.
    EXPECT_LT(GetRValue(PixelAt(off, 40, 41)), 60);
    EXPECT_GT(GetRValue(PixelAt(on, 40, 41)), 200);
    // The halo reaches past the bezel (radius 27) only when lit.
    EXPECT_EQ(PixelAt(off, 40, 8), PixelAt(off, 2, 8)) << "no halo at 0";
    EXPECT_GT(GetRValue(PixelAt(on, 40, 8)), GetRValue(PixelAt(off, 40, 8)));
}

class DigitDisplayWindows : public ControlTest
{
};

TEST_F(DigitDisplayWindows, CreatorsDefaultsAndBlankPaintsOneColour)
{
    CSevenSegmentDisplayWnd seven;
    CNixieDisplayWnd nixie;
    CPanelLightWnd light;
    EXPECT_EQ(seven.GetKindName(), "seven segment display");
    EXPECT_EQ(seven.GetTextValue().Str(), L"12.3");
    EXPECT_EQ(seven.GetLabel().Str(), L"Readout");
    EXPECT_EQ(nixie.GetKindName(), "nixie display");
    EXPECT_EQ(nixie.GetTextValue().Str(), L"1234");
    EXPECT_EQ(nixie.GetLabel().Str(), L"Counter");
    EXPECT_EQ(nixie.GetGridSpan(), CSize(4, 2));
    EXPECT_EQ(light.GetKindName(), "panel light");
    EXPECT_EQ(light.GetGridSpan(), CSize(1, 1));
    EXPECT_EQ(light.GetPreferredSize(), CSize(40, 40));
    // With no decimals, 0.5 is expected to read as "0".
    light.SetValueSilently(0.5);
    EXPECT_EQ(light.GetDrawState().valueText.Str(), L"0") << "0 to 1, no decimals, no suffix";

    // The client area is 160 x 80, the same size as the painted pictures, so (159, 79) is its last
    // pixel.
    CreateIn(seven, CRect(10, 10, 170, 90));
    seven.SetBackgroundColor(RGB(0, 90, 0));
    seven.SetBlank(true);
    seven.UpdateWindow();
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(seven.GetSafeHwnd(), picture));
    // The probes cover one corner, the middle and the opposite corner.
    for (const auto& [x, y] : {std::pair{0, 0}, {60, 40}, {159, 79}})
    {
        EXPECT_EQ(picture.ColorAt(x, y), RGB(0, 90, 0));
    }
    EXPECT_TRUE(RenderWindowToPng(seven.GetSafeHwnd(), ControlPicturePath("display_blank")));
}
