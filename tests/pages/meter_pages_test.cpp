// The meter bindings as a table, the Apprentice page driving a control of its
// panel from them, and the VU meter page's two meters.

#include "pages/apprentice_viewport_wnd.h"
#include "pages/vu_meter_viewport_wnd.h"

#include "controls/base/control_messages.h"
#include "engine/settings/parameter_catalog.h"
#include "grid/control_grid_messages.h"
#include "grid/parameter_page.h"
#include "platform/win32/test_hooks.h"
#include "platform/win32/window_picture.h"
#include "tests/controls/control_test_kit.h"
#include "tests/platform/test_windows.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Builds a buffer whose only content is the given meter series, so each test controls exactly
// which keys, rates and values a lookup can find.
AudioBuffer BufferWith(std::vector<MeterSeries> series)
{
    AudioBuffer buffer;
    buffer.meterSeries = std::move(series);
    return buffer;
}

// A binding on key "gr" in threshold mode with bounds 0 and 1; the cases below expect 1 when the
// sample is at or above the threshold and 0 otherwise.
StageMeterBinding Light(double threshold)
{
    return StageMeterBinding{"gr", kMeterBindingThreshold, 0.0, 1.0, threshold};
}

// A binding on key "gr" with mode 2 and the given bounds; the cases below expect (value - minimum)
// / (maximum - minimum), held to 0..1.
StageMeterBinding Range(double minimum, double maximum)
{
    return StageMeterBinding{"gr", 2, minimum, maximum, 0.0};
}

} // namespace

// Only the first series named "gr" is read: "other" is skipped and the third series' 50 is never
// returned.
TEST(StageMeterBinding, SamplesTheFirstSeriesWithTheKey)
{
    const AudioBuffer ramp = BufferWith({{"other", 2.0, {100.0f}},
                                         {"gr", 2.0, {0.0f, 2.0f, 4.0f, 8.0f, 16.0f}},
                                         {"gr", 2.0, {50.0f}}});
    struct Case
    {
        double t;
        double expected;
    };
    // The position is time times rate and values between entries are interpolated linearly, e.g. t
    // 0.5 at rate 2 is position 1, giving 2.0. Times before the start, including -inf and NaN,
    // read the first value, and times past the end read the last.
    for (const Case c : {Case{0.0, 0.0}, Case{0.5, 2.0}, Case{1.125, 5.0}, // pos 2.25: 4..8
                         Case{-3.0, 0.0}, Case{2.0, 16.0}, Case{1e12, 16.0}, Case{-kInf, 0.0},
                         Case{kInf, 16.0}, Case{kNaN, 0.0}})
    {
        EXPECT_DOUBLE_EQ(SampleMeterSeries(ramp, "gr", c.t), c.expected) << c.t;
    }
    // With a single value there is nothing to interpolate, so every time returns it.
    const AudioBuffer single = BufferWith({{"gr", 10.0, {3.5f}}});
    for (const double t : {-1.0, 0.0, 0.37, 99.0})
    {
        EXPECT_DOUBLE_EQ(SampleMeterSeries(single, "gr", t), 3.5) << t;
    }
    // Nothing to sample gives 0: no such key, a rate of 0 or below, no values.
    EXPECT_EQ(SampleMeterSeries(ramp, "GR", 1.0), 0.0);
    // A NaN rate counts as unusable, like 0 and negative rates.
    for (const double rate : {0.0, -5.0, kNaN})
    {
        EXPECT_EQ(SampleMeterSeries(BufferWith({{"gr", rate, {7.0f}}}), "gr", 1.0), 0.0) << rate;
    }
    EXPECT_EQ(SampleMeterSeries(BufferWith({{"gr", 10.0, {}}}), "gr", 1.0), 0.0);
    // An infinite rate at time 0 is NaN: it reads the first value.
    EXPECT_EQ(SampleMeterSeries(BufferWith({{"gr", kInf, {6.0f, 9.0f}}}), "gr", 0.0), 6.0);
}

