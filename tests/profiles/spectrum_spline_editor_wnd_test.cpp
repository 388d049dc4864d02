/*
 * Tests the spectrum spline editor both as pure functions and as a live child window. The first
 * group calls the static geometry, colour and curve helpers directly, and feeds odd data into the
 * public fields before drawing into an off-screen bitmap. The `SpectrumEditor` fixture then
 * creates a 600 x 300 window in the test kit's parent and drives it with real mouse input. That
 * parent records each changed or committed report together with the value of point 2 at the moment
 * it is sent. The fixed scale, hit radius, report order and lifetime rules found here are the
 * contract that the editor's drawing and input code must keep.
 */
#include "profiles/spectrum_spline_editor_wnd.h"

#include "controls/base/painting_helpers.h"
#include "engine/profiles/synthetic_profile.h"
#include "profiles/spline_points.h"
#include "tests/controls/control_test_kit.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

using Editor = CProfileSpectrumEditorWnd;

// Copies the two out-parameters of `ComputeRange` into a `{lo, hi}` vector, so that a whole range
// can be compared in one `EXPECT_EQ`.
std::vector<double> Range(const Editor& editor)
{
    double lo = 0;
    double hi = 0;
    editor.ComputeRange(lo, hi);
    return {lo, hi};
}

// With nothing to show, the range is ±24 dB plus the 3 dB margin, giving -27..27. It only grows
// when a curve leaves ±24, and then it sits 3 dB beyond the extreme value.
TEST(SpectrumEditorRange, WidensPast24DbByTheCurvesAndThreeDbMore)
{
    Editor editor;
    EXPECT_EQ(Range(editor), (std::vector<double>{-27, 27})) << "empty spectra";

    editor.spectrum = {-21, 0, 21, 5};
    editor.referenceSpectrum = {20, -20};
    editor.points = {3, -3, 2, 0};
    EXPECT_EQ(Range(editor), (std::vector<double>{-27, 27})) << "curves within 21 dB";

    // With flat points, the curve's top is the spectrum's 21 dB plus the 9 dB offset, which makes
    // 30 dB. The 3 dB margin then puts the range top at 33.
    editor.points = {0, 0, 0, 0};
    editor.offsetDb = 9; // the curve reaches +30 dB
    EXPECT_DOUBLE_EQ(Range(editor)[1], 33.0);

    editor.offsetDb = 0;
    // The reference spectrum's -40 dB lies below the default floor, so it alone pulls the bottom
    // down to -40 - 3 = -43.
    editor.referenceSpectrum = {-40, 0};
    EXPECT_DOUBLE_EQ(Range(editor)[0], -43.0) << "the reference spectrum widens the range";
}

TEST(SpectrumEditorRange, TakesFiniteValuesOnlyAndMapsNaNToThePlotBottom)
{
    Editor editor;
    // Non-finite bins must not stretch the range. With only 0 and 10 finite, the range stays at
    // the default -27..27.
    editor.spectrum = {0, kInf, kNaN, -kInf, 10};
    editor.referenceSpectrum = {kNaN, kNaN};
    editor.referencePoints = {kNaN};
    EXPECT_EQ(Range(editor), (std::vector<double>{-27, 27}));

    // A stored bin of NaN, and the curve's NaN point, sit on the plot bottom;
    // infinities reach the edges; the finite bins stay where they belong.
    editor.SetPointCount(4);
    // A NaN control point is drawn as well as stored, so the `Draw` call must finish with an Ok
    // status.
    editor.points = {kNaN, 0, 0, 0};
    Editor::State state = editor.GetState();
    state.size = CSize(400, 256);
    Gdiplus::Bitmap bitmap(400, 256);
    Gdiplus::Graphics graphics(&bitmap);
    Editor::Draw(graphics, state);
    EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);
    const RECT plot = Editor::PlotRect(state.size);
    // NaN and -infinity both map to `plot.bottom`, while +infinity maps to `plot.top`, so no
    // non-finite value produces a coordinate outside the plot.
    EXPECT_EQ(Editor::ControlPointPosition(plot, 0, 4, kNaN).Y, float(plot.bottom));
    EXPECT_EQ(Editor::ControlPointPosition(plot, 1, 4, kInf).Y, float(plot.top));
    EXPECT_EQ(Editor::ControlPointPosition(plot, 1, 4, -kInf).Y, float(plot.bottom));
}

