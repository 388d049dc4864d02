/*
 * Paints a half-disc with the stereo image of the window around the cursor for the source and the
 * processed audio, and two needles for the processed audio's Highs and Mids balance. The setters
 * store buffers, cursor and window length, then repaint. Each paint builds a State through
 * GetState and stores its widened needle ranges with KeepHeldRanges. It then hands the State to
 * the static Draw, which reads no window members. The held ranges keep growing until a differing
 * processed buffer or a new window length resets them.
 */
#include "controls/graphs/stereo_field_graph_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/graphs/graph_feed.h"
#include "controls/graphs/graph_look.h"
#include "controls/graphs/graph_window.h"
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CStereoFieldGraphWnd, CWnd)

BEGIN_MESSAGE_MAP(CStereoFieldGraphWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::PointF;
using Gdiplus::REAL;

constexpr Gdiplus::ARGB kHighsLegend = 0xD0FFC278;
constexpr Gdiplus::ARGB kMidsLegend = 0xD0A2E484;
constexpr Gdiplus::ARGB kHalfCircle = 0x40C8CED6;
constexpr Gdiplus::ARGB kBaseLine = 0x1CB4BAC4;
constexpr Gdiplus::ARGB kCentreDot = 0xDC8EE4FF;

// The two bands whose balance the needles show, in Hz (Highs has no upper
// edge: both its filters sit at 2400 Hz).
constexpr double kHighsLowHz = 2400;
constexpr double kHighsHighHz = 0;
constexpr double kMidsLowHz = 350;
constexpr double kMidsHighHz = 2400;

// Below this peak the fields are drawn at their raw size instead of being scaled to the rim.
constexpr double kSmallestPeak = 0.001;
// The narrowest pie drawn for a held range, so a range collapsed to one value still shows.
constexpr REAL kLeastPieDegrees = 4;

struct FieldLook
{
    Gdiplus::ARGB fill;
    Gdiplus::ARGB line;
    REAL lineWidth;
};
constexpr FieldLook kProcessedLook{0x4EEA5476, 0xDAFF5C7E, 1.6f};
constexpr FieldLook kSourceLook{0x483EAEEC, 0xDC48C2FF, 1.4f};

struct IndicatorLook
{
    Gdiplus::ARGB fill;
    Gdiplus::ARGB range;
    Gdiplus::ARGB needle;
};
constexpr IndicatorLook kHighsLook{0x32FFB060, 0xBCFFC278, 0xE4FFE8BC};
constexpr IndicatorLook kMidsLook{0x3260CCA6, 0xD0A2E484, 0xF0D8F4C4};

struct Centre
{
    REAL x;
    REAL y;

    // The point `radius` away in the direction of `radians` (counter-clockwise
    // from the right, the screen's y running down).
    PointF At(double radians, double radius) const
    {
        return PointF(REAL(x + std::cos(radians) * radius), REAL(y - std::sin(radians) * radius));
    }
};

// A balance from -1 (left) to +1 (right) as an angle: left, up, right.
double BalanceRadians(double balance)
{
    // e.g. -1 gives pi, 0 gives pi / 2 and +1 gives 0.
    return std::numbers::pi - (balance + 1) / 2 * std::numbers::pi;
}

// The same direction in the drawing library's degrees (clockwise from the right).
REAL BalanceDegrees(double balance)
{
    // e.g. -1 gives 180, 0 gives 270 and +1 gives 360, the same three directions as
    // BalanceRadians.
    return REAL((balance + 1) * 90 + 180);
}

// A pen whose joins are rounded.
struct RoundPen : Gdiplus::Pen
{
    RoundPen(Gdiplus::ARGB colour, REAL width) : Gdiplus::Pen(Gdiplus::Color(colour), width)
    {
        SetLineJoin(Gdiplus::LineJoinRound);
    }
};

void DrawLegend(Gdiplus::Graphics& graphics)
{
    const Gdiplus::Pen highs(Gdiplus::Color(kHighsLegend), 1.6f);
    graphics.DrawLine(&highs, 20.0f, 33.0f, 34.0f, 33.0f);
    DrawGraphSmallText(graphics, L"Highs", PointF(39, 28));
    const Gdiplus::Pen mids(Gdiplus::Color(kMidsLegend), 1.6f);
    graphics.DrawLine(&mids, 20.0f, 45.0f, 34.0f, 45.0f);
    DrawGraphSmallText(graphics, L"Mids", PointF(39, 40));
}

void DrawGrid(Gdiplus::Graphics& graphics, Centre centre, int radius)
{
    const REAL r = REAL(radius);
    const Gdiplus::Pen circle(Gdiplus::Color(kHalfCircle), 1.2f);
    // Starting at 180 degrees and sweeping 180 clockwise draws the upper half of the circle.
    graphics.DrawArc(&circle, centre.x - r, centre.y - r, 2 * r, 2 * r, 180.0f, 180.0f);
    const Gdiplus::Pen spoke(Gdiplus::Color(kGraphGuide), 1.0f);
    // Spokes halfway left, halfway right and straight up.
    for (const double degrees : {135.0, 45.0, 90.0})
    {
        const PointF end = centre.At(degrees / 180 * std::numbers::pi, r);
        graphics.DrawLine(&spoke, centre.x, centre.y, end.X, end.Y);
    }
    const Gdiplus::Pen base(Gdiplus::Color(kBaseLine), 1.0f);
    graphics.DrawLine(&base, centre.x - r, centre.y, centre.x + r, centre.y);
    const Gdiplus::SolidBrush dot{Gdiplus::Color(kCentreDot)};
    graphics.FillEllipse(&dot, centre.x - 2, centre.y - 2, 4.0f, 4.0f);
}

void DrawField(Gdiplus::Graphics& graphics, Centre centre, const PolarDistribution& bins,
               double scale, const FieldLook& look)
{
    // The centre, one point per bin, then the centre again, so the filled polygon closes through
    // the centre.
    std::vector<PointF> fan;
    fan.reserve(kStereoFieldBins + 2);
    fan.emplace_back(centre.x, centre.y);
    constexpr double kLast = double(kStereoFieldBins - 1);
    for (std::size_t k = 0; k < kStereoFieldBins; ++k)
    {
        // Bin 0 lies at pi (left) and the last bin at 0 (right), as StereoPolarDistribution puts
        // left-only frames in bin 0.
        fan.push_back(
            centre.At(std::numbers::pi - double(k) / kLast * std::numbers::pi, bins[k] * scale));
    }
    fan.emplace_back(centre.x, centre.y);
    const Gdiplus::SolidBrush fill(Gdiplus::Color(look.fill));
    graphics.FillPolygon(&fill, fan.data(), int(fan.size()));
    const RoundPen line(look.line, look.lineWidth);
    // The outline skips both centre points, so only the edge across the bins is stroked, not the
    // sides back to the centre.
    graphics.DrawLines(&line, fan.data() + 1, int(kStereoFieldBins));
}

void DrawIndicator(Gdiplus::Graphics& graphics, Centre centre,
                   const CStereoFieldGraphWnd::Indicator& indicator, double radius,
                   const IndicatorLook& look)
{
    const REAL r = REAL(radius);
    const REAL loDegrees = BalanceDegrees(indicator.range.min);
    const REAL hiDegrees = BalanceDegrees(indicator.range.max);
    // Starting at the smaller angle keeps the sweep positive whichever way min and max lie.
    const REAL start = std::min(loDegrees, hiDegrees);
    const REAL sweep = std::max(std::fabs(hiDegrees - loDegrees), kLeastPieDegrees);
    const Gdiplus::RectF circle(centre.x - r, centre.y - r, 2 * r, 2 * r);
    const Gdiplus::SolidBrush fill(Gdiplus::Color(look.fill));
    graphics.FillPie(&fill, circle, start, sweep);

    const RoundPen range(look.range, 1.7f);
    // A line from the centre to each end of the held range, then the arc between them, outlines
    // the pie.
    for (const float end : {indicator.range.min, indicator.range.max})
    {
        const PointF tip = centre.At(BalanceRadians(end), radius);
        graphics.DrawLine(&range, centre.x, centre.y, tip.X, tip.Y);
    }
    graphics.DrawArc(&range, circle, start, sweep);

    const RoundPen needle(look.needle, 1.3f);
    const PointF tip = centre.At(BalanceRadians(indicator.mean), radius);
    graphics.DrawLine(&needle, centre.x, centre.y, tip.X, tip.Y);
}

// The needle of one band for this paint, widening what `held` keeps.
CStereoFieldGraphWnd::Indicator IndicatorOf(const AudioBuffer& audio, double cursorSec,
                                            double windowSec, double lowHz, double highHz,
                                            HeldRange held)
{
    CStereoFieldGraphWnd::Indicator indicator;
    const BandBalance balance = StereoBandBalance(audio, cursorSec, windowSec, lowHz, highHz);
    if (balance.valid)
    {
        indicator.shown = true;
        indicator.mean = balance.mean;
        // held is a copy, so the widened range lives only in the returned Indicator until
        // KeepHeldRanges stores it.
        indicator.range = Widened(held, balance.mean);
    }
    return indicator;
}

} // namespace