// Each case stores one value at rate 1 and samples at time 0, so the binding sees exactly c.value.
TEST(StageMeterBinding, MapsTheSampleForTheControl)
{
    struct Case
    {
        const char* what;
        StageMeterBinding binding;
        float value;
        double expected;
    };
    // The series holds floats, so the NaN case needs a float NaN rather than the double kNaN.
    const float nanValue = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {
             // The threshold comparison is inclusive, and a NaN value stays off even under a
             // negative threshold. A span of 0, inverted bounds, an infinite span and NaN bounds
             // all give 0 rather than a division result. In the range middle, (5 - -10) / 20 gives
             // 0.75.
             Case{"exactly the threshold lights", Light(1.0), 1.0f, 1.0},
             Case{"under the threshold", Light(1.0), 0.999f, 0.0},
             Case{"a NaN value is off", Light(-1.0), nanValue, 0.0},
             Case{"range middle", Range(-10.0, 10.0), 5.0f, 0.75},
             Case{"range below", Range(0.0, 4.0), -3.0f, 0.0},
             Case{"range above", Range(0.0, 4.0), 30.0f, 1.0},
             Case{"span 0", Range(2.0, 2.0), 5.0f, 0.0},
             Case{"maximum below minimum", Range(4.0, 1.0), 2.0f, 0.0},
             Case{"NaN range", Range(0.0, 4.0), nanValue, 0.0},
             Case{"infinite span", Range(-kInf, kInf), 1.0f, 0.0},
             Case{"NaN bounds", Range(kNaN, 1.0), 0.5f, 0.0},
         })
    {
        const AudioBuffer buffer = BufferWith({{"gr", 1.0, {c.value}}});
        const double result = EvaluateMeterBinding(buffer, 0.0, c.binding);
        EXPECT_EQ(result, c.expected) << c.what;
    }
    // Without the series the sample is 0: a light at 0 or below is on.
    const AudioBuffer empty;
    EXPECT_EQ(EvaluateMeterBinding(empty, 0.0, Light(1.0)), 0.0);
    // A missing series samples as 0, which meets a threshold of 0 or below and so lights.
    EXPECT_EQ(EvaluateMeterBinding(empty, 0.0, Light(0.0)), 1.0);
    EXPECT_EQ(EvaluateMeterBinding(empty, 0.0, Light(-2.0)), 1.0);
    EXPECT_EQ(EvaluateMeterBinding(empty, 0.0, Range(0.0, 1.0)), 0.0);
    // The 0 sample sits halfway between -1 and 1, giving 0.5.
    EXPECT_EQ(EvaluateMeterBinding(empty, 0.0, Range(-1.0, 1.0)), 0.5);
}

namespace
{

// Each test gets a 1000 by 700 top-level window that records messages and has the page as its
// child with id 8725.
class ApprenticePageTest : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 1000, 700)));
        ASSERT_TRUE(page.Create(CRect(0, 0, 960, 640), &parent, 8725));
        page.SetBackgroundColor(0x100E0C);
    }

    // Lays out the "apprentice" parameter group and appends the extra items after its own, so a
    // test can add controls the group does not have. The pack params are copied into the panel
    // before the rebuild, and the layout pass runs after it.
    void BuildPage(const std::vector<ControlItem>& extra)
    {
        const ModeParameterGroup* apprentice = FindModeParameterGroup("apprentice");
        ASSERT_NE(apprentice, nullptr);
        const ParameterPage built =
            BuildParameterPage(*apprentice, "apprentice", GridPackParams{2, 1, 0, 8, 20});
        std::vector<ControlItem> items = built.items;
        items.insert(items.end(), extra.begin(), extra.end());
        page.panel.packParams = built.params;
        page.panel.RebuildControls(items);
        page.LayoutChildren();
        Settle();
    }

    // Returns the first panel control whose item has this parameter id, or nullptr if none
    // matches.
    CBaseControlWnd* Control(const std::string& parameterId)
    {
        for (const ControlGridEntry& entry : page.panel.entries)
        {
            if (entry.item.parameterId == parameterId)
            {
                return entry.control.get();
            }
        }
        return nullptr;
    }

    RecordingWnd parent{"parent", log};
    CApprenticeViewportWnd page;
};

// A panel light with an id the apprentice group does not provide itself, as the second test shows
// by finding no control for it without this item.
ControlItem LedItem()
{
    ControlItem item;
    item.kind = ControlKind::PanelLight;
    item.parameterId = "stage4_led";
    item.label = "Limiting";
    return item;
}

} // namespace

