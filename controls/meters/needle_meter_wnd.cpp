/*
 * Draws an analogue-style level meter: a 230° dial arc ending in an accent zone, dB ticks and
 * labels, a needle at the control's normalised value, a hub, and the label and value text beneath.
 * The window's constructor sets a four-by-four span, a −20 to +3 range, one decimal and a " dB"
 * suffix. OnPaint goes through PaintControl with the backdrop painter defined here.
 * DrawNeedleMeter and PaintNeedleMeterBackground take only a rect and a ControlDrawState rather
 * than the window. Needle angles come from NeedleAngleDegrees and tick positions from
 * NeedleTickPosition.
 */
#include "controls/meters/needle_meter_wnd.h"

#include "controls/base/accent_shade.h"
#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/meters/meter_scales.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>

IMPLEMENT_DYNAMIC(CNeedleMeterWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CNeedleMeterWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

constexpr BackdropLook kBackdrop{0xFF0D0F12, 0xFF13161B, 0x16FFFFFF};
constexpr Gdiplus::ARGB kDialTrack = 0x466E747C;
constexpr Gdiplus::ARGB kNeedleTick = 0x3CACB2BA;
constexpr Gdiplus::ARGB kNeedleShadow = 0x54000000;
constexpr Gdiplus::ARGB kNeedle = 0xF0F7ECD2;
constexpr Gdiplus::ARGB kHub = 0xFF1C1F25;
constexpr Gdiplus::ARGB kHubEdge = 0x46FFFFFF;
constexpr Gdiplus::ARGB kHubRing = 0x30FFFFFF;
constexpr Gdiplus::ARGB kNeedleScaleLabel = 0x96A8AEB6;
constexpr Gdiplus::ARGB kNeedleLabelText = 0xD6E8E4DC;
constexpr Gdiplus::ARGB kNeedleValueText = 0xEAF2EEE8;

// Tick values in dB; those outside the displayed range are skipped.
constexpr double kTicks[] = {-20, -15, -10, -5, 0, 3, 6};

// The point at `radius` from the centre on the dial's angle of `position`.
Gdiplus::PointF OnDial(double cx, double cy, double radius, double position)
{
    // Converts to radians. With y growing downward, angles turn clockwise from the positive x
    // axis, matching DrawArc below.
    const double angle = NeedleAngleDegrees(position) * std::numbers::pi / 180.0;
    return Gdiplus::PointF(REAL(cx + radius * std::cos(angle)),
                           REAL(cy + radius * std::sin(angle)));
}

void RoundCaps(Gdiplus::Pen& pen)
{
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
}

} // namespace

CNeedleMeterWnd::CNeedleMeterWnd()
{
    kindName = "needle meter";
    gridSpanX = 4;
    gridSpanY = 4;
    label = L"Meter";
    displayMin = -20.0;
    displayMax = 3.0;
    displayDecimals = 1;
    displaySuffix = L" dB";
}

CNeedleMeterWnd::State CNeedleMeterWnd::GetState() const
{
    State state = ClientStateOf<State>(*this);
    state.displayMin = displayMin;
    state.displayMax = displayMax;
    return state;
}

void CNeedleMeterWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawNeedleMeter(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot,
                    state.displayMin, state.displayMax);
}

BOOL CNeedleMeterWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_ARROW, false);
}

void CNeedleMeterWnd::OnPaint()
{
    PaintControl(*this, &PaintNeedleMeterBackground);
}

void PaintNeedleMeterBackground(Gdiplus::Graphics& graphics, const RECT& rect,
                                const ControlDrawState& state)
{
    PaintBackdrop(graphics, rect, state, kBackdrop);
}

