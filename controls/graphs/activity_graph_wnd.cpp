/*
 * Draws an activity graph of source and processed audio: two mirrored envelopes, optional limiter
 * and dynamics traces, a cursor band, a legend and a time axis. Both audio setters store their
 * buffer, rerun AnalyseActivity over both buffers and repaint. The cursor and playing setters
 * repaint only when their value changes. GetState copies the size, analysis results, cursor and
 * playing flag into a State, and the static Draw renders from that State alone. Draw lays out the
 * plot rectangle, then layers the grid, traces, envelopes, centre line, cursor, scale, legend and
 * axis in that order.
 */
#include "controls/graphs/activity_graph_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/graphs/graph_feed.h"
#include "controls/graphs/graph_look.h"
#include "controls/graphs/graph_window.h"
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <utility>

IMPLEMENT_DYNAMIC(CActivityGraphWnd, CWnd)

BEGIN_MESSAGE_MAP(CActivityGraphWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::ARGB;
using Gdiplus::PointF;
using Gdiplus::REAL;
using Gdiplus::RectF;

constexpr ARGB kActivityBackgroundBottom = 0xFF141218; // under the shared top
constexpr ARGB kPanelTop = 0xFF1A1A20;
constexpr ARGB kPanelBottom = 0xFF0E0F14;
constexpr ARGB kPanelOutline = 0xFF32343E;
constexpr ARGB kLevelLine = 0x16D2D6DC;
constexpr ARGB kTimeLine = 0x22D2D6DC;
constexpr ARGB kActivityCentreLine = 0x3CB4C3D2;
constexpr ARGB kPointCore = 0xF0FFF8EB;
constexpr ARGB kCursorGlow = 0x00FCE2B0; // lit to its middle
constexpr ARGB kCursorHalo = 0xFFF4E4BA; // held fainter while still
constexpr ARGB kCursorLine = 0xFFFFF2D8;
constexpr ARGB kLegendBackdrop = 0x32181C22;
constexpr ARGB kLevelLabel = 0x6CC8D0DA;
constexpr ARGB kSourceLegend = 0xBE4B8CBA;
constexpr ARGB kProcessedLegend = 0xD2DB516F;
constexpr ARGB kLimiterLegend = 0xDCFFC828;
constexpr ARGB kDynamicsLegend = 0xD29678FF;
constexpr ARGB kLegendText = 0xA8C4C8CE;
constexpr ARGB kGraphName = 0x60D2D6DC;
constexpr ARGB kTimeLabel = 0x76BAC0C8;
constexpr ARGB kNoAudioText = 0x6CC4C8D0;

// SetCursorFraction ignores moves of at most this much, which spares repaints for changes too
// small to show.
constexpr double kCursorStep = 1e-6;
// The cursor's glow band is this wide and is centred on the cursor line.
constexpr REAL kCursorBandWidth = 56;
constexpr REAL kLegendItemWidth = 100;

// The three colours of a trace or an envelope band.
struct BandLook
{
    ARGB fill;
    ARGB glow;
    ARGB line;
};

constexpr BandLook kDynamicsLook{0x283C78C8, 0x349678FF, 0xD29678FF};
constexpr BandLook kLimiterLook{0x3076E29C, 0x38FFC828, 0xD7FFC828};
constexpr BandLook kActivitySourceLook{0x2E4B8CBA, 0x164B8CBA, 0x984B8CBA};
constexpr BandLook kActivityProcessedLook{0x48DB516F, 0x26DB516F, 0xC8DB516F};

// The plot inside the client area and its vertical scale.
struct ActivityPlot
{
    REAL left;
    REAL top;
    REAL right;
    REAL bottom;
    REAL centre;     // the centre line
    REAL halfHeight; // a value of 1 lies this far from the centre line

    REAL X(double column) const
    {
        // Column 0 maps to left and the last column, kActivityColumns - 1, maps exactly to right;
        // fractional columns fall between them.
        return REAL(left + column / double(kActivityColumns - 1) * (right - left));
    }
};

// A cursor that is not a number is drawn at the start.
double DrawnFraction(double fraction)
{
    // Out-of-range cursors are pinned to the ends, so 1.3 draws at the right edge and -0.2 at the
    // left.
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

// The client's shade with a rounded panel on it.
void PaintBackground(Gdiplus::Graphics& graphics, CSize size)
{
    PaintGraphBackground(graphics, RECT{0, 0, size.cx, size.cy}, kGraphBackgroundTop,
                         kActivityBackgroundBottom);
    const REAL width = REAL(size.cx);
    const REAL height = REAL(size.cy);
    Gdiplus::GraphicsPath panel;
    // The panel is inset 10 px on every side with a 10 px corner radius, matching the gradient's
    // vertical span.
    AddRoundedRectFigure(panel, 10, 10, width - 20, height - 20, 10);
    const Gdiplus::LinearGradientBrush body(PointF(0, 10), PointF(0, height - 10),
                                            Gdiplus::Color(kPanelTop),
                                            Gdiplus::Color(kPanelBottom));
    graphics.FillPath(&body, &panel);
    const Gdiplus::Pen outline(Gdiplus::Color(kPanelOutline), 1.0f);
    graphics.DrawPath(&outline, &panel);
}

void StrokeRounded(Gdiplus::Graphics& graphics, const std::vector<PointF>& points, ARGB glow,
                   ARGB line, REAL lineWidth)
{
    // The 5 px glow pen goes down first and the thinner line over it. Round joins stop sharp turns
    // in dense traces from spiking.
    Gdiplus::Pen glowPen(Gdiplus::Color(glow), 5.0f);
    glowPen.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawLines(&glowPen, points.data(), int(points.size()));
    Gdiplus::Pen linePen(Gdiplus::Color(line), lineWidth);
    linePen.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawLines(&linePen, points.data(), int(points.size()));
}

void DrawActivityGrid(Gdiplus::Graphics& graphics, const ActivityPlot& plot)
{
    const Gdiplus::Pen level(Gdiplus::Color(kLevelLine), 1.0f);
    // These are the level lines at half and full scale above and below the centre; the centre line
    // itself is drawn later, over the envelopes.
    for (const double offset : {-1.0, -0.5, 0.5, 1.0})
    {
        const REAL y = REAL(plot.centre + offset * plot.halfHeight);
        graphics.DrawLine(&level, plot.left, y, plot.right, y);
    }
    const Gdiplus::Pen time(Gdiplus::Color(kTimeLine), 1.0f);
    // Time lines are drawn at the quarters only, because the plot's edges already mark the start
    // and end.
    for (const double quarter : {0.25, 0.5, 0.75})
    {
        const REAL x = REAL(plot.left + quarter * (plot.right - plot.left));
        graphics.DrawLine(&time, x, plot.top, x, plot.bottom);
    }
}

// A trace above the centre line, filled down to it, with a dot at the cursor.
void DrawActivityTrace(Gdiplus::Graphics& graphics, const ActivityPlot& plot,
                       const std::vector<float>& trace, const BandLook& look, double fraction)
{
    // A trace of any other length is skipped, since each point is placed by its column index.
    if (trace.size() != kActivityColumns)
    {
        return;
    }
    std::vector<PointF> points;
    points.reserve(kActivityColumns + 2);
    for (std::size_t i = 0; i < kActivityColumns; ++i)
    {
        points.emplace_back(plot.X(double(i)), REAL(plot.centre - trace[i] * plot.halfHeight));
    }
    // The fill polygon closes the trace back along the centre line, right then left, so it fills
    // the area between the trace and the centre.
    std::vector<PointF> area = points;
    area.emplace_back(plot.right, plot.centre);
    area.emplace_back(plot.left, plot.centre);
    const Gdiplus::SolidBrush fill{Gdiplus::Color(look.fill)};
    graphics.FillPolygon(&fill, area.data(), int(area.size()));
    StrokeRounded(graphics, points, look.glow, look.line, 1.8f);

    // The dot sits at the cursor's column, which can fall between samples; at fraction 0.5 it is
    // column (kActivityColumns - 1) / 2.
    const REAL x = REAL(plot.left + (plot.right - plot.left) * fraction);
    const REAL y =
        REAL(plot.centre -
             ValueAtColumn(trace, double(kActivityColumns - 1) * fraction) * plot.halfHeight);
    // The outer dot uses the glow colour with its alpha raised by 30; for the dynamics look, 0x34
    // becomes 0x52.
    const Gdiplus::SolidBrush outer{Gdiplus::Color(WithAlpha(look.glow, (look.glow >> 24) + 30))};
    graphics.FillEllipse(&outer, x - 6.5f, y - 6.5f, 13.0f, 13.0f);
    const Gdiplus::SolidBrush inner{Gdiplus::Color(kPointCore)};
    graphics.FillEllipse(&inner, x - 2.8f, y - 2.8f, 5.6f, 5.6f);
}

// A band mirrored around the centre line: the upper edge left to right, the
// lower edge back.
void DrawEnvelope(Gdiplus::Graphics& graphics, const ActivityPlot& plot,
                  const std::vector<float>& envelope, const BandLook& look)
{
    if (envelope.size() != kActivityColumns)
    {
        return;
    }
    std::vector<PointF> upper;
    std::vector<PointF> lower;
    upper.reserve(kActivityColumns);
    lower.reserve(kActivityColumns);
    for (std::size_t i = 0; i < kActivityColumns; ++i)
    {
        const REAL x = plot.X(double(i));
        upper.emplace_back(x, REAL(plot.centre - envelope[i] * plot.halfHeight));
        lower.emplace_back(x, REAL(plot.centre + envelope[i] * plot.halfHeight));
    }
    std::vector<PointF> band = upper;
    // Appending the lower edge in reverse walks the outline right along the top and back along the
    // bottom, giving one closed band that does not cross itself.
    band.insert(band.end(), lower.rbegin(), lower.rend());
    const Gdiplus::SolidBrush fill{Gdiplus::Color(look.fill)};
    graphics.FillPolygon(&fill, band.data(), int(band.size()));
    StrokeRounded(graphics, upper, look.glow, look.line, 1.6f);
    StrokeRounded(graphics, lower, look.glow, look.line, 1.6f);
}

void DrawCursorBand(Gdiplus::Graphics& graphics, const ActivityPlot& plot, double fraction,
                    bool playing)
{
    const REAL x = REAL(plot.left + (plot.right - plot.left) * fraction);
    const REAL left = x - kCursorBandWidth / 2;
    Gdiplus::LinearGradientBrush band(PointF(left, 0), PointF(left + kCursorBandWidth, 0),
                                      Gdiplus::Color(kCursorGlow), Gdiplus::Color(kCursorGlow));
    // Both ends use kCursorGlow as it is, and only the middle gets an alpha, stronger while
    // playing, so the band fades out to each side.
    const Gdiplus::Color stops[] = {Gdiplus::Color(kCursorGlow),
                                    Gdiplus::Color(WithAlpha(kCursorGlow, playing ? 0x1E : 0x10)),
                                    Gdiplus::Color(kCursorGlow)};
    const REAL positions[] = {0.0f, 0.5f, 1.0f};
    band.SetInterpolationColors(stops, positions, 3);
    graphics.FillRectangle(&band, left, plot.top, kCursorBandWidth, plot.bottom - plot.top);

    // The halo and line are also stronger while playing, so a paused cursor looks dimmer.
    const Gdiplus::Pen halo(Gdiplus::Color(WithAlpha(kCursorHalo, playing ? 0x50 : 0x30)), 4.5f);
    graphics.DrawLine(&halo, x, plot.top, x, plot.bottom);
    const Gdiplus::Pen line(Gdiplus::Color(WithAlpha(kCursorLine, playing ? 0xE6 : 0xAC)), 1.2f);
    graphics.DrawLine(&line, x, plot.top, x, plot.bottom);
}

void DrawReductionScale(Gdiplus::Graphics& graphics, const ActivityPlot& plot)
{
    const struct
    {
        const wchar_t* text;
        double offset;
    } marks[] = {{L"+12 dB", -1.0}, {L"+6 dB", -0.5}, {L"0 dB", 0.0}};
    for (const auto& mark : marks)
    {
        const REAL y = REAL(plot.centre + mark.offset * plot.halfHeight);
        DrawControlText(graphics, mark.text, {8}, kLevelLabel, RectF(plot.left + 3, y - 5, 36, 10),
                        Gdiplus::StringAlignmentNear);
    }
}

void DrawActivityLegend(Gdiplus::Graphics& graphics, const CActivityGraphWnd::State& state)
{
    struct Item
    {
        const wchar_t* name;
        ARGB colour;
    };
    // Source and Processed are always listed. The gain-reduction entries appear only when their
    // traces exist, so the legend has two to four entries, each 100 px wide, starting from x 20.
    std::vector<Item> items = {{L"Source", kSourceLegend}, {L"Processed", kProcessedLegend}};
    if (state.derived.hasLimiterTrace)
    {
        items.push_back({L"Limiter GR", kLimiterLegend});
    }
    if (state.derived.hasDynamicsTrace)
    {
        items.push_back({L"Dynamics GR", kDynamicsLegend});
    }
    const REAL y = 15;
    REAL x = 20;
    const Gdiplus::SolidBrush backdrop{Gdiplus::Color(kLegendBackdrop)};
    for (const Item& item : items)
    {
        graphics.FillRectangle(&backdrop, x - 5, y - 2, kLegendItemWidth, 16.0f);
        const Gdiplus::SolidBrush swatch{Gdiplus::Color(item.colour)};
        graphics.FillRectangle(&swatch, x, y + 2.5f, 8.0f, 8.0f);
        DrawControlTextAt(graphics, item.name, {9}, kLegendText, PointF(x + 12, y));
        x += kLegendItemWidth;
    }
    // The graph name is right-aligned and ends 18 px from the right edge.
    DrawControlText(graphics, L"ACTIVITY", {9, Gdiplus::FontStyleBold}, kGraphName,
                    RectF(10, 15, REAL(state.size.cx - 28), 13), Gdiplus::StringAlignmentFar);
}

void DrawTimeAxis(Gdiplus::Graphics& graphics, const ActivityPlot& plot, double durationSec,
                  REAL bottom)
{
    constexpr REAL kLabelWidth = 40;
    // Five labels are drawn, at 0, 1/4, 1/2, 3/4 and the end; for a 10 s duration they read 0s,
    // 2.5s, 5s, 7.5s and 10s.
    for (int quarter = 0; quarter <= 4; ++quarter)
    {
        const double part = quarter / 4.0;
        const REAL x = REAL(plot.left + part * (plot.right - plot.left));
        // The end labels hang inwards from their ticks, so they stay inside the
        // panel; the others are centred on theirs.
        REAL left = x - kLabelWidth / 2;
        Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentCenter;
        if (quarter == 0)
        {
            left = x;
            alignment = Gdiplus::StringAlignmentNear;
        }
        else if (quarter == 4)
        {
            left = x - kLabelWidth;
            alignment = Gdiplus::StringAlignmentFar;
        }
        // The bottom passed in is the client height, so each label's top sits 25 px above it, just
        // below the plot's bottom at height - 30.
        DrawControlText(graphics, ActivityTimeLabel(part * durationSec).c_str(), {8}, kTimeLabel,
                        RectF(left, bottom - 25, kLabelWidth, 12), alignment);
    }
}

} // namespace

std::wstring ActivityTimeLabel(double seconds)
{
    // Rounds to the nearest tenth, then drops the decimal for whole seconds. 2.96 gives 30 tenths
    // and prints 3s; 1.25 gives 13 tenths and prints 1.3s.
    const double tenths = std::floor(seconds * 10.0 + 0.5);
    wchar_t label[32];
    if (std::fmod(tenths, 10.0) == 0.0)
    {
        std::swprintf(label, 32, L"%.0fs", tenths / 10.0);
    }
    else
    {
        std::swprintf(label, 32, L"%.1fs", tenths / 10.0);
    }
    return label;
}

BOOL CActivityGraphWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreateGraphWindow(*this, parent, rect, id, L"BrimvaleActivityGraphWnd");
}

