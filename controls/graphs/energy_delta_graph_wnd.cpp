/*
 * Draws one bar per frequency band for the window around the cursor, in one of two modes chosen by
 * the bars it is given. In delta mode, bars rise above or fall below a centre line by how much the
 * processing raised or lowered each band; in profile mode, they stand on a floor line by level.
 * GetState asks EnergyBarsOf for fresh bars from both buffers on every call, so each paint
 * analyses the window again. Draw then works from the State alone.
 */
#include "controls/graphs/energy_delta_graph_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/graphs/analysis_graph_base.h"
#include "controls/graphs/graph_feed.h"
#include "controls/graphs/graph_look.h"
#include "controls/graphs/graph_window.h"
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CEnergyDeltaGraphWnd, CWnd)

BEGIN_MESSAGE_MAP(CEnergyDeltaGraphWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::ARGB;
using Gdiplus::PointF;
using Gdiplus::REAL;
using Gdiplus::RectF;

constexpr ARGB kEnergyBackgroundTop = 0xFF0C0E12;
constexpr ARGB kEnergyBackgroundBottom = 0xFF121217;
constexpr ARGB kEnergyBaseline = 0x4EFFFFFF;
constexpr ARGB kGridLine = 0x12DCE0E6;
constexpr ARGB kEnergyBandLabel = 0x96BABEC4;

// Below this largest delta the scale stays at 3 dB, so small wobbles stay small.
constexpr double kLeastDeltaScaleDb = 0.5;
constexpr double kQuietDeltaScaleDb = 3;

constexpr ARGB kRaised = 0xDB516F;  // a band the processing made louder
constexpr ARGB kLowered = 0x4B8CBA; // and quieter; also the Profile bars

// The plot rectangle in client pixels, lying between the title and the frequency labels.
struct EnergyPlot
{
    REAL left;
    REAL top;
    REAL width;
    REAL height;
};

// How a bar is painted: a vertical gradient from its top to its bottom edge,
// an optional soft line down its middle, an outline.
struct BarLook
{
    ARGB topFill;
    ARGB bottomFill;
    ARGB core; // 0: none
    ARGB outline;
    REAL outlineWidth;
};

// The delta look of a band colour: the same colour at different alphas for the two gradient ends,
// the core line and the outline.
constexpr BarLook DeltaLook(ARGB rgb)
{
    return {WithAlpha(rgb, 0xC4), WithAlpha(rgb, 0x5C), WithAlpha(rgb, 0x26), WithAlpha(rgb, 0xD6),
            1.2f};
}
constexpr BarLook kEnergyProfileLook{WithAlpha(kLowered, 0xC4), WithAlpha(kLowered, 0x48), 0,
                                     WithAlpha(kLowered, 0xCE), 1.1f};

// A bar of no height draws nothing, not even its outline: it would leave a
// line on the baseline for a band that did not change.
void DrawBar(Gdiplus::Graphics& graphics, REAL x, REAL width, REAL top, REAL bottom,
             const BarLook& look)
{
    // The negated test also turns away a NaN edge.
    if (!(bottom > top))
    {
        return;
    }
    const Gdiplus::LinearGradientBrush fill(PointF(0, top), PointF(0, bottom),
                                            Gdiplus::Color(look.topFill),
                                            Gdiplus::Color(look.bottomFill));
    graphics.FillRectangle(&fill, x, top, width, bottom - top);
    // A core of 0 means no core line, which is what the profile look uses.
    if (look.core != 0)
    {
        const Gdiplus::Pen core(Gdiplus::Color(look.core), 4.0f);
        graphics.DrawLine(&core, x + width / 2, top, x + width / 2, bottom);
    }
    const Gdiplus::Pen outline(Gdiplus::Color(look.outline), look.outlineWidth);
    graphics.DrawRectangle(&outline, x, top, width, bottom - top);
}

// Labels sit under the centres of slots 0, 3, 7, 11 and 16, each in a 48 px box 4 px below the
// plot.
void DrawFrequencyLabels(Gdiplus::Graphics& graphics, const EnergyPlot& plot, REAL slot)
{
    const struct
    {
        int slot;
        const wchar_t* text;
    } labels[] = {{0, L"40"}, {3, L"120"}, {7, L"500"}, {11, L"2k"}, {16, L"10k"}};
    for (const auto& label : labels)
    {
        const REAL x = plot.left + (REAL(label.slot) + 0.5f) * slot;
        DrawControlText(graphics, label.text, {9}, kEnergyBandLabel,
                        RectF(x - 24, plot.top + plot.height + 4, 48, 14));
    }
}

} // namespace

BOOL CEnergyDeltaGraphWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreateGraphWindow(*this, parent, rect, id, L"BrimvaleEnergyDeltaGraphWnd");
}

CEnergyDeltaGraphWnd::State CEnergyDeltaGraphWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.bars = EnergyBarsOf(*sourceAudio, *processedAudio, cursorSec, windowSec);
    return state;
}

void CEnergyDeltaGraphWnd::OnPaint()
{
    PaintGraph(*this);
}

void CEnergyDeltaGraphWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const REAL width = REAL(state.size.cx);
    const REAL height = REAL(state.size.cy);
    PaintGraphBackground(graphics, RECT{0, 0, state.size.cx, state.size.cy}, kEnergyBackgroundTop,
                         kEnergyBackgroundBottom);

    const EnergyBars& bars = state.bars;
    CString title;
    title.Format(L"Energy  %ls", bars.delta ? L"Delta" : L"Profile");
    DrawControlText(graphics, title, {11}, kGraphTitleText, RectF(20, 10, width - 40, 20),
                    Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear);

    // Leaves 18 px margins at the sides, 30 px for the title above and 44 px for the labels below,
    // so a 400 x 300 client gives a 364 x 226 plot.
    const EnergyPlot plot{18, 30, (width - 18) - 18, (height - 44) - 30};
    // Too small to read bars in, so only the background and title are painted.
    if (plot.width < 140 || plot.height < 90)
    {
        return;
    }
    const REAL bottom = plot.top + plot.height;
    // Delta bars grow both ways from the plot's middle, while profile bars grow upwards from 8 px
    // above its bottom.
    const REAL y0 = bars.delta ? plot.top + 0.5f * plot.height : bottom - 8;
    const double scaleDb = bars.scaleDb > kLeastDeltaScaleDb ? bars.scaleDb : kQuietDeltaScaleDb;
    // The scale value reaches 34% of the plot height from the baseline. With a 200 px plot and a 6
    // dB scale that is 11.33 px per dB, so a 6 dB band is 68 px tall. A scale of 0.5 dB or less
    // switches to 3 dB, so a 0.4 dB change draws about 9 px instead of filling the range.
    const double pixelsPerDb = 0.34 * plot.height / scaleDb;

    const Gdiplus::Pen baseline(Gdiplus::Color(kEnergyBaseline), 1.0f);
    graphics.DrawLine(&baseline, plot.left, y0, plot.left + plot.width, y0);
    const Gdiplus::Pen grid(Gdiplus::Color(kGridLine), 1.0f);
    // Five grid lines at quarters of the height, including the top and bottom edges.
    for (int j = 0; j <= 4; ++j)
    {
        const REAL y = plot.top + REAL(j) * 0.25f * plot.height;
        graphics.DrawLine(&grid, plot.left, y, plot.left + plot.width, y);
    }

    const REAL slot = plot.width / REAL(kEnergyBands);
    // Bars leave a 6 px gap in slots wider than 6 px and 30% of the slot in narrower ones, and are
    // centred in their slot.
    const REAL bar = slot > 6 ? slot - 6 : 0.7f * slot;
    for (std::size_t j = 0; j < kEnergyBands; ++j)
    {
        const REAL x = plot.left + REAL(j) * slot + (slot - bar) / 2;
        const double value = bars.values[j];
        if (bars.delta)
        {
            const REAL extent = REAL(std::fabs(value) * pixelsPerDb);
            // A band at exactly 0 gives a bar of no height, which DrawBar skips.
            if (value >= 0)
            {
                DrawBar(graphics, x, bar, y0 - extent, y0, DeltaLook(kRaised));
            }
            else
            {
                DrawBar(graphics, x, bar, y0, y0 + extent, DeltaLook(kLowered));
            }
        }
        else
        {
            // -60 dB and below draws empty, and 0 dB and above fills 76% of the plot height. -30
            // dB gives 0.5, a bar 38% of the height.
            const double filled = std::clamp((value + 60) / 60, 0.0, 1.0);
            DrawBar(graphics, x, bar, REAL(y0 - filled * 0.76 * plot.height), y0,
                    kEnergyProfileLook);
        }
    }
    DrawFrequencyLabels(graphics, plot, slot);
}