BOOL CStereoFieldGraphWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreateGraphWindow(*this, parent, rect, id, L"BrimvaleStereoFieldGraphWnd");
}

void CStereoFieldGraphWnd::SetSourceAudio(const AudioBuffer& audio)
{
    // A new source buffer leaves the held ranges alone, since the needles are measured from the
    // processed audio only.
    if (!SameAudio(*sourceAudio, audio))
    {
        sourceAudio = std::make_shared<const AudioBuffer>(audio);
        Repaint();
    }
}

void CStereoFieldGraphWnd::SetProcessedAudio(const AudioBuffer& audio)
{
    if (!SameAudio(*processedAudio, audio))
    {
        processedAudio = std::make_shared<const AudioBuffer>(audio);
        // Ranges held for the old processed buffer would not describe the new one.
        ResetHeldRanges();
        Repaint();
    }
}

void CStereoFieldGraphWnd::SetSourceAudio(SharedAudio audio)
{
    // An equal buffer is taken too, without a repaint, so that the one shared
    // buffer is all that stays in memory.
    audio = ShareAudio(std::move(audio));
    // Both a different pointer and different content are needed, so a new pointer to equal audio
    // is stored without a repaint.
    const bool changed = audio != sourceAudio && !SameAudio(*sourceAudio, *audio);
    sourceAudio = std::move(audio);
    if (changed)
    {
        Repaint();
    }
}

