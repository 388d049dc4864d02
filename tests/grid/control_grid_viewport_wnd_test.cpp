// The control grid viewport under a recording parent: where it puts its panel
// and bars, how the bars scroll the panel, loading a layout file, posted
// updates, and the feeds of the graph controls.
#include "grid/control_grid_viewport_wnd.h"

#include "controls/graphs/correlation_meter_control_wnd.h"
#include "controls/graphs/goniometer_control_wnd.h"
#include "controls/graphs/peak_symmetry_graph_control_wnd.h"
#include "controls/graphs/stereo_field_graph_control_wnd.h"
#include "controls/meters/compressor_meter_control_wnd.h"
#include "grid/parameter_page.h"
#include "platform/win32/window_picture.h"
#include "tests/platform/test_windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Converts the child's screen rectangle into the parent's client coordinates, so the tests can
// compare placements against the viewport's or the panel's client area whatever the top-level
// window's position on screen.
CRect RectIn(const CWnd& child, const CWnd& parent)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

// Only the kind and parameter id are set; every other field keeps the default that ControlItem
// gives it, so the packer treats the item as a flow entry unless a test sets explicitPlacement.
ControlItem ViewportItem(ControlKind kind, std::string id = {})
{
    ControlItem item;
    item.kind = kind;
    item.parameterId = std::move(id);
    return item;
}

// Deletes the folder before creating it again, so each test starts from an empty folder and files
// left by an earlier run cannot make a load succeed.
std::filesystem::path TempFolder(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / "viewport_files" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// Every test gets a 400 x 300 viewport with id 8725 inside a 1200 x 900 recording parent, laid out
// and settled before the test body runs.
class ControlGridViewportTest : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 1200, 900)));
        ASSERT_TRUE(viewport.Create(CRect(0, 0, 400, 300), &parent, 8725));
        viewport.LayoutChildren();
        Settle();
    }

    // SWP_NOMOVE keeps the top-left corner where it is. The pump lets the messages the resize
    // queues run, so the assertions see the new layout.
    void Resize(int width, int height)
    {
        viewport.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
        PumpPendingMessages();
    }

    // One item ten cells high, 400 px with no gap, in the 400 x 300 viewport.
    void FillWithTallItem()
    {
        // ExplicitOnly makes the packer honour the item's own cells. With no gap the ten rows are
        // 10 x 40 = 400 px, against the 300 - 12 = 288 px the horizontal bar leaves.
        viewport.panel.packParams.mode = GridPackMode::ExplicitOnly;
        viewport.panel.gap = 0;
        ControlItem tall = ViewportItem(ControlKind::PanelLight, "tall");
        tall.explicitPlacement = true;
        tall.spanX = 1;
        tall.spanY = 10;
        viewport.panel.RebuildControls({tall});
        viewport.LayoutChildren();
    }

    // Registered under the name "parent", so log.Count can tell which messages the viewport passed
    // up to it.
    RecordingWnd parent{"parent", log};
    CControlGridViewportWnd viewport;
};

} // namespace

