/*
 * Implements a minimal control on CBaseControlWnd whose face is empty, so painting shows only the
 * standard value background. Each setter override first appends its own name to `calls` and then
 * forwards to the base class. A test can therefore read the exact order in which setters were
 * applied. Mouse input drives the value from the pointer's x position. A left press captures the
 * mouse and starts a drag, moves update the value, and the release sends a commit. A double-click
 * resets the value to the default and commits. Losing capture clears the press and drag flags
 * without committing.
 */
#include "tests/controls/probe_control_wnd.h"

#include "controls/base/painting_helpers.h"

IMPLEMENT_DYNAMIC(CProbeControlWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CProbeControlWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CProbeControlWnd::CProbeControlWnd()
{
    kindName = "probe";
    SetGridSpan(CSize(2, 3));
    label = L"Probe";
    // The SetGridSpan call above runs this class's override, so it has already logged an entry;
    // clearing the log lets a test start from an empty list.
    calls.clear();
}

// The face is deliberately empty. OnPaint supplies the value background, so a picture of this
// control shows the base painting alone.
void CProbeControlWnd::Draw(Gdiplus::Graphics&, const State&)
{
}

CProbeControlWnd::State CProbeControlWnd::GetState() const
{
    State state;
    CRect client;
    // GetClientRect runs only when the handle is a live window, so a state can still be taken
    // before Create or after the window is destroyed.
    if (::IsWindow(m_hWnd))
    {
        GetClientRect(&client);
    }
    state.size = client.Size();
    state.snapshot = GetDrawState();
    return state;
}

BOOL CProbeControlWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_HAND, true);
}

void CProbeControlWnd::SetGridSpan(CSize span)
{
    // The name is logged before forwarding. If a base setter calls another overridden setter, the
    // inner call is logged after the outer one.
    calls.push_back("SetGridSpan");
    CBaseControlWnd::SetGridSpan(span);
}

bool CProbeControlWnd::SetValue(double v)
{
    calls.push_back("SetValue");
    // The base result is returned unchanged, so the probe alters only the log and never the
    // outcome.
    return CBaseControlWnd::SetValue(v);
}

void CProbeControlWnd::SetSecondaryValue(double v)
{
    calls.push_back("SetSecondaryValue");
    CBaseControlWnd::SetSecondaryValue(v);
}

void CProbeControlWnd::SetDisplayRange(double min, double max, int decimals, const CString& suffix)
{
    calls.push_back("SetDisplayRange");
    CBaseControlWnd::SetDisplayRange(min, max, decimals, suffix);
}

void CProbeControlWnd::SetLabel(const CString& text)
{
    calls.push_back("SetLabel");
    CBaseControlWnd::SetLabel(text);
}

void CProbeControlWnd::SetSecondaryText(const CString& text)
{
    calls.push_back("SetSecondaryText");
    CBaseControlWnd::SetSecondaryText(text);
}

void CProbeControlWnd::SetTextValue(const CString& text)
{
    calls.push_back("SetTextValue");
    CBaseControlWnd::SetTextValue(text);
}

void CProbeControlWnd::SetToolTip(const CString& text)
{
    calls.push_back("SetToolTip");
    CBaseControlWnd::SetToolTip(text);
}

void CProbeControlWnd::SetAccentColor(COLORREF color)
{
    calls.push_back("SetAccentColor");
    CBaseControlWnd::SetAccentColor(color);
}

void CProbeControlWnd::SetDisabled(bool disable)
{
    calls.push_back("SetDisabled");
    CBaseControlWnd::SetDisabled(disable);
}

void CProbeControlWnd::SetBlank(bool makeBlank)
{
    calls.push_back("SetBlank");
    CBaseControlWnd::SetBlank(makeBlank);
}

void CProbeControlWnd::SetDrawBorder(bool draw)
{
    calls.push_back("SetDrawBorder");
    CBaseControlWnd::SetDrawBorder(draw);
}

void CProbeControlWnd::SetDrawBackground(bool draw)
{
    calls.push_back("SetDrawBackground");
    CBaseControlWnd::SetDrawBackground(draw);
}

void CProbeControlWnd::OnPaint()
{
    PaintControl(*this, &PaintValueControlBackground);
}

double CProbeControlWnd::ValueAt(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    // The value is x divided by width minus one, so the leftmost pixel gives 0 and the rightmost
    // gives 1. With width 240, x=0 gives 0, x=239 gives 1 and x=120 gives about 0.502. A width of
    // 1 or less gives 0. No clamping happens here, so a captured pointer outside the window yields
    // values below 0 or above 1.
    return client.Width() > 1 ? double(point.x) / (client.Width() - 1) : 0.0;
}

void CProbeControlWnd::OnLButtonDown(UINT, CPoint point)
{
    // A disabled or blank control ignores the press and does not take capture, so the moves and
    // release that follow do nothing either.
    if (disabled || blank)
    {
        return;
    }
    // Capture keeps moves and the release arriving even when the pointer leaves the window.
    SetCapture();
    pressed = true;
    dragging = true;
    SetValue(ValueAt(point));
}

void CProbeControlWnd::OnMouseMove(UINT, CPoint point)
{
    if (dragging && !disabled)
    {
        SetValue(ValueAt(point));
    }
}

void CProbeControlWnd::OnLButtonUp(UINT, CPoint)
{
    // A release with no drag under way, such as one that started elsewhere or came after a capture
    // loss, sends no commit.
    if (!dragging)
    {
        return;
    }
    // ReleaseCapture raises a capture change that reaches OnCaptureChanged. That handler never
    // commits, so the commit must come from here, after the capture is released.
    pressed = false;
    dragging = false;
    ::ReleaseCapture();
    TellParent(WMU_CONTROL_COMMIT);
}

void CProbeControlWnd::OnLButtonDblClk(UINT, CPoint)
{
    if (disabled || blank)
    {
        return;
    }
    // A double-click sets the default and commits at once, without waiting for a release.
    SetValue(GetDefaultValue());
    TellParent(WMU_CONTROL_COMMIT);
}

// Losing the capture ends the gesture without a commit.
void CProbeControlWnd::OnCaptureChanged(CWnd*)
{
    pressed = false;
    dragging = false;
}
