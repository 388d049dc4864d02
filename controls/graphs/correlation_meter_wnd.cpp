/*
 * Shows how closely the left and right channels of interleaved stereo agree around the cursor, as
 * a number and as a marker on a -1..+1 track. CorrelationAt does the arithmetic over a centred
 * window of at least 64 frames. FeedChanged stores its result in `correlation`, and GetState
 * reports that stored value, so the reading moves only when FeedChanged runs. Draw paints from a
 * State alone and needs no window.
 */
#include "controls/graphs/correlation_meter_wnd.h"

#include "controls/base/client_state.h"
#include "controls/graphs/graph_window.h"
#include "controls/base/control_text.h"
#include "controls/graphs/graph_feed.h"
#include "controls/graphs/graph_look.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

IMPLEMENT_DYNAMIC(CCorrelationMeterWnd, CWnd)

BEGIN_MESSAGE_MAP(CCorrelationMeterWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

constexpr Gdiplus::ARGB kTrack = 0xFF14181E;
constexpr Gdiplus::ARGB kCorrelationTrackEdge = 0x2EF0F4F8;
constexpr Gdiplus::ARGB kCentreMark = 0x46EC9C62;
constexpr Gdiplus::ARGB kOutOfPhaseReading = 0xE6FF7070;
constexpr Gdiplus::ARGB kWideReading = 0xE6FFC278;
constexpr Gdiplus::ARGB kCorrelatedReading = 0xE6A2E484;
constexpr Gdiplus::ARGB kReadingText = 0xE8F0F4F8;

constexpr std::size_t kLeastFrames = 64;
constexpr double kSilence = 1e-12;

// Chooses by sign and strength: any value below 0 gets the out-of-phase colour, 0 up to but not
// including 0.35 gets the wide colour, and 0.35 and above gets the correlated colour.
Gdiplus::ARGB ValueColour(double correlation)
{
    if (correlation < 0)
    {
        return kOutOfPhaseReading;
    }
    return correlation < 0.35 ? kWideReading : kCorrelatedReading;
}

} // namespace

// The normalised cross-product of the two channels, sum(L*R) / sqrt(sum(L*L) * sum(R*R)).
// Identical channels give 1, and a channel against its own inverse gives -1. Frames are read as
// interleaved pairs, with left at 2*frame and right at 2*frame + 1. With no audio, an empty window
// or a silent channel it reports 1, the fully correlated end of the scale.
double CorrelationAt(const AudioBuffer& audio, double cursorSec, double windowSec)
{
    if (!HasAudio(audio))
    {
        return 1.0;
    }
    const FrameRange range =
        CentredWindow(audio, cursorSec, WindowFrames(audio, windowSec, kLeastFrames));
    if (range.begin >= range.end)
    {
        return 1.0;
    }
    double sumLL = 0.0;
    double sumRR = 0.0;
    double sumLR = 0.0;
    for (std::size_t frame = range.begin; frame < range.end; ++frame)
    {
        const double left = Finite(audio.samples[2 * frame]);
        const double right = Finite(audio.samples[2 * frame + 1]);
        sumLL += left * left;
        sumRR += right * right;
        sumLR += left * right;
    }
    if (sumLL <= kSilence || sumRR <= kSilence)
    {
        return 1.0; // a silent channel has no phase to compare
    }
    const double norm = std::sqrt(sumLL * sumRR);
    // A norm that is not above the bound, NaN included, also reports 1.
    if (!(norm > kSilence))
    {
        return 1.0;
    }
    // The clamp keeps rounding from pushing the ratio just past -1 or +1.
    return std::clamp(sumLR / norm, -1.0, 1.0);
}

BOOL CCorrelationMeterWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreateGraphWindow(*this, parent, rect, id, L"BrimvaleCorrelationMeterWnd");
}

double CCorrelationMeterWnd::ComputeCorrelation() const
{
    return CorrelationAt(audio, cursorSec, windowSec);
}

void CCorrelationMeterWnd::FeedChanged()
{
    correlation = ComputeCorrelation();
}

CCorrelationMeterWnd::State CCorrelationMeterWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.correlation = correlation;
    state.playing = playing;
    return state;
}

void CCorrelationMeterWnd::OnPaint()
{
    PaintGraph(*this);
}

void CCorrelationMeterWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    PaintGraphBackground(graphics, RECT{0, 0, state.size.cx, state.size.cy});
    DrawGraphTitle(graphics, L"Correlation", Gdiplus::PointF(18, 10));
    wchar_t reading[32];
    std::swprintf(reading, 32, L"%.2f", state.correlation);
    DrawControlTextAt(graphics, reading, {16, Gdiplus::FontStyleBold}, kReadingText,
                      Gdiplus::PointF(18, 26));

    // The track spans the client width less 18 px on each side, but it never narrows below 120 px.
    const int width = std::max(state.size.cx - 36, 120);
    const Gdiplus::SolidBrush track{Gdiplus::Color(kTrack)};
    graphics.FillRectangle(&track, 18.0f, 70.0f, REAL(width), 16.0f);
    const Gdiplus::Pen trackEdge(Gdiplus::Color(kCorrelationTrackEdge), 1.0f);
    graphics.DrawRectangle(&trackEdge, 18.0f, 70.0f, REAL(width), 16.0f);

    const REAL centre = REAL(18 + width / 2);
    const Gdiplus::Pen centreMark(Gdiplus::Color(kCentreMark), 1.0f);
    graphics.DrawLine(&centreMark, centre, 64.0f, centre, 92.0f);

    const Gdiplus::Color colour(ValueColour(state.correlation));
    // Maps -1..+1 onto the track. With width 200, a reading of 0.5 lands at 18 + 200 * 1.5 / 2 =
    // 168, -1 lands at the left edge 18, and +1 lands at 218.
    const REAL marker = REAL(18 + width * (state.correlation + 1) / 2);
    // The translucent fill joins the centre mark to the marker and is stronger while playing. A
    // marker within half a pixel of the centre gets no fill.
    if (std::fabs(marker - centre) > 0.5f)
    {
        const Gdiplus::SolidBrush fill(Gdiplus::Color(state.playing ? 0x40 : 0x26, colour.GetR(),
                                                      colour.GetG(), colour.GetB()));
        graphics.FillRectangle(&fill, std::min(marker, centre), 70.0f, std::fabs(marker - centre),
                               16.0f);
    }
    const Gdiplus::Pen markerPen(colour, 2.0f);
    graphics.DrawLine(&markerPen, marker, 68.0f, marker, 88.0f);

    DrawGraphSmallText(graphics, L"-1", Gdiplus::PointF(18, 90));
    DrawGraphSmallText(graphics, L"0", Gdiplus::PointF(centre - 3, 90));
    DrawGraphSmallText(graphics, L"+1", Gdiplus::PointF(REAL(18 + width - 14), 90));
}
