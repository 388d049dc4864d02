/*
 * Checks the painted faces of the two stepped knobs by rendering them into GDI+ bitmaps and
 * reading pixels back. kSteppedFaces pairs each knob's draw function with its size class and two
 * window sizes, and PaintSteppedKnob paints the value background and then the face. The tests read
 * pixels on the scale ring at each step's angle through OnRing, or at the centre, using geometry
 * from MakeSteppedKnobGeometry. The last test saves sheets of pictures rather than checking
 * pixels.
 */
#include "controls/knobs/stepped_knob_face.h"

#include "controls/base/painting_helpers.h"
#include "controls/knobs/small_stepped_knob_wnd.h"
#include "controls/knobs/stepped_knob_wnd.h"
#include "tests/controls/control_test_kit.h"
#include "tests/controls/knobs/knob_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using DrawSteppedFace = void (*)(Gdiplus::Graphics&, const RECT&, const ControlDrawState&,
                                 const SteppedKnobState&);

// One knob kind: name tags the traces and names the saved picture, size picks the geometry,
// preferred is the size the pixel tests read, and other appears only on the picture sheets, as a
// second row.
struct SteppedFace
{
    std::string name;
    KnobSize size;
    CSize preferred;
    CSize other;
    DrawSteppedFace draw;
};

const std::vector<SteppedFace> kSteppedFaces = {
    {"stepped_knob", KnobSize::Large, CSize(320, 320), CSize(240, 200), &DrawSteppedKnob},
    {"small_stepped_knob", KnobSize::Small, CSize(160, 160), CSize(120, 140),
     &DrawSmallSteppedKnob},
};

// Face state for `count` steps with `selected` lit; the text is only drawn, so the pixel tests
// leave it at its default.
SteppedKnobState Steps(int count, int selected, const wchar_t* text = L"Warm")
{
    SteppedKnobState knob;
    knob.stepCount = count;
    knob.selectedIndex = selected;
    knob.stepText = text;
    return knob;
}

// Hover follows dragging, so the dragged pictures also show the hovered look; label and secondary
// text are the same in every picture.
ControlDrawState SteppedKnobSnapshot(bool dragging)
{
    ControlDrawState state;
    state.label = L"Style";
    state.secondaryText = L"Character";
    state.hover = dragging;
    state.dragging = dragging;
    return state;
}

// The knob as its window paints it: the value background, then the face.
std::unique_ptr<Gdiplus::Bitmap> PaintSteppedKnob(const SteppedFace& knob, CSize size,
                                                  const ControlDrawState& state,
                                                  const SteppedKnobState& steps)
{
    // At least 1 x 1, so a zero or negative size still yields a bitmap to paint on.
    auto bitmap =
        std::make_unique<Gdiplus::Bitmap>(std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
    Gdiplus::Graphics graphics(bitmap.get());
    PrepareControlGraphics(graphics);
    // The rect spans the whole bitmap, the same rect the tests pass to MakeSteppedKnobGeometry, so
    // probe points and painted face share one geometry.
    const RECT rect{0, 0, size.cx, size.cy};
    PaintValueControlBackground(graphics, rect, state);
    knob.draw(graphics, rect, state, steps);
    return bitmap;
}

} // namespace

// From the expected numbers: the large knob's diameter is 0.62 of the shorter side, truncated (200
// x 0.62 = 124, 400 x 0.62 = 248), the centre is at half the width and 0.42 of the shorter side
// down, and the radius is half the diameter (198 gives 99). At 100 x 100 the diameter stays 120
// and the centre y is 76, not 42.
TEST(SteppedKnobGeometry, TheLargeKnobTakesAShareOfTheShorterSide)
{
    struct Case
    {
        CSize size;
        int diameter;
        int centerX;
        int centerY;
    };
    const Case cases[] = {
        {CSize(320, 320), 198, 160, 134}, // int(0.62 x 320); centre y int(0.42 x 320)
        {CSize(240, 200), 124, 120, 84},
        {CSize(100, 100), 120, 50, 76}, // too small: 120, running off the window
        {CSize(1000, 400), 248, 500, 168},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.size.cx << " x " << c.size.cy);
        const RECT client{0, 0, c.size.cx, c.size.cy};
        const KnobGeometry g = MakeSteppedKnobGeometry(client, KnobSize::Large);
        EXPECT_EQ(g.diameter, c.diameter);
        EXPECT_EQ(g.radius, c.diameter / 2);
        EXPECT_EQ(g.centerX, c.centerX);
        EXPECT_EQ(g.centerY, c.centerY);
    }
    const KnobGeometry small = MakeSteppedKnobGeometry(RECT{0, 0, 160, 160}, KnobSize::Small);
    EXPECT_EQ(small.radius, 45);
    EXPECT_EQ(small.centerX, 80);
    EXPECT_EQ(small.centerY, 55);
}