void CStereoFieldGraphWnd::SetProcessedAudio(SharedAudio audio)
{
    audio = ShareAudio(std::move(audio));
    const bool changed = audio != processedAudio && !SameAudio(*processedAudio, *audio);
    processedAudio = std::move(audio);
    if (changed)
    {
        ResetHeldRanges();
        Repaint();
    }
}

void CStereoFieldGraphWnd::SetWindowSeconds(double seconds)
{
    // An unchanged or rejected length keeps the ranges and skips the repaint.
    if (!TakeWindowSeconds(windowSec, seconds))
    {
        return;
    }
    ResetHeldRanges();
    Repaint();
}

void CStereoFieldGraphWnd::SetCursor(double seconds)
{
    if (!std::isnan(seconds))
    {
        cursorSec = std::max(0.0, seconds);
        Repaint();
    }
}

void CStereoFieldGraphWnd::SetPlaying(bool play)
{
    playing = play;
    Repaint();
}

void CStereoFieldGraphWnd::ResetHeldRanges()
{
    highsHeld = false;
    highsMin = highsMax = 0.0f;
    midsHeld = false;
    midsMin = midsMax = 0.0f;
}

void CStereoFieldGraphWnd::Repaint()
{
    RepaintGraph(*this);
}

CStereoFieldGraphWnd::State CStereoFieldGraphWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.windowSec = windowSec;
    // Two samples, one interleaved stereo frame, are the least StereoPolarDistribution analyses.
    state.hasSource = sourceAudio->samples.size() >= 2;
    state.hasProcessed = processedAudio->samples.size() >= 2;
    state.source = StereoPolarDistribution(*sourceAudio, cursorSec, windowSec);
    state.processed = StereoPolarDistribution(*processedAudio, cursorSec, windowSec);
    // Both needles read the processed audio, each widening a copy of its own held range.
    state.highs = IndicatorOf(*processedAudio, cursorSec, windowSec, kHighsLowHz, kHighsHighHz,
                              HeldRange{highsHeld, highsMin, highsMax});
    state.mids = IndicatorOf(*processedAudio, cursorSec, windowSec, kMidsLowHz, kMidsHighHz,
                             HeldRange{midsHeld, midsMin, midsMax});
    return state;
}

