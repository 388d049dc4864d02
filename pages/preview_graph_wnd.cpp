/*
 * A child window that paints the preview graph from the audio and play state it holds. Setters
 * store the source and processed buffers, the cursor time, the window length and the RMS flag, and
 * ask for a repaint. OnPaint passes the window to PaintGraph, and Draw turns a State from GetState
 * into a scene through ComposePreviewGraph. Draw paints the panel, then the envelopes, baseline
 * and lane shapes into one TraceLayer, composites it, and finishes with the lane labels, the
 * centre marker and the caption.
 */
#include "pages/preview_graph_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/graphs/graph_feed.h"
#include "controls/graphs/graph_look.h"
#include "controls/graphs/graph_window.h"
#include "pages/page_window.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/trace_layer.h"

#include <cmath>
#include <utility>

IMPLEMENT_DYNAMIC(CPreviewGraphWnd, CWnd)

BEGIN_MESSAGE_MAP(CPreviewGraphWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::ARGB;
using Gdiplus::PointF;
using Gdiplus::REAL;

constexpr ARGB kPanelTop = 0xFF1C1C22;
constexpr ARGB kPanelBottom = 0xFF0F1015;
constexpr ARGB kPanelFrame = 0xFF34363F;
constexpr ARGB kMarkerGlow = 0x4CFFF0D2;
constexpr ARGB kMarker = 0xECFFF2DA;
constexpr ARGB kBackgroundBottom = 0xFF141218; // under the graphs' shared top
constexpr ARGB kBaseline = 0x4EFF76A2;

// The background covers the whole client; the rounded panel is inset 10 px on every side, so a
// client 20 px wide or tall or less gets none.
void PaintPanel(Gdiplus::Graphics& graphics, CSize size)
{
    PaintGraphBackground(graphics, RECT{0, 0, size.cx, size.cy}, kGraphBackgroundTop,
                         kBackgroundBottom);
    const REAL width = REAL(size.cx - 20);
    const REAL height = REAL(size.cy - 20);
    if (width <= 0 || height <= 0)
    {
        return;
    }
    Gdiplus::GraphicsPath panel;
    AddRoundedRectFigure(panel, 10, 10, width, height, 10);
    const Gdiplus::LinearGradientBrush body(PointF(0, 10), PointF(0, 10 + height),
                                            Gdiplus::Color(kPanelTop),
                                            Gdiplus::Color(kPanelBottom));
    graphics.FillPath(&body, &panel);
    const Gdiplus::Pen frame(Gdiplus::Color(kPanelFrame), 1.0f);
    graphics.DrawPath(&frame, &panel);
}

// How one envelope pair is painted. All lines have rounded joins.
struct EnvelopeLook
{
    ARGB peakFill;
    ARGB rmsFill;
    ARGB rmsLine;
    REAL rmsWidth;
    ARGB peakGlow; // 0: none
    ARGB peakLine;
    REAL peakWidth;
};

// The processed audio has a glow and heavier lines; the source has no glow (0) and thinner lines.
constexpr EnvelopeLook kOutputLook{0x56DB516F, 0x36E4728C, 0xAAE8849A, 1.15f,
                                   0x34DB516F, 0xECDB516F, 1.95f};
constexpr EnvelopeLook kSourceLook{0x344B8CBA, 0x2C6CA4CA, 0x807CB0D4, 1.0f, 0, 0xAA4B8CBA, 1.35f};

void DrawEnvelope(TraceLayer& layer, const PreviewEnvelopeShape& shape, float baseline,
                  const EnvelopeLook& look)
{
    // Fewer than two peak points draw nothing; RMS is drawn only with two points or more.
    if (shape.peak.size() < 2)
    {
        return;
    }
    // Fills go first so every stroke lies over them, and the glow lies under the peak line it
    // follows.
    layer.FillToLine(shape.peak, baseline, look.peakFill);
    if (shape.rms.size() >= 2)
    {
        layer.FillToLine(shape.rms, baseline, look.rmsFill);
        layer.Stroke(shape.rms, look.rmsWidth, look.rmsLine);
    }
    if (look.peakGlow != 0)
    {
        layer.Stroke(shape.peak, 4.0f, look.peakGlow);
    }
    layer.Stroke(shape.peak, look.peakWidth, look.peakLine);
}

// A lane's fill, edge and line; its label is the painter's, over the layer.
void DrawLane(TraceLayer& layer, const PreviewLane& lane, const Gdiplus::RectF& plot)
{
    const float right = plot.X + plot.Width;
    // From the plot's left edge down to the line, along it, then back up to
    // the lane's top at the plot's right edge.
    std::vector<PointF> outline;
    outline.reserve(lane.points.size() + 2);
    // Closing the outline at lane.top at both plot edges makes the fill run from the lane's top
    // down to the curve.
    outline.emplace_back(plot.X, lane.top);
    outline.insert(outline.end(), lane.points.begin(), lane.points.end());
    outline.emplace_back(right, lane.top);
    layer.FillToLine(outline, lane.top, lane.fill);
    layer.Stroke({PointF(plot.X, lane.top), PointF(right, lane.top)}, 1.0f,
                 WithAlpha(lane.line, 0x34));
    // A wide soft stroke under a thin one gives the line its halo; the thin one must come second.
    layer.Stroke(lane.points, 4.0f, WithAlpha(lane.line, 0x44));
    layer.Stroke(lane.points, 1.7f, WithAlpha(lane.line, 0xEE));
}

} // namespace