// Each selection is painted fresh and every step's ring pixel is read, so the test fails if the
// lit segment is missing or a second segment is lit.
TEST(SteppedKnobFace, LightsOnlyTheSelectedStepsSegment)
{
    for (const SteppedFace& knob : kSteppedFaces)
    {
        SCOPED_TRACE(knob.name);
        const RECT rect{0, 0, knob.preferred.cx, knob.preferred.cy};
        const KnobGeometry g = MakeSteppedKnobGeometry(rect, knob.size);
        // Five steps stand at 135, 202.5, 270, 337.5 and 405 degrees.
        for (const int selected : {0, 2, 4})
        {
            auto bitmap = PaintSteppedKnob(knob, knob.preferred, SteppedKnobSnapshot(false),
                                           Steps(5, selected));
            for (int i = 0; i < 5; ++i)
            {
                // With five steps 67.5 degrees apart, the last angle is 405, which the cosine and
                // sine place at 45 degrees.
                const POINT p = OnRing(g, 135 + 67.5 * i);
                const COLORREF c = PixelAt(*bitmap, p.x, p.y);
                if (i == selected)
                {
                    // The selected step's pixel must have a Spread above 80 and every other step's
                    // below 40.
                    EXPECT_GT(Spread(c), 80) << "step " << i << " of " << selected;
                }
                else
                {
                    EXPECT_LT(Spread(c), 40) << "step " << i << " of " << selected;
                }
            }
        }
    }
}

// Zero, negative and huge counts up to the int maximum, with selections below zero and past the
// end, must each finish painting.
TEST(SteppedKnobFace, AnyStepCountOrSelectionPaintsInBoundedTime)
{
    struct Case
    {
        int count;
        int selected;
    };
    const Case cases[] = {{0, 0},    {1, 0},           {-5, -3}, {1000000000, 999999999},
                          {32, 999}, {2, -2147483647}, {33, 32}, {2147483647, 2147483647}};
    for (const SteppedFace& knob : kSteppedFaces)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << knob.name << " " << c.count << " " << c.selected);
            auto bitmap = PaintSteppedKnob(knob, knob.preferred, SteppedKnobSnapshot(false),
                                           Steps(c.count, c.selected));
            // COLORREF 0 is pure black, so the centre must show something painted.
            EXPECT_NE(PixelAt(*bitmap, knob.preferred.cx / 2, knob.preferred.cy / 2), 0u);
        }
    }
}

// Both knobs with 2, 5 and 32 steps, idle and hovered while dragged, at their
// preferred sizes and one other: one sheet a knob, a size a row.
TEST(SteppedKnobFace, PicturesOfTheKnobsInTheirStates)
{
    struct Shot
    {
        int count;
        int selected;
        const wchar_t* text;
        bool dragging;
    };
    const Shot shots[] = {
        {2, 1, L"On", false},    {2, 1, L"On", true},  {5, 1, L"Warm", false},
        {5, 3, L"Bright", true}, {32, 0, L"0", false}, {32, 20, L"20", true},
    };
    for (const SteppedFace& knob : kSteppedFaces)
    {
        // Each cell is the preferred size plus a 10-pixel gap; the other size is smaller in both
        // directions for both knobs, so its pictures fit the same cells.
        const int cell = knob.preferred.cx + 10;
        Gdiplus::Bitmap sheet(6 * cell, 2 * (knob.preferred.cy + 10));
        Gdiplus::Graphics sheetGraphics(&sheet);
        sheetGraphics.Clear(Gdiplus::Color(0xFF404040));
        int row = 0;
        // Row 0 holds the preferred size and row 1 the other size; each shot is one column.
        for (const CSize size : {knob.preferred, knob.other})
        {
            int column = 0;
            for (const Shot& shot : shots)
            {
                auto bitmap = PaintSteppedKnob(knob, size, SteppedKnobSnapshot(shot.dragging),
                                               Steps(shot.count, shot.selected, shot.text));
                sheetGraphics.DrawImage(bitmap.get(), column * cell,
                                        row * (knob.preferred.cy + 10));
                ++column;
            }
            ++row;
        }
        // Saved under the knob's name plus "_states"; the test fails only if saving fails.
        EXPECT_TRUE(SaveControlPicture(sheet, knob.name + "_states"));
    }
}