// The bound series has rate 10: t 0.25 is position 2.5, between 3 and 3, so the sample 3 meets
// threshold 1 and lights. At t 0 the sample is 0, so the light goes out.
TEST_F(ApprenticePageTest, ABindingLightsItsControlSilently)
{
    BuildPage({LedItem()});
    CBaseControlWnd* led = Control("stage4_led");
    ASSERT_NE(led, nullptr);
    EXPECT_TRUE(page.meterBindings.empty());
    page.meterBindings["stage4_led"] =
        StageMeterBinding{"stage4.gain_reduction_db", kMeterBindingThreshold, 0.0, 1.0, 1.0};

    const AudioBuffer limiting = BufferWith(
        {{"stage4.gain_reduction_db", 10.0, {0.0f, 0.5f, 3.0f, 3.0f}}, {"other", 1.0, {9.0f}}});
    // True means at least one binding found its control.
    EXPECT_TRUE(page.UpdateMeterBindings(limiting, 0.25));
    EXPECT_EQ(led->GetValue(), 1.0);
    EXPECT_TRUE(page.UpdateMeterBindings(limiting, 0.0));
    EXPECT_EQ(led->GetValue(), 0.0);
    // At position 3 the last value, 3, lights the light again, so the empty buffer below has
    // something to put out.
    EXPECT_TRUE(page.UpdateMeterBindings(limiting, 0.3));
    // No valid preview: an empty buffer at time 0 puts the light out.
    EXPECT_TRUE(page.UpdateMeterBindings(AudioBuffer{}, 0.0));
    EXPECT_EQ(led->GetValue(), 0.0);
    // Bad times set the light to a real value.
    for (const double t : {kNaN, kInf, -kInf, 1e12})
    {
        EXPECT_TRUE(page.UpdateMeterBindings(limiting, t));
        EXPECT_FALSE(std::isnan(led->GetValue())) << t;
    }
    // Pending messages are delivered before the log is counted, so a posted notification would be
    // seen. The zero counts show that binding updates set values without notifying the parent.
    PumpPendingMessages();
    EXPECT_EQ(log.Count("parent", WMU_CONTROL_CHANGED), 0);
    EXPECT_EQ(log.Count("parent", WMU_CONTROL_COMMIT), 0);
    EXPECT_EQ(log.Count("parent", WMU_PANEL_CONTROL_CHANGED), 0);
    EXPECT_EQ(log.Count("parent", WMU_PANEL_CONTROL_COMMIT), 0);
}

TEST_F(ApprenticePageTest, ABindingOnNoControlChangesNothing)
{
    BuildPage({});
    std::vector<double> before;
    for (const ControlGridEntry& entry : page.panel.entries)
    {
        before.push_back(entry.control->GetValue());
    }
    page.meterBindings["stage4_led"] = Light(-1.0);
    // The light would be on, yet with no control of that id the call reports false and leaves
    // every other control's value as it was.
    EXPECT_FALSE(page.UpdateMeterBindings(BufferWith({{"gr", 1.0, {5.0f}}}), 0.0));
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(page.panel.entries[i].control->GetValue(), before[i]) << i;
    }
    // One binding finding its control is enough.
    page.meterBindings.clear();
    page.meterBindings["nowhere"] = Light(0.0);
    EXPECT_FALSE(page.UpdateMeterBindings(AudioBuffer{}, 0.0));
    BuildPage({LedItem()});
    page.meterBindings["stage4_led"] = Light(0.0);
    EXPECT_TRUE(page.UpdateMeterBindings(AudioBuffer{}, 0.0));
    // The empty buffer samples as 0, which meets threshold 0.
    EXPECT_EQ(Control("stage4_led")->GetValue(), 1.0);

    // A page without a window finds no control.
    CApprenticeViewportWnd loose;
    loose.meterBindings["stage4_led"] = Light(0.0);
    // The page was never created, so it has no panel controls to find.
    EXPECT_FALSE(loose.UpdateMeterBindings(AudioBuffer{}, 0.0));
}

TEST_F(ApprenticePageTest, PictureOfTheAutomaticPage)
{
    ControlItem led = LedItem();
    // The light starts at 0, so it can only show as lit in the picture through the binding: the
    // sample 2 meets threshold 1.
    led.value = 0.0;
    BuildPage({led});
    page.meterBindings["stage4_led"] =
        StageMeterBinding{"stage4.gain_reduction_db", kMeterBindingThreshold, 0.0, 1.0, 1.0};
    EXPECT_TRUE(
        page.UpdateMeterBindings(BufferWith({{"stage4.gain_reduction_db", 1.0, {2.0f}}}), 0.0));
    page.UpdateWindow();
    PumpPendingMessages();
    EXPECT_TRUE(RenderWindowToPng(page.GetSafeHwnd(), ControlPicturePath("apprentice_page")));
    EXPECT_TRUE(page.IsKindOf(RUNTIME_CLASS(CControlGridViewportWnd)));
}

namespace
{

// Only the parent is made in setup, so each test creates the page itself and can make that
// creation fail.
class VuMeterPageTest : public WindowTest
{
protected:
    void SetUp() override { ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 600, 600))); }

    // Gives a meter's rectangle in page client coordinates, the space the page lays its meters out
    // in.
    CRect Placed(const CWnd& meter) const
    {
        CRect rect;
        meter.GetWindowRect(&rect);
        page.ScreenToClient(&rect);
        return rect;
    }

    RecordingWnd parent{"parent", log};
    CVuMeterViewportWnd page;
};

} // namespace