TEST(SpectrumEditorCurve, HoldsTheSplineTo18DbAndAddsOffsetScaleAndTilt)
{
    Editor editor;
    // There are 2049 bins, which is 4096 / 2 + 1, matching the FFT size given to
    // `AddSplineCorrection` below. This lets the shown curve and the applied curve be compared bin
    // by bin.
    editor.spectrum = std::vector<double>(2049, -10.0);
    editor.points = {0, 0, 18, 18, 0, 0};
    const std::vector<double> curve = editor.BuildCurve();
    std::vector<double> applied = editor.spectrum;
    // The applied correction uses the same points with scale 1 and tilt 0. It is the unclipped
    // reference against which the display's hold is measured.
    AddSplineCorrection(applied, editor.points, 44100, 4096, 1.0, 0.0);
    double highestShown = -kInf;
    double highestApplied = -kInf;
    for (std::size_t i = 0; i < curve.size(); ++i)
    {
        highestShown = std::max(highestShown, curve[i]);
        highestApplied = std::max(highestApplied, applied[i]);
    }
    // The two 18 dB points make the spline overshoot between them. The display caps it at 18, and
    // 18 - 10 = 8 dB, while the applied curve rises above 8.5.
    EXPECT_DOUBLE_EQ(highestShown, 8.0) << "the display holds the overshoot at +18 dB";
    EXPECT_GT(highestApplied, 8.5) << "the applied curve keeps the overshoot";

    // The order of steps matters here. The 30 dB point is first held to 18, then scaled by 0.5 to
    // 9, then the offset of 2 and the tilt of ±4 across the axis are added. Scaling first would
    // give 15 instead of 9.
    editor.points = {30.0}; // one point: its held value at every bin
    editor.offsetDb = 2;
    editor.contourScale = 0.5;
    editor.tiltDb = 4;
    const std::vector<double> single = editor.BuildCurve();
    EXPECT_DOUBLE_EQ(single.front(), -10 + 2 + 9 - 4) << "tilt -4 dB at the bottom of the axis";
    EXPECT_DOUBLE_EQ(single.back(), -10 + 2 + 9 + 4) << "tilt +4 dB at the top";

    editor.points.clear();
    // With no reference points the reference curve is the reference spectrum plus
    // `referenceOffsetDb`, one value per bin, so its first bin is 1 + 1 = 2.
    editor.referenceSpectrum = {1, 2, 3};
    editor.referenceOffsetDb = 1;
    EXPECT_EQ(editor.BuildReferenceCurve().size(), 3u);
    EXPECT_DOUBLE_EQ(editor.BuildReferenceCurve()[0], 2.0) << "no reference points: no spline";
}

TEST(SpectrumEditorPoints, SetAndResampleKeepTheirCountsAndValues)
{
    Editor editor;
    // A new editor starts with six points at 0 dB.
    EXPECT_EQ(editor.points, std::vector<double>(6, 0.0));
    editor.SetPoints({0, 6, 12, 12, 6, 0});
    // A count of 2 is raised to the minimum of 4. Resampling the 0/6/12/12/6/0 shape onto four
    // points gives 0, 10, 10, 0, and the reference points follow the new count as zeros.
    editor.SetPointCount(2);
    ASSERT_EQ(editor.points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(editor.points[i], (i == 1 || i == 2) ? 10.0 : 0.0, 1e-12) << i;
    }
    EXPECT_EQ(editor.referencePoints, std::vector<double>(4, 0.0));
    // A count of 20 is limited to 16 points, and the reference points are resized along with the
    // points.
    editor.SetPointCount(20);
    EXPECT_EQ(editor.points.size(), 16u);
    EXPECT_EQ(editor.referencePoints.size(), 16u);

    editor.SetPoints({1, 2, 3});
    // An empty reference list does not leave the reference empty: it is replaced by four zeros
    // here.
    editor.SetReferencePoints({});
    EXPECT_EQ(editor.referencePoints, std::vector<double>(4, 0.0));
    // `SetPoints` neither clamps nor filters, so ±40 and NaN stay in the set. The ±18 dB hold is
    // applied only when the points are placed or drawn.
    editor.SetPoints({40, -40, kNaN});
    EXPECT_EQ(editor.points[0], 40.0) << "owner's values are stored as given";
    // An empty point list falls back to the six-zero default.
    editor.SetPoints({});
    EXPECT_EQ(editor.points, std::vector<double>(6, 0.0));
}

