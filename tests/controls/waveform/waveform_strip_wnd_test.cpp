/*
 * Checks the waveform strip window: its setters clamp or ignore bad values, and its mouse handling
 * sends WMU_WAVEFORM_RANGE and WMU_WAVEFORM_PLAYHEAD to the parent. The fixture handles both
 * messages on the parent, copying each WaveformNotify with its sender into `told`, then creates
 * the strip as the view does: 12 s long, range 2 to 6.5, play-head at 2, not playing. Tests load a
 * synthetic track through SetPeaks and drive the pointer through the session at points found by
 * AtTime. The last test checks that every incremental repaint leaves the window matching a full
 * Draw of GetState.
 */
#include "controls/waveform/waveform_strip_wnd.h"

#include "controls/base/painting_helpers.h"
#include "platform/win32/backend_bridge.h"
#include "tests/controls/control_test_kit.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace
{

// A track with a shape to see: a kick-like burst every half second under a
// slow swell, the right channel a little quieter and later.
AudioBuffer SyntheticTrack(double seconds, int rate = 4000)
{
    AudioBuffer audio;
    audio.sampleRate = rate;
    // 12 s at 4000 Hz is 48,000 frames, so 96,000 interleaved samples.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    audio.samples.resize(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        // One full sine cycle over the whole track, so the swell moves between 0.05 and 0.65.
        const double swell = 0.35 + 0.3 * std::sin(2 * std::numbers::pi * t / seconds);
        // The beat jumps to 1 at each half-second mark and then decays; the right channel's beat
        // is shifted by 0.37 s, so it peaks 0.13 s later in each half second.
        const double beat = std::exp(-9 * std::fmod(t, 0.5));
        const double lateBeat = std::exp(-9 * std::fmod(t + 0.37, 0.5));
        const double tone = std::sin(2 * std::numbers::pi * 110 * t);
        audio.samples[2 * i] = (swell + 0.5 * beat) * tone;
        audio.samples[2 * i + 1] = 0.8 * (swell + 0.5 * lateBeat) * tone;
    }
    return audio;
}

class WaveformStrip : public ControlTest
{
protected:
    // One message seen by the parent: its id, a copy of the record it pointed at, and the strip
    // window that sent it.
    struct Told
    {
        UINT message;
        WaveformNotify record;
        HWND from;
    };

    void SetUp() override
    {
        ControlTest::SetUp();
        parent.MoveWindow(40, 40, 1300, 600); // room for the strip's usual width
        for (const UINT message : {WMU_WAVEFORM_PLAYHEAD, WMU_WAVEFORM_RANGE})
        {
            parent.On(message,
                      [this, message](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                      {
                          // lParam points at the WaveformNotify and wParam carries the sender's
                          // handle; the record is copied so it is kept after the handler returns.
                          told.push_back({message, *reinterpret_cast<WaveformNotify*>(lParam),
                                          reinterpret_cast<HWND>(wParam)});
                          return 0;
                      });
        }
        Make(CSize(1200, 120));
    }

    // Created as the view creates it, before a track is loaded.
    void Make(CSize size)
    {
        // The C++ object outlives DestroyWindow, so its track and progress are cleared here to
        // start like a newly made strip.
        if (strip.GetSafeHwnd() != nullptr)
        {
            strip.DestroyWindow();
            // As a fresh strip: no track, no render.
            strip.SetPeaks(WaveformPeaks{});
            strip.SetProgress(false, 0, L"");
        }
        // Every Make applies the same setup calls as the view, then discards whatever messages and
        // paints they caused.
        ASSERT_TRUE(strip.Create(&parent, CRect(CPoint(20, 20), size), 8705));
        strip.SetDuration(12);
        strip.SetViewRange(2, 6.5, false);
        strip.SetPlayhead(2);
        strip.SetPlaybackState(false, true);
        Settle();
        told.clear();
    }

    void Load(double seconds)
    {
        strip.SetPeaks(SyntheticTrack(seconds));
        // The pending paint is done now, so later update-region checks see only what the test
        // itself invalidates.
        strip.UpdateWindow();
        told.clear();
    }

    // The screen point over time `t`, half-way down the waveform area.
    POINT AtTime(double t) const
    {
        // Maps the time to x through the zoom that ResolveZoom derives from the strip's zoom
        // fields and duration, at the wave area's vertical middle.
        const RECT& wave = strip.GetWaveRect();
        const TimeSpan zoom = ResolveZoom(strip.zoomStart, strip.zoomEnd, strip.duration);
        return At(strip, TimeToX(t, wave, zoom), (wave.top + wave.bottom) / 2);
    }

    static POINT Right(POINT p, int dx) { return POINT{p.x + dx, p.y}; }

    std::vector<UINT> Messages() const
    {
        std::vector<UINT> messages;
        for (const Told& t : told)
        {
            messages.push_back(t.message);
        }
        return messages;
    }

    bool RepaintPending() const { return ::GetUpdateRect(strip.GetSafeHwnd(), nullptr, FALSE); }

    // One time step of the wave area, in seconds.
    double Column() const
    {
        const RECT& wave = strip.GetWaveRect();
        // Seconds per pixel of the wave area; a 12 s zoom over 1000 px would be 0.012 s. Positions
        // taken from the pointer are checked to within this step.
        return (strip.zoomEnd - strip.zoomStart) / (wave.right - wave.left);
    }

    // Moves the session clock on by 600 between presses, so two presses are not taken as one quick
    // double-click.
    void Pause() { session->AdvanceTime(600); }

    CWaveformStripWnd strip;
    std::vector<Told> told;
};

} // namespace

