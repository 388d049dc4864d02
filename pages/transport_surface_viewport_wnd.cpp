/*
 * Draws and drives a transport bar that holds a time or status readout, round play and stop
 * buttons, an In/Out monitor switch and a labelled process button. ComputeTransportLayout turns a
 * client rectangle into all of these rectangles. Draw, HitTest and UpdateTimeText each compute the
 * layout again from the current size rather than keeping it. Setters store a value and repaint.
 * Position changes repaint only the readout. Mouse handlers track the hovered and pressed control,
 * capture the mouse during a press, and on a release over the pressed control send
 * WMU_TRANSPORT_BUTTON to the parent with the button and the monitor source. Draw is static and
 * paints from a State snapshot built by GetState.
 */
#include "pages/transport_surface_viewport_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/painting_helpers.h"
#include "controls/graphs/graph_window.h"
#include "pages/page_painting.h"
#include "pages/page_window.h"
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <utility>

using Gdiplus::ARGB;
using Gdiplus::REAL;

namespace
{

constexpr ARGB kButtonOutline = 0x5CE8E8E4;
constexpr ARGB kButtonGlyph = 0xE8F4F0E8;
constexpr ARGB kSwitchOutline = 0x48E8E8E4;
constexpr ARGB kProcessOutline = 0x94E23831;
constexpr ARGB kPressedProcessOutline = 0xBCFFD6D2;
// Colour only, with no alpha. DrawRoundButton supplies the alpha per state.
constexpr ARGB kPlayTint = 0xE48452;
constexpr ARGB kStopTint = 0xD66E5C;
constexpr ARGB kSelectedHalfText = 0xEEF8F2EA;
constexpr ARGB kHalfText = 0xC0E0E0DC;
constexpr ARGB kTimeCaption = 0x96D0D0CC;
constexpr ARGB kTimeText = 0xE8F4EEE6;
constexpr ARGB kInSelected = 0xA84B8CBA;
constexpr ARGB kInHovered = 0x28549CD0;
constexpr ARGB kOutSelected = 0xA8DB516F;
constexpr ARGB kOutHovered = 0x28DB516F;
constexpr ARGB kProcessText = 0xF4FFF6F4;

// Stores seconds, a negative value as 0; NaN and moves under 1e-4 s are
// ignored. True when the field changed.
bool StoreSeconds(double& field, double seconds)
{
    if (std::isnan(seconds))
    {
        return false;
    }
    // For example, -3 is stored as 0. If the field is already 0 the difference is 0, nothing
    // changes and no repaint follows.
    const double stored = std::max(seconds, 0.0);
    if (std::fabs(stored - field) < 1e-4)
    {
        return false;
    }
    field = stored;
    return true;
}

} // namespace