BOOL CPreviewGraphWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreateGraphWindow(*this, parent, rect, id, L"BrimvalePreviewGraphWnd");
}

void CPreviewGraphWnd::SetSourceAudio(const AudioBuffer& audio)
{
    // Copies `audio` into a new const shared buffer and hands it to the shared overload.
    SetSourceAudio(std::make_shared<const AudioBuffer>(audio));
}

void CPreviewGraphWnd::SetProcessedAudio(const AudioBuffer& audio)
{
    SetProcessedAudio(std::make_shared<const AudioBuffer>(audio));
}

void CPreviewGraphWnd::SetSourceAudio(SharedAudio audio)
{
    sourceAudio = ShareAudio(std::move(audio));
    RepaintWhole(*this);
}

void CPreviewGraphWnd::SetProcessedAudio(SharedAudio audio)
{
    processedAudio = ShareAudio(std::move(audio));
    RepaintWhole(*this);
}

void CPreviewGraphWnd::SetCursor(double seconds)
{
    // Repaints on every call, even with an unchanged time, unlike the window length below.
    cursorSec = Finite(seconds);
    RepaintWhole(*this);
}

void CPreviewGraphWnd::SetWindowSeconds(double seconds)
{
    const double window = Finite(seconds);
    // Changes under 1e-4 s are ignored, unless the stored length is not finite, in which case it
    // is replaced.
    if (std::fabs(window - windowSec) >= 1e-4 || !std::isfinite(windowSec))
    {
        windowSec = window;
        RepaintWhole(*this);
    }
}

void CPreviewGraphWnd::SetShowRms(bool show)
{
    StoreAndRepaint(*this, showRms, show);
}

void CPreviewGraphWnd::SetPlaying(bool play)
{
    StoreAndRepaint(*this, playing, play);
}

CPreviewGraphWnd::State CPreviewGraphWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    // The input borrows the held buffers by pointer; the State owns none of them.
    state.input = {sourceAudio.get(), processedAudio.get(), cursorSec, windowSec, showRms};
    state.panel = m_panel.get();
    return state;
}

void CPreviewGraphWnd::OnPaint()
{
    PaintGraph(*this);
}

void CPreviewGraphWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    if (state.size.cx <= 0 || state.size.cy <= 0)
    {
        return;
    }
    const PreviewGraphScene scene = ComposePreviewGraph(state.input, state.size);
    const auto panel = [&state](Gdiplus::Graphics& target) { PaintPanel(target, state.size); };
    // The panel goes through m_panel's Paint with this painter; without a panel, or when that
    // Paint returns false, it is painted straight onto `graphics`.
    if (state.panel == nullptr ||
        !state.panel->Paint(graphics, state.size, 0, RECT{0, 0, state.size.cx, state.size.cy},
                            panel))
    {
        panel(graphics);
    }

    // The envelopes, their baseline and the lanes' shapes go through one
    // layer; nothing over them is drawn before the lanes' labels.
    const int margin = 4; // wider than half the widest line and its soft edge
    // The layer covers only the plot and its margin: a 364 x 146 plot at (18, 28) gives a 372 x
    // 154 layer from (14, 24).
    TraceLayer layer(int(scene.plot.X) - margin, int(scene.plot.Y) - margin,
                     int(scene.plot.Width) + 2 * margin, int(scene.plot.Height) + 2 * margin);
    if (scene.plotShown)
    {
        // Output first, so the source envelope lies over it; the baseline then lies over both.
        if (scene.outputShown)
        {
            DrawEnvelope(layer, scene.output, scene.baseline, kOutputLook);
        }
        if (scene.sourceShown)
        {
            DrawEnvelope(layer, scene.source, scene.baseline, kSourceLook);
        }
        layer.Stroke({PointF(scene.plot.X, scene.baseline),
                      PointF(scene.plot.X + scene.plot.Width, scene.baseline)},
                     1.0f, kBaseline);
    }
    for (const PreviewLane& lane : scene.lanes)
    {
        DrawLane(layer, lane, scene.plot);
    }
    layer.DrawOn(graphics);
    // Labels come after DrawOn so they sit over the lane shapes, 14 px above each lane's top and 4
    // px in from the plot's left.
    for (const PreviewLane& lane : scene.lanes)
    {
        DrawControlTextAt(graphics, lane.label, {9, Gdiplus::FontStyleBold},
                          WithAlpha(lane.line, 0xC4), PointF(scene.plot.X + 4, lane.top - 14));
    }

    const REAL markerTop = 18;
    const REAL markerBottom = REAL(state.size.cy - 18);
    // A 5 px glow under a 1.2 px line at the client's middle, from 18 px below the top to 18 px
    // above the bottom.
    const Gdiplus::Pen glow(Gdiplus::Color(kMarkerGlow), 5.0f);
    graphics.DrawLine(&glow, scene.markerX, markerTop, scene.markerX, markerBottom);
    const Gdiplus::Pen marker(Gdiplus::Color(kMarker), 1.2f);
    graphics.DrawLine(&marker, scene.markerX, markerTop, scene.markerX, markerBottom);

    // The caption box starts 20 px in and 10 px down and is 20 px tall, leaving 20 px free on the
    // right.
    DrawControlText(graphics, scene.caption, {11}, kGraphTitleText,
                    Gdiplus::RectF(20, 10, REAL(state.size.cx - 40), 20),
                    Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear);
}