TEST_F(ControlGridViewportTest, PanelAndBarsShareTheClientArea)
{
    struct Case
    {
        int width, height;
        CRect panel, horizontal, vertical;
    };
    // Each bar is 12 px thick and the panel gets what is left. In the second case 10 - 12 clamps
    // to a width of 0 while the vertical bar keeps its full 12 px; in the third, 8 - 12 clamps the
    // panel height to 0 in the same way.
    const std::vector<Case> cases = {
        {400, 300, {0, 0, 388, 288}, {0, 288, 388, 300}, {388, 0, 400, 288}},
        {10, 300, {0, 0, 0, 288}, {0, 288, 0, 300}, {0, 0, 12, 288}},
        {500, 8, {0, 0, 488, 0}, {0, 0, 488, 12}, {488, 0, 500, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Resize(c.width, c.height);
        EXPECT_EQ(RectIn(viewport.panel, viewport), c.panel);
        EXPECT_EQ(RectIn(viewport.horizontalBar, viewport), c.horizontal);
        EXPECT_EQ(RectIn(viewport.verticalBar, viewport), c.vertical);
    }
    EXPECT_EQ(viewport.panel.GetDlgCtrlID(), 8736);
    EXPECT_EQ(viewport.horizontalBar.GetDlgCtrlID(), 8737);
    EXPECT_EQ(viewport.verticalBar.GetDlgCtrlID(), 8738);
    for (const CGridOffsetBarWnd* bar : {&viewport.horizontalBar, &viewport.verticalBar})
    {
        EXPECT_TRUE(bar->IsWindowVisible());
        EXPECT_EQ(bar->accent, 0xD8D8D8u);
    }
    EXPECT_EQ(viewport.horizontalBar.vertical, 0);
    EXPECT_EQ(viewport.verticalBar.vertical, 1);

    // LayoutChildren sets the panel's margins back to 0, so a margin the panel was given by hand
    // does not survive a layout.
    viewport.panel.marginX = viewport.panel.marginY = 10;
    viewport.LayoutChildren();
    EXPECT_EQ(viewport.panel.marginX, 0);
    EXPECT_EQ(viewport.panel.marginY, 0);
}

TEST_F(ControlGridViewportTest, BackgroundReachesPanelControlsAndBars)
{
    // These are the defaults a fresh viewport gives its panel; the later tests that need explicit
    // cells switch to ExplicitOnly.
    EXPECT_EQ(viewport.panel.packParams.mode, GridPackMode::FitColumns);
    EXPECT_EQ(viewport.panel.packParams.maxColumns, 16);
    viewport.panel.RebuildControls({ViewportItem(ControlKind::SmallKnob, "a")});
    viewport.SetBackgroundColor(0x303030);
    EXPECT_EQ(viewport.background, 0x303030u);
    EXPECT_EQ(viewport.panel.background, 0x303030u);
    EXPECT_EQ(viewport.panel.entries[0].control->GetBackgroundColor(), 0x303030u);
    EXPECT_EQ(viewport.horizontalBar.background, 0x303030u);
    EXPECT_EQ(viewport.verticalBar.background, 0x303030u);
    PumpPendingMessages();
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(viewport.GetSafeHwnd(), picture));
    // Pixel (395, 295) falls in the 12 x 12 square at 388..400 x 288..300 that neither bar nor the
    // panel covers, so only the viewport's own background can paint it.
    EXPECT_EQ(picture.ColorAt(395, 295), 0x303030u) << "the corner between the bars";
}

TEST_F(ControlGridViewportTest, BarOffsetsScrollThePanelWithinItsContent)
{
    FillWithTallItem();
    // 400 px of content in a 288-px view leaves 400 - 288 = 112 px of vertical scroll.
    ASSERT_EQ(viewport.panel.content.bottom - viewport.panel.content.top, 400);
    EXPECT_EQ(viewport.verticalBar.contentExtent, 400);
    EXPECT_EQ(viewport.verticalBar.viewExtent, 288);

    // A wParam of 1 addresses the vertical bar and 0 the horizontal one. The requested 250 is
    // clamped to the 112-px maximum, and the control moves up by that amount.
    viewport.PostMessage(WMU_CONTROL_COMMIT, 1, 250);
    PumpPendingMessages();
    EXPECT_EQ(viewport.panel.scrollY, 112);
    EXPECT_EQ(viewport.verticalBar.offset, 112);
    EXPECT_EQ(RectIn(*viewport.panel.entries[0].control, viewport.panel).top, -112);

    // The offset the panel has already: no layout at all (the margins would go).
    viewport.panel.marginX = 5;
    // Since a layout would reset marginX to 0, a margin still at 5 afterwards shows that no layout
    // ran.
    viewport.PostMessage(WMU_CONTROL_COMMIT, 1, 112);
    PumpPendingMessages();
    EXPECT_EQ(viewport.panel.marginX, 5);

    // A negative offset from the horizontal bar is taken as 0 and nothing moves.
    viewport.PostMessage(WMU_CONTROL_COMMIT, 0, -40);
    PumpPendingMessages();
    EXPECT_EQ(viewport.panel.scrollX, 0);
    EXPECT_EQ(viewport.panel.marginX, 0) << "the offset differed, so the children were laid out";
}

// A wheel turned over the panel (passed up from it) scrolls a cell row a notch
// and stops at both ends of the content.
TEST_F(ControlGridViewportTest, TheWheelScrollsThePanelWithinItsContent)
{
    FillWithTallItem(); // 400 px in a 288-px view: 112 px to scroll
    // The wheel is sent to the panel, not the viewport, at panel point (10, 10); the panel hands
    // it up to the viewport.
    const auto wheel = [this](short delta)
    {
        return viewport.panel.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)),
                                          MAKELPARAM(10, 10));
    };
    struct Step
    {
        short delta;
        int offset;
    };
    // One notch of 120 moves one 40-px cell row. Going down: 40, 80, then 120 is clamped to 112,
    // and a double notch stays at 112. Going up: 72, 32, then -8 is clamped to 0, and a further
    // notch stays at 0.
    for (const Step& step : {Step{-120, 40}, Step{-120, 80}, Step{-120, 112}, Step{-240, 112},
                             Step{120, 72}, Step{120, 32}, Step{120, 0}, Step{120, 0}})
    {
        EXPECT_NE(wheel(step.delta), 0) << "the wheel counts as handled";
        EXPECT_EQ(viewport.panel.scrollY, step.offset) << step.delta;
        EXPECT_EQ(viewport.verticalBar.offset, step.offset);
        EXPECT_EQ(RectIn(*viewport.panel.entries[0].control, viewport.panel).top, -step.offset);
    }
}

