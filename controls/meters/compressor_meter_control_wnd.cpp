/*
 * Draws a compressor's gain-reduction meter. A bar grows downward from the top of a track, a
 * fainter peak bar sits behind it, a 3 to 12 dB scale runs at the right and a one-decimal readout
 * sits at the bottom. OnPaint takes a snapshot through GetState, sets its size to the client area
 * and hands it to Draw, which works from that State alone. The constructor gives a one-by-six cell
 * span and turns off the base border and background, because Draw clears the whole face itself.
 * GainReductionAtCursor looks up the buffered reduction at the cursor time.
 */
#include "controls/meters/compressor_meter_control_wnd.h"

#include "controls/base/accent_shade.h"
#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/meters/meter_scales.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CCompressorMeterControlWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CCompressorMeterControlWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

constexpr Gdiplus::ARGB kFace = 0xFF0D0E12;
constexpr Gdiplus::ARGB kCompressorTrack = 0xFF12161C;
constexpr Gdiplus::ARGB kCompressorTrackEdge = 0x2EC8D2DC;
constexpr Gdiplus::ARGB kScaleTick = 0x3CBEC3C8;
constexpr Gdiplus::ARGB kScaleLabel = 0x8CBEC3C8;
constexpr Gdiplus::ARGB kReadoutText = 0xC8DCE0E6;

// Reduction that fills the whole track; more is drawn as full.
constexpr double kFullScaleDb = 12.0;

// The bar's height for `db` of reduction; an unusable number shows none.
double BarHeight(float db, double trackHeight)
{
    // A negative reduction becomes 0, and so does a NaN or infinite one; isfinite is checked first
    // because max alone would not screen out NaN.
    const double reduction = std::isfinite(db) ? std::max(0.0f, db) : 0.0;
    // Linear in dB. Example: 6 dB on a 200 px track gives 6 / 12 × 200 = 100 px, and 20 dB is
    // capped at 12 dB, giving 200 px.
    return std::min(kFullScaleDb, reduction) / kFullScaleDb * trackHeight;
}

} // namespace

CCompressorMeterControlWnd::CCompressorMeterControlWnd()
{
    kindName = "compressor meter";
    gridSpanX = 1;
    gridSpanY = 6;
    drawBorder = false;
    drawBackground = false;
}

CCompressorMeterControlWnd::State CCompressorMeterControlWnd::GetState() const
{
    // ClientStateOf fills the base snapshot; the meter's own readings are copied after it.
    State state = ClientStateOf<State>(*this);
    state.peakGainReductionDb = peakGainReductionDb;
    state.gainReductionDb = gainReductionDb;
    state.playing = playing;
    return state;
}

BOOL CCompressorMeterControlWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_ARROW, false);
}

void CCompressorMeterControlWnd::SetBackgroundColor(COLORREF color)
{
    CBaseControlWnd::SetBackgroundColor(color);
}

float CCompressorMeterControlWnd::GainReductionAtCursor() const
{
    return GainReductionAt(buffer, cursorSec);
}

void CCompressorMeterControlWnd::OnPaint()
{
    PaintBuffered(*this,
                  [this](Gdiplus::Graphics& graphics, const RECT& client)
                  {
                      State state = GetState();
                      // The size comes from the client rect, so Draw never queries the window.
                      state.size = CSize(client.right, client.bottom);
                      Draw(graphics, state);
                  });
}

void CCompressorMeterControlWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    graphics.Clear(Gdiplus::Color(kFace));
    const int width = state.size.cx;
    const int height = state.size.cy;
    // Leaves a 4 px margin plus room at the right for the scale labels, and room below the track
    // for the readout.
    const int barWidth = width - 24;
    const int barHeight = height - 26;
    const int scaleRight = width - 20;
    // Too small for a track: only the cleared face is shown.
    if (barHeight <= 4 || barWidth <= 2)
    {
        return; // no room for the track: the face alone
    }

    const Gdiplus::RectF track(4, 4, REAL(barWidth), REAL(barHeight));
    const Gdiplus::SolidBrush trackFill{Gdiplus::Color(kCompressorTrack)};
    graphics.FillRectangle(&trackFill, track);
    const Gdiplus::Pen trackEdge(Gdiplus::Color(kCompressorTrackEdge), 1.0f);
    graphics.DrawRectangle(&trackEdge, track);

    const COLORREF accent = state.snapshot.accentColor;
    const double peak = BarHeight(state.peakGainReductionDb, barHeight);
    // Fills under half a pixel are skipped. Fills sit 1 px inside the track edge, hence the start
    // at 5 and the height reduced by 1.
    if (peak > 0.5)
    {
        const Gdiplus::SolidBrush peakFill(AccentShade(accent, 0x32, 1.0, ChannelRounding::Round));
        graphics.FillRectangle(&peakFill, 5.0f, 5.0f, REAL(barWidth - 2), REAL(peak - 1));
    }
    const double reading = BarHeight(state.gainReductionDb, barHeight);
    if (reading > 0.5)
    {
        // The bar is more opaque while playing.
        const BYTE alpha = state.playing ? 210 : 150;
        const Gdiplus::Color top = AccentShade(accent, alpha, 1.0, ChannelRounding::Round);
        // The bottom colour keeps three quarters of the alpha and half of each channel, so the bar
        // darkens toward its end. Example: alpha 210 gives 157 at the bottom.
        const Gdiplus::Color bottom(BYTE(3 * alpha / 4), BYTE(top.GetR() / 2), BYTE(top.GetG() / 2),
                                    BYTE(top.GetB() / 2));
        // The gradient runs from the track top to the bar's end, so a short bar still shows the
        // full shading.
        const Gdiplus::LinearGradientBrush fill(Gdiplus::PointF(4, 4),
                                                Gdiplus::PointF(4, REAL(reading + 4)), top, bottom);
        graphics.FillRectangle(&fill, 5.0f, 5.0f, REAL(barWidth - 2), REAL(reading - 1));
    }

    const Gdiplus::Pen scalePen(Gdiplus::Color(kScaleTick), 1.0f);
    for (const int k : {3, 6, 9, 12})
    {
        // Integer division places the lines. Example: a track height of 100 and k = 3 give 300 /
        // 12 + 4 = 29; k = 12 lands on the track's bottom edge.
        const REAL y = REAL(k * barHeight / 12 + 4);
        graphics.DrawLine(&scalePen, 4.0f, y, REAL(scaleRight), y);
        CString text;
        text.Format(L"-%d", k);
        DrawControlTextAt(graphics, text, {8}, kScaleLabel,
                          Gdiplus::PointF(REAL(scaleRight + 2), y - 6));
    }

    // A non-finite reading and anything under 0.05 dB show "0" rather than "-0.0". Example: 3.46
    // shows "-3.5".
    const float db = std::isfinite(state.gainReductionDb) ? state.gainReductionDb : 0.0f;
    CString readout(L"0");
    if (db >= 0.05f)
    {
        readout.Format(L"%.1f", -double(db));
    }
    DrawControlTextAt(graphics, readout, {9, Gdiplus::FontStyleBold}, kReadoutText,
                      Gdiplus::PointF(4, REAL(height - 16)));
}