TEST_F(VuMeterPageTest, MakesAndPlacesTheTwoMeters)
{
    ASSERT_TRUE(page.Create(&parent, CRect(0, 0, 168, 340)));
    page.SetBackgroundColor(0x100E0C);
    EXPECT_EQ(page.GetDlgCtrlID(), 8728);
    EXPECT_EQ(page.sourceMeter.GetDlgCtrlID(), 12992);
    EXPECT_EQ(page.outputMeter.GetDlgCtrlID(), 12993);
    EXPECT_EQ(page.sourceMeter.GetLabel(), CString(L"Source"));
    EXPECT_EQ(page.outputMeter.GetLabel(), CString(L"Output"));
    // Both meters span -60 to 3 dB and take the page's background colour.
    for (const COutputMeterWnd* meter : {&page.sourceMeter, &page.outputMeter})
    {
        EXPECT_EQ(meter->minDb, -60.0);
        EXPECT_EQ(meter->maxDb, 3.0);
        EXPECT_EQ(meter->GetBackgroundColor(), COLORREF(0x100E0C));
    }
    // Before the view's first update.
    EXPECT_EQ(page.sourceMeter.GetValue(), 0.0);
    EXPECT_EQ(page.sourceMeter.GetSecondaryValue(), 0.0);
    // Unlike the source meter, the output meter starts with nonzero readings.
    EXPECT_DOUBLE_EQ(page.outputMeter.GetValue(), 0.84);
    EXPECT_DOUBLE_EQ(page.outputMeter.GetSecondaryValue(), 0.77);

    page.MoveWindow(0, 0, 168, 300);
    // Meters keep a 10 pixel margin at top and bottom and are 80 wide with an 8 pixel gap, so the
    // output meter extends past the 168 wide client.
    EXPECT_EQ(Placed(page.sourceMeter), CRect(10, 10, 90, 290));
    EXPECT_EQ(Placed(page.outputMeter), CRect(98, 10, 178, 290));

    // Clients too short for a meter move them to no height without failing.
    for (const int height : {15, 10, 1})
    {
        // At height 15 the meter's bottom (15 - 10) would fall above its top, so the height is
        // held at 0 while the top stays at 10.
        page.MoveWindow(0, 0, 168, height);
        EXPECT_EQ(Placed(page.sourceMeter).Height(), 0) << height;
        EXPECT_EQ(Placed(page.outputMeter).top, 10) << height;
    }
    page.MoveWindow(0, 0, 0, 0);
    page.MoveWindow(0, 0, 20, 50);
    // A 50 high client minus two 10 pixel margins leaves 30.
    EXPECT_EQ(Placed(page.outputMeter).Height(), 30);
    Settle();
}

TEST_F(VuMeterPageTest, TheBackgroundIsErasedInThePagesColour)
{
    ASSERT_TRUE(page.Create(&parent, CRect(0, 0, 168, 340)));
    page.SetBackgroundColor(0x302010);
    page.UpdateWindow();
    PumpPendingMessages();
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(page.GetSafeHwnd(), picture));
    // Both points lie in the margins outside the meter rectangles, so they show only the page's
    // erased background.
    EXPECT_EQ(picture.ColorAt(4, 4), COLORREF(0x302010));
    EXPECT_EQ(picture.ColorAt(160, 330), COLORREF(0x302010));
    // The stored picture is taken in the usual page colour.
    page.SetBackgroundColor(0x100E0C);
    page.UpdateWindow();
    EXPECT_TRUE(RenderWindowToPng(page.GetSafeHwnd(), ControlPicturePath("vu_meter_page")));
}

TEST_F(VuMeterPageTest, AMeterThatCannotBeMadeIsSkipped)
{
    // The page itself, then the source meter.
    FailNextCreate(2);
    // The page is created but the source meter is not, and the page still reports success.
    ASSERT_TRUE(page.Create(&parent, CRect(0, 0, 168, 340)));
    EXPECT_FALSE(::IsWindow(page.sourceMeter.GetSafeHwnd()));
    ASSERT_TRUE(::IsWindow(page.outputMeter.GetSafeHwnd()));
    // The output meter keeps its column at x 98 rather than moving into the empty slot, and fills
    // the 340 high client less the margins.
    EXPECT_EQ(Placed(page.outputMeter), CRect(98, 10, 178, 330));
    page.MoveWindow(0, 0, 168, 200);
    EXPECT_EQ(Placed(page.outputMeter).Height(), 180);
    // Changing the colour with one meter missing must still work.
    page.SetBackgroundColor(0x202020);

    // A page that is not made makes no meters.
    CVuMeterViewportWnd failed;
    // With no argument the very next create fails, which here is the page.
    FailNextCreate();
    EXPECT_FALSE(failed.Create(&parent, CRect(0, 0, 168, 340)));
    EXPECT_FALSE(::IsWindow(failed.sourceMeter.GetSafeHwnd()));
    // Placing meters on a page that has no window must return without doing anything.
    failed.PlaceMeters();
}