TEST_F(ControlGridViewportTest, PassesPanelEventsToItsParentAndSwallowsContextMenus)
{
    std::vector<std::string> ids;
    // Both handlers read the lParam as a ControlEvent and record its parameter id, so the test can
    // see which control each forwarded event names.
    for (const UINT message : {WMU_PANEL_CONTROL_CHANGED, WMU_PANEL_CONTROL_COMMIT})
    {
        parent.On(message,
                  [&ids](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      ids.push_back(reinterpret_cast<const ControlEvent*>(lParam)->parameterId);
                      return 0;
                  });
    }
    viewport.panel.RebuildControls({ViewportItem(ControlKind::SmallKnob, "stage2.strength")});
    Settle();
    // Clears whatever events building and settling the panel produced, so only the two sends below
    // are counted.
    ids.clear();
    // As the knob reports a drag and its end.
    const LPARAM knob = reinterpret_cast<LPARAM>(viewport.panel.entries[0].control.get());
    // The lParam is the sending control itself, as a control posts it; the panel finds the entry
    // from that pointer and passes its parameter id on.
    viewport.panel.SendMessage(WMU_CONTROL_CHANGED, 0, knob);
    viewport.panel.SendMessage(WMU_CONTROL_COMMIT, 0, knob);
    EXPECT_EQ(ids, (std::vector<std::string>{"stage2.strength", "stage2.strength"}));
    EXPECT_EQ(log.Count("parent", WMU_PANEL_CONTROL_CHANGED), 1);
    EXPECT_EQ(log.Count("parent", WMU_PANEL_CONTROL_COMMIT), 1);

    // The viewport swallows the context menu; a zero count shows that the message never reached
    // the parent.
    viewport.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewport.GetSafeHwnd()), 0);
    EXPECT_EQ(log.Count("parent", WM_CONTEXTMENU), 0);
}