// Example: client {0,0,800,48} gives d = 38 and gap = 18, and every width keeps its default. The
// process button is {674,6,786,42}, the readout {152,4,270,44}, play {288,5,326,43}, stop
// {338,5,376,43} and the switch {394,8,518,40}, split at 456.
TransportLayout ComputeTransportLayout(const RECT& client)
{
    const int L = client.left;
    const int T = client.top;
    const int R = client.right;
    const int B = client.bottom;
    const int H = B - T;

    TransportLayout layout;
    // The button diameter follows the height less 8, kept between 28 and 38. The process button
    // and switch are 4 and 8 shorter than that but never under 26 and 24.
    const int g = std::max(H - 8, 0);
    const int d = std::clamp(g, 28, 38);
    const int processHeight = std::max(g - 4, 26);
    const int switchHeight = std::max(g - 8, 24);
    const int buttonsWidth = 2 * d + 12;
    layout.diameter = d;

    const int usable = (R - L) - 28;
    // With room for the buttons plus 330, the gaps are 18. Otherwise the gaps shrink toward 0 as
    // the width runs out.
    const int gap =
        usable >= buttonsWidth + 330 ? 18 : std::max(usable - (buttonsWidth + 276), 0) / 3;
    const int need = buttonsWidth + 354;
    int timeWidth = 118;
    int switchWidth = 124;
    int processWidth = 112;
    // Example: width 400. usable = 372 and gap = (372 - 364) / 3 = 2. scale = 366 / 442 ≈ 0.83,
    // which gives time 97, switch 102 raised to its 104 floor, and process 92. The floors can
    // leave the widths wider than usable.
    if (need + 3 * gap > 0 && usable < need + 3 * gap)
    {
        const double scale = double(std::max(usable - 3 * gap, 0)) / double(need);
        timeWidth = std::max(86, int(118 * scale));
        switchWidth = std::max(104, int(124 * scale));
        processWidth = std::max(86, int(112 * scale));
    }

    const int processTop = T + (H - processHeight) / 2;
    layout.process = {R - 14 - processWidth, processTop, R - 14, processTop + processHeight};

    // Whatever is left of the free width, after the readout, buttons and switch, centres that
    // group between the left margin and the process button. With none left, the group starts at
    // the 14-pixel margin.
    const int free = std::max(layout.process.left - gap - (L + 14), 0) -
                     (timeWidth + gap + buttonsWidth + gap + switchWidth);
    const int x0 = L + 14 + std::max(free, 0) / 2;
    layout.timeReadout = {x0, T + 4, x0 + timeWidth, B - 4};

    const int buttonTop = T + (H - d) / 2;
    const int playLeft = layout.timeReadout.right + gap;
    layout.play = {playLeft, buttonTop, playLeft + d, buttonTop + d};
    const int stopLeft = layout.play.right + 12;
    layout.stop = {stopLeft, buttonTop, stopLeft + d, buttonTop + d};

    const int switchLeft = layout.stop.right + gap;
    const int switchTop = T + (H - switchHeight) / 2;
    layout.monitorSwitch = {switchLeft, switchTop, switchLeft + switchWidth,
                            switchTop + switchHeight};
    // The switch splits at its midpoint into In on the left and Out on the right, which together
    // cover the whole switch.
    layout.in = {switchLeft, switchTop, switchLeft + switchWidth / 2, switchTop + switchHeight};
    layout.out = {layout.in.right, switchTop, layout.monitorSwitch.right, switchTop + switchHeight};
    return layout;
}

int HitTestTransport(const TransportLayout& layout, POINT point)
{
    // The result is the 1-based position in this order, which must line up with the kTransport
    // values that Draw and OnLButtonUp compare against. In and Out lie inside the switch, so a
    // point on the switch hits one of its halves.
    const RECT* const order[] = {&layout.play, &layout.stop, &layout.in, &layout.out,
                                 &layout.process};
    for (int i = 0; i < 5; ++i)
    {
        if (::PtInRect(order[i], point))
        {
            return i + 1;
        }
    }
    return kTransportNone;
}

std::wstring FormatTransportTime(double seconds)
{
    // NaN reads as 0; the cap keeps the whole seconds within an int.
    const double p = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, double(INT_MAX));
    const double whole = std::trunc(p);
    const int s = int(whole);
    const int m = s / 60;
    // For example, 125.37 s gives whole = 125, m = 2 and tenths = 3, which formats as "02:05.3".
    // The cap at 9 keeps the tenths to one digit.
    const int tenths = std::min(int(std::floor((p - whole) * 10.0)), 9);
    wchar_t text[32];
    if (m < 100)
    {
        std::swprintf(text, 32, L"%02d:%02d.%d", m, s - 60 * m, tenths);
    }
    else
    {
        std::swprintf(text, 32, L"%04d", s);
    }
    return text;
}

IMPLEMENT_DYNAMIC(CTransportSurfaceViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CTransportSurfaceViewportWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CTransportSurfaceViewportWnd::~CTransportSurfaceViewportWnd() = default;

BOOL CTransportSurfaceViewportWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreatePageWindow(*this, parent, rect, id, L"BrimvaleTransportSurfaceViewportWnd");
}

void CTransportSurfaceViewportWnd::SetBackgroundColor(COLORREF color)
{
    StoreAndRepaint(*this, backgroundColor, color);
}

