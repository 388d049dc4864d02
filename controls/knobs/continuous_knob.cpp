/*
 * Turns mouse input on a rotary knob window into value changes and commits to its parent. A press
 * in the ring band jumps to that scale point and starts a captured vertical drag, and release,
 * wheel and double-click send the commits. Press and move share the hover and dragging flags and
 * the drag's start point and value. After each call that may notify the parent, a false result
 * ends the handler before the window is used again.
 */
#include "controls/knobs/continuous_knob.h"

#include "controls/base/standard_cursor.h"
#include "controls/knobs/knob_scale.h"
#include "controls/layout/control_item.h"

IMPLEMENT_DYNAMIC(CContinuousKnob, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CContinuousKnob, CBaseControlWnd)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDBLCLK()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace
{

// Pixels of vertical drag across the whole range.
constexpr double kDragSpan = 220.0;
// Value moved per wheel notch: at the one unit that kDragSpan covers, 50 notches cross the range.
constexpr double kWheelStep = 0.02;

} // namespace

BOOL CContinuousKnob::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_HAND, true);
}

CSize CContinuousKnob::GetPreferredSize() const
{
    return knobSize == KnobSize::Large ? CSize(240, 320) : CSize(160, 160);
}

bool CContinuousKnob::ApplyItem(const ControlItem& item)
{
    if (!CBaseControlWnd::ApplyItem(item))
    {
        return false;
    }
    const bool fromMiddle = item.valueMode == kBipolarValueMode;
    if (fromMiddle != bipolar)
    {
        bipolar = fromMiddle;
        Repaint();
    }
    return true;
}

KnobGeometry CContinuousKnob::Geometry() const
{
    CRect client;
    GetClientRect(&client);
    return MakeKnobGeometry(client, knobSize);
}

bool CContinuousKnob::TakesInput() const
{
    // Presses, the wheel and double-clicks need all three conditions; moves check only blank and
    // disabled.
    return !blank && !disabled && IsWindowEnabled();
}

// A parent may destroy the knob while it hears of a change, so a handler ends
// at once when a notification says the knob did not survive it.

void CContinuousKnob::OnMouseMove(UINT, CPoint point)
{
    if (!blank)
    {
        const KnobGeometry g = Geometry();
        const bool inside = g.DistanceSquared(point.x, point.y) <= g.hoverRadius * g.hoverRadius;
        if (inside != hover)
        {
            hover = inside;
            ShowStandardCursor(inside && !disabled ? IDC_SIZENS : IDC_ARROW);
            Repaint();
        }
        if (dragging && !disabled)
        {
            ShowStandardCursor(IDC_SIZENS);
            // Up counts as positive because y grows downward: a start value of 0.3 dragged 55
            // pixels up asks for 0.3 + 55/220 = 0.55. Working from the press point keeps rounding
            // from building up.
            if (!SetValue(dragStartValue + (dragStartPoint.y - point.y) / kDragSpan))
            {
                return;
            }
        }
    }
    Default();
}

void CContinuousKnob::OnLButtonDown(UINT, CPoint point)
{
    if (TakesInput())
    {
        const KnobGeometry g = Geometry();
        const double distance = g.DistanceSquared(point.x, point.y);
        if (distance >= g.pressInner * g.pressInner && distance <= g.pressOuter * g.pressOuter)
        {
            // When ScaleValueAt yields nothing, the press keeps the value and only starts a drag.
            if (const auto jump = ScaleValueAt(point.x - g.centerX, point.y - g.centerY))
            {
                if (!SetValue(*jump))
                {
                    return;
                }
            }
        }
        SetFocus();
        SetCapture();
        dragging = true;
        dragStartPoint = point;
        // Read after any jump, so the drag continues from the point pressed.
        dragStartValue = value;
        Repaint();
    }
    Default();
}

void CContinuousKnob::OnLButtonUp(UINT, CPoint)
{
    if (dragging)
    {
        // Cleared before ReleaseCapture so that the OnCaptureChanged it sets off finds no drag.
        dragging = false;
        if (::GetCapture() == m_hWnd)
        {
            ::ReleaseCapture();
        }
        if (!TellParent(WMU_CONTROL_COMMIT))
        {
            return;
        }
        Repaint();
    }
    Default();
}

// The drag ends where it was; a gesture the user did not finish commits nothing.
void CContinuousKnob::OnCaptureChanged(CWnd*)
{
    if (dragging)
    {
        dragging = false;
        Repaint();
    }
    Default();
}

// One step a notch, however far the wheel turned; a turn the knob does not
// take is not passed on.
BOOL CContinuousKnob::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!TakesInput())
    {
        return FALSE;
    }
    // Any delta that is not positive, zero included, steps down.
    if (SetValue(value + (delta > 0 ? kWheelStep : -kWheelStep)))
    {
        TellParent(WMU_CONTROL_COMMIT);
    }
    // TRUE marks the notch as handled even when the value did not move.
    return TRUE;
}

void CContinuousKnob::OnLButtonDblClk(UINT, CPoint)
{
    if (TakesInput())
    {
        if (!SetValue(defaultValue) || !TellParent(WMU_CONTROL_COMMIT))
        {
            return;
        }
    }
    Default();
}

BOOL CContinuousKnob::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // During a drag the resize cursor stays even when the pointer is off the knob.
    if (!disabled && (dragging || hover))
    {
        ShowStandardCursor(IDC_SIZENS);
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}
