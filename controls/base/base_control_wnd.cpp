/*
 * Holds the state every custom-drawn control shares and turns it into paints and parent messages.
 * Setters store a field and call Repaint, which only invalidates; the picture is drawn later from
 * GetDrawState's snapshot. Each value change passes through StoreValue. Only SetValue, and
 * SetDisplayValue through it, tell the parent, by TellParent, which reports whether the window
 * outlived that message. ApplyItem sets a whole item in one pass and sets the value after the
 * texts, colours, span and range are in place.
 */
#include "controls/base/base_control_wnd.h"

#include "base/unicode_text.h"
#include "controls/layout/control_item.h"
#include "platform/gdiplus/gdiplus.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/live_window.h"
#include "controls/base/painting_helpers.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CBaseControlWnd, CWnd)

namespace
{

// Changes smaller than this are not worth a message or a repaint.
constexpr double kValueResolution = 1e-4;
constexpr int kMaxDecimals = 6;
// Below this the display range has no width and maps to 0.
constexpr double kNarrowestRange = 1e-12;

CString FromUtf8(const std::string& text)
{
    return CString(Utf8ToWide(text));
}

} // namespace

CString FormatDisplayValue(double shown, int decimals, const CString& suffix)
{
    // The decimals are part of the format: "%.<n>f%ls".
    CString format;
    // The doubled percent signs print literally, so decimals 2 gives the format "%.2f%ls"; then
    // 42.5 with suffix "%" prints "42.50%". A decimals of 9 is held to 6 and a negative one to 0.
    format.Format(L"%%.%df%%ls", std::clamp(decimals, 0, kMaxDecimals));
    CString text;
    text.Format(format, shown, suffix.GetString());
    return text;
}

CSize CBaseControlWnd::GetGridSpan() const
{
    return CSize(gridSpanX, gridSpanY);
}

void CBaseControlWnd::SetGridSpan(CSize span)
{
    // A span of {0, 3} becomes {1, 3}, so no control takes less than one grid cell.
    gridSpanX = std::max<int>(span.cx, 1);
    gridSpanY = std::max<int>(span.cy, 1);
}

bool CBaseControlWnd::StoreValue(double& field, double v)
{
    // A NaN would pass the clamp and the resolution test and reach the
    // painters' integer casts.
    if (std::isnan(v))
    {
        return false;
    }
    // With field 0.5, v 0.50005 differs by 5e-5 and is dropped untouched; v 1.3 is stored as 1.0.
    const double clamped = std::clamp(v, 0.0, 1.0);
    if (std::fabs(clamped - field) < kValueResolution)
    {
        return false;
    }
    field = clamped;
    return true;
}

bool CBaseControlWnd::SetValue(double v)
{
    if (!StoreValue(value, v))
    {
        // No change is not a failure: the control still exists, so the caller may go on.
        return true;
    }
    // The value is already stored, so the parent's handler reads the new one; if that handler
    // destroyed this control, return before Repaint touches it.
    if (!TellParent(WMU_CONTROL_CHANGED))
    {
        return false;
    }
    Repaint();
    return true;
}

double CBaseControlWnd::GetValue() const
{
    return value;
}

void CBaseControlWnd::SetSecondaryValue(double v)
{
    // Stored and repainted, but the parent is never told of a secondary value.
    if (StoreValue(secondaryValue, v))
    {
        Repaint();
    }
}

double CBaseControlWnd::GetSecondaryValue() const
{
    return secondaryValue;
}

void CBaseControlWnd::SetValueSilently(double v)
{
    if (StoreValue(value, v))
    {
        Repaint();
    }
}

void CBaseControlWnd::SetSecondaryValueSilently(double v)
{
    SetSecondaryValue(v);
}

void CBaseControlWnd::SetDefaultValue(double v)
{
    if (!std::isnan(v))
    {
        // Unlike StoreValue there is no resolution test and no repaint; a NaN keeps the old
        // default.
        defaultValue = std::clamp(v, 0.0, 1.0);
    }
}

double CBaseControlWnd::GetDefaultValue() const
{
    return defaultValue;
}

void CBaseControlWnd::SetDisplayRange(double min, double max, int decimals, const CString& suffix)
{
    displayMin = min;
    displayMax = max;
    displayDecimals = std::clamp(decimals, 0, kMaxDecimals);
    displaySuffix = suffix;
    Repaint();
}