void CTransportSurfaceViewportWnd::SetPlaying(bool on)
{
    StoreAndRepaint(*this, playing, on);
}

void CTransportSurfaceViewportWnd::SetMonitorSource(bool on)
{
    StoreAndRepaint(*this, monitorSource, on);
}

void CTransportSurfaceViewportWnd::SetProcessLabel(const std::wstring& label)
{
    StoreAndRepaint(*this, processLabel, label);
}

void CTransportSurfaceViewportWnd::SetStatus(bool show, const std::wstring& caption,
                                             const std::wstring& text)
{
    // A hidden status stores empty strings, so hiding it again compares equal and skips the
    // repaint.
    std::wstring newCaption = show ? caption : std::wstring();
    std::wstring newText = show ? text : std::wstring();
    if (show == showStatus && newCaption == statusCaption && newText == statusText)
    {
        return;
    }
    showStatus = show;
    statusCaption = std::move(newCaption);
    statusText = std::move(newText);
    RepaintWhole(*this);
}

void CTransportSurfaceViewportWnd::SetPosition(double seconds)
{
    if (StoreSeconds(position, seconds))
    {
        UpdateTimeText();
    }
}

void CTransportSurfaceViewportWnd::SetDuration(double seconds)
{
    if (StoreSeconds(duration, seconds))
    {
        UpdateTimeText();
    }
}

void CTransportSurfaceViewportWnd::UpdateTimeText()
{
    // The text is refreshed even without a window, so the first paint already shows the current
    // position.
    timeText = FormatTransportTime(position);
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    // The readout draws its texts inside its own rectangle: while playing,
    // ten new times a second repaint that and not the buttons beside it.
    CRect client;
    GetClientRect(&client);
    const RECT readout = ComputeTransportLayout(client).timeReadout;
    InvalidateRect(&readout, FALSE);
}

int CTransportSurfaceViewportWnd::HitTest(POINT point) const
{
    // Without a window there is no client rectangle, so nothing is hit.
    if (!::IsWindow(m_hWnd))
    {
        return kTransportNone;
    }
    // The layout is computed from the current client rectangle, so hit testing follows the same
    // size that Draw is given.
    CRect client;
    GetClientRect(&client);
    return HitTestTransport(ComputeTransportLayout(client), point);
}

CTransportSurfaceViewportWnd::State CTransportSurfaceViewportWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.backgroundColor = backgroundColor;
    state.playing = playing;
    state.monitorSource = monitorSource;
    state.processLabel = processLabel;
    state.timeText = timeText;
    state.showStatus = showStatus;
    state.statusCaption = statusCaption;
    state.statusText = statusText;
    state.hoverButton = hoverButton;
    state.pressedButton = pressedButton;
    return state;
}

