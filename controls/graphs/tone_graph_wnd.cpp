/*
 * Paints a tone curve for the window around the cursor. When processed audio is present it shows
 * the per-band change from source to processed audio (Delta), otherwise the source levels
 * (Profile). GetState measures the curve, and CurvePointsOf turns it into plot points or nothing
 * when the plot is too small. The static Draw paints the background and title, then the baseline,
 * band labels, a filled area under the curve, two strokes and band guides. Everything past the
 * title is skipped when the plot is too small.
 */
#include "controls/graphs/tone_graph_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/graphs/graph_feed.h"
#include "controls/graphs/graph_look.h"
#include "controls/graphs/graph_window.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/cstring.h"

#include <algorithm>
#include <array>
#include <cmath>

IMPLEMENT_DYNAMIC(CToneGraphWnd, CWnd)

BEGIN_MESSAGE_MAP(CToneGraphWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::PointF;
using Gdiplus::REAL;

constexpr Gdiplus::ARGB kToneBackgroundTop = 0xFF0C0E12;
constexpr Gdiplus::ARGB kToneBackgroundBottom = 0xFF121217;
constexpr Gdiplus::ARGB kToneBaseline = 0x4EFFBF7A;
constexpr Gdiplus::ARGB kBandGuide = 0x18C8CDD4;
constexpr Gdiplus::ARGB kToneBandLabel = 0x96BABEC4;

constexpr std::array<const wchar_t*, kToneBands> kBandNames = {L"Low", L"Low-Mid", L"High-Mid",
                                                               L"High"};
// Shared by the strokes and the filled area, so the fill's edge follows the stroked curve.
constexpr REAL kTension = 0.35f;

struct CurveLook
{
    Gdiplus::ARGB fillTop;
    Gdiplus::ARGB fillBottom;
    REAL glowWidth;
    Gdiplus::ARGB glow;
    REAL lineWidth;
    Gdiplus::ARGB line;
};
constexpr CurveLook kDeltaLook{0x46F69364, 0x4656A9E2, 4.0f, 0x24FFC496, 2.0f, 0xDCFFD2A8};
constexpr CurveLook kToneProfileLook{0x3C5E9AE8, 0x40487CD6, 3.4f, 0x1C76B0EC, 1.8f, 0xD89CC4F4};

void StrokeCurve(Gdiplus::Graphics& graphics, const CToneGraphWnd::CurvePoints& points,
                 Gdiplus::ARGB colour, REAL width)
{
    Gdiplus::Pen pen{Gdiplus::Color(colour), width};
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawCurve(&pen, points.data(), int(points.size()), kTension);
}

// The plot: 18 pixels in from the sides, 30 from the top, 40 from the bottom.
struct TonePlot
{
    REAL left;
    REAL right;
    REAL top;
    REAL bottom;
    REAL Width() const { return right - left; }
    REAL Height() const { return bottom - top; }
    // 54 percent down the plot, leaving more room above the baseline than below.
    REAL Baseline() const { return top + 0.54f * Height(); }
    bool Drawable() const { return Width() >= 120 && Height() >= 60; }
};

TonePlot PlotOf(CSize size)
{
    return TonePlot{18, REAL(size.cx - 18), 30, REAL(size.cy - 40)};
}

} // namespace

BOOL CToneGraphWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreateGraphWindow(*this, parent, rect, id, L"BrimvaleToneGraphWnd");
}

CToneGraphWnd::State CToneGraphWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.curve = ToneCurveOf(*sourceAudio, *processedAudio, cursorSec, windowSec);
    return state;
}

void CToneGraphWnd::OnPaint()
{
    PaintGraph(*this);
}

