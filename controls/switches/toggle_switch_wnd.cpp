/*
 * Paints an on/off switch and turns mouse input into flips. ToggleSwitchLayout::Of places the
 * track, knob, caption and state text inside a rectangle for one on state. DrawToggleSwitch paints
 * from that layout and a draw-state snapshot. The window class hit-tests presses with the same
 * layout, so what is clicked is what is painted. A press on the track takes the capture, and the
 * release flips the switch through SetOn, which updates `value`, tells the parent of the change
 * and then of a commit; SetValueSilently changes the state without telling anyone.
 */
#include "controls/switches/toggle_switch_wnd.h"

#include "controls/base/accent_shade.h"
#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/layout/control_item.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CToggleSwitchWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CToggleSwitchWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::ARGB;
using Gdiplus::REAL;

constexpr ARGB kTrackShadow = 0x26000000;
constexpr ARGB kToggleTrackTop = 0xFF12151A;
constexpr ARGB kToggleTrackBottom = 0xFF090B0E;
constexpr ARGB kToggleTrackEdge = 0x3AFFFFFF;
constexpr ARGB kOffKnobTop = 0xFF2C2F35; // an on knob is the accent's
constexpr ARGB kOffKnobBottom = 0xFF181B20;
constexpr ARGB kKnobEdge = 0x48FFFFFF;
constexpr ARGB kToggleLabelText = 0xD6DEDCD6;
constexpr ARGB kOnText = 0xF5FFF3E7;
constexpr ARGB kOffText = 0xBCC0C5CC;

// Half is the threshold: 0.49 gives off, while 0.5 or 7 gives on.
bool OnFrom(double v)
{
    return std::clamp(v, 0.0, 1.0) >= 0.5;
}

} // namespace

// At the preferred 80 x 80: trackWidth = min(72, 66) = 66 and trackHeight = min(29, 42) = 29.
// trackLeft = (80 - 66) / 2 = 7, so the track is 7..73 by 22..51. The knob is 30 x 23 at y 25,
// with x 40 when on and 10 when off. The state text box spans y 57..73.
ToggleSwitchLayout ToggleSwitchLayout::Of(const RECT& rect, bool on)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const int trackWidth = std::min(72, w - 14);
    const int trackHeight = std::min(29, h - 38);
    const int trackLeft = rect.left + (w - trackWidth) / 2;
    ToggleSwitchLayout layout{};
    layout.track = {trackLeft, rect.top + 22, trackLeft + trackWidth, rect.top + 22 + trackHeight};
    layout.labelBox = {rect.left + 4, rect.top + 6, rect.right - 4, rect.top + 20};
    layout.stateBox = {trackLeft, layout.track.bottom + 6, trackLeft + trackWidth,
                       layout.track.bottom + 22};
    // An on knob starts at the track's middle, and an off knob starts 3 pixels in from the left
    // edge. Both are 3 pixels narrower than half the track.
    layout.knobX = on ? layout.track.right - trackWidth / 2 : trackLeft + 3;
    layout.knobY = rect.top + 25;
    layout.knobWidth = trackWidth / 2 - 3;
    layout.knobHeight = trackHeight - 6;
    layout.trackRadius = 6.0;
    layout.knobRadius = 8.0;
    return layout;
}

void DrawToggleSwitch(Gdiplus::Graphics& graphics, const RECT& rect, const ControlDrawState& state,
                      const bool& on)
{
    const ToggleSwitchLayout layout = ToggleSwitchLayout::Of(rect, on);
    const REAL trackLeft = REAL(layout.track.left);
    const REAL trackTop = REAL(layout.track.top);
    const REAL trackWidth = REAL(layout.track.right - layout.track.left);
    const REAL trackHeight = REAL(layout.track.bottom - layout.track.top);

    // A client under 14 x 38 yields a zero or negative size here, so the track is skipped rather
    // than drawn inverted.
    if (trackWidth > 0 && trackHeight > 0)
    {
        const Gdiplus::SolidBrush shadow{Gdiplus::Color(kTrackShadow)};
        FillRoundedRect(graphics, shadow, trackLeft - 2, trackTop + 4, trackWidth + 4,
                        trackHeight + 4, 8);
        const Gdiplus::LinearGradientBrush track(
            Gdiplus::PointF(trackLeft, trackTop),
            Gdiplus::PointF(trackLeft, REAL(layout.track.bottom)), Gdiplus::Color(kToggleTrackTop),
            Gdiplus::Color(kToggleTrackBottom));
        const Gdiplus::Pen trackEdge(Gdiplus::Color(kToggleTrackEdge), 1.0f);
        FillRoundedRect(graphics, track, trackLeft, trackTop, trackWidth, trackHeight,
                        REAL(layout.trackRadius), &trackEdge);
    }

    const REAL knobX = REAL(layout.knobX);
    const REAL knobY = REAL(layout.knobY);
    const REAL knobWidth = REAL(layout.knobWidth);
    const REAL knobHeight = REAL(layout.knobHeight);
    if (knobWidth > 0 && knobHeight > 0)
    {
        const COLORREF accent = state.accentColor;
        const Gdiplus::LinearGradientBrush knob(
            Gdiplus::PointF(knobX, knobY), Gdiplus::PointF(knobX, knobY + knobHeight),
            on ? AccentShade(accent, 0xFF, 1.04) : Gdiplus::Color(kOffKnobTop),
            on ? AccentShade(accent, 0xFF, 0.78) : Gdiplus::Color(kOffKnobBottom));
        const REAL radius = REAL(layout.knobRadius);
        FillRoundedRect(graphics, knob, knobX, knobY, knobWidth, knobHeight, radius);
        // The glow is laid over the knob and the knob is then filled again on top. This leaves the
        // glow showing only as a 2-pixel halo, which is stronger while hovered.
        if (on)
        {
            const Gdiplus::SolidBrush glow(
                Gdiplus::ColorFromRef(accent, state.hover ? 0x28 : 0x1C));
            FillRoundedRect(graphics, glow, knobX - 2, knobY - 2, knobWidth + 4, knobHeight + 4,
                            10);
            FillRoundedRect(graphics, knob, knobX, knobY, knobWidth, knobHeight, radius);
        }
        Gdiplus::GraphicsPath outline;
        AddRoundedRectFigure(outline, knobX, knobY, knobWidth, knobHeight, radius);
        const Gdiplus::Pen knobEdge(Gdiplus::Color(kKnobEdge), 1.0f);
        graphics.DrawPath(&knobEdge, &outline);
    }

    const auto box = [](const RECT& r)
    {
        return Gdiplus::RectF(REAL(r.left), REAL(r.top), REAL(r.right - r.left),
                              REAL(r.bottom - r.top));
    };
    // The caption sits in the band from 6 to 20 pixels down. "ON" or "OFF" sits in the 16-pixel
    // band starting 6 pixels under the track.
    DrawControlText(graphics, state.label, 10, true, box(layout.labelBox), kToggleLabelText,
                    TextPlacement::Top);
    DrawControlText(graphics, on ? L"ON" : L"OFF", 11, true, box(layout.stateBox),
                    on ? kOnText : kOffText, TextPlacement::Top);
}