void CStereoFieldGraphWnd::KeepHeldRanges(const State& state)
{
    // The same test Draw makes, so ranges are kept only on paints that draw the needles.
    if (FieldRadius(state.size) <= 20)
    {
        return; // the needles were not drawn
    }
    if (state.highs.shown)
    {
        // A band not shown on this paint keeps its held range as it was.
        highsHeld = true;
        highsMin = state.highs.range.min;
        highsMax = state.highs.range.max;
    }
    if (state.mids.shown)
    {
        midsHeld = true;
        midsMin = state.mids.range.min;
        midsMax = state.mids.range.max;
    }
}

void CStereoFieldGraphWnd::OnPaint()
{
    PaintDoubleBuffered(*this,
                        [this](Gdiplus::Graphics& graphics, const RECT& client)
                        {
                            State state = GetState();
                            // The size comes from the client rect the paint hands over, replacing
                            // the one GetState read.
                            state.size = CSize(client.right, client.bottom);
                            // Stored before drawing, so the next paint widens from the ranges this
                            // one shows.
                            KeepHeldRanges(state);
                            Draw(graphics, state);
                        });
}

int CStereoFieldGraphWnd::FieldRadius(CSize size)
{
    // e.g. a 300 x 200 client gives min(132, 124) = 124; with the centre 40 pixels above the
    // bottom, the height term keeps the rim at least 36 pixels below the top.
    return std::min((size.cx - 36) / 2, size.cy - 76);
}

void CStereoFieldGraphWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const int width = state.size.cx;
    const int height = state.size.cy;
    PaintGraphBackground(graphics, RECT{0, 0, width, height});
    wchar_t title[64];
    std::swprintf(title, 64, L"Stereo Field  %.0f ms", state.windowSec * 1000);
    DrawControlText(graphics, title, {11}, kGraphTitleText,
                    Gdiplus::RectF(20, 10, REAL(width - 40), 20), Gdiplus::StringAlignmentNear,
                    Gdiplus::StringAlignmentNear);
    DrawLegend(graphics);

    const int radius = FieldRadius(state.size);
    if (radius <= 20)
    {
        return;
    }
    const Centre centre{REAL(width / 2), REAL(height - 40)};
    DrawGrid(graphics, centre, radius);

    double peak = 0.0;
    // One peak over both fields, so both are drawn to the same scale and the louder reaches the
    // rim.
    for (const PolarDistribution* bins : {&state.source, &state.processed})
    {
        peak = std::max(peak, *std::max_element(bins->begin(), bins->end()));
    }
    // e.g. a peak of 0.5 at radius 124 gives 248 pixels per unit of level.
    const double scale = radius / (peak > kSmallestPeak ? peak : 1.0);
    if (state.hasProcessed)
    {
        // The processed field goes first and the source is drawn over it.
        DrawField(graphics, centre, state.processed, scale, kProcessedLook);
    }
    if (state.hasSource)
    {
        DrawField(graphics, centre, state.source, scale, kSourceLook);
    }
    if (state.highs.shown)
    {
        // Highs on the outer ring, 4 pixels inside the rim; Mids inside at 58 percent of the
        // radius.
        DrawIndicator(graphics, centre, state.highs, radius - 4, kHighsLook);
    }
    if (state.mids.shown)
    {
        DrawIndicator(graphics, centre, state.mids, 0.58 * radius, kMidsLook);
    }
}
