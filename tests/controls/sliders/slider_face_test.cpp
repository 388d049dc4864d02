/*
 * Tests the horizontal and vertical slider face renderers by painting them into off-screen
 * bitmaps, with no window involved. PaintSlider prepares a graphics object, paints the shared
 * value background and then calls a slider draw function with a mode. The tests use mode 0 as
 * unipolar and mode 1 as bipolar. The checks sample pixels to find where the fill lies and whether
 * the bipolar tick appears. They also confirm that the disabled flag leaves the picture unchanged
 * and that tiny or empty sizes still paint. Sheets of states are saved as pictures for inspection.
 */
#include "controls/sliders/slider_face.h"

#include "controls/base/painting_helpers.h"
#include "controls/sliders/horizontal_slider_wnd.h"
#include "controls/sliders/vertical_slider_wnd.h"
#include "tests/controls/control_test_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using DrawSlider = void (*)(Gdiplus::Graphics&, const RECT&, const ControlDrawState&, const int&);

// One row per slider: a picture name, its preferred size, a second size to draw at, and its draw
// function.
struct Slider
{
    std::string name;
    CSize preferred;
    CSize other;
    DrawSlider draw;
};

const std::vector<Slider> kSliders = {
    {"horizontal_slider", CSize(160, 80), CSize(260, 64), &DrawHorizontalSlider},
    {"vertical_slider", CSize(80, 320), CSize(64, 200), &DrawVerticalSlider},
};

// A single `active` flag sets both hover and dragging, so each shot is either fully idle or
// hovered while being dragged.
ControlDrawState SliderSnapshot(double value, const wchar_t* text, bool active)
{
    ControlDrawState state;
    state.label = L"Amount";
    state.value = value;
    state.valueText = text;
    state.hover = active;
    state.dragging = active;
    return state;
}

std::unique_ptr<Gdiplus::Bitmap> PaintSlider(DrawSlider draw, CSize size,
                                             const ControlDrawState& state, int mode)
{
    // The bitmap is at least 1x1 so a 0x0 request still produces a bitmap. The rectangle keeps the
    // requested size, so the draw functions themselves receive the empty rectangle.
    auto bitmap =
        std::make_unique<Gdiplus::Bitmap>(std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
    Gdiplus::Graphics graphics(bitmap.get());
    PrepareControlGraphics(graphics);
    const RECT rect{0, 0, size.cx, size.cy};
    PaintValueControlBackground(graphics, rect, state);
    // The background is painted first so the face lands on top of it.
    draw(graphics, rect, state, mode);
    return bitmap;
}

} // namespace

TEST(SliderFace, ABipolarFillRunsFromTheMiddleTickToTheThumb)
{
    // 160 wide: the track from 16 to 144, its middle at 80; the thumb at 0
    // stands on 16, its circle reaching to 24.
    auto empty =
        PaintSlider(&DrawHorizontalSlider, CSize(160, 80), SliderSnapshot(0.5, L"0", false), 1);
    auto left =
        PaintSlider(&DrawHorizontalSlider, CSize(160, 80), SliderSnapshot(0.0, L"-100", false), 1);
    auto unipolar =
        PaintSlider(&DrawHorizontalSlider, CSize(160, 80), SliderSnapshot(0.5, L"50", false), 0);
    for (const int x : {40, 60, 120})
    {
        SCOPED_TRACE(x);
        EXPECT_LT(Spread(PixelAt(*empty, x, 48)), 40) << "no fill at 0.5";
        // In bipolar mode a value of 0.0 fills from the middle at x=80 leftward to the thumb.
        // Columns 40 and 60 are filled and column 120 is not.
        EXPECT_EQ(Spread(PixelAt(*left, x, 48)) > 80, x < 80) << "filled left of the middle";
        // In unipolar mode a value of 0.5 fills from the left end up to the middle, which gives
        // the same filled columns as the bipolar case at 0.0 but from the other end.
        EXPECT_EQ(Spread(PixelAt(*unipolar, x, 48)) > 80, x < 80) << "filled from the left end";
    }
    // The tick stands above the track at the middle, only when bipolar.
    auto unipolarZero =
        PaintSlider(&DrawHorizontalSlider, CSize(160, 80), SliderSnapshot(0.0, L"0", false), 0);
    const auto brightness = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
    // Point (80, 43) lies above the track at its middle. It must be brighter by more than 20 in
    // bipolar mode than in unipolar mode, where no tick is drawn.
    EXPECT_GT(brightness(PixelAt(*left, 80, 43)), brightness(PixelAt(*unipolarZero, 80, 43)) + 20);
}