TEST(SpectrumEditorPoints, SitOnTheFixedScaleAndTheLowerIndexWinsAHit)
{
    const RECT plot = Editor::PlotRect(CSize(600, 300)); // 18, 28 .. 582, 272
    EXPECT_EQ(plot.left, 18);
    EXPECT_EQ(plot.bottom, 272);
    // The plot is 244 px high, so on the fixed ±18 dB scale 0 dB lands at 28 + 122 = 150, and 50
    // dB is held at the top like +18.
    const std::vector<double> points = {18, 0, -18, 50};
    EXPECT_EQ(Editor::ControlPointPosition(plot, 0, 4, points[0]).Y, 28.0f);
    EXPECT_EQ(Editor::ControlPointPosition(plot, 1, 4, points[1]).Y, 150.0f);
    EXPECT_EQ(Editor::ControlPointPosition(plot, 2, 4, points[2]).Y, 272.0f);
    EXPECT_EQ(Editor::ControlPointPosition(plot, 3, 4, points[3]).Y, 28.0f) << "held to +18";
    EXPECT_EQ(Editor::ControlPointPosition(plot, 3, 4, 0).X, 582.0f);
    // Points are spread over the 564 px width by index / (count - 1). Point 1 of 4 therefore sits
    // at 18 + 564 / 3 = 206, and a single point sits on the left edge.
    EXPECT_EQ(Editor::ControlPointPosition(plot, 0, 1, 0).X, 18.0f) << "one point: left edge";

    EXPECT_EQ(Editor::HitTestPoint(plot, points, {206, 150}), 1);
    // The hit radius is 8 px inclusive: a distance of 8 still hits, a distance of 9 misses, and an
    // empty set never hits.
    EXPECT_EQ(Editor::HitTestPoint(plot, points, {206, 158}), 1) << "8 px away";
    EXPECT_EQ(Editor::HitTestPoint(plot, points, {206, 159}), -1);
    EXPECT_EQ(Editor::HitTestPoint(plot, {}, {206, 150}), -1);
    // Two points 4 px apart on a narrow plot: both in reach, the first wins.
    const RECT narrow = Editor::PlotRect(CSize(40, 300));
    // The narrow plot runs from 18 to 22 in x. A click at 21 is 3 px from point 0 and 1 px from
    // point 1, and the lower index still wins. A click at 27 is 9 px from point 0, so only point 1
    // is in reach.
    const std::vector<double> close = {0, 0};
    EXPECT_EQ(Editor::HitTestPoint(narrow, close, {21, 150}), 0);
    EXPECT_EQ(Editor::HitTestPoint(narrow, close, {27, 150}), 1);
}