TEST_F(WaveformStrip, IsCreatedAsTheViewCreatesIt)
{
    EXPECT_EQ(strip.GetStyle(), 0x54000000u);
    wchar_t name[64] = {};
    strip.GetWindowText(name, 64);
    EXPECT_STREQ(name, L"BrimvaleWaveformStripWnd");
    EXPECT_DOUBLE_EQ(strip.duration, 12);
    EXPECT_DOUBLE_EQ(strip.viewStart, 2);
    EXPECT_DOUBLE_EQ(strip.viewEnd, 6.5);
    EXPECT_DOUBLE_EQ(strip.playhead, 2);
    EXPECT_TRUE(strip.playheadLit);
    EXPECT_FALSE(strip.GetPeaks().HasColumns());
    // Setting up the strip must not report anything back to the owner.
    EXPECT_TRUE(told.empty()) << "the owner's setup tells nothing";
}

TEST_F(WaveformStrip, SetDurationResetsTheZoomOnlyWhenTheLengthChanges)
{
    Load(12);
    strip.SetZoomRange(3, 9);
    // A change of 0.00005 s counts as the same length, so the stored duration stays 12 and the
    // zoom is kept.
    strip.SetDuration(12.00005);
    EXPECT_DOUBLE_EQ(strip.duration, 12);
    EXPECT_DOUBLE_EQ(strip.zoomStart, 3) << "the zoom stays";

    strip.SetPlayhead(10);
    // Shrinking to 5 s resets the zoom to 0..5, cuts the range end from 6.5 to 5, and moves the
    // play-head from 10 to 5.
    strip.SetDuration(5);
    EXPECT_DOUBLE_EQ(strip.zoomStart, 0);
    EXPECT_DOUBLE_EQ(strip.zoomEnd, 5);
    EXPECT_DOUBLE_EQ(strip.viewStart, 2);
    EXPECT_DOUBLE_EQ(strip.viewEnd, 5);
    EXPECT_DOUBLE_EQ(strip.playhead, 5) << "held to the new length";

    // A length of zero, below 0.001 or negative is stored as 0.001; a very large length is kept as
    // given.
    for (const auto& [seconds, stored] : std::vector<std::pair<double, double>>{
             {0, 0.001}, {1e-9, 0.001}, {1e12, 1e12}, {-3, 0.001}})
    {
        strip.SetDuration(seconds);
        EXPECT_DOUBLE_EQ(strip.duration, stored) << seconds;
        EXPECT_LE(strip.viewEnd, strip.duration);
        EXPECT_LE(strip.playhead, strip.duration);
        // Each extreme length is painted at once, which exercises drawing with a tiny or huge
        // duration.
        strip.UpdateWindow();
    }
    EXPECT_TRUE(told.empty());
}