void CActivityGraphWnd::SetSourceAudio(const AudioBuffer& audio)
{
    // Copies the buffer into a new shared one and passes it on to the shared overload.
    SetSourceAudio(std::make_shared<const AudioBuffer>(audio));
}

void CActivityGraphWnd::SetProcessedAudio(const AudioBuffer& audio)
{
    SetProcessedAudio(std::make_shared<const AudioBuffer>(audio));
}

void CActivityGraphWnd::SetSourceAudio(SharedAudio audio)
{
    sourceAudio = ShareAudio(std::move(audio));
    RebuildEnvelopes();
    RepaintGraph(*this);
}

void CActivityGraphWnd::SetProcessedAudio(SharedAudio audio)
{
    processedAudio = ShareAudio(std::move(audio));
    RebuildEnvelopes();
    RepaintGraph(*this);
}

void CActivityGraphWnd::SetCursorFraction(double fraction)
{
    // Written so that a NaN on either side counts as a change.
    if (!(std::fabs(fraction - cursorFraction) <= kCursorStep))
    {
        cursorFraction = fraction;
        RepaintGraph(*this);
    }
}

void CActivityGraphWnd::SetPlaying(bool play)
{
    // Repaints only on a real change, in the same way as SetCursorFraction.
    if (play != playing)
    {
        playing = play;
        RepaintGraph(*this);
    }
}