TEST_F(ControlGridViewportTest, LoadLayoutMapsEveryItemAndKeepsThePackingMode)
{
    const std::filesystem::path folder = TempFolder("load");
    DesignerLayout layout;
    layout.pluginId = "stage4";
    layout.cellSize = 30;
    layout.padding = 4;
    DesignerItem named;
    named.kind = ControlKind::SmallKnob;
    named.internalName = "small knob";
    named.label = "Drive";
    named.parameterId = "stage4.drive";
    named.gridX = 3;
    named.gridY = 2;
    named.spanX = 2;
    named.spanY = 3;
    named.value = 0.25;
    named.accentColor = 0x123456;
    named.valueMode = 2;
    named.stepLabels = {"a", "b"};
    named.stepCount = 2;
    named.displaySuffix = " dB";
    // Identical to the named item apart from the label, so the load has to take the label from the
    // parameter id instead.
    DesignerItem byId = named;
    byId.label.clear();
    byId.parameterId = "stage4.ceiling";
    // With both label and parameter id empty, the only name left for the label is internalName.
    DesignerItem byName = named;
    byName.label.clear();
    byName.parameterId.clear();
    layout.items = {named, byId, byName};
    ASSERT_TRUE(layout.Save((folder / "stage4.json").wstring()));

    viewport.panel.packParams.mode = GridPackMode::ExplicitOnly;
    ASSERT_TRUE(viewport.LoadLayout((folder / "stage4.json").wstring()));
    EXPECT_EQ(viewport.panel.name, "stage4");
    EXPECT_EQ(viewport.panel.cellSize, 30);
    EXPECT_EQ(viewport.panel.gap, 4);
    ASSERT_EQ(viewport.panel.entries.size(), 3u);
    const ControlItem& first = viewport.panel.entries[0].item;
    EXPECT_EQ(first.label, "Drive");
    EXPECT_TRUE(first.explicitPlacement);
    EXPECT_EQ(first.gridX, 3);
    EXPECT_EQ(first.spanY, 3);
    EXPECT_EQ(first.valueMode, 2);
    EXPECT_EQ(first.accentColor, 0x123456u);
    EXPECT_EQ(first.stepLabels, named.stepLabels);
    EXPECT_EQ(first.displaySuffix, " dB");
    EXPECT_DOUBLE_EQ(first.value, 0.25);
    EXPECT_EQ(viewport.panel.entries[1].item.label, "stage4.ceiling");
    EXPECT_EQ(viewport.panel.entries[2].item.label, "small knob");
    // Cell 30 plus padding 4 gives a pitch of 34. The left edge is 3 x 34 = 102 and the top 2 x 34
    // = 68. A span of 2 is 2 x 30 + 4 = 64 wide, and a span of 3 is 3 x 30 + 2 x 4 = 98 high.
    EXPECT_EQ(RectIn(*viewport.panel.entries[0].control, viewport.panel),
              CRect(3 * 34, 2 * 34, 3 * 34 + 64, 2 * 34 + 98));

    // Out-of-range cells and padding are held; a failed load changes nothing.
    struct Bad
    {
        const char* what;
        std::string json;
    };
    const std::vector<Bad> bad = {
        {"missing", ""},
        {"not JSON", "{ this is not"},
        {"empty pluginId", R"({"pluginId": "", "items": []})"},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.what);
        const std::filesystem::path path = folder / "bad.json";
        std::filesystem::remove(path);
        // An empty text stands for a missing file: the earlier remove leaves nothing at the path
        // for LoadLayout to open.
        if (!b.json.empty())
        {
            WriteText(path, b.json);
        }
        EXPECT_FALSE(viewport.LoadLayout(path.wstring()));
        EXPECT_EQ(viewport.panel.entries.size(), 3u);
        EXPECT_EQ(viewport.panel.name, "stage4");
        EXPECT_EQ(viewport.panel.cellSize, 30);
    }
    struct Cells
    {
        int cellSize, padding, wantCell, wantGap;
    };
    // A cell size of 0 or -5 becomes 1, and padding of -3 becomes 0. Padding of 2 and a cell size
    // of a billion are kept as they are.
    for (const Cells& c :
         std::vector<Cells>{{0, -3, 1, 0}, {-5, 2, 1, 2}, {1000000000, 0, 1000000000, 0}})
    {
        layout.cellSize = c.cellSize;
        layout.padding = c.padding;
        ASSERT_TRUE(layout.Save((folder / "cells.json").wstring()));
        ASSERT_TRUE(viewport.LoadLayout((folder / "cells.json").wstring()));
        EXPECT_EQ(viewport.panel.cellSize, c.wantCell);
        EXPECT_EQ(viewport.panel.gap, c.wantGap);
    }

    // In the default mode the file's cells are not honoured: nothing is placed.
    CControlGridViewportWnd flowing;
    // The second viewport needs an id other than 8725 because it shares the parent with the first.
    // It keeps the default FitColumns mode.
    ASSERT_TRUE(flowing.Create(CRect(0, 0, 400, 300), &parent, 8726));
    flowing.LayoutChildren();
    ASSERT_TRUE(flowing.LoadLayout((folder / "stage4.json").wstring()));
    EXPECT_EQ(flowing.panel.content.right - flowing.panel.content.left, 0);
}