namespace
{

void DrawRoundButton(Gdiplus::Graphics& graphics, const RECT& rect, bool isPlay, bool active,
                     bool hovered, bool pressed)
{
    // The 1-pixel inset keeps the outline inside the rectangle. A rectangle with nothing left
    // after the inset draws nothing.
    const Gdiplus::RectF box = InsetRectF(PageRectF(rect), 1.0f);
    if (!(box.Width > 0 && box.Height > 0))
    {
        return;
    }
    const ARGB tint = isPlay ? kPlayTint : kStopTint;
    // A press outranks the active state, which outranks a hover. At rest there is no fill, only
    // the outline.
    const ARGB alpha = pressed ? 0x3A : active ? 0xA8 : hovered ? 0x28 : 0;
    if (alpha != 0)
    {
        // Puts the chosen alpha in the top byte above the tint's colour bytes. For example,
        // pressed gives 0x3A in the alpha byte.
        const Gdiplus::SolidBrush fill{Gdiplus::Color(alpha << 24 | tint)};
        graphics.FillEllipse(&fill, box);
    }
    const Gdiplus::Pen outline(Gdiplus::Color(kButtonOutline), pressed || active ? 1.6f : 1.2f);
    graphics.DrawEllipse(&outline, box);

    const Gdiplus::SolidBrush glyph{Gdiplus::Color(kButtonGlyph)};
    const REAL w = box.Width;
    const REAL h = box.Height;
    if (isPlay)
    {
        // A right-pointing triangle from 42% to 68% of the width, spanning 31% to 69% of the
        // height.
        const Gdiplus::PointF corners[] = {{box.X + 0.42f * w, box.Y + 0.31f * h},
                                           {box.X + 0.42f * w, box.Y + 0.69f * h},
                                           {box.X + 0.68f * w, box.Y + 0.5f * h}};
        graphics.FillPolygon(&glyph, corners, 3);
    }
    else
    {
        // The stop glyph is a centred square with sides of 24% of the width.
        const REAL side = 0.24f * w;
        graphics.FillRectangle(&glyph, box.X + (w - side) / 2, box.Y + (h - side) / 2, side, side);
    }
}

void DrawSwitchHalf(Gdiplus::Graphics& graphics, const RECT& half, const wchar_t* text,
                    bool selected, bool hovered, ARGB selectedFill, ARGB hoverFill)
{
    const Gdiplus::RectF box = PageRectF(half);
    // Selected outranks hovered. An unselected half that is not hovered gets no fill, only its
    // text.
    const ARGB fill = selected ? selectedFill : hovered ? hoverFill : 0;
    if (fill != 0)
    {
        const Gdiplus::RectF inner = InsetRectF(box, 2.0f);
        const Gdiplus::SolidBrush brush{Gdiplus::Color(fill)};
        PaintRoundedRect(graphics, inner, 0.38f * inner.Height, &brush, nullptr);
    }
    DrawControlText(graphics, text, ControlFont{11.0f, Gdiplus::FontStyleBold},
                    selected ? kSelectedHalfText : kHalfText, box);
}

} // namespace

void CTransportSurfaceViewportWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const int width = state.size.cx;
    const int height = state.size.cy;
    if (width <= 0 || height <= 0)
    {
        return;
    }
    PaintStripBackground(graphics, width, height, state.backgroundColor);

    const TransportLayout layout = ComputeTransportLayout(RECT{0, 0, width, height});

    const RECT& readout = layout.timeReadout;
    if (readout.right > readout.left && readout.bottom > readout.top)
    {
        const REAL left = REAL(readout.left);
        const REAL boxWidth = REAL(readout.right - readout.left);
        // While a status is shown, its caption and text replace the "TIME" label and the formatted
        // position.
        DrawControlText(graphics, state.showStatus ? state.statusCaption.c_str() : L"TIME",
                        ControlFont{8.0f, Gdiplus::FontStyleBold}, kTimeCaption,
                        Gdiplus::RectF(left, REAL(readout.top + 2), boxWidth, 10.0f));
        DrawControlText(graphics,
                        state.showStatus ? state.statusText.c_str() : state.timeText.c_str(),
                        ControlFont{16.0f, Gdiplus::FontStyleBold}, kTimeText,
                        Gdiplus::RectF(left, REAL(readout.top + 10), boxWidth,
                                       REAL(readout.bottom - readout.top - 10)));
    }

    DrawRoundButton(graphics, layout.play, true, state.playing, state.hoverButton == kTransportPlay,
                    state.pressedButton == kTransportPlay);
    // Stop is never drawn as active; only hover and press change it.
    DrawRoundButton(graphics, layout.stop, false, false, state.hoverButton == kTransportStop,
                    state.pressedButton == kTransportStop);

    const Gdiplus::RectF whole = InsetRectF(PageRectF(layout.monitorSwitch), 0.5f);
    const Gdiplus::Pen switchOutline(Gdiplus::Color(kSwitchOutline), 1.0f);
    PaintRoundedRect(graphics, whole,
                     0.42f * REAL(layout.monitorSwitch.bottom - layout.monitorSwitch.top), nullptr,
                     &switchOutline);
    // In is selected when monitorSource is true and Out otherwise, so exactly one half is always
    // selected.
    DrawSwitchHalf(graphics, layout.in, L"In", state.monitorSource,
                   state.hoverButton == kTransportIn, kInSelected, kInHovered);
    DrawSwitchHalf(graphics, layout.out, L"Out", !state.monitorSource,
                   state.hoverButton == kTransportOut, kOutSelected, kOutHovered);

    const bool pressed = state.pressedButton == kTransportProcess;
    const bool hovered = !pressed && state.hoverButton == kTransportProcess;
    // The red and green channels are scaled by this factor. Pressed (0.78) gives 149 and 37, and
    // hover (1.12) gives 215 and 53. The blue value is picked per state.
    const double f = pressed ? 0.78 : hovered ? 1.12 : 1.0;
    const auto channel = [f](double base) { return BYTE(std::clamp(int(base * f), 0, 255)); };
    const Gdiplus::SolidBrush processFill(Gdiplus::Color(255, channel(192), channel(48),
                                                         pressed   ? 0x20
                                                         : hovered ? 0x2F
                                                                   : 0x2A));
    const Gdiplus::Pen processOutline(
        Gdiplus::Color(pressed ? kPressedProcessOutline : kProcessOutline), pressed ? 1.4f : 1.1f);
    const Gdiplus::RectF process = PageRectF(layout.process);
    PaintRoundedRect(graphics, InsetRectF(process, 0.5f), 0.48f * process.Height, &processFill,
                     &processOutline);
    DrawControlText(graphics, state.processLabel.c_str(),
                    ControlFont{18.0f, Gdiplus::FontStyleBold}, kProcessText, process);
}