TEST_F(WaveformStrip, NonFiniteArgumentsAreIgnored)
{
    Load(12);
    strip.SetZoomRange(1, 11);
    strip.SetProgress(true, 0.3, L"Processing");
    strip.UpdateWindow();
    for (const double bad : {kNaN, kInf, -kInf})
    {
        strip.SetDuration(bad);
        strip.SetPlayhead(bad);
        strip.SetViewRange(bad, 4, true);
        strip.SetViewRange(3, bad, true);
        strip.SetZoomRange(bad, 5);
        strip.SetZoomRange(2, bad);
        strip.SetProgress(true, bad, L"Processing");
        // No pending repaint means none of the bad calls changed anything drawn.
        EXPECT_FALSE(RepaintPending()) << bad;
    }
    EXPECT_DOUBLE_EQ(strip.duration, 12);
    EXPECT_DOUBLE_EQ(strip.playhead, 2);
    EXPECT_DOUBLE_EQ(strip.viewStart, 2);
    EXPECT_DOUBLE_EQ(strip.viewEnd, 6.5);
    EXPECT_DOUBLE_EQ(strip.zoomStart, 1);
    EXPECT_DOUBLE_EQ(strip.zoomEnd, 11);
    EXPECT_DOUBLE_EQ(strip.progressFraction, 0.3);
    EXPECT_TRUE(told.empty());
}

TEST_F(WaveformStrip, SetViewRangeTellsOnlyWhenAskedAndWhenItMoved)
{
    Load(12);
    // Ends given in reverse order are sorted, so 5 and 3 become 3 to 5, and the message carries
    // the strip's handle and the new start.
    strip.SetViewRange(5, 3, true);
    EXPECT_DOUBLE_EQ(strip.viewStart, 3);
    EXPECT_DOUBLE_EQ(strip.viewEnd, 5);
    ASSERT_EQ(Messages(), std::vector<UINT>{WMU_WAVEFORM_RANGE});
    EXPECT_EQ(told[0].record.messageId, int(WMU_WAVEFORM_RANGE));
    EXPECT_EQ(told[0].from, strip.GetSafeHwnd());
    EXPECT_DOUBLE_EQ(told[0].record.viewStart, 3);
    EXPECT_TRUE(told[0].record.playheadLit);

    strip.UpdateWindow();
    // Moving the start by 0.00005 s counts as no move, so there is neither a message nor a
    // repaint.
    strip.SetViewRange(3.00005, 5, true);
    EXPECT_EQ(told.size(), 1u) << "no move, no message";
    EXPECT_FALSE(RepaintPending());
    // A real move with notify off repaints but sends nothing.
    strip.SetViewRange(7, 9, false);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(RepaintPending());
}

TEST_F(WaveformStrip, SetPlayheadRepaintsOnlyTheBandItCrossed)
{
    Load(12);
    strip.UpdateWindow();
    const RECT& wave = strip.GetWaveRect();
    // Load sets no zoom, so the whole 12 s track is the zoom used to find x positions.
    const TimeSpan zoom{0, 12};
    strip.SetPlayhead(3);
    RECT update{};
    ASSERT_TRUE(::GetUpdateRect(strip.GetSafeHwnd(), &update, FALSE));
    // The update rectangle spans from the old play-head x to the new one, widened by 4 px on each
    // side and by 5 px above and below the wave area.
    EXPECT_EQ(update.left, TimeToX(2, wave, zoom) - 4);
    EXPECT_EQ(update.right, TimeToX(3, wave, zoom) + 4);
    EXPECT_EQ(update.top, wave.top - 5);
    EXPECT_EQ(update.bottom, wave.bottom + 5);
    EXPECT_TRUE(told.empty()) << "the owner's play-head is not echoed";

    strip.UpdateWindow();
    // The play-head is held to 0..duration, so -4 becomes 0 and 99 becomes 12.
    strip.SetPlayhead(-4);
    EXPECT_DOUBLE_EQ(strip.playhead, 0);
    strip.SetPlayhead(99);
    EXPECT_DOUBLE_EQ(strip.playhead, 12);
}