TEST_F(ControlGridViewportTest, PostedUpdatesReachTheControlAfterThePump)
{
    viewport.panel.RebuildControls({ViewportItem(ControlKind::SmallKnob, "mix")});
    CBaseControlWnd& knob = *viewport.panel.entries[0].control;
    // Each post only queues a message and returns whether it was queued; the knob's value, text
    // and accent change only when the queue runs.
    ASSERT_TRUE(viewport.PostControlValue("mix", 0.7));
    ASSERT_TRUE(viewport.PostControlText("mix", "Seventy"));
    ASSERT_TRUE(viewport.PostControlAccent("mix", 0x00FF00));
    EXPECT_DOUBLE_EQ(knob.GetValue(), 0.0) << "nothing before the queue runs";
    PumpPendingMessages();
    EXPECT_DOUBLE_EQ(knob.GetValue(), 0.7);
    EXPECT_EQ(knob.GetTextValue(), CString(L"Seventy"));
    EXPECT_EQ(knob.GetAccentColor(), 0x00FF00u);
    // A post that names no control is still queued and still returns true, because the miss only
    // shows when the message is handled.
    EXPECT_TRUE(viewport.PostControlValue("nobody", 0.1)) << "the poster is not told of misses";
    PumpPendingMessages();

    // Destroying the viewport also destroys its panel and both bars. Posts after that return false
    // because there is no window left to queue to.
    viewport.DestroyWindow();
    EXPECT_FALSE(viewport.panel.alive);
    EXPECT_FALSE(viewport.PostControlValue("mix", 0.2));
    EXPECT_FALSE(viewport.PostControlText("mix", "x"));
    EXPECT_FALSE(viewport.PostControlAccent("mix", 0));
    EXPECT_FALSE(::IsWindow(viewport.horizontalBar.GetSafeHwnd()));
    EXPECT_FALSE(::IsWindow(viewport.verticalBar.GetSafeHwnd()));
}

namespace
{

// Builds interleaved stereo at 1000 frames per second: the left channel is a sine and the right is
// the same sine at half amplitude. The two channels are therefore perfectly correlated, and the
// buffer holds 2 x frames samples.
AudioBuffer Tone(int frames, double amplitude)
{
    AudioBuffer buffer;
    buffer.sampleRate = 1000;
    for (int i = 0; i < frames; ++i)
    {
        const double s = amplitude * std::sin(i * 0.1);
        buffer.samples.push_back(s);
        buffer.samples.push_back(0.5 * s);
    }
    return buffer;
}

class GraphFeedTest : public ControlGridViewportTest
{
protected:
    void SetUp() override
    {
        ControlGridViewportTest::SetUp();
        // Enlarges the viewport to the parent's full 1200 x 900 before the six controls are built.
        Resize(1200, 900);
        ControlItem hidden = ViewportItem(ControlKind::Goniometer, "hidden");
        hidden.visible = false;
        viewport.panel.RebuildControls({ViewportItem(ControlKind::Goniometer, "gonio"),
                                        ViewportItem(ControlKind::CorrelationMeter, "corr"),
                                        ViewportItem(ControlKind::PeakSymmetryGraph, "peak"),
                                        ViewportItem(ControlKind::StereoFieldGraph, "field"),
                                        ViewportItem(ControlKind::CompressorMeter, "comp"),
                                        hidden});
        ASSERT_EQ(viewport.panel.entries.size(), 6u);
    }