void DrawNeedleMeter(Gdiplus::Graphics& graphics, const RECT& rect, const ControlDrawState& state,
                     double min, double max)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The dial's outer radius is half the smaller of the width less 28 and the height less 66,
    // leaving room for tick labels and the two text rows. Example: 200 × 220 gives min(172, 154) /
    // 2 = 77, so cy = 103 and r = 67.
    const int outer = std::min(width - 28, height - 66) / 2;
    const double cx = width / 2;
    const double cy = outer + 26;
    const double r = outer - 10;

    // With no room for a dial, only the texts are drawn.
    if (r > 0)
    {
        const Gdiplus::RectF dial(REAL(cx - r), REAL(cy - r), REAL(2 * r), REAL(2 * r));
        Gdiplus::Pen track(Gdiplus::Color(kDialTrack), 8);
        RoundCaps(track);
        // The track sweeps from 155° to 385°. The accent pen then covers its last 34°, from 351°.
        graphics.DrawArc(&track, dial, 155, 230);
        Gdiplus::Pen hot(AccentShade(state.accentColor, 0xA8, 1.0, ChannelRounding::Round), 8);
        RoundCaps(hot);
        graphics.DrawArc(&hot, dial, 351, 34);

        const Gdiplus::Pen tickPen(Gdiplus::Color(kNeedleTick), 1.0f);
        for (const double tick : kTicks)
        {
            // A tick outside [min, max] would fall off the dial, so it is skipped.
            if (tick < min || tick > max)
            {
                continue;
            }
            const double p = NeedleTickPosition(tick, min, max);
            // The tick starts inside the 8 px track and reaches 12 px past its centre line; its
            // label is centred 6 px further out in a 24 × 14 box.
            graphics.DrawLine(&tickPen, OnDial(cx, cy, r - 6, p), OnDial(cx, cy, r + 12, p));
            const Gdiplus::PointF at = OnDial(cx, cy, r + 18, p);
            wchar_t text[32];
            std::swprintf(text, 32, L"%.0f", tick);
            DrawControlText(graphics, text, {8}, kNeedleScaleLabel,
                            Gdiplus::RectF(at.X - 12, at.Y - 7, 24, 14));
        }

        // A NaN value parks the needle at the left end; other values are clamped to 0–1.
        const double p = std::isnan(state.value) ? 0.0 : std::clamp(state.value, 0.0, 1.0);
        // The needle reaches 84% of the dial radius, short of the track.
        const Gdiplus::PointF tip = OnDial(cx, cy, 0.84 * r, p);
        Gdiplus::Pen shadow(Gdiplus::Color(kNeedleShadow), 5);
        RoundCaps(shadow);
        // The shadow is offset 1 px right and 2 px down and drawn first, so the needle covers it.
        graphics.DrawLine(&shadow, REAL(cx + 1), REAL(cy + 2), tip.X + 1, tip.Y + 2);
        Gdiplus::Pen needle(Gdiplus::Color(kNeedle), 3.4f);
        RoundCaps(needle);
        graphics.DrawLine(&needle, REAL(cx), REAL(cy), tip.X, tip.Y);

        // The hub radius scales with the dial (16% of outer), the inner ring is 58% of that, and
        // the accent dot is a fixed 6 px.
        const double hub = 0.16 * outer;
        const Gdiplus::SolidBrush hubFill{Gdiplus::Color(kHub)};
        const Gdiplus::Pen hubEdge(Gdiplus::Color(kHubEdge), 1.0f);
        const Gdiplus::RectF hubBox(REAL(cx - hub), REAL(cy - hub), REAL(2 * hub), REAL(2 * hub));
        graphics.FillEllipse(&hubFill, hubBox);
        graphics.DrawEllipse(&hubEdge, hubBox);
        const double ring = 0.58 * hub;
        const Gdiplus::Pen ringPen(Gdiplus::Color(kHubRing), 1.0f);
        graphics.DrawEllipse(&ringPen, REAL(cx - ring), REAL(cy - ring), REAL(2 * ring),
                             REAL(2 * ring));
        const Gdiplus::SolidBrush dot(
            AccentShade(state.accentColor, 0xD2, 1.08, ChannelRounding::Round));
        graphics.FillEllipse(&dot, REAL(cx - 3), REAL(cy - 3), 6.0f, 6.0f);
    }

    // The label row sits 42 px and the value row 26 px above the bottom; both are drawn even when
    // the dial is not.
    DrawControlText(graphics, state.label, {10, Gdiplus::FontStyleBold}, kNeedleLabelText,
                    Gdiplus::RectF(10, REAL(height - 42), REAL(width - 20), 18));
    DrawControlText(graphics, state.valueText, {18, Gdiplus::FontStyleBold}, kNeedleValueText,
                    Gdiplus::RectF(10, REAL(height - 26), REAL(width - 20), 24));
}
