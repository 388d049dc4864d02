/*
 * Draws and runs a two-half switch whose selected half, 0 or 1, is kept in state and mirrored into
 * value. Mouse messages update hoverHalf and pressedHalf through HitTest, which splits the body
 * the same way DrawABMonitorSwitch lays out its halves, so a click lands on the half drawn under
 * it. GetState copies the three fields into a State snapshot, and the static Draw paints from that
 * snapshot alone, without the window. SetState is the path that notifies the parent;
 * SetValueSilently and the constructor change the state without telling it.
 */
#include "controls/switches/ab_monitor_switch_wnd.h"

#include "controls/base/accent_shade.h"
#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/layout/control_item.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CABMonitorSwitchWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CABMonitorSwitchWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

// The body's inset from the sides and its top and bottom below the top edge.
constexpr int kInset = 14;
constexpr int kMonitorBodyTop = 10;
constexpr int kMonitorBodyBottom = 44;

constexpr Gdiplus::ARGB kBodyTopColor = 0xFF12151A;
constexpr Gdiplus::ARGB kBodyBottomColor = 0xFF080A0D;
constexpr Gdiplus::ARGB kMonitorBodyEdge = 0x3AFFFFFF;
constexpr Gdiplus::ARGB kDivider = 0x2CFFFFFF;
constexpr Gdiplus::ARGB kSelectedLetter = 0xEEFAF4EC;
constexpr Gdiplus::ARGB kLitLetter = 0xD6E2E0DA;
constexpr Gdiplus::ARGB kLetter = 0xAEE2E0DA;
constexpr Gdiplus::ARGB kSelectedCaption = 0xD0FFF8F0;
constexpr Gdiplus::ARGB kCaption = 0x96B8B8B5;

// Width of one half: the client width less both insets, halved by integer division; a 176-wide
// client gives (176 - 28) / 2 = 74.
int HalfWidth(const RECT& rect)
{
    return (rect.right - rect.left - 2 * kInset) / 2;
}

// The body in client coordinates, the same area DrawABMonitorSwitch fills, so HitTest and painting
// agree on where the halves are.
RECT Body(const RECT& rect)
{
    return {rect.left + kInset, rect.top + kMonitorBodyTop, rect.right - kInset,
            rect.top + kMonitorBodyBottom};
}

// Values of 0.5 and above give half 1; anything lower, negatives included, gives 0.
int StateFrom(double v)
{
    return v >= 0.5 ? 1 : 0;
}

} // namespace

void DrawABMonitorSwitch(Gdiplus::Graphics& graphics, const RECT& rect,
                         const ControlDrawState& state, const ABMonitorSwitchState& s)
{
    const REAL x0 = REAL(rect.left + kInset);
    const REAL top = REAL(rect.top);
    const REAL bodyWidth = REAL(rect.right - rect.left - 2 * kInset);
    const int hw = HalfWidth(rect);
    // A client no wider than both insets leaves no body, so nothing is drawn.
    if (bodyWidth <= 0)
    {
        return;
    }

    Gdiplus::GraphicsPath body;
    AddRoundedRectFigure(body, x0, top + kMonitorBodyTop, bodyWidth,
                         kMonitorBodyBottom - kMonitorBodyTop, 12);
    const Gdiplus::LinearGradientBrush bodyFill(
        Gdiplus::PointF(x0, top + kMonitorBodyTop), Gdiplus::PointF(x0, top + kMonitorBodyBottom),
        Gdiplus::Color(kBodyTopColor), Gdiplus::Color(kBodyBottomColor));
    graphics.FillPath(&bodyFill, &body);
    const Gdiplus::Pen bodyEdge(Gdiplus::Color(kMonitorBodyEdge), 1.0f);
    graphics.DrawPath(&bodyEdge, &body);

    const COLORREF accent = state.accentColor;
    for (int i = 0; i < 2; ++i)
    {
        // Half i starts i half-widths from the body's left, the same split HitTest uses.
        const REAL xi = x0 + REAL(i * hw);
        const bool selected = i == s.state;
        // A half is lit while hovered or pressed; selection takes precedence over the lit look in
        // both fill and letter colour.
        const bool lit = i == s.hoverHalf || i == s.pressedHalf;
        if (i == 1)
        {
            const Gdiplus::Pen divider(Gdiplus::Color(kDivider), 1.0f);
            graphics.DrawLine(&divider, xi + 0.5f, top + 16, xi + 0.5f, top + 38);
        }
        if (selected || lit)
        {
            Gdiplus::GraphicsPath pill;
            AddRoundedRectFigure(pill, xi + 3, top + 13, REAL(hw - 6), 28, 9);
            if (selected)
            {
                const Gdiplus::LinearGradientBrush fill(
                    Gdiplus::PointF(xi, top + kMonitorBodyTop),
                    Gdiplus::PointF(xi, top + kMonitorBodyBottom),
                    AccentShade(accent, 0xEE, 1.04, 1.04, 1.02),
                    AccentShade(accent, 0xE2, 0.6, 0.6, 0.58));
                graphics.FillPath(&fill, &pill);
            }
            else
            {
                // An unselected but lit half gets a translucent accent wash, a little stronger
                // while pressed than while only hovered.
                const Gdiplus::SolidBrush fill(
                    Gdiplus::ColorFromRef(accent, i == s.pressedHalf ? 0x26 : 0x1A));
                graphics.FillPath(&fill, &pill);
            }
        }
        const Gdiplus::ARGB letterColour = selected ? kSelectedLetter : lit ? kLitLetter : kLetter;
        DrawControlText(graphics, i == 0 ? L"A" : L"B", 15, true,
                        Gdiplus::RectF(xi, top + 16, REAL(hw), 16), letterColour,
                        TextPlacement::Middle);
        DrawControlText(graphics, i == 0 ? L"ORIG" : L"PROC", 7.5f, false,
                        Gdiplus::RectF(xi, top + 31, REAL(hw), 10),
                        selected ? kSelectedCaption : kCaption, TextPlacement::Middle);
    }
}