    // The cast relies on the entries keeping the order and kinds passed to RebuildControls in
    // SetUp, where index 5 is the hidden goniometer.
    template <typename T> T& Control(size_t index)
    {
        return static_cast<T&>(*viewport.panel.entries[index].control);
    }
    CGoniometerWnd& Gonio() { return Control<CGoniometerControlWnd>(0).GetGraph(); }
    CCorrelationMeterWnd& Corr() { return Control<CCorrelationMeterControlWnd>(1).GetGraph(); }
    CPeakSymmetryGraphWnd& Peak() { return Control<CPeakSymmetryGraphControlWnd>(2).GetGraph(); }
    CStereoFieldGraphWnd& Field() { return Control<CStereoFieldGraphControlWnd>(3).GetGraph(); }
    CCompressorMeterControlWnd& Comp() { return Control<CCompressorMeterControlWnd>(4); }
    CGoniometerWnd& Hidden() { return Control<CGoniometerControlWnd>(5).GetGraph(); }

    // The compressor meter's cursor takes no window, so it is the only feed called with two
    // arguments.
    void FeedCursors(double cursor, double window, bool playing)
    {
        viewport.SetGoniometerCursor(cursor, window, playing);
        viewport.SetCorrelationMeterCursor(cursor, window, playing);
        viewport.SetPeakSymmetryCursor(cursor, window, playing);
        viewport.SetStereoFieldCursor(cursor, window, playing);
        viewport.SetCompressorMeterCursor(cursor, playing);
    }
};

} // namespace

TEST_F(GraphFeedTest, DataFeedsCopyOnlyABufferThatDiffers)
{
    AudioBuffer first = Tone(2000, 0.8);
    first.meterSeries.push_back({"first", 10.0, {1.0f}});
    AudioBuffer sameSamples = first;
    sameSamples.meterSeries[0].key = "second";
    // Each feed gets the same samples twice, with a different series key the second time. A key
    // still reading "first" shows that the second buffer was not copied, because only the samples
    // were compared.
    for (const auto& feed : {&CControlGridViewportWnd::SetGoniometerData,
                             &CControlGridViewportWnd::SetCorrelationMeterData,
                             &CControlGridViewportWnd::SetPeakSymmetryData})
    {
        (viewport.*feed)(first);
        (viewport.*feed)(sameSamples);
    }
    for (const CAnalysisGraphBase* graph :
         std::vector<const CAnalysisGraphBase*>{&Gonio(), &Corr(), &Peak()})
    {
        ASSERT_EQ(graph->Audio().meterSeries.size(), 1u);
        EXPECT_EQ(graph->Audio().meterSeries[0].key, "first") << "same samples: not copied";
    }
    // The hidden goniometer was skipped by the feed, so its audio is still the empty default.
    EXPECT_TRUE(Hidden().Audio().samples.empty()) << "a hidden graph gets nothing";

    // Index 1234 is even, so this changes one left-channel sample by 1e-9. That is enough for the
    // goniometer to take the new buffer, key and all.
    sameSamples.samples[1234] += 1e-9;
    viewport.SetGoniometerData(sameSamples);
    EXPECT_EQ(Gonio().Audio().meterSeries[0].key, "second") << "one sample changed";

    AudioBuffer nan = first;
    nan.samples[0] = std::numeric_limits<double>::quiet_NaN();
    viewport.SetGoniometerData(nan);
    // Fed a second time, so the feed compares a buffer holding NaN against its own copy of the
    // same buffer.
    viewport.SetGoniometerData(nan);
    EXPECT_TRUE(std::isnan(Gonio().Audio().samples[0]));

    // The correlation meter reads its new copy: in phase, then one channel inverted.
    EXPECT_NEAR(Corr().GetCorrelation(), 1.0, 1e-9);
    // Negating every odd index flips the right channel, so the two channels are exactly out of
    // phase.
    AudioBuffer inverted = first;
    for (size_t i = 1; i < inverted.samples.size(); i += 2)
    {
        inverted.samples[i] = -inverted.samples[i];
    }
    viewport.SetCorrelationMeterData(inverted);
    EXPECT_NEAR(Corr().GetCorrelation(), -1.0, 1e-9);

    // Degenerate buffers go through without harm.
    for (AudioBuffer odd : {AudioBuffer{}, Tone(1, 0.5)})
    {
        // An empty buffer and a single-frame buffer, both with a sample rate of 0. The cursor
        // feeds and the pump must get through them; nothing is asserted beyond not failing.
        odd.sampleRate = 0;
        viewport.SetGoniometerData(odd);
        viewport.SetCorrelationMeterData(odd);
        viewport.SetPeakSymmetryData(odd);
        viewport.SetCompressorMeterData(odd);
        FeedCursors(1.0, 0.05, true);
        PumpPendingMessages();
    }
}