CToggleSwitchWnd::CToggleSwitchWnd()
{
    // The control spans 2 x 2 grid cells and starts with the caption "Bypass".
    kindName = "toggle switch";
    SetGridSpan(CSize(2, 2));
    label = L"Bypass";
}

void CToggleSwitchWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawToggleSwitch(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot, state.on);
}

CToggleSwitchWnd::State CToggleSwitchWnd::GetState() const
{
    State state = ClientStateOf<State>(*this);
    state.on = on;
    return state;
}

BOOL CToggleSwitchWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_HAND, false);
}

bool CToggleSwitchWnd::SetValue(double v)
{
    // A NaN changes nothing and still returns true. Otherwise the result is SetOn's, which is also
    // true when the switch is already in that state.
    return std::isnan(v) || SetOn(OnFrom(v));
}

void CToggleSwitchWnd::SetValueSilently(double v)
{
    // Neither state nor value changes when NaN is passed or when the state is the same. A real
    // change repaints without telling the parent.
    if (std::isnan(v) || OnFrom(v) == on)
    {
        return;
    }
    on = OnFrom(v);
    value = on ? 1.0 : 0.0;
    Repaint();
}

bool CToggleSwitchWnd::ApplyItem(const ControlItem& item)
{
    // If the base rejects the item, the short-circuit leaves toggleValue unapplied.
    return CBaseControlWnd::ApplyItem(item) && SetOn(item.toggleValue);
}

bool CToggleSwitchWnd::SetOn(bool b)
{
    if (b == on)
    {
        return true;
    }
    // `value` is set before the parent is told, so its handler reads the new value. On false the
    // method returns at once and touches no member, since the control may be gone.
    on = b;
    value = on ? 1.0 : 0.0;
    if (!TellParent(WMU_CONTROL_CHANGED))
    {
        return false;
    }
    Repaint();
    return true;
}

bool CToggleSwitchWnd::InTrack(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    // The track's rectangle does not depend on `on`, so the clickable area is the same in both
    // states.
    const RECT track = ToggleSwitchLayout::Of(client, on).track;
    return ::PtInRect(&track, point) != FALSE;
}

void CToggleSwitchWnd::OnPaint()
{
    PaintControl(*this, &PaintValueControlBackground);
}

// A disabled toggle keeps its look, hover glow included, so the move is
// ignored too.
void CToggleSwitchWnd::OnMouseMove(UINT, CPoint point)
{
    if (blank || disabled)
    {
        return;
    }
    const bool over = InTrack(point);
    if (over != hover)
    {
        hover = over;
        Repaint();
    }
}

void CToggleSwitchWnd::OnLButtonDown(UINT, CPoint point)
{
    // A press counts only on the track of an enabled, non-blank control. Presses elsewhere do not
    // take the capture.
    if (blank || disabled || !IsWindowEnabled() || !InTrack(point))
    {
        return;
    }
    SetCapture();
    pressed = true;
    Repaint();
}

// The release point is not tested: a press on the track flips the switch
// wherever the button comes up.
void CToggleSwitchWnd::OnLButtonUp(UINT, CPoint)
{
    if (!pressed)
    {
        return;
    }
    // `pressed` is cleared before the capture is released. The capture change that the release
    // causes then finds no press to end.
    pressed = false;
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    // When the control was disabled between press and release, the press ends with only a repaint
    // and no flip.
    if (!disabled && IsWindowEnabled())
    {
        // SetOn runs before the commit, so the parent sees the change before the commit. On either
        // false result the method returns without repainting because the window may no longer
        // exist.
        if (!SetOn(!on) || !TellParent(WMU_CONTROL_COMMIT))
        {
            return;
        }
    }
    Repaint();
}

// Losing the capture ends the press without a flip.
void CToggleSwitchWnd::OnCaptureChanged(CWnd*)
{
    if (pressed)
    {
        pressed = false;
        Repaint();
    }
}