void CTransportSurfaceViewportWnd::OnPaint()
{
    PaintGraph(*this);
}

void CTransportSurfaceViewportWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Every rectangle depends on the size, so a resize repaints everything.
    RepaintWhole(*this);
}

void CTransportSurfaceViewportWnd::OnMouseMove(UINT, CPoint point)
{
    const int hit = HitTest(point);
    // Repaints only when the hovered control changes.
    if (hit != hoverButton)
    {
        hoverButton = hit;
        RepaintWhole(*this);
    }
    // Leave requests are one-shot, so every move renews it.
    RequestMouseLeave(*this);
}

void CTransportSurfaceViewportWnd::OnLButtonDown(UINT, CPoint point)
{
    const int hit = HitTest(point);
    if (hit == kTransportNone)
    {
        return;
    }
    // The mouse is captured so that the release reaches this window even off its bounds.
    pressedButton = hit;
    SetCapture();
    RepaintWhole(*this);
}

void CTransportSurfaceViewportWnd::OnLButtonUp(UINT, CPoint point)
{
    const int pressed = pressedButton;
    // Cleared first: the capture's loss reaches OnCaptureChanged at once.
    pressedButton = kTransportNone;
    if (pressed != kTransportNone)
    {
        // Releasing outside the pressed control sends no notice. The repaint at the end then
        // removes the pressed look.
        ReleaseMouseHeldBy(*this);
        if (HitTest(point) == pressed)
        {
            if (pressed == kTransportIn || pressed == kTransportOut)
            {
                // A click on In or Out updates monitorSource before the notice is built, so the
                // parent receives the new source. The repaint at the end shows the switch's new
                // side.
                monitorSource = pressed == kTransportIn;
            }
            TransportButtonNotify notify;
            notify.button = pressed;
            notify.monitorSource = monitorSource;
            // When the send reports failure, the method returns without the final repaint.
            if (!SendToParent(*this, WMU_TRANSPORT_BUTTON, notify))
            {
                return;
            }
        }
    }
    RepaintWhole(*this);
}

void CTransportSurfaceViewportWnd::OnCaptureChanged(CWnd*)
{
    // Clears the press unconditionally, including when OnLButtonUp's own release triggers this
    // call.
    pressedButton = kTransportNone;
    RepaintWhole(*this);
}

void CTransportSurfaceViewportWnd::OnMouseLeave()
{
    // Repaints only when something was hovered.
    if (hoverButton != kTransportNone)
    {
        hoverButton = kTransportNone;
        RepaintWhole(*this);
    }
}