std::optional<CToneGraphWnd::CurvePoints> CToneGraphWnd::CurvePointsOf(const State& state)
{
    const TonePlot plot = PlotOf(state.size);
    if (!plot.Drawable())
    {
        return std::nullopt;
    }
    const REAL y0 = plot.Baseline();
    // A value of scaleDb lands 34 percent of the plot height from the baseline; e.g. a plot 200
    // high with scaleDb 6 gives about 11.3 pixels per dB, putting +6 dB 68 pixels above.
    const double pixelsPerDb = 0.34 * plot.Height() / state.curve.scaleDb;
    const REAL pw = plot.Width();
    CurvePoints points;
    // The curve starts and ends on the baseline at the plot's edges, with the band points between.
    points.front() = PointF(plot.left, y0);
    points.back() = PointF(plot.right, y0);
    for (std::size_t band = 0; band < kToneBands; ++band)
    {
        // Bands spread over the middle 80 percent of the width: band 0 at 10 percent, band 3 at
        // 90.
        const REAL x = plot.left + 0.1f * pw + REAL(band) / 3 * (pw - 0.2f * pw);
        // Subtracting moves positive values up, as screen y grows downward.
        points[band + 1] = PointF(x, REAL(y0 - state.curve.values[band] * pixelsPerDb));
    }
    return points;
}

void CToneGraphWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const REAL width = REAL(state.size.cx);
    const REAL height = REAL(state.size.cy);
    const Gdiplus::LinearGradientBrush background(PointF(0, 0), PointF(0, height),
                                                  Gdiplus::Color(kToneBackgroundTop),
                                                  Gdiplus::Color(kToneBackgroundBottom));
    graphics.FillRectangle(&background, 0.0f, 0.0f, width, height);

    const ToneCurve& curve = state.curve;
    CString title;
    title.Format(L"Tone  %ls  %ls", curve.delta ? L"Delta" : L"Profile", L"Adaptive");
    DrawControlText(graphics, title.GetString(), {11}, kGraphTitleText,
                    Gdiplus::RectF(20, 10, width - 40, 20), Gdiplus::StringAlignmentNear,
                    Gdiplus::StringAlignmentNear);

    const std::optional<CurvePoints> points = CurvePointsOf(state);
    if (!points)
    {
        return;
    }
    const TonePlot plot = PlotOf(state.size);
    const REAL y0 = plot.Baseline();
    const Gdiplus::Pen baseline(Gdiplus::Color(kToneBaseline), 1.0f);
    graphics.DrawLine(&baseline, plot.left, y0, plot.right, y0);
    for (std::size_t band = 0; band < kToneBands; ++band)
    {
        const REAL x = (*points)[band + 1].X;
        // Each label is 76 pixels wide, centred under its band's point, just below the plot.
        DrawControlText(graphics, kBandNames[band], {10}, kToneBandLabel,
                        Gdiplus::RectF(x - 38, plot.bottom + 3, 76, 16));
    }

    const CurveLook& look = curve.delta ? kDeltaLook : kToneProfileLook;
    Gdiplus::GraphicsPath area;
    area.AddCurve(points->data(), int(points->size()), kTension);
    // Closing back along the baseline makes the fill cover the space between curve and baseline,
    // on either side.
    area.AddLine(plot.right, y0, plot.left, y0);
    area.CloseFigure();
    const Gdiplus::LinearGradientBrush fill(PointF(0, plot.top), PointF(0, plot.bottom),
                                            Gdiplus::Color(look.fillTop),
                                            Gdiplus::Color(look.fillBottom));
    graphics.FillPath(&fill, &area);
    // The wide glow goes first, so the thin line is drawn over it.
    StrokeCurve(graphics, *points, look.glow, look.glowWidth);
    StrokeCurve(graphics, *points, look.line, look.lineWidth);

    // Guides are drawn last, over the fill and the curve.
    const Gdiplus::Pen guide(Gdiplus::Color(kBandGuide), 1.0f);
    for (std::size_t band = 0; band < kToneBands; ++band)
    {
        const REAL x = (*points)[band + 1].X;
        graphics.DrawLine(&guide, x, plot.top + 6, x, plot.bottom - 4);
    }
}