TEST_F(WaveformStrip, AClickOutsideTheRangeMovesItThenThePlayhead)
{
    Load(12);
    // 11 s lies past the 2 to 6.5 range, so the 4.5 s range moves until it ends at the track's
    // end, 7.5 to 12. The play-head then goes to the new start, and the range message comes first.
    session->Click(AtTime(11));
    EXPECT_DOUBLE_EQ(strip.viewStart, 7.5);
    EXPECT_DOUBLE_EQ(strip.viewEnd, 12);
    EXPECT_DOUBLE_EQ(strip.playhead, 7.5);
    ASSERT_EQ(Messages(), (std::vector<UINT>{WMU_WAVEFORM_RANGE, WMU_WAVEFORM_PLAYHEAD}));
    EXPECT_DOUBLE_EQ(told[0].record.viewStart, 7.5) << "the parent reads the new range";
    EXPECT_DOUBLE_EQ(told[0].record.viewEnd, 12);
    EXPECT_DOUBLE_EQ(told[1].record.playhead, 7.5);
    EXPECT_EQ(told[1].record.messageId, int(WMU_WAVEFORM_PLAYHEAD));
    EXPECT_EQ(::GetCapture(), nullptr) << "a click outside takes no capture";
    EXPECT_EQ(::GetFocus(), strip.GetSafeHwnd());
}

TEST_F(WaveformStrip, AClickInsideTheRangeMovesOnlyThePlayhead)
{
    Load(12);
    session->Click(AtTime(5.5));
    // The pointer lands on a whole pixel, so the play-head is checked to within one Column.
    EXPECT_NEAR(strip.playhead, 5.5, Column());
    EXPECT_DOUBLE_EQ(strip.viewStart, 2);
    EXPECT_DOUBLE_EQ(strip.viewEnd, 6.5);
    ASSERT_EQ(Messages(), std::vector<UINT>{WMU_WAVEFORM_PLAYHEAD});
    EXPECT_NEAR(told[0].record.playhead, 5.5, Column());
    EXPECT_DOUBLE_EQ(told[0].record.viewEnd, 6.5);
}