CABMonitorSwitchWnd::CABMonitorSwitchWnd()
{
    kindName = "ab monitor";
    SetGridSpan(CSize(4, 2));
    displaySuffix = L"";
}

void CABMonitorSwitchWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawABMonitorSwitch(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot,
                        state.halves);
}

CABMonitorSwitchWnd::State CABMonitorSwitchWnd::GetState() const
{
    // ClientStateOf fills the base fields; the halves are added on top so Draw needs nothing from
    // the window.
    State snapshot = ClientStateOf<State>(*this);
    snapshot.halves = {state, hoverHalf, pressedHalf};
    return snapshot;
}

BOOL CABMonitorSwitchWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_HAND, false);
}

bool CABMonitorSwitchWnd::SetValue(double v)
{
    // NaN leaves the state as it is and still reports true; any other value goes through SetState,
    // so the parent hears of a change.
    return std::isnan(v) || SetState(StateFrom(v));
}

void CABMonitorSwitchWnd::SetValueSilently(double v)
{
    // Changes the state and repaints without sending WMU_CONTROL_CHANGED; a NaN or unchanged value
    // does nothing.
    if (std::isnan(v) || StateFrom(v) == state)
    {
        return;
    }
    state = StateFrom(v);
    value = state;
    Repaint();
}

bool CABMonitorSwitchWnd::ApplyItem(const ControlItem& item)
{
    // If the base item fails, the selected index is not applied and false is returned.
    return CBaseControlWnd::ApplyItem(item) && SetState(item.selectedIndex);
}

bool CABMonitorSwitchWnd::SetState(int s)
{
    // Any positive s selects PROC, zero or negative ORIG; 2 gives 1 and -1 gives 0.
    const int next = s > 0 ? 1 : 0;
    if (next == state)
    {
        // An unchanged state sends no notice and reports true.
        return true;
    }
    state = next;
    value = state;
    // state and value are updated before the parent is told, so it reads the new value; on false
    // the method returns without touching the window again.
    if (!TellParent(WMU_CONTROL_CHANGED))
    {
        return false;
    }
    Repaint();
    return true;
}

int CABMonitorSwitchWnd::HitTest(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    const RECT body = Body(client);
    if (!::PtInRect(&body, point))
    {
        return -1;
    }
    // An offset of one half-width or more from the body's left is half 1; with a half-width of 74,
    // an offset of 74 is B and 73 is A.
    return point.x - body.left >= HalfWidth(client) ? 1 : 0;
}

void CABMonitorSwitchWnd::OnPaint()
{
    PaintControl(*this, &PaintControlBackground);
}

void CABMonitorSwitchWnd::OnMouseMove(UINT, CPoint point)
{
    if (blank || disabled)
    {
        return;
    }
    const int half = HitTest(point);
    if (half != hoverHalf)
    {
        hoverHalf = half;
        Repaint();
    }
    // The leave notice is one-shot, so it is asked for again on every move.
    TRACKMOUSEEVENT request{};
    request.cbSize = sizeof(request);
    request.dwFlags = TME_LEAVE;
    request.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&request);
}

void CABMonitorSwitchWnd::OnMouseLeave()
{
    // Clears the hover look once the pointer leaves; the message arrives because OnMouseMove asks
    // for it.
    if (hoverHalf != -1)
    {
        hoverHalf = -1;
        Repaint();
    }
}

void CABMonitorSwitchWnd::OnLButtonDown(UINT, CPoint point)
{
    if (blank || disabled)
    {
        return;
    }
    const int half = HitTest(point);
    // Presses outside the body are ignored and take no capture.
    if (half >= 0)
    {
        pressedHalf = half;
        // Capture keeps the button-up message coming here even when the button is released outside
        // the window.
        SetCapture();
        Repaint();
    }
}

// Selects only when released on the half it was pressed on.
void CABMonitorSwitchWnd::OnLButtonUp(UINT, CPoint point)
{
    const int pressedOn = pressedHalf;
    if (pressedOn >= 0)
    {
        // pressedHalf is cleared before ReleaseCapture, so the OnCaptureChanged that the release
        // triggers finds nothing to undo and does not repaint again.
        pressedHalf = -1;
        if (::GetCapture() == m_hWnd)
        {
            ::ReleaseCapture();
        }
    }
    // Blank or disabled controls, and releases with no press before them, stop here once the press
    // is cleared.
    if (blank || disabled || pressedOn < 0)
    {
        return;
    }
    // The pressed look goes whether or not the state moves.
    if (HitTest(point) == pressedOn && !SetState(pressedOn))
    {
        // A false SetState returns at once without repainting.
        return;
    }
    Repaint();
}

BOOL CABMonitorSwitchWnd::OnMouseWheel(UINT, short delta, CPoint)
{
    if (blank || disabled)
    {
        return FALSE;
    }
    // A wheel turned toward the user (negative delta) selects PROC, any other delta ORIG; the
    // SetState result is not used and the message is reported handled.
    SetState(delta < 0 ? 1 : 0);
    return TRUE;
}

void CABMonitorSwitchWnd::OnCaptureChanged(CWnd*)
{
    // Capture taken by another window drops the pressed look, so no half stays pressed without the
    // button.
    if (pressedHalf >= 0)
    {
        pressedHalf = -1;
        Repaint();
    }
}
