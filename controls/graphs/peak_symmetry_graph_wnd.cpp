/*
 * Draws how far the mid signal, the average of left and right, swings above and below zero over
 * the window around the cursor. The two swings appear as traces mirrored about a centre line, with
 * a readout of how lopsided the peaks are. PeakSymmetryColumns splits the window into columns and
 * keeps each column's largest positive and negative excursion. GetState recomputes them on every
 * request, sized to the plot width Draw will use, and PeakAsymmetry reduces them to one number.
 */
#include "controls/graphs/peak_symmetry_graph_wnd.h"

#include "controls/base/client_state.h"
#include "controls/graphs/graph_window.h"
#include "controls/graphs/graph_feed.h"
#include "controls/graphs/graph_look.h"
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <cwchar>

IMPLEMENT_DYNAMIC(CPeakSymmetryGraphWnd, CWnd)

BEGIN_MESSAGE_MAP(CPeakSymmetryGraphWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

constexpr std::size_t kSymmetryLeastFrames = 256;
constexpr double kSymmetrySilentPeak = 1e-5;
constexpr Gdiplus::ARGB kPositive = 0xD6FF7C7C;
constexpr Gdiplus::ARGB kNegative = 0xD666D2FF;

// Gives 0 for an empty list, so an empty column set reads as silence.
double Largest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void DrawTrace(Gdiplus::Graphics& graphics, const std::vector<Gdiplus::PointF>& points,
               Gdiplus::ARGB colour)
{
    if (points.size() >= 2)
    {
        const Gdiplus::Pen pen{Gdiplus::Color(colour), 1.6f};
        graphics.DrawCurve(&pen, points.data(), int(points.size()), 0.28f);
    }
}

} // namespace

PeakColumns PeakSymmetryColumns(const AudioBuffer& audio, double cursorSec, double windowSec,
                                int plotWidth)
{
    PeakColumns columns;
    if (!HasAudio(audio))
    {
        return columns;
    }
    const std::size_t frames = WindowFrames(audio, windowSec, kSymmetryLeastFrames);
    // Half the window goes on each side of the cursor frame, cut at the ends of the buffer.
    const FrameRange range = SymmetricWindow(audio, cursorSec, frames / 2);
    // The window holds every frame from its first to its last.
    const std::size_t n = std::max<std::size_t>(range.size(), 1);
    // One column per 4 px of plot, at least 24, and never more columns than frames. A 400 px plot
    // gives 100 columns, and an empty range gives one column of zeros.
    const std::size_t count =
        std::min<std::size_t>(n, std::max<std::size_t>(24, std::max(plotWidth, 0) / 4));
    columns.posPeak.assign(count, 0.0);
    columns.negPeak.assign(count, 0.0);
    for (std::size_t j = 0; j < range.size(); ++j)
    {
        const std::size_t frame = range.begin + j;
        // Spreads frames evenly over the columns. With 5760 frames and 100 columns, frames 0..57
        // go to column 0 and frame 58 goes to column 1.
        const std::size_t k = j * count / n;
        const double mid =
            (Finite(audio.samples[2 * frame]) + Finite(audio.samples[2 * frame + 1])) / 2;
        // Positive and negative swings are kept apart as magnitudes, both starting from 0.
        columns.posPeak[k] = std::max(columns.posPeak[k], std::max(mid, 0.0));
        columns.negPeak[k] = std::max(columns.negPeak[k], std::max(-mid, 0.0));
    }
    return columns;
}

double PeakAsymmetry(const PeakColumns& columns)
{
    const double positive = Largest(columns.posPeak);
    const double negative = Largest(columns.negPeak);
    // Gives +1 with only positive peaks, -1 with only negative peaks and 0 when they are equal;
    // peaks of 0.8 and 0.4 give 0.4 / 1.2 = 0.33. Totals at or below 1e-6 read as 0.
    return positive + negative > 1e-6 ? (positive - negative) / (positive + negative) : 0.0;
}

BOOL CPeakSymmetryGraphWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreateGraphWindow(*this, parent, rect, id, L"BrimvalePeakSymmetryGraphWnd");
}

CPeakSymmetryGraphWnd::State CPeakSymmetryGraphWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.windowSec = windowSec;
    state.hasAudio = HasAudio(audio);
    const PeakColumns columns =
        PeakSymmetryColumns(audio, cursorSec, windowSec, state.size.cx - 36);
    state.posPeak = columns.posPeak;
    state.negPeak = columns.negPeak;
    return state;
}

void CPeakSymmetryGraphWnd::OnPaint()
{
    PaintGraph(*this);
}

void CPeakSymmetryGraphWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const int right = state.size.cx;
    const int bottom = state.size.cy;
    PaintGraphBackground(graphics, RECT{0, 0, right, bottom});
    wchar_t title[64];
    std::swprintf(title, 64, L"Peak Symmetry  %.0f ms", state.windowSec * 1000);
    DrawGraphTitle(graphics, title, Gdiplus::PointF(18, 10));

    const Gdiplus::Pen positiveLegend(Gdiplus::Color(kPositive), 1.6f);
    graphics.DrawLine(&positiveLegend, 18.0f, 31.0f, 32.0f, 31.0f);
    DrawGraphSmallText(graphics, L"+ Peaks", Gdiplus::PointF(37, 25));
    const Gdiplus::Pen negativeLegend(Gdiplus::Color(kNegative), 1.6f);
    graphics.DrawLine(&negativeLegend, 18.0f, 43.0f, 32.0f, 43.0f);
    DrawGraphSmallText(graphics, L"- Peaks", Gdiplus::PointF(37, 37));

    const int plotWidth = (right - 18) - 18;
    const int plotHeight = (bottom - 18) - 54;
    // The midpoint of the plot, whose top is 54 and whose bottom is the client height less 18.
    const REAL middle = REAL((bottom + 36) / 2);
    const Gdiplus::Pen frame(Gdiplus::Color(kGraphPlotFrame), 1.0f);
    graphics.DrawRectangle(&frame, 18.0f, 54.0f, REAL(plotWidth), REAL(plotHeight));
    const Gdiplus::Pen guide(Gdiplus::Color(kGraphGuide), 1.0f);
    graphics.DrawLine(&guide, 18.0f, middle, REAL(right - 18), middle);
    if (!state.hasAudio || state.posPeak.empty())
    {
        return;
    }

    const PeakColumns columns{state.posPeak, state.negPeak};
    // Both traces share one scale, the larger of the two peaks, so their heights stay comparable.
    // Near silence keeps a scale of 1.
    double peak = std::max(Largest(columns.posPeak), Largest(columns.negPeak));
    if (peak < kSymmetrySilentPeak)
    {
        peak = 1.0;
    }
    const std::size_t count = columns.posPeak.size();
    std::vector<Gdiplus::PointF> upper;
    std::vector<Gdiplus::PointF> lower;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Columns spread from the left edge to the right edge of the plot, and a single column
        // sits at the left edge.
        const REAL x = count == 1 ? 18.0f : REAL(18 + double(i) / double(count - 1) * plotWidth);
        // A column at the scale peak reaches 44% of the plot height from the middle, short of the
        // frame.
        upper.emplace_back(x, REAL(middle - columns.posPeak[i] / peak * 0.44 * plotHeight));
        lower.emplace_back(x, REAL(middle + columns.negPeak[i] / peak * 0.44 * plotHeight));
    }
    DrawTrace(graphics, upper, kPositive);
    DrawTrace(graphics, lower, kNegative);

    wchar_t readout[48];
    std::swprintf(readout, 48, L"Asymmetry %.2f", PeakAsymmetry(columns));
    // The readout is computed from the same columns the traces show.
    DrawGraphSmallText(graphics, readout, Gdiplus::PointF(18, REAL(bottom - 33)));
}