void CBaseControlWnd::GetDisplayRange(double& min, double& max, int& decimals,
                                      CString& suffix) const
{
    min = displayMin;
    max = displayMax;
    decimals = displayDecimals;
    suffix = displaySuffix;
}

bool CBaseControlWnd::SetDisplayValue(double x)
{
    // Example: min 20, max 20000 maps x 10010 to (10010 - 20) / 19980 = 0.5; a reversed range min
    // 100, max 0 maps x 25 to 0.75, and GetDisplayValue gives back 100 - 100 · 0.75 = 25. Values
    // outside the range end up clamped by SetValue.
    if (std::fabs(displayMax - displayMin) < kNarrowestRange)
    {
        return SetValue(0.0);
    }
    return SetValue((x - displayMin) / (displayMax - displayMin));
}

double CBaseControlWnd::GetDisplayValue() const
{
    return displayMin + (displayMax - displayMin) * value;
}

bool CBaseControlWnd::ApplyItem(const ControlItem& item)
{
    parameterId = item.parameterId;
    SetLabel(FromUtf8(item.label));
    SetSecondaryText(FromUtf8(item.secondaryText));
    SetTextValue(FromUtf8(item.textValue));
    SetToolTip(FromUtf8(item.toolTip));
    SetAccentColor(item.accentColor);
    SetDisabled(item.disabled);
    SetBlank(item.blank);
    SetDrawBorder(item.drawBorder);
    SetDrawBackground(item.drawBackground);

    // An override of 0 or less keeps the current axis; the span is set only when something
    // differs.
    const CSize current = GetGridSpan();
    const CSize overridden(item.spanOverrideX > 0 ? item.spanOverrideX : current.cx,
                           item.spanOverrideY > 0 ? item.spanOverrideY : current.cy);
    if (overridden != current)
    {
        SetGridSpan(overridden);
    }
    // A placed item's own span wins over the overrides.
    if (item.explicitPlacement && item.spanX > 0 && item.spanY > 0)
    {
        SetGridSpan(CSize(item.spanX, item.spanY));
    }

    // The range is set before the value, so any reading of the shown number during the parent's
    // notification already uses the new range.
    SetDisplayRange(item.displayMin, item.displayMax, item.displayDecimals,
                    FromUtf8(item.displaySuffix));
    // SetValue is the only step here that can destroy the control, so its failure ends the item
    // before the secondary value is touched.
    if (!SetValue(item.value))
    {
        return false;
    }
    SetSecondaryValue(item.secondaryValue);
    return true;
}

void CBaseControlWnd::SetLabel(const CString& text)
{
    label = text;
    Repaint();
}

CString CBaseControlWnd::GetLabel() const
{
    return label;
}

void CBaseControlWnd::SetSecondaryText(const CString& text)
{
    secondaryText = text;
    Repaint();
}

CString CBaseControlWnd::GetSecondaryText() const
{
    return secondaryText;
}

void CBaseControlWnd::SetTextValue(const CString& text)
{
    textValue = text;
    Repaint();
}

CString CBaseControlWnd::GetTextValue() const
{
    return textValue;
}

void CBaseControlWnd::SetToolTip(const CString& text)
{
    toolTip = text;
}

CString CBaseControlWnd::GetToolTip() const
{
    return toolTip;
}

void CBaseControlWnd::SetAccentColor(COLORREF color)
{
    accentColor = color;
    Repaint();
}

COLORREF CBaseControlWnd::GetAccentColor() const
{
    return accentColor;
}

void CBaseControlWnd::SetBackgroundColor(COLORREF color)
{
    backgroundColor = color;
    Repaint();
}

COLORREF CBaseControlWnd::GetBackgroundColor() const
{
    return backgroundColor;
}

void CBaseControlWnd::SetDisabled(bool disable)
{
    // Setting the same state again returns before the repaint.
    if (disable == disabled)
    {
        return;
    }
    disabled = disable;
    if (disable)
    {
        pressed = false;
        dragging = false;
        // Release the mouse capture only when this window holds it, so another window's capture
        // stays as it is.
        if (::IsWindow(m_hWnd) && ::GetCapture() == m_hWnd)
        {
            ::ReleaseCapture();
        }
    }
    Repaint();
}