TEST_F(GraphFeedTest, CompressorMeterCopiesEveryTimeAndReadsItsSeries)
{
    AudioBuffer buffer = Tone(1000, 0.5);
    viewport.SetCompressorMeterData(buffer);
    EXPECT_EQ(Comp().peakGainReductionDb, 0.0f) << "no gain-reduction series";
    EXPECT_EQ(Comp().gainReductionDb, 0.0f);

    // Reads the series by this key at 10 values per second. The peak is the largest value, 6.
    buffer.meterSeries.push_back({"dynamics.gain_reduction_db", 10.0, {1.0f, 6.0f, 3.0f, -2.0f}});
    viewport.SetCompressorMeterData(buffer);
    EXPECT_EQ(Comp().buffer.meterSeries.size(), 1u) << "the same samples, copied again";
    EXPECT_EQ(Comp().peakGainReductionDb, 6.0f);
    // 0.25 s at 10 values per second falls on index 2, whose value is 3.
    viewport.SetCompressorMeterCursor(0.25, true);
    EXPECT_EQ(Comp().gainReductionDb, 3.0f);
    EXPECT_TRUE(Comp().playing);

    // The largest value here is -1, but the peak is floored at 0.
    buffer.meterSeries[0].values = {-4.0f, -1.0f};
    viewport.SetCompressorMeterData(buffer);
    EXPECT_EQ(Comp().peakGainReductionDb, 0.0f) << "never below 0";
}

TEST_F(GraphFeedTest, CursorFeedsHoldCursorAndWindowAndIgnoreTinyMoves)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step
    {
        const char* what;
        double cursor, window;
        double wantCursor, wantWindow, wantFieldCursor;
    };
    // A window is held between 0.02 and 0.25 s, and a negative cursor is raised to 0. A move of
    // 0.00005 s, with a window change of 0.00004 s, is too small for the three graphs and the
    // compressor, yet the stereo field takes the cursor. NaN values leave every control as it was,
    // the stereo field included.
    const std::vector<Step> steps = {
        {"a negative cursor is 0, a long window 0.25", -1.0, 0.5, 0.0, 0.25, 0.0},
        {"a short window is 0.02", 2.0, 0.001, 2.0, 0.02, 2.0},
        {"a move under 1e-4 is ignored but by the stereo field", 2.00005, 0.02004, 2.0, 0.02,
         2.00005},
        {"a NaN cursor and window are ignored", nan, nan, 2.0, 0.02, 2.00005},
        {"a real move", 3.5, 0.1, 3.5, 0.1, 3.5},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        FeedCursors(s.cursor, s.window, true);
        for (const CAnalysisGraphBase* graph :
             std::vector<const CAnalysisGraphBase*>{&Gonio(), &Corr(), &Peak()})
        {
            EXPECT_DOUBLE_EQ(graph->CursorSeconds(), s.wantCursor);
            EXPECT_DOUBLE_EQ(graph->WindowSeconds(), s.wantWindow);
            EXPECT_TRUE(graph->IsPlaying());
        }
        EXPECT_DOUBLE_EQ(Comp().cursorSec, s.wantCursor);
        EXPECT_DOUBLE_EQ(Field().cursorSec, s.wantFieldCursor);
        EXPECT_DOUBLE_EQ(Field().windowSec, s.wantWindow);
        EXPECT_TRUE(Field().playing);
        // The hidden goniometer stays at its default cursor and not playing through every step.
        EXPECT_DOUBLE_EQ(Hidden().CursorSeconds(), 0.0);
        EXPECT_FALSE(Hidden().IsPlaying());
    }
    FeedCursors(3.5, 0.1, false);
    EXPECT_FALSE(Gonio().IsPlaying());
    EXPECT_FALSE(Field().playing);
    EXPECT_FALSE(Comp().playing);

    // Showing the hidden graph lets the next feed reach it.
    viewport.panel.entries[5].item.visible = true;
    // Only the entry's visible flag changed and nothing was rebuilt, so the feed reads visibility
    // from the item each time it is called.
    viewport.SetGoniometerCursor(1.5, 0.1, true);
    EXPECT_DOUBLE_EQ(Hidden().CursorSeconds(), 1.5);
}