TEST_F(WaveformStrip, AnEdgePressBelowTheDragThresholdTellsNothing)
{
    Load(12);
    const POINT edge = AtTime(2);
    // A press on the start edge takes the mouse capture at once.
    session->PressButton(edge);
    EXPECT_EQ(::GetCapture(), strip.GetSafeHwnd());
    session->MoveMouse(Right(edge, 3)); // SM_CXDRAG is 4
    session->ReleaseButton(Right(edge, 3));
    EXPECT_TRUE(told.empty());
    EXPECT_DOUBLE_EQ(strip.viewStart, 2);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(WaveformStrip, EdgeDragsMoveOneEndAndSwapPastTheOther)
{
    Load(12);
    session->PressButton(AtTime(6.5));
    session->MoveMouse(AtTime(8));
    EXPECT_TRUE(told.empty()) << "nothing while dragging";
    // A press at 6.5 s lies on the end edge, so the drag moves only the end.
    EXPECT_EQ(strip.dragZone, kZoneEndEdge);
    session->ReleaseButton(AtTime(8));
    EXPECT_NEAR(strip.viewEnd, 8, Column());
    ASSERT_EQ(Messages(), std::vector<UINT>{WMU_WAVEFORM_RANGE});
    EXPECT_NEAR(told[0].record.viewEnd, 8, Column());
    EXPECT_DOUBLE_EQ(strip.playhead, 2) << "an edge drag leaves the play-head";

    // The start edge dragged past the end: the ends swap.
    Pause();
    told.clear();
    // The start dragged from 2 to 10 s passes the end near 8, so the old end becomes the start and
    // the pointer sets the new end.
    const double end = strip.viewEnd;
    session->PressButton(AtTime(2));
    session->MoveMouse(AtTime(10));
    session->ReleaseButton(AtTime(10));
    EXPECT_NEAR(strip.viewStart, end, 1e-9);
    EXPECT_NEAR(strip.viewEnd, 10, Column());
    EXPECT_EQ(Messages(), std::vector<UINT>{WMU_WAVEFORM_RANGE});

    // Squeezed onto the other edge, it stays half a second wide.
    Pause();
    // The end dragged onto the start would leave a range of zero width; it is held at 0.5 s
    // instead.
    session->PressButton(AtTime(strip.viewEnd));
    session->MoveMouse(AtTime(strip.viewStart));
    session->ReleaseButton(AtTime(strip.viewStart));
    EXPECT_NEAR(strip.viewEnd - strip.viewStart, 0.5, 1e-9);
}

TEST_F(WaveformStrip, ABodyDragMovesTheRangeAndSendsPlayheadThenRange)
{
    Load(12);
    // A press inside the range moves the play-head as soon as the button goes down.
    session->PressButton(AtTime(4));
    ASSERT_EQ(Messages(), std::vector<UINT>{WMU_WAVEFORM_PLAYHEAD})
        << "the press moves the play-head";
    told.clear();
    session->MoveMouse(AtTime(6));
    // A drag of 26 s is held at the track's end: the 4.5 s width is kept, so the range runs 7.5 to
    // 12 and the play-head follows the start.
    session->MoveMouse(AtTime(30)); // past the end of the track
    session->ReleaseButton(AtTime(30));
    EXPECT_DOUBLE_EQ(strip.viewEnd, 12) << "held at the end, width kept";
    EXPECT_NEAR(strip.viewStart, 7.5, 1e-9);
    EXPECT_DOUBLE_EQ(strip.playhead, strip.viewStart);
    // On release the play-head message comes before the range message.
    ASSERT_EQ(Messages(), (std::vector<UINT>{WMU_WAVEFORM_PLAYHEAD, WMU_WAVEFORM_RANGE}));
    EXPECT_DOUBLE_EQ(told[0].record.playhead, strip.viewStart);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(strip.dragZone, 0);
    EXPECT_FALSE(strip.dragging);
}

TEST_F(WaveformStrip, ALostCaptureEndsTheDragSilently)
{
    Load(12);
    session->PressButton(AtTime(2));
    session->MoveMouse(AtTime(1));
    ASSERT_TRUE(strip.dragging);
    // Another window taking the capture ends the drag without a message, and the range keeps the
    // start the drag gave it, 1 s.
    parent.SetCapture(); // another window takes the mouse
    EXPECT_FALSE(strip.dragging);
    EXPECT_EQ(strip.pressZone, 0);
    session->ReleaseButton(AtTime(1));
    EXPECT_TRUE(told.empty());
    EXPECT_NEAR(strip.viewStart, 1, Column()) << "the range keeps what the drag did";
}

TEST_F(WaveformStrip, PressesAtNegativeCoordinatesWhileCapturedStayInTheTrack)
{
    Load(12);
    session->PressButton(AtTime(6.5));
    // Pointer positions far outside the window, including negative ones, must still leave a range
    // inside 0..12 that is at least 0.5 s wide.
    for (const POINT p : {At(strip, -500, -40), At(strip, -30000, 60), At(strip, 90000, -9000)})
    {
        session->MoveMouse(p);
        EXPECT_GE(strip.viewStart, 0);
        EXPECT_LE(strip.viewEnd, 12);
        EXPECT_GE(strip.viewEnd - strip.viewStart, 0.5 - 1e-9);
    }
    session->ReleaseButton(At(strip, -500, -40));
    ASSERT_EQ(Messages(), std::vector<UINT>{WMU_WAVEFORM_RANGE});
    EXPECT_TRUE(std::isfinite(told[0].record.viewStart) && std::isfinite(told[0].record.viewEnd));
}

TEST_F(WaveformStrip, WheelZoomsRoundTheViewRange)
{
    // A 60 s track at 400 Hz, with a 4 s range from 28 to 32.
    strip.SetPeaks(SyntheticTrack(60, 400));
    strip.SetViewRange(28, 32, false);
    strip.SetPlayhead(28);
    told.clear();
    // One notch shrinks the 60 s zoom to 48 s, centred on the range's middle at 30 s rather than
    // on the pointer at 50 s, so 6 to 54.
    session->Wheel(AtTime(50), WHEEL_DELTA);
    EXPECT_DOUBLE_EQ(strip.zoomStart, 6);
    EXPECT_DOUBLE_EQ(strip.zoomEnd, 54);
    // Twelve more notches stop shrinking the zoom at 5.4 s wide for this 4 s range.
    for (int step = 0; step < 12; ++step)
    {
        session->Wheel(AtTime(30), WHEEL_DELTA);
    }
    EXPECT_NEAR(strip.zoomEnd - strip.zoomStart, 5.4, 1e-9);
    EXPECT_TRUE(told.empty()) << "zooming tells nothing";
    // The parent sees no wheel message, so the strip used each notch itself.
    EXPECT_EQ(log.Count("parent", WM_MOUSEWHEEL), 0) << "the strip used the wheel";

    // A click outside the zoomed part's view moves the range; the zoom follows.
    session->Click(AtTime(strip.zoomEnd));
    EXPECT_GE(strip.viewStart, strip.zoomStart);
    EXPECT_LE(strip.viewEnd, strip.zoomEnd);
}

TEST_F(WaveformStrip, WhilePlayingItTakesNoInputAndTheWheelReachesTheParent)
{
    Load(12);
    // While playing, the strip ignores clicks and drags and passes the wheel on to the parent.
    strip.SetPlaybackState(true, true);
    session->Click(AtTime(11));
    Pause();
    session->Click(AtTime(5));
    Pause();
    session->PressButton(AtTime(2));
    session->MoveMouse(AtTime(0.5));
    session->ReleaseButton(AtTime(0.5));
    EXPECT_DOUBLE_EQ(strip.viewStart, 2);
    EXPECT_DOUBLE_EQ(strip.viewEnd, 6.5);
    EXPECT_DOUBLE_EQ(strip.playhead, 2);
    EXPECT_TRUE(told.empty());

    session->Wheel(AtTime(4), WHEEL_DELTA);
    EXPECT_DOUBLE_EQ(strip.zoomEnd, 12);
    EXPECT_EQ(log.Count("parent", WM_MOUSEWHEEL), 1);

    strip.SetPlaybackState(false, true);
    // A wheel message with no delta is passed on even when the strip is not playing.
    session->Wheel(AtTime(4), 0);
    EXPECT_DOUBLE_EQ(strip.zoomEnd, 12);
    EXPECT_EQ(log.Count("parent", WM_MOUSEWHEEL), 2) << "a wheel of no delta goes on too";
}

TEST_F(WaveformStrip, ADoubleClickDoesNothing)
{
    Load(12);
    session->Click(AtTime(4));
    told.clear();
    // A second click 2 px away with no pause counts as a double-click and changes nothing.
    session->Click(Right(AtTime(4), 2)); // quick and close: a double-click
    EXPECT_TRUE(told.empty());
    EXPECT_NEAR(strip.playhead, 4, Column());
}

TEST_F(WaveformStrip, HoverLightsAGripUntilThePointerLeaves)
{
    Load(12);
    // A sibling window gives the pointer somewhere to go outside the strip.
    RecordingWnd sibling("sibling", log);
    ASSERT_TRUE(sibling.CreateChild(parent, CRect(20, 300, 220, 360)));
    Settle();

    session->MoveMouse(AtTime(6.5));
    EXPECT_EQ(strip.hoverZone, kZoneEndEdge);
    // The edges show the east-west sizing cursor; inside the range it is the arrow.
    EXPECT_EQ(brvl::win32::StandardCursorId(session->ShownCursor()),
              reinterpret_cast<UINT_PTR>(IDC_SIZEWE));
    session->MoveMouse(AtTime(2));
    EXPECT_EQ(strip.hoverZone, kZoneStartEdge);
    session->MoveMouse(AtTime(4));
    EXPECT_EQ(strip.hoverZone, kZoneInsideRange);
    EXPECT_EQ(brvl::win32::StandardCursorId(session->ShownCursor()),
              reinterpret_cast<UINT_PTR>(IDC_ARROW));
    session->MoveMouse(AtTime(6.5));

    // The lit end grip, then the pointer goes to the sibling.
    const RECT& wave = strip.GetWaveRect();
    const int gripX = TimeToX(6.5, wave, TimeSpan{0, 12});
    const auto gripColor = [&]
    {
        WindowPicture picture;
        EXPECT_TRUE(ComposeWindowPicture(strip.GetSafeHwnd(), picture));
        return picture.ColorAt(gripX, wave.top + 10);
    };
    const COLORREF lit = gripColor();
    session->MoveMouse(At(sibling, 10, 10));
    // Pending messages are handled, so the strip can notice that the pointer has left before the
    // check.
    PumpPendingMessages();
    EXPECT_EQ(strip.hoverZone, 0);
    EXPECT_NE(gripColor(), lit) << "the grip is no longer lit";
}

TEST_F(WaveformStrip, WithoutPeaksEveryPressMovesTheUndrawnRange)
{
    ASSERT_FALSE(strip.GetPeaks().HasColumns());
    // With no peaks the range is not drawn, so even a click at 4 s re-centres the 4.5 s range
    // there: start 4 - 2.25 = 1.75, then the play-head moves to it.
    session->Click(AtTime(4)); // inside the range, were it drawn
    EXPECT_EQ(Messages(), (std::vector<UINT>{WMU_WAVEFORM_RANGE, WMU_WAVEFORM_PLAYHEAD}));
    EXPECT_NEAR(strip.viewStart, 4 - 2.25, Column());
    EXPECT_DOUBLE_EQ(strip.playhead, strip.viewStart);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(WaveformStrip, BadTracksAndSizesLeaveItFiniteAndPainted)
{
    const std::vector<std::pair<std::string, AudioBuffer>> tracks = []
    {
        std::vector<std::pair<std::string, AudioBuffer>> list;
        AudioBuffer audio;
        audio.sampleRate = 48000;
        list.emplace_back("empty", audio);
        audio.samples = {0.5};
        list.emplace_back("one sample", audio);
        audio.samples = {0.5, -0.2, 0.9};
        list.emplace_back("odd count", audio);
        audio.samples = {kNaN, kInf, -kInf, 0.3};
        list.emplace_back("non-finite samples", audio);
        audio.sampleRate = 0;
        list.emplace_back("rate 0", audio);
        audio.sampleRate = -8;
        list.emplace_back("negative rate", audio);
        return list;
    }();
    // Each track is tried at zero size, at a tiny 10 x 8 and at a normal size, with the strip
    // recreated for each size.
    for (const CSize size : {CSize(0, 0), CSize(10, 8), CSize(400, 60)})
    {
        Make(size);
        for (const auto& [name, audio] : tracks)
        {
            SCOPED_TRACE(name + " at " + std::to_string(size.cx));
            strip.SetPeaks(audio);
            for (const float v : strip.GetPeaks().left)
            {
                EXPECT_TRUE(std::isfinite(v) && v >= 0 && v <= 1);
            }
            // Points within 10 x 8 of the corner fall inside even the tiny strip.
            session->Click(At(strip, 9, 7));
            Pause();
            session->Wheel(At(strip, 9, 7), -WHEEL_DELTA);
            session->PressButton(At(strip, 5, 5));
            session->MoveMouse(At(strip, -50, -50));
            session->ReleaseButton(At(strip, -50, -50));
            Pause();
            strip.SetPlayhead(0.5);
            strip.UpdateWindow();
            for (const Told& t : told)
            {
                EXPECT_TRUE(std::isfinite(t.record.playhead) && std::isfinite(t.record.viewStart) &&
                            std::isfinite(t.record.viewEnd));
            }
            told.clear();
        }
    }
    // The last track has a rate of -8, so the duration falls back to one second; its 4 samples
    // make 2 columns.
    EXPECT_DOUBLE_EQ(strip.duration, 1.0) << "the last track had no rate";
    EXPECT_EQ(strip.GetPeaks().left.size(), 2u);
}

TEST_F(WaveformStrip, SetProgressRepaintsOnlyForAChange)
{
    strip.UpdateWindow();
    strip.SetProgress(false, 0, L"");
    EXPECT_FALSE(RepaintPending()) << "an empty text is \"Processing\"";
    // A fraction of 7 is stored as 1.
    strip.SetProgress(true, 7, L"Rendering");
    EXPECT_TRUE(RepaintPending());
    EXPECT_DOUBLE_EQ(strip.progressFraction, 1);
    EXPECT_EQ(strip.progressText, CString(L"Rendering"));
    strip.UpdateWindow();
    // 1.00001 is held to 1, which is the stored value, so nothing is repainted.
    strip.SetProgress(true, 1.00001, L"Rendering");
    EXPECT_FALSE(RepaintPending());
    strip.SetPlaybackState(false, true);
    EXPECT_FALSE(RepaintPending()) << "the same flags";
    strip.SetPlaybackState(true, true);
    EXPECT_TRUE(RepaintPending());
}

TEST_F(WaveformStrip, PicturesOfATrackWithItsRangeAndWithProgress)
{
    for (const CSize size : {CSize(1200, 120), CSize(400, 60)})
    {
        const std::string tag = std::to_string(size.cx) + "x" + std::to_string(size.cy);
        Make(size);
        // Writes a picture of each state to a PNG file, for the no-peaks, range and progress views
        // at both sizes.
        ASSERT_TRUE(RenderWindowToPng(strip.GetSafeHwnd(),
                                      ControlPicturePath("waveform_strip_no_peaks_" + tag)));

        Load(12);
        strip.SetViewRange(3, 7.5, false);
        strip.SetPlayhead(5.2);
        session->MoveMouse(AtTime(7.5)); // the end grip lit
        ASSERT_TRUE(RenderWindowToPng(strip.GetSafeHwnd(),
                                      ControlPicturePath("waveform_strip_range_" + tag)));
        const RECT& wave = strip.GetWaveRect();
        const TimeSpan zoom{0, 12};
        WindowPicture picture;
        ASSERT_TRUE(ComposeWindowPicture(strip.GetSafeHwnd(), picture));
        const auto pixel = [&](int x, int y)
        { return picture.pixels[std::size_t(y) * picture.width + x]; };
        const int shaded = TimeToX(1, wave, zoom);
        const int inRange = TimeToX(4, wave, zoom);
        EXPECT_NE(pixel(shaded, wave.top + 2), pixel(inRange, wave.top + 2)) << "outside is shaded";
        const int head = TimeToX(5.2, wave, zoom);
        // The play-head column is bright 2 px above the wave area, while a column 8 px to its
        // right is dark there.
        EXPECT_GT(pixel(head, wave.top - 2) & 0xFFu, 0x80u)
            << "the play-head reaches above the area";
        EXPECT_LT(pixel(head + 8, wave.top - 2) & 0xFFu, 0x40u);

        // Moving the pointer onto the parent unlights the grip before the progress picture is
        // taken.
        session->MoveMouse(At(parent, 5, 5));
        PumpPendingMessages();
        strip.SetProgress(true, 0.42, L"Processing");
        ASSERT_TRUE(RenderWindowToPng(strip.GetSafeHwnd(),
                                      ControlPicturePath("waveform_strip_progress_" + tag)));
    }
}

// The window keeps the strip under its play-head from paint to paint; after
// whatever change, what it shows is what a full paint of its state draws.
TEST_F(WaveformStrip, EachChangeShowsWhatAFullPaintDraws)
{
    const auto differingFromAFullPaint = [&]
    {
        CWaveformStripWnd::State state = strip.GetState();
        // Without the saved strip under the play-head, Draw paints every part from the state
        // alone, giving the reference picture.
        state.underPlayhead = nullptr;
        Gdiplus::Bitmap full(state.size.cx, state.size.cy, Gdiplus::PixelFormat32bppRGB);
        {
            Gdiplus::Graphics graphics(&full);
            PrepareControlGraphics(graphics);
            CWaveformStripWnd::Draw(graphics, state);
        }
        return PixelsDifferingFromWindow(strip.GetSafeHwnd(), full);
    };
    const auto quieterTrack = []
    {
        AudioBuffer audio = SyntheticTrack(12);
        for (double& sample : audio.samples)
        {
            sample *= 0.3;
        }
        return audio;
    };
    const auto ticks = [&](double from)
    {
        // Moves the play-head in 0.03 s steps, painting after each, 17 steps over half a second.
        for (double t = from; t < from + 0.5; t += 0.03)
        {
            strip.SetPlayhead(t);
            strip.UpdateWindow();
        }
    };
    Load(12);
    strip.SetViewRange(3, 7.5, false);
    // Playback is on for the whole sequence of changes.
    strip.SetPlaybackState(true, true);
    ASSERT_EQ(differingFromAFullPaint(), 0);
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"play-head ticks", [&] { ticks(3); }},
        {"zoomed in", [&] { strip.SetZoomRange(2, 8); }},
        {"ticks when zoomed", [&] { ticks(4); }},
        {"range moved", [&] { strip.SetViewRange(5, 9, false); }},
        {"another track of the same length", [&] { strip.SetPeaks(quieterTrack()); }},
        {"ticks over it", [&] { ticks(6); }},
        {"resized", [&] { strip.MoveWindow(20, 20, 700, 80); }},
        {"grip lit", [&] { session->MoveMouse(AtTime(strip.viewEnd)); }},
        {"rendering", [&] { strip.SetProgress(true, 0.42, L"Processing"); }},
        {"ticks while rendering", [&] { ticks(7); }},
    };
    // Changes apply one after another, so each starts from the state the last one left.
    for (const auto& [step, change] : changes)
    {
        change();
        EXPECT_EQ(differingFromAFullPaint(), 0) << step;
    }
}