bool CBaseControlWnd::IsDisabled() const
{
    return disabled;
}

void CBaseControlWnd::SetBlank(bool makeBlank)
{
    blank = makeBlank;
    Repaint();
}

bool CBaseControlWnd::IsBlank() const
{
    return blank;
}

void CBaseControlWnd::SetDrawBorder(bool draw)
{
    drawBorder = draw;
    Repaint();
}

bool CBaseControlWnd::GetDrawBorder() const
{
    return drawBorder;
}

void CBaseControlWnd::SetDrawBackground(bool draw)
{
    drawBackground = draw;
    Repaint();
}

bool CBaseControlWnd::GetDrawBackground() const
{
    return drawBackground;
}

ControlDrawState CBaseControlWnd::GetDrawState() const
{
    ControlDrawState state;
    state.label = label;
    state.textValue = textValue;
    state.secondaryText = secondaryText;
    state.toolTip = toolTip;
    state.value = value;
    state.secondaryValue = secondaryValue;
    state.hover = hover;
    state.pressed = pressed;
    state.dragging = dragging;
    state.disabled = disabled;
    state.blank = blank;
    state.drawBorder = drawBorder;
    state.drawBackground = drawBackground;
    state.accentColor = accentColor;
    state.backgroundColor = backgroundColor;
    // The only derived field: the 0..1 value mapped through the display range and printed, so
    // every painter shows the same text.
    state.valueText = FormatDisplayValue(GetDisplayValue(), displayDecimals, displaySuffix);
    return state;
}

BOOL CBaseControlWnd::CreateControlWindow(const RECT& rect, CWnd* parent, UINT id, LPCTSTR cursor,
                                          bool doubleClicks, DWORD style)
{
    // CS_HREDRAW and CS_VREDRAW repaint the whole client on each resize; double-clicks arrive only
    // for controls that ask for them.
    const UINT classStyle = CS_HREDRAW | CS_VREDRAW | (doubleClicks ? CS_DBLCLKS : 0);
    const LPCTSTR windowClass =
        AfxRegisterWndClass(classStyle, ::LoadCursor(nullptr, cursor),
                            static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    // Adding 1 skips the first character of the runtime class name before the fixed prefix is put
    // in front.
    const CString name = CString(L"Brimvale") + FromUtf8(GetRuntimeClass()->m_lpszClassName + 1);
    return CreateEx(0, windowClass, name, style, rect, parent, id);
}

bool CBaseControlWnd::TellParent(UINT message)
{
    // A disabled control sends nothing and reports itself alive, so callers carry on.
    if (disabled)
    {
        return true;
    }
    return TellParentOf(*this, message, 0, reinterpret_cast<LPARAM>(this));
}

void CBaseControlWnd::Repaint()
{
    // Setters may run before Create or after the window is gone; then there is nothing to
    // invalidate.
    if (::IsWindow(m_hWnd))
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

void CBaseControlWnd::RequestLeaveNotice()
{
    // TME_LEAVE delivers one WM_MOUSELEAVE and then ends, so the request must be made again after
    // each leave.
    TRACKMOUSEEVENT request{};
    request.cbSize = sizeof(request);
    request.dwFlags = TME_LEAVE;
    request.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&request);
}

void CBaseControlWnd::PaintBuffered(
    CWnd& window, const std::function<void(Gdiplus::Graphics&, const RECT&)>& paint,
    bool gridFittedText)
{
    PaintDoubleBuffered(window,
                        [&](Gdiplus::Graphics& graphics, const RECT& client)
                        {
                            // PrepareControlGraphics sets ClearType grid fitting; a control that
                            // asks for no grid fitting gets the system default hint instead.
                            if (!gridFittedText)
                            {
                                graphics.SetTextRenderingHint(
                                    Gdiplus::TextRenderingHintSystemDefault);
                            }
                            paint(graphics, client);
                        });
}

bool CBaseControlWnd::PaintBackground(Gdiplus::Graphics& graphics, const RECT& client,
                                      const ControlDrawState& state, BackgroundPainter background)
{
    if (state.blank)
    {
        // The false keeps PaintControl from calling the control's Draw.
        graphics.Clear(Gdiplus::ColorFromRef(state.backgroundColor));
        return false;
    }
    background(graphics, client, state);
    return true;
}