TEST_F(ControlGridViewportTest, PicturesOfAHandWrittenLayoutLargerAndSmallerThanItsView)
{
    const std::filesystem::path folder = TempFolder("picture");
    // Cell 36 plus padding 4 gives a 40-px pitch. The output meter, at rows 0 to 7 and columns 10
    // to 11, is both the tallest and the rightmost item.
    WriteText(folder / "demo.json", R"({
  "pluginId": "demo.layout", "cellSize": 36, "padding": 4,
  "items": [
    {"kind": "text_title", "gridX": 0, "gridY": 0, "spanX": 10, "spanY": 1, "label": "Demo layout",
     "drawBorder": false, "drawBackground": false},
    {"kind": "master_knob", "gridX": 0, "gridY": 1, "spanX": 4, "spanY": 4, "label": "Drive",
     "value": 0.6},
    {"kind": "small_knob", "gridX": 4, "gridY": 1, "spanX": 3, "spanY": 3, "label": "Mix",
     "value": 0.3, "accentColor": 10114742},
    {"kind": "toggle_switch", "gridX": 7, "gridY": 1, "spanX": 3, "spanY": 2, "label": "Auto",
     "toggleValue": true},
    {"kind": "horizontal_slider", "gridX": 4, "gridY": 5, "spanX": 6, "spanY": 2, "label": "Width",
     "value": 0.7},
    {"kind": "output_meter", "gridX": 10, "gridY": 0, "spanX": 2, "spanY": 8, "label": "Out",
     "value": 0.8},
    {"kind": "segment_switch", "gridX": 0, "gridY": 6, "spanX": 4, "spanY": 1, "label": "Mode",
     "stepLabels": ["A", "B", "C"], "stepCount": 3, "selectedIndex": 1}
  ]})");
    viewport.panel.packParams.mode = GridPackMode::ExplicitOnly;
    ASSERT_TRUE(viewport.LoadLayout((folder / "demo.json").wstring()));
    ASSERT_EQ(viewport.panel.entries.size(), 7u);
    // Writes a PNG of the viewport into the test output folder and prints its path, then returns a
    // composed picture so that pixels can be checked.
    const auto save = [&](const std::string& name)
    {
        const std::filesystem::path path =
            std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / (name + ".png");
        std::cout << "picture: " << path.string() << '\n';
        EXPECT_TRUE(RenderWindowToPng(viewport.GetSafeHwnd(), path));
        WindowPicture picture;
        EXPECT_TRUE(ComposeWindowPicture(viewport.GetSafeHwnd(), picture));
        return picture;
    };
    Resize(600, 400);
    const WindowPicture large = save("control_grid_viewport_larger");
    // Eight rows at a 40-px pitch, less the one trailing gap: 8 x 40 - 4 = 316 px. That fits in
    // the 400 - 12 = 388 px view.
    EXPECT_EQ(viewport.verticalBar.contentExtent, 8 * 40 - 4);
    EXPECT_LE(viewport.verticalBar.contentExtent, viewport.verticalBar.viewExtent);
    EXPECT_EQ(large.ColorAt(595, 395), viewport.background) << "the corner";

    Resize(300, 200);
    // In the 300 x 200 viewport the view is 188 px high. That leaves 316 - 188 = 128 px to scroll,
    // so an offset of 60 is kept without clamping. The content is 12 x 40 - 4 = 476 px wide, more
    // than the 288-px view, so both bars are needed.
    viewport.PostMessage(WMU_CONTROL_COMMIT, 1, 60);
    PumpPendingMessages();
    save("control_grid_viewport_smaller");
    EXPECT_GT(viewport.verticalBar.contentExtent, viewport.verticalBar.viewExtent);
    EXPECT_GT(viewport.horizontalBar.contentExtent, viewport.horizontalBar.viewExtent);
    EXPECT_EQ(viewport.panel.scrollY, 60);
    EXPECT_EQ(viewport.verticalBar.offset, 60);
}