TEST(SpectrumEditorColors, DeriveFromTheModesColourInSinglePrecision)
{
    struct Case
    {
        int mode;
        COLORREF own, other, glow, guide, activeBody;
    };
    // Expected colours for each mode. The two modes swap their own and other colours, and the
    // glow, guide and active-body colours are derived from the own colour alone.
    const Case cases[] = {
        {0, RGB(0xE0, 0x54, 0x74), RGB(0x6A, 0x9C, 0xFF), RGB(0xE3, 0x68, 0x84),
         RGB(0xE5, 0x72, 0x8D), RGB(0xEA, 0x82, 0x75)},
        {1, RGB(0x6A, 0x9C, 0xFF), RGB(0xE0, 0x54, 0x74), RGB(0x7B, 0xA7, 0xFF),
         RGB(0x84, 0xAD, 0xFF), RGB(0x9E, 0xB1, 0xCF)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(Editor::OwnColor(c.mode), c.own);
        EXPECT_EQ(Editor::OtherColor(c.mode), c.other);
        EXPECT_EQ(Editor::GlowColor(c.own), c.glow);
        EXPECT_EQ(Editor::GuideColor(c.own), c.guide);
        EXPECT_EQ(Editor::ActiveBodyColor(c.own), c.activeBody);
    }
}

// An editor of 600 x 300 in the test kit's parent, which records the
// editor's reports and the value of point 2 while each is being sent.
class SpectrumEditor : public ControlTest
{
protected:
    // A parent-side record of one report and of the value point 2 had when the parent received it.
    // `NaN` is recorded when the set has three or fewer points.
    struct Report
    {
        UINT message;
        double point2;
    };

    void SetUp() override
    {
        ControlTest::SetUp();
        Create(CSize(600, 300));
    }

    // Replaces any earlier editor with a new one under id 7 and installs the recording handlers.
    // After `Settle`, reports are cleared so that creation-time traffic does not count in the
    // tests.
    void Create(CSize size)
    {
        editor = std::make_unique<Editor>();
        ASSERT_TRUE(editor->Create(CRect(CPoint(20, 20), size), &parent, 7));
        for (const UINT message : {WMU_SPECTRUM_POINTS_CHANGED, WMU_SPECTRUM_POINTS_COMMITTED})
        {
            parent.On(message,
                      [this, message](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                      {
                          // Both report messages carry no parameters. The parent must read the
                          // editor's fields, which is why `point2` is sampled while the handler
                          // runs.
                          EXPECT_EQ(wParam, 0u);
                          EXPECT_EQ(lParam, 0);
                          reports.push_back(
                              {message, editor->points.size() > 2 ? editor->points[2] : kNaN});
                          // The test's hook runs after the report is recorded. It is allowed to
                          // shrink the points or to destroy or delete the editor.
                          if (onReport)
                          {
                              onReport(message);
                          }
                          return 0;
                      });
        }
        Settle();
        reports.clear();
    }

    // The screen point of point j of the editor's set.
    POINT PointOf(std::size_t j, int dy = 0) const
    {
        // This uses the default 600 x 300 plot, so `PointOf` only matches editors created at that
        // size.
        const RECT plot = Editor::PlotRect(CSize(600, 300));
        const Gdiplus::PointF c =
            Editor::ControlPointPosition(plot, j, editor->points.size(), editor->points[j]);
        return At(*editor, int(std::lround(c.X)), int(std::lround(c.Y)) + dy);
    }

    std::vector<UINT> Messages() const
    {
        std::vector<UINT> messages;
        for (const Report& r : reports)
        {
            messages.push_back(r.message);
        }
        return messages;
    }

    std::unique_ptr<Editor> editor;
    std::vector<Report> reports;
    std::function<void(UINT)> onReport;
};

constexpr UINT kChanged = WMU_SPECTRUM_POINTS_CHANGED;
constexpr UINT kCommitted = WMU_SPECTRUM_POINTS_COMMITTED;

TEST_F(SpectrumEditor, IsAClipChildrenWindowOfItsOwnName)
{
    wchar_t name[64] = {};
    editor->GetWindowText(name, 64);
    EXPECT_STREQ(name, L"BrimvaleProfileSpectrumEditorWnd");
    // The exact style value is compared, so any added or dropped style bit makes this fail.
    EXPECT_EQ(editor->GetStyle(), 0x56000000u);
    // `WM_ERASEBKGND` returns TRUE, which means the editor declares its background erased and the
    // default erase is not used.
    EXPECT_EQ(editor->SendMessage(WM_ERASEBKGND, 0, 0), TRUE);
}

TEST_F(SpectrumEditor, DraggingMovesAPointVerticallyOnlyAndReportsEveryMove)
{
    // A press on a point starts the drag without reporting anything. Only moves and the release
    // send reports.
    session->PressButton(PointOf(2));
    EXPECT_TRUE(editor->dragging);
    EXPECT_EQ(editor->dragIndex, 2);
    // Up and to the side, above the plot: +18 dB; x moves no point.
    session->MoveMouse(At(*editor, 480, 60));
    // The value is mapped linearly from y: 18 - 36 * (60 - 28) / 244. The x coordinate of 480 is
    // ignored.
    EXPECT_DOUBLE_EQ(editor->points[2], 18.0 - 36.0 * 32 / 244);
    // Positions above the top or below the bottom of the plot clamp to +18 and -18. No other point
    // changes.
    session->MoveMouse(At(*editor, 40, -80));
    EXPECT_DOUBLE_EQ(editor->points[2], 18.0);
    session->MoveMouse(At(*editor, 590, 900));
    EXPECT_DOUBLE_EQ(editor->points[2], -18.0);
    EXPECT_EQ(editor->points, (std::vector<double>{0, 0, -18, 0, 0, 0}));
    session->ReleaseButton(At(*editor, 590, 900));

    // Each of the three moves sends one changed report. The release then sends a changed report
    // followed by a committed one, which gives indices 0..4.
    EXPECT_EQ(Messages(), (std::vector<UINT>{kChanged, kChanged, kChanged, kChanged, kCommitted}));
    // Report 1 belongs to the second move. The parent already sees 18 there, because the point is
    // written before the report is sent.
    EXPECT_DOUBLE_EQ(reports[1].point2, 18.0) << "the parent reads the new value";
    EXPECT_DOUBLE_EQ(reports[4].point2, -18.0);
    EXPECT_FALSE(editor->dragging);
    EXPECT_EQ(editor->dragIndex, -1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(SpectrumEditor, AClickOnEmptySpaceAndAReleaseWithoutAPressReportTheReleasePair)
{
    // A click away from every point changes nothing, yet it still sends the changed/committed pair
    // from the release.
    session->Click(At(*editor, 300, 60));
    EXPECT_EQ(Messages(), (std::vector<UINT>{kChanged, kCommitted}));
    EXPECT_EQ(editor->points, std::vector<double>(6, 0.0));

    reports.clear();
    editor->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(Messages(), (std::vector<UINT>{kChanged, kCommitted}));
    // `MK_LBUTTON` alone does not make a drag. Without a prior press on a point, `WM_MOUSEMOVE`
    // sends nothing.
    editor->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(reports.size(), 2u) << "a move without a drag reports nothing";
}

TEST_F(SpectrumEditor, APlotWithoutHeightMakesADraggedPointZero)
{
    // At 36 x 56 the plot has zero width and zero height (18..18, 28..28). All four points share
    // one spot, so the lower index, 0, is hit.
    Create(CSize(36, 56));
    editor->points = {9, 9, 9, 9};
    const POINT point = At(*editor, 18, 28);
    session->PressButton(point);
    ASSERT_EQ(editor->dragIndex, 0);
    // With no height to divide by, the mapping yields 0 dB instead of a non-finite value.
    session->MoveMouse(At(*editor, 18, 40));
    EXPECT_EQ(editor->points[0], 0.0);
    session->ReleaseButton(At(*editor, 18, 40));
}

TEST_F(SpectrumEditor, ShowsTheHandOnlyOverAPoint)
{
    // A cursor 3 px below point 1 is within the 8 px radius and gets the hand. At 12 px below it
    // falls back to the arrow.
    session->MoveMouse(PointOf(1, 3));
    EXPECT_EQ(brvl::win32::StandardCursorId(session->ShownCursor()),
              reinterpret_cast<UINT_PTR>(IDC_HAND));
    session->MoveMouse(PointOf(1, 12));
    EXPECT_EQ(brvl::win32::StandardCursorId(session->ShownCursor()),
              reinterpret_cast<UINT_PTR>(IDC_ARROW));
    // Moving onto the parent outside the editor delivers the leave notification once messages are
    // pumped, and that clears `trackingMouse`.
    session->MoveMouse(ScreenPoint(parent, 700, 500));
    PumpPendingMessages();
    EXPECT_FALSE(editor->trackingMouse) << "the leave arrived";
}

TEST_F(SpectrumEditor, SurvivesAParentThatShrinksThePointsOrDestroysTheEditor)
{
    // Every report shrinks the set to one point. After the first move, drag index 4 is past the
    // end, so the second move neither writes nor reports.
    onReport = [this](UINT) { editor->points.resize(1); };
    session->PressButton(PointOf(4));
    session->MoveMouse(At(*editor, 300, 100));
    session->MoveMouse(At(*editor, 300, 120));
    EXPECT_EQ(editor->points.size(), 1u);
    EXPECT_EQ(reports.size(), 1u) << "an index past the end writes nothing more";
    session->ReleaseButton(At(*editor, 300, 120));

    for (const bool deleteObject : {false, true})
    {
        for (const bool onRelease : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << (deleteObject ? "deleted" : "destroyed")
                                              << (onRelease ? " on release" : " on move"));
            // The hook is cleared first, so that a hook from the previous iteration cannot act
            // while the next editor is being built.
            onReport = nullptr;
            Create(CSize(600, 300));
            // The handle is saved because `editor` may be reset by the hook, and it is needed to
            // check that the window is gone.
            const HWND hwnd = editor->GetSafeHwnd();
            onReport = [&](UINT)
            {
                if (deleteObject)
                {
                    editor.reset();
                }
                else
                {
                    editor->DestroyWindow();
                }
            };
            // On the move path the first report comes from dragging point 3. On the release path a
            // press on empty space makes the release the first report. In both cases the first
            // changed report destroys the window, so no further report may follow it.
            const POINT press = onRelease ? At(*editor, 300, 60) : PointOf(3);
            const POINT moved = At(*editor, 300, 100);
            session->PressButton(press);
            if (!onRelease)
            {
                session->MoveMouse(moved);
            }
            session->ReleaseButton(moved);
            EXPECT_EQ(Messages(), std::vector<UINT>{kChanged}) << "nothing after the window went";
            EXPECT_FALSE(::IsWindow(hwnd));
            reports.clear();
        }
    }
}

TEST_F(SpectrumEditor, PaintsOddInputWithoutACairoError)
{
    const std::vector<std::vector<double>> spectra = {
        {}, {3}, {kNaN, kInf, -kInf, 0}, std::vector<double>(4097, kNaN), {1e308, -1e308, 0}};
    const std::vector<std::vector<double>> pointSets = {{}, {5}, {kNaN, 0, kInf, 1}};
    const int rates[] = {44100, 0, 30, -44100};
    const int fftSizes[] = {4096, 0, std::numeric_limits<int>::max()};
    const CSize sizes[] = {CSize(0, 0), CSize(36, 56), CSize(32767, 60), CSize(200, 120)};
    for (const CSize size : sizes)
    {
        // The bitmap is at least 1 x 1, so the zero-size case still has a valid target while
        // `state.size` stays at 0 x 0.
        Gdiplus::Bitmap bitmap(std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
        Gdiplus::Graphics graphics(&bitmap);
        PrepareControlGraphics(graphics);
        for (std::size_t k = 0; k < spectra.size(); ++k)
        {
            Editor odd;
            odd.spectrum = spectra[k];
            odd.referenceSpectrum = spectra[(k + 1) % spectra.size()];
            odd.points = pointSets[k % pointSets.size()];
            odd.referencePoints = pointSets[(k + 1) % pointSets.size()];
            odd.sampleRate = rates[k % std::size(rates)];
            odd.fftSize = fftSizes[k % std::size(fftSizes)];
            // Only case 4 uses an infinite tilt, so the other cases still check the ordinary tilt
            // path with odd data.
            odd.tiltDb = k == 4 ? kInf : 3.0;
            Editor::State state = odd.GetState();
            state.size = size;
            // The drag state is forced to index 0 even when the point set is empty, so drawing
            // must cope with an active index that may be out of range.
            state.dragging = true;
            state.dragIndex = 0;
            Editor::Draw(graphics, state);
            EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok)
                << size.cx << " x " << size.cy << ", case " << k;
        }
    }
}

// The synthetic default profile as the profile editor shows it: the edited
// channel, the other one for comparison, and a few points raised and lowered.
void ShowSyntheticProfile(Editor& editor, int mode)
{
    // In mode 0 the edited channel is mid and the side channel is the comparison. Mode 1 swaps the
    // two.
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    editor.SetSampleRate(profile.sampleRate);
    editor.SetFftSize(profile.fftSize);
    editor.SetCurveMode(mode);
    editor.SetSpectrum(mode == 0 ? profile.midSpectrum : profile.sideSpectrum);
    editor.SetReferenceSpectrum(mode == 0 ? profile.sideSpectrum : profile.midSpectrum);
    editor.SetPoints({2, -4, 6, 0, -3, 5});
    editor.SetReferencePoints({0, 1, 0, -1, 0, 0});
}

TEST_F(SpectrumEditor, PicturesOfTheSyntheticProfileInMidAndSideAndMidDrag)
{
    for (const int mode : {0, 1})
    {
        ShowSyntheticProfile(*editor, mode);
        const std::string name = mode == 0 ? "spectrum_editor_mid" : "spectrum_editor_side";
        ASSERT_TRUE(RenderWindowToPng(editor->GetSafeHwnd(), ControlPicturePath(name)));

        // Two point bodies where the geometry puts them, in the mode's colour
        // around a light centre dot.
        WindowPicture picture;
        ASSERT_TRUE(ComposeWindowPicture(editor->GetSafeHwnd(), picture));
        const RECT plot = Editor::PlotRect(CSize(600, 300));
        for (const std::size_t j : {std::size_t(1), std::size_t(4)})
        {
            const Gdiplus::PointF c = Editor::ControlPointPosition(plot, j, 6, editor->points[j]);
            // Pixels are sampled at point centres found from the same geometry as the drawing.
            // Each centre must be light in all three channels.
            const COLORREF dot = picture.ColorAt(int(c.X), int(c.Y));
            EXPECT_GT(GetRValue(dot), 180) << "centre dot of point " << j;
            EXPECT_GT(GetGValue(dot), 180);
            EXPECT_GT(GetBValue(dot), 180);
            // Five pixels right of the centre is on the point's body, which must lie within 24 per
            // channel of the mode's own colour.
            const COLORREF body = picture.ColorAt(int(c.X) + 5, int(c.Y));
            const COLORREF own = Editor::OwnColor(mode);
            EXPECT_NEAR(GetRValue(body), GetRValue(own), 24) << "body of point " << j;
            EXPECT_NEAR(GetGValue(body), GetGValue(own), 24);
            EXPECT_NEAR(GetBValue(body), GetBValue(own), 24);
        }
    }

    ShowSyntheticProfile(*editor, 0);
    session->PressButton(PointOf(3));
    // +12 dB: a sixth of the plot height below its top.
    session->MoveMouse(At(*editor, 300, 28 + 244 / 6));
    EXPECT_NEAR(editor->points[3], 12.0, 0.1);
    ASSERT_TRUE(
        RenderWindowToPng(editor->GetSafeHwnd(), ControlPicturePath("spectrum_editor_drag")));
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(editor->GetSafeHwnd(), picture));
    const Gdiplus::PointF c =
        Editor::ControlPointPosition(Editor::PlotRect(CSize(600, 300)), 3, 6, editor->points[3]);
    const COLORREF body = picture.ColorAt(int(c.X) + 5, int(c.Y));
    const COLORREF active = Editor::ActiveBodyColor(Editor::OwnColor(0));
    // While the point is dragged, its body is drawn in the active colour. Only the green channel
    // is compared.
    EXPECT_NEAR(GetGValue(body), GetGValue(active), 24) << "the active body is lighter";
    session->ReleaseButton(At(*editor, 300, 60));

    // Clearing both spectra leaves only the point curve, which is rendered as the empty-profile
    // picture.
    editor->SetSpectrum({});
    editor->SetReferenceSpectrum({});
    ASSERT_TRUE(
        RenderWindowToPng(editor->GetSafeHwnd(), ControlPicturePath("spectrum_editor_empty")));
}

} // namespace