void CActivityGraphWnd::RebuildEnvelopes()
{
    // Both buffers are analysed together, so either setter refreshes all derived traces and
    // envelopes from the current pair.
    derived = AnalyseActivity(*sourceAudio, *processedAudio);
}

CActivityGraphWnd::State CActivityGraphWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    // The State carries only a flag for the processed audio, not the audio itself; Draw needs
    // nothing more.
    state.hasProcessedAudio = HasAudio(*processedAudio);
    state.derived = derived;
    state.cursorFraction = cursorFraction;
    state.playing = playing;
    return state;
}

void CActivityGraphWnd::OnPaint()
{
    PaintGraph(*this);
}

void CActivityGraphWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const REAL width = REAL(state.size.cx);
    const REAL height = REAL(state.size.cy);
    PaintBackground(graphics, state.size);

    ActivityPlot plot{};
    plot.left = 16;
    plot.top = 34;
    plot.right = width - 24;
    plot.bottom = height - 30;
    // A plot that is too small gets only the background. The width test works because right - left
    // equals width - 40; the height test needs the plot to be at least 60 px tall.
    if (width - 40 < 80 || plot.bottom - plot.top < 60)
    {
        return;
    }
    // For a 300 by 200 client the plot spans 16 to 276 by 34 to 170, with centre 102 and
    // halfHeight 61.2. A value of 1 therefore reaches y 40.8, keeping a 10% margin inside the top.
    plot.centre = (plot.top + plot.bottom) / 2;
    plot.halfHeight = (plot.bottom - plot.top) / 2 * 0.9f;

    // Without processed audio the panel shows a prompt instead of the grid and traces.
    if (!state.hasProcessedAudio)
    {
        DrawControlText(graphics, L"Process a preview to see activity", {13}, kNoAudioText,
                        RectF(30, 30, width - 60, height - 60));
        return;
    }
    const double fraction = DrawnFraction(state.cursorFraction);
    DrawActivityGrid(graphics, plot);
    // The traces go under the envelopes, and the cursor is drawn over both, because later layers
    // cover earlier ones.
    if (state.derived.hasDynamicsTrace)
    {
        DrawActivityTrace(graphics, plot, state.derived.dynamicsTrace, kDynamicsLook, fraction);
    }
    if (state.derived.hasLimiterTrace)
    {
        DrawActivityTrace(graphics, plot, state.derived.limiterTrace, kLimiterLook, fraction);
    }
    DrawEnvelope(graphics, plot, state.derived.sourceEnvelope, kActivitySourceLook);
    DrawEnvelope(graphics, plot, state.derived.processedEnvelope, kActivityProcessedLook);
    const Gdiplus::Pen centre(Gdiplus::Color(kActivityCentreLine), 1.0f);
    graphics.DrawLine(&centre, plot.left, plot.centre, plot.right, plot.centre);
    DrawCursorBand(graphics, plot, fraction, state.playing);
    if (state.derived.hasDynamicsTrace || state.derived.hasLimiterTrace)
    {
        DrawReductionScale(graphics, plot);
    }
    DrawActivityLegend(graphics, state);
    // The time axis needs a positive duration; with zero, every label would read 0s.
    if (state.derived.durationSec > 0)
    {
        DrawTimeAxis(graphics, plot, state.derived.durationSec, height);
    }
}