TEST(SliderFace, TheVerticalFillGrowsUpFromTheBottom)
{
    auto bitmap =
        PaintSlider(&DrawVerticalSlider, CSize(80, 320), SliderSnapshot(0.5, L"50%", false), 0);
    // On a slider 320 pixels tall at 0.5, y=240 in the lower half is filled and y=80 in the upper
    // half is not.
    EXPECT_GT(Spread(PixelAt(*bitmap, 40, 240)), 80);
    EXPECT_LT(Spread(PixelAt(*bitmap, 40, 80)), 40);
}

TEST(SliderFace, NoDisabledLook)
{
    ControlDrawState state = SliderSnapshot(0.7, L"70%", false);
    auto enabled = PaintSlider(&DrawHorizontalSlider, CSize(160, 80), state, 0);
    state.disabled = true;
    auto disabled = PaintSlider(&DrawHorizontalSlider, CSize(160, 80), state, 0);
    // Every 7th column and 3rd row is compared. ASSERT stops at the first differing pixel, so one
    // failure is reported and not thousands.
    for (int x = 0; x < 160; x += 7)
    {
        for (int y = 0; y < 80; y += 3)
        {
            ASSERT_EQ(PixelAt(*enabled, x, y), PixelAt(*disabled, x, y)) << x << ", " << y;
        }
    }
}

// Both sliders, unipolar and bipolar, idle and hovered while dragged, at
// their preferred sizes and one other: one sheet a slider.
TEST(SliderFace, PicturesOfTheSlidersInTheirStates)
{
    struct Shot
    {
        int mode;
        double value;
        const wchar_t* text;
        bool active;
    };
    const Shot shots[] = {
        {0, 0.3, L"30%", false},
        {0, 0.8, L"80%", true},
        {1, 0.5, L"0.0 dB", false},
        {1, 0.2, L"-6.0 dB", true},
    };
    for (const Slider& slider : kSliders)
    {
        // Each cell is the larger of the two sizes plus a 10-pixel margin. For the horizontal
        // slider that is 270 by 90, so the sheet of 4 columns and 2 rows is 1080 by 180.
        const CSize cell(std::max(slider.preferred.cx, slider.other.cx) + 10,
                         std::max(slider.preferred.cy, slider.other.cy) + 10);
        Gdiplus::Bitmap sheet(4 * cell.cx, 2 * cell.cy);
        Gdiplus::Graphics sheetGraphics(&sheet);
        // The dark fill shows the margins between cells.
        sheetGraphics.Clear(Gdiplus::Color(0xFF404040));
        int row = 0;
        // Row 0 holds the preferred size and row 1 the other size. The columns follow the order of
        // `shots`.
        for (const CSize size : {slider.preferred, slider.other})
        {
            int column = 0;
            for (const Shot& shot : shots)
            {
                auto bitmap =
                    PaintSlider(slider.draw, size,
                                SliderSnapshot(shot.value, shot.text, shot.active), shot.mode);
                sheetGraphics.DrawImage(bitmap.get(), column * cell.cx, row * cell.cy);
                ++column;
            }
            ++row;
        }
        EXPECT_TRUE(SaveControlPicture(sheet, slider.name + "_states"));
    }
}

TEST(SliderFace, PaintsAtSizesTooSmallForItsTrack)
{
    for (const Slider& slider : kSliders)
    {
        for (const CSize size : {CSize(10, 10), CSize(32, 80), CSize(80, 98), CSize(0, 0)})
        {
            // Mode 7 is neither of the two modes the other tests use. The draw functions must
            // still paint without failing.
            for (const int mode : {0, 1, 7})
            {
                SCOPED_TRACE(::testing::Message() << slider.name << " " << size.cx << " x "
                                                  << size.cy << " mode " << mode);
                auto bitmap =
                    PaintSlider(slider.draw, size, SliderSnapshot(0.8, L"80%", true), mode);
                // The only check is that the bitmap exists at the clamped width. Reaching this
                // line shows that painting at that size completed.
                EXPECT_EQ(bitmap->GetWidth(), UINT(std::max<int>(size.cx, 1)));
            }
        }
    }
}
