/*
 * Holds the labels, count and selected index shared by the segment switch and the menu bar, and
 * turns mouse input into selection changes. Subclasses supply HitTest and painting; this class
 * keeps hoverIndex and pressedIndex current from it and hands them to painting through
 * GetSwitchState. StoreSelection keeps value in step with selectedIndex. SetValue, ApplyItem,
 * clicks and the wheel go through SetSelectedIndex, which notifies the parent, and when commits is
 * set a click or wheel step is also sent as a commit.
 */
#include "controls/switches/selection_control.h"

#include "base/unicode_text.h"
#include "controls/base/client_state.h"
#include "controls/base/step_index.h"
#include "controls/layout/control_item.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CSelectionControl, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CSelectionControl, CBaseControlWnd)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CString SelectionItemText(const SegmentSwitchState& s, int i)
{
    // Indexes without a label show their number counted from 1, so index 4 shows "5".
    if (i >= 0 && i < static_cast<int>(s.labels.size()))
    {
        return s.labels[static_cast<size_t>(i)];
    }
    CString number;
    number.Format(L"%d", i + 1);
    return number;
}

CSelectionControl::CSelectionControl(std::vector<CString> initialLabels, int lowest,
                                     bool commitGestures)
    : labels(std::move(initialLabels)), lowestIndex(lowest), commits(commitGestures)
{
    // Labels past kMaxSelectionItems are kept but neither counted nor shown.
    count = std::min(static_cast<int>(labels.size()), kMaxSelectionItems);
}

int CSelectionControl::ClampIndex(int index) const
{
    // The upper bound never drops below lowestIndex, so with no items only lowestIndex is left,
    // and the menu bar's -1 stays reachable as no selection.
    return std::clamp(index, lowestIndex, std::max(count - 1, lowestIndex));
}

int CSelectionControl::IndexFrom(double v) const
{
    return StepIndexOf(v, count);
}

void CSelectionControl::StoreSelection(int index)
{
    selectedIndex = index;
    // value comes from both index and count, so it is recomputed whenever either changes.
    value = StepValueOf(index, count);
}

bool CSelectionControl::SetValue(double v)
{
    // NaN changes nothing and still returns true.
    return std::isnan(v) || SetSelectedIndex(IndexFrom(v));
}

void CSelectionControl::SetValueSilently(double v)
{
    if (std::isnan(v))
    {
        return;
    }
    const int index = ClampIndex(IndexFrom(v));
    if (index != selectedIndex)
    {
        StoreSelection(index);
        Repaint();
    }
}

bool CSelectionControl::ApplyItem(const ControlItem& item)
{
    if (!CBaseControlWnd::ApplyItem(item))
    {
        return false;
    }
    // A step count without labels only resizes, clamped to 2..kMaxSelectionItems; the old labels
    // stay and indexes past them show numbers.
    if (item.stepLabels.empty() && item.stepCount > 0)
    {
        const int steps = std::clamp(item.stepCount, 2, kMaxSelectionItems);
        if (steps != count)
        {
            count = steps;
            // The clamp keeps the selection in the new range without notifying; the
            // SetSelectedIndex at the end notifies.
            StoreSelection(ClampIndex(selectedIndex));
            Repaint();
        }
    }
    else if (!item.stepLabels.empty())
    {
        std::vector<CString> list;
        list.reserve(item.stepLabels.size());
        for (const std::string& text : item.stepLabels)
        {
            list.emplace_back(Utf8ToWide(text));
        }
        ReplaceLabels(list);
    }
    // Runs whichever branch was taken, so the item's index is applied after the base item.
    return SetSelectedIndex(item.selectedIndex);
}

bool CSelectionControl::SetSelectedIndex(int index)
{
    const int clamped = ClampIndex(index);
    // No change means no notice and true.
    if (clamped == selectedIndex)
    {
        return true;
    }
    StoreSelection(clamped);
    // Stored first so the parent reads the new value; on false the window is not touched again.
    if (!TellParent(WMU_CONTROL_CHANGED))
    {
        return false;
    }
    Repaint();
    return true;
}

void CSelectionControl::ReplaceLabels(const std::vector<CString>& list)
{
    // An empty list is ignored, so labels are never emptied here.
    if (list.empty())
    {
        return;
    }
    labels = list;
    count = std::min(static_cast<int>(labels.size()), kMaxSelectionItems);
    StoreSelection(ClampIndex(selectedIndex));
    Repaint();
}

CSelectionControl::State CSelectionControl::GetState() const
{
    State state = ClientStateOf<State>(*this);
    state.items = GetSwitchState();
    return state;
}

BOOL CSelectionControl::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_HAND, false);
}

SegmentSwitchState CSelectionControl::GetSwitchState() const
{
    SegmentSwitchState s;
    s.selectedIndex = selectedIndex;
    s.count = count;
    s.hoverIndex = hoverIndex;
    s.pressedIndex = pressedIndex;
    // Only the labels that can be shown.
    s.labels.assign(labels.begin(),
                    labels.begin() + std::min<size_t>(labels.size(), size_t(count)));
    return s;
}

bool CSelectionControl::InputAllowed() const
{
    // Unlike hover tracking, clicks and the wheel also need the window itself enabled.
    return !blank && !disabled && IsWindowEnabled();
}

void CSelectionControl::OnMouseMove(UINT, CPoint point)
{
    if (blank || disabled)
    {
        return;
    }
    const int index = HitTest(point);
    // Repaints only when the hovered index changes, moving off every item (-1) included.
    if ((index >= 0) != hover || index != hoverIndex)
    {
        hover = index >= 0;
        hoverIndex = index;
        Repaint();
    }
}

void CSelectionControl::OnLButtonDown(UINT, CPoint point)
{
    if (!InputAllowed())
    {
        return;
    }
    const int index = HitTest(point);
    if (index >= 0)
    {
        pressed = true;
        pressedIndex = index;
        SetCapture();
        Repaint();
    }
}

// Selects the item pressed and released on; the pressed look goes either way.
void CSelectionControl::OnLButtonUp(UINT, CPoint point)
{
    const int pressedOn = pressedIndex;
    const bool wasPressed = pressed;
    if (pressed)
    {
        // Clearing before ReleaseCapture makes the OnCaptureChanged that the release triggers find
        // nothing to do.
        pressed = false;
        pressedIndex = -1;
        if (::GetCapture() == m_hWnd)
        {
            ::ReleaseCapture();
        }
    }
    if (!wasPressed || !InputAllowed())
    {
        return;
    }
    const int releasedOn = HitTest(point);
    if (releasedOn >= 0 && releasedOn == pressedOn)
    {
        // Releasing on the item already selected still sends a commit when commits is set; a false
        // from either notice returns without repainting.
        if (!SetSelectedIndex(releasedOn) || (commits && !TellParent(WMU_CONTROL_COMMIT)))
        {
            return;
        }
    }
    Repaint();
}

BOOL CSelectionControl::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!InputAllowed())
    {
        return FALSE;
    }
    // A positive delta moves to the next index and any other to the previous; at the ends the
    // clamp keeps the index and a commit is still sent, so with 3 items and index 2 a wheel up
    // commits 2 again.
    if (SetSelectedIndex(delta > 0 ? selectedIndex + 1 : selectedIndex - 1) && commits)
    {
        TellParent(WMU_CONTROL_COMMIT);
    }
    return TRUE;
}

void CSelectionControl::OnCaptureChanged(CWnd*)
{
    // Lost capture drops the pressed look without selecting anything.
    if (pressed)
    {
        pressed = false;
        pressedIndex = -1;
        Repaint();
    }
}
