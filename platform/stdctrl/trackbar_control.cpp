// msctls_trackbar32: a horizontal slider with a range, a position, a tick
// frequency, and WM_HSCROLL reports to its parent for drags and keys.

#include "platform/gdiplus/gdiplus.h"
#include "platform/stdctrl/control_theme.h"
#include "platform/stdctrl/standard_controls.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/control_messages.h"
#include "platform/win32/control_styles.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window_system.h"

#include <algorithm>

namespace brvl::win32
{

namespace
{

// Draws and drives a horizontal slider whose range, position, tick spacing, page and line steps
// and drag status are kept per window in a table. Position maps linearly to x across a channel
// inset by half a thumb plus 2 pixels; ThumbCentre converts a position to x, and
// TrackbarPositionAtX converts x back to a position. Dragging the thumb captures the mouse and
// sends TB_THUMBTRACK on each change, then TB_THUMBPOSITION and TB_ENDTRACK on release. Keys and
// clicks on the channel step by a line or a page and send the action followed by TB_ENDTRACK, each
// as a WM_HSCROLL to the parent.
constexpr int kThumbWidth = 10;
constexpr int kChannelHeight = 4;

// The defaults give a 0..100 range with a page of 20, which is 100 / 5.
struct TrackbarState
{
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int ticFrequency = 1;
    int pageSize = 20; // range / 5 unless set
    // Once TBM_SETPAGESIZE sets this, range changes no longer recompute the page.
    bool pageSizeSet = false;
    int lineSize = 1;
    bool dragging = false;
    int grabOffset = 0; // pointer x minus thumb centre at the press
};

ControlStateTable<TrackbarState>& Trackbars()
{
    static ControlStateTable<TrackbarState> table;
    return table;
}

void Report(HWND hwnd, WORD code, int position)
{
    // Without a parent nothing is reported, but the move itself has already happened.
    const HWND parent = GetParent(hwnd);
    if (parent != nullptr)
    {
        SendMessageW(parent, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

// An action, then TB_ENDTRACK unless the parent destroyed the slider while it
// heard the action (the slider's state is gone with it).
void ReportAndEnd(HWND hwnd, WORD code, int position)
{
    Report(hwnd, code, position);
    // Checked because the first report runs parent code that may destroy this window and its table
    // entry.
    if (IsWindow(hwnd))
    {
        Report(hwnd, TB_ENDTRACK, position);
    }
}

RECT Channel(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    // Example: a client 200 wide and 24 high gives a channel from x 7 to 193 (an inset of 10 / 2 +
    // 2) and from y 10 to 14.
    const int middle = (client.top + client.bottom) / 2;
    return RECT{client.left + kThumbWidth / 2 + 2, middle - kChannelHeight / 2,
                client.right - kThumbWidth / 2 - 2, middle + kChannelHeight / 2};
}

int ThumbCentre(HWND hwnd, const TrackbarState& s)
{
    const RECT channel = Channel(hwnd);
    const int span = s.maximum - s.minimum;
    // A zero span puts the thumb at the left end of the channel.
    if (span <= 0)
    {
        return channel.left;
    }
    // Example: range 0..100, channel 7..193, position 50 gives 7 + 50 * 186 / 100 = 100.
    return channel.left + MulDiv(s.position - s.minimum, channel.right - channel.left, span);
}

int TrackbarPositionAtX(HWND hwnd, const TrackbarState& s, int x)
{
    const RECT channel = Channel(hwnd);
    // The width is at least 1, so a collapsed control never divides by zero. The result is
    // clamped, so a pointer past either end pins to that end. Example: channel 7..193, range
    // 0..100, x 100 gives 93 * 100 / 186 = 50.
    const int width = std::max<int>(1, channel.right - channel.left);
    const int span = s.maximum - s.minimum;
    return std::clamp(s.minimum + MulDiv(x - channel.left, span, width), s.minimum, s.maximum);
}

bool SetPosition(HWND hwnd, TrackbarState& s, int position)
{
    // The upper bound is never below the minimum, which keeps std::clamp's precondition. The drag
    // path uses the false result to skip TB_THUMBTRACK.
    position = std::clamp(position, s.minimum, std::max(s.minimum, s.maximum));
    if (position == s.position)
    {
        return false;
    }
    s.position = position;
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

// A key or a click on the channel: move, then the action and TB_ENDTRACK.
void StepTrackbar(HWND hwnd, TrackbarState& s, int delta, WORD code)
{
    // Reports even when the clamp left the position unchanged; for example, Home at the minimum
    // still sends TB_TOP and TB_ENDTRACK.
    SetPosition(hwnd, s, s.position + delta);
    ReportAndEnd(hwnd, code, s.position);
}

void PaintTrackbar(HWND hwnd)
{
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    if (dc != nullptr)
    {
        const TrackbarState& s = Trackbars().Of(hwnd);
        RECT client{};
        GetClientRect(hwnd, &client);
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        theme::FillSolid(dc, client, palette::kBackground);
        const RECT channel = Channel(hwnd);
        theme::FillSolid(dc, channel, palette::kField);
        const int centre = ThumbCentre(hwnd, s);
        // Filled from the start of the channel up to the thumb centre, in grey when disabled.
        theme::FillSolid(dc, RECT{channel.left, channel.top, centre, channel.bottom},
                         enabled ? palette::kAccent : palette::kSeparator);
        const DWORD style = GetWindowStyle(hwnd);
        const int span = s.maximum - s.minimum;
        if ((style & TBS_NOTICKS) == 0 && s.ticFrequency > 0 && span > 0)
        {
            // Example: range 0..100 with frequency 25 puts ticks at 0, 25, 50, 75 and 100 along
            // the bottom edge, and along the top edge as well with TBS_BOTH.
            for (int v = s.minimum; v <= s.maximum; v += s.ticFrequency)
            {
                const int x =
                    channel.left + MulDiv(v - s.minimum, channel.right - channel.left, span);
                theme::FillSolid(dc, RECT{x, client.bottom - 4, x + 1, client.bottom - 1},
                                 palette::kBorder);
                if ((style & TBS_BOTH) != 0)
                {
                    theme::FillSolid(dc, RECT{x, client.top + 1, x + 1, client.top + 4},
                                     palette::kBorder);
                }
            }
        }
        Gdiplus::Graphics g(dc);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        // The thumb height is the client height minus 4, capped at 18 and centred vertically. The
        // 0.5 offsets put the 1-pixel antialiased outline on pixel centres.
        const int height = std::min<int>(client.bottom - client.top - 4, 18);
        const Gdiplus::RectF thumb(Gdiplus::REAL(centre - kThumbWidth / 2) + 0.5f,
                                   Gdiplus::REAL((client.top + client.bottom - height) / 2) + 0.5f,
                                   Gdiplus::REAL(kThumbWidth - 1), Gdiplus::REAL(height - 1));
        // The face is the panel colour when disabled, the pressed colour while dragging and the
        // hover colour otherwise; the edge uses the accent colour while the slider has focus.
        Gdiplus::SolidBrush face(Gdiplus::ColorFromRef(!enabled     ? palette::kPanel
                                                       : s.dragging ? palette::kPressed
                                                                    : palette::kHover));
        Gdiplus::Pen edge(
            Gdiplus::ColorFromRef(GetFocus() == hwnd ? palette::kAccent : palette::kBorder), 1.0f);
        g.FillRectangle(&face, thumb);
        g.DrawRectangle(&edge, thumb);
    }
    EndPaint(hwnd, &ps);
}

void TrackbarKeyDown(HWND hwnd, TrackbarState& s, UINT key)
{
    switch (key)
    {
    // Left and Up step down by lineSize, and Right and Down step up by it.
    case VK_LEFT:
    case VK_UP:
        StepTrackbar(hwnd, s, -s.lineSize, TB_LINEUP);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        StepTrackbar(hwnd, s, s.lineSize, TB_LINEDOWN);
        break;
    case VK_PRIOR:
        StepTrackbar(hwnd, s, -s.pageSize, TB_PAGEUP);
        break;
    case VK_NEXT:
        StepTrackbar(hwnd, s, s.pageSize, TB_PAGEDOWN);
        break;
    case VK_HOME:
        // Home and End pass the distance to the end of the range as the delta, so StepTrackbar
        // lands exactly on it.
        StepTrackbar(hwnd, s, s.minimum - s.position, TB_TOP);
        break;
    case VK_END:
        StepTrackbar(hwnd, s, s.maximum - s.position, TB_BOTTOM);
        break;
    default:
        break;
    }
}

void ResetPageSize(TrackbarState& s)
{
    if (!s.pageSizeSet)
    {
        // A fifth of the range, at least 1; for example, a range of 0..3 gives a page of 1.
        s.pageSize = std::max(1, (s.maximum - s.minimum) / 5);
    }
}

} // namespace

LRESULT TrackbarWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_GETDLGCODE:
        // Asks the dialog to pass arrow keys here instead of using them to move between controls.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        // Focus and enable changes alter the thumb edge and the fill colours, so the control
        // repaints.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    {
        // Focus is set first because the focus change notifies other windows, which may destroy
        // this one. The IsWindow check then avoids touching state that is gone.
        SetFocus(hwnd);
        if (!IsWindow(hwnd))
        {
            return 0;
        }
        TrackbarState& s = Trackbars().Of(hwnd);
        const int x = GET_X_LPARAM(lParam);
        const int centre = ThumbCentre(hwnd, s);
        // A press within half a thumb width of the centre grabs the thumb. grabOffset keeps the
        // thumb from jumping under the pointer.
        if (std::abs(x - centre) <= kThumbWidth / 2)
        {
            s.dragging = true;
            s.grabOffset = x - centre;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        else
        {
            // A click on the channel moves by a page toward the pointer.
            if (x < centre)
            {
                StepTrackbar(hwnd, s, -s.pageSize, TB_PAGEUP);
            }
            else
            {
                StepTrackbar(hwnd, s, s.pageSize, TB_PAGEDOWN);
            }
        }
        return 0;
    }
    case WM_MOUSEMOVE:
    {
        TrackbarState& s = Trackbars().Of(hwnd);
        if (s.dragging && GetCapture() == hwnd)
        {
            if (SetPosition(hwnd, s,
                            TrackbarPositionAtX(hwnd, s, GET_X_LPARAM(lParam) - s.grabOffset)))
            {
                Report(hwnd, TB_THUMBTRACK, s.position);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP:
    {
        TrackbarState& s = Trackbars().Of(hwnd);
        if (s.dragging)
        {
            s.dragging = false;
            // dragging is already false here, so the WM_CAPTURECHANGED that ReleaseCapture
            // triggers doesn't send a second TB_ENDTRACK.
            if (GetCapture() == hwnd)
            {
                ReleaseCapture();
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            ReportAndEnd(hwnd, TB_THUMBPOSITION, s.position);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
    {
        TrackbarState& s = Trackbars().Of(hwnd);
        if (s.dragging)
        {
            // When capture is lost mid-drag, the drag ends with TB_ENDTRACK only and no
            // TB_THUMBPOSITION.
            s.dragging = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            Report(hwnd, TB_ENDTRACK, s.position);
        }
        return 0;
    }
    case WM_KEYDOWN:
        TrackbarKeyDown(hwnd, Trackbars().Of(hwnd), static_cast<UINT>(wParam));
        return 0;
    case TBM_GETPOS:
        return Trackbars().Of(hwnd).position;
    case TBM_GETRANGEMIN:
        return Trackbars().Of(hwnd).minimum;
    case TBM_GETRANGEMAX:
        return Trackbars().Of(hwnd).maximum;
    case TBM_SETPOS:
    {
        TrackbarState& s = Trackbars().Of(hwnd);
        // Moves made by message are clamped and repainted but send no WM_HSCROLL.
        SetPosition(hwnd, s, static_cast<int>(lParam));
        return 0;
    }
    case TBM_SETRANGE:
    {
        TrackbarState& s = Trackbars().Of(hwnd);
        // Both words are read as signed 16-bit values and put in order, so low 50 with high 10
        // still gives a range of 10..50.
        const int low = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        const int high = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        s.minimum = std::min(low, high);
        s.maximum = std::max(low, high);
        // The page is recomputed first, then the position is clamped into the new range without
        // notifying the parent.
        ResetPageSize(s);
        s.position = std::clamp(s.position, s.minimum, s.maximum);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case TBM_SETTICFREQ:
        // Frequencies below 1 become 1, so the tick loop always advances.
        Trackbars().Of(hwnd).ticFrequency = std::max(1, static_cast<int>(wParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETPAGESIZE:
    {
        TrackbarState& s = Trackbars().Of(hwnd);
        const int previous = s.pageSize;
        // Both page and line sizes are kept at least 1, and each setter returns the previous
        // value.
        s.pageSize = std::max(1, static_cast<int>(lParam));
        s.pageSizeSet = true;
        return previous;
    }
    case TBM_GETPAGESIZE:
        return Trackbars().Of(hwnd).pageSize;
    case TBM_SETLINESIZE:
    {
        TrackbarState& s = Trackbars().Of(hwnd);
        const int previous = s.lineSize;
        s.lineSize = std::max(1, static_cast<int>(lParam));
        return previous;
    }
    default:
        return DefControlProc(Trackbars(), &PaintTrackbar, hwnd, msg, wParam, lParam);
    }
}

} // namespace brvl::win32
