/*
 * A thin scroll bar, drawn as a rounded track with an accent-coloured thumb, that the owner feeds
 * with a content extent, a view extent and an offset and that reports drags back. SetRange clamps
 * and stores the three values; ComputeGeometry turns them and a client size into track, thumb,
 * travel and range; Draw paints only from a State snapshot made by GetState. A press takes the
 * capture and starts a drag, FollowPointer maps the pointer back to an offset, and NotifyOffset
 * posts WMU_CONTROL_COMMIT to the parent with wParam 1 when vertical and 0 when horizontal, and
 * the offset as lParam. EndDrag ends the drag on button up or on losing the capture.
 */
#include "grid/grid_offset_bar_wnd.h"

#include "controls/base/accent_shade.h"
#include "controls/base/control_messages.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/painting_helpers.h"

#include <algorithm>
#include <cstdint>
#include <climits>

IMPLEMENT_DYNAMIC(CGridOffsetBarWnd, CWnd)

BEGIN_MESSAGE_MAP(CGridOffsetBarWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace
{

// Thickness of the track across the bar; the track is centred in the client area.
constexpr int kTrackWidth = 6;
// The thumb is never shorter than this unless the bar itself is shorter.
constexpr int kMinThumbLength = 28;
constexpr float kCornerRadius = 3.0f;
// Child, clip siblings, clip children; not visible until the owner shows it.
constexpr DWORD kBarStyle = 0x46000000;

// The white of the track, a little brighter under the pointer.
constexpr BYTE kTrackAlpha = 0x48;
constexpr BYTE kTrackHoverAlpha = 0x5C;

// How the thumb's accent is shown in one state: its alpha and how much is taken off each colour
// channel.
struct ThumbLook
{
    BYTE alpha;
    int darken; // taken off each channel, not below 0
};
constexpr ThumbLook kThumbIdle{138, 38};
constexpr ThumbLook kThumbHover{196, 0};
constexpr ThumbLook kThumbDragging{224, 14};

// Fills r as a rounded rectangle with kCornerRadius corners.
void FillRounded(Gdiplus::Graphics& graphics, const RECT& r, const Gdiplus::Color& color)
{
    Gdiplus::GraphicsPath path;
    AddRoundedRectFigure(path, static_cast<float>(r.left), static_cast<float>(r.top),
                         static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top),
                         kCornerRadius);
    const Gdiplus::SolidBrush brush(color);
    graphics.FillPath(&brush, &path);
}

} // namespace

// No background brush: Draw clears the whole client area with state.background on each paint.
BOOL CGridOffsetBarWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    const LPCTSTR windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_HAND),
                            static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    return CreateEx(0, windowClass, L"BrimvaleGridOffsetBarWnd", kBarStyle, rect, parent, id);
}

void CGridOffsetBarWnd::SetRange(int content, int view, int newOffset)
{
    content = std::max(content, 0);
    view = std::max(view, 0);
    // Content 1000, view 300, offset 900 gives 700; a negative offset gives 0; a view at least as
    // large as the content gives 0.
    newOffset = newOffset < 0 ? 0 : std::min(newOffset, std::max(0, content - view));
    // Unchanged values skip the redraw. Unlike a drag, SetRange posts nothing to the parent.
    if (content == contentExtent && view == viewExtent && newOffset == offset)
    {
        return;
    }
    contentExtent = content;
    viewExtent = view;
    offset = newOffset;
    RedrawNow();
}

CGridOffsetBarWnd::Geometry CGridOffsetBarWnd::ComputeGeometry(const RECT& client,
                                                               const State& state)
{
    Geometry g;
    // Extents are taken in 64 bits so extreme rectangle coordinates cannot overflow the
    // subtraction.
    const std::int64_t width = std::int64_t{client.right} - client.left;
    const std::int64_t height = std::int64_t{client.bottom} - client.top;
    if (width <= 0 || height <= 0)
    {
        return g;
    }
    if (state.vertical != 0)
    {
        // The track is centred across the bar: a height of 20 puts its top at 7.
        const int left = static_cast<int>(client.left + (width - kTrackWidth) / 2);
        g.track = RECT{left, client.top, left + kTrackWidth, client.bottom};
        g.length = static_cast<int>(std::min<std::int64_t>(height, INT_MAX));
    }
    else
    {
        const int top = static_cast<int>(client.top + (height - kTrackWidth) / 2);
        g.track = RECT{client.left, top, client.right, top + kTrackWidth};
        g.length = static_cast<int>(std::min<std::int64_t>(width, INT_MAX));
    }
    const std::int64_t c = state.contentExtent;
    const std::int64_t v = state.viewExtent;
    g.range = c > v ? static_cast<int>(std::min<std::int64_t>(c - v, INT_MAX)) : 0;
    if (c > 0 && v > 0 && c > v)
    {
        // Length 200, view 300, content 1000: thumb 60, travel 140, range 700; an offset of 350
        // starts the thumb at 70.
        const double fitted = static_cast<double>(v) / static_cast<double>(c) * g.length;
        g.thumbLength = std::min(std::max(static_cast<int>(fitted), kMinThumbLength), g.length);
        g.travel = std::max(g.length - g.thumbLength, 0);
        int start = 0;
        if (g.range > 0 && g.travel > 0)
        {
            const int at = std::clamp(state.offset, 0, g.range);
            start = static_cast<int>(static_cast<double>(at) / g.range * g.travel);
        }
        g.thumb = g.track;
        if (state.vertical != 0)
        {
            g.thumb.top = g.track.top + start;
            g.thumb.bottom = g.thumb.top + g.thumbLength;
        }
        else
        {
            g.thumb.left = g.track.left + start;
            g.thumb.right = g.thumb.left + g.thumbLength;
        }
    }
    else
    {
        // Content that fits, or a zero extent, gives a thumb as long as the track.
        g.thumbLength = g.length;
        g.thumb = g.track;
    }
    return g;
}

CGridOffsetBarWnd::Geometry CGridOffsetBarWnd::GetGeometry(const RECT& client) const
{
    return ComputeGeometry(client, GetState());
}

void CGridOffsetBarWnd::NotifyOffset()
{
    const HWND parent = ::GetParent(m_hWnd);
    if (parent != nullptr)
    {
        ::PostMessage(parent, WMU_CONTROL_COMMIT, vertical != 0 ? 1 : 0,
                      static_cast<LPARAM>(offset));
    }
}

// Copies everything Draw reads, so painting depends on no window member.
CGridOffsetBarWnd::State CGridOffsetBarWnd::GetState() const
{
    State state;
    state.size = Client().Size();
    state.vertical = vertical;
    state.contentExtent = contentExtent;
    state.viewExtent = viewExtent;
    state.offset = offset;
    state.accent = accent;
    state.background = background;
    state.hoverBar = hoverBar;
    state.hoverThumb = hoverThumb;
    state.dragging = dragging;
    return state;
}

// Dragging wins over hover, hover over idle; minus darken is passed as each channel's offset to
// ShadeColor.
Gdiplus::Color CGridOffsetBarWnd::ThumbColor(COLORREF accent, bool dragging, bool hoverThumb)
{
    const ThumbLook look = dragging ? kThumbDragging : hoverThumb ? kThumbHover : kThumbIdle;
    const double offset = -look.darken;
    return Gdiplus::ColorFromRef(ShadeColor(accent, 1.0, offset, offset, offset), look.alpha);
}

void CGridOffsetBarWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    graphics.Clear(Gdiplus::ColorFromRef(state.background));
    const Geometry g = ComputeGeometry(RECT{0, 0, state.size.cx, state.size.cy}, state);
    // With nothing to scroll only the background is drawn, so the bar shows empty.
    if (g.range <= 0)
    {
        return;
    }
    FillRounded(graphics, g.track,
                Gdiplus::Color(state.hoverBar ? kTrackHoverAlpha : kTrackAlpha, 255, 255, 255));
    FillRounded(graphics, g.thumb, ThumbColor(state.accent, state.dragging, state.hoverThumb));
}

void CGridOffsetBarWnd::OnPaint()
{
    // Painted off-screen and copied in one step.
    PaintDoubleBuffered(*this, [this](Gdiplus::Graphics& graphics, const RECT&)
                        { Draw(graphics, GetState()); });
}

// Inverts ComputeGeometry's placement: pointer minus track start and grabOffset, held to
// 0..travel, scaled to range. With travel 140 and range 700, a pointer 70 past trackStart +
// grabOffset gives 350. The parent is told only when the truncated offset changes.
void CGridOffsetBarWnd::FollowPointer(int along, const Geometry& geometry)
{
    const int trackStart = vertical != 0 ? geometry.track.top : geometry.track.left;
    int wanted = 0;
    if (geometry.range >= 1 && geometry.travel >= 1)
    {
        const std::int64_t d = std::int64_t{along} - trackStart - grabOffset;
        const std::int64_t held = std::clamp<std::int64_t>(d, 0, geometry.travel);
        wanted = static_cast<int>(static_cast<double>(held) / geometry.travel * geometry.range);
    }
    if (wanted != offset)
    {
        offset = wanted;
        NotifyOffset();
    }
}

void CGridOffsetBarWnd::OnLButtonDown(UINT flags, CPoint point)
{
    const CRect client = Client();
    if (client.PtInRect(point) && IsWindowEnabled())
    {
        SetCapture();
        dragging = true;
        const Geometry g = GetGeometry(client);
        const int along = vertical != 0 ? point.y : point.x;
        // A press on the thumb keeps the grabbed point under the pointer; a press elsewhere
        // centres the thumb on the pointer and jumps there at once.
        if (CRect(g.thumb).PtInRect(point))
        {
            grabOffset = along - (vertical != 0 ? g.thumb.top : g.thumb.left);
        }
        else
        {
            grabOffset = g.thumbLength / 2;
            FollowPointer(along, g);
        }
        RedrawNow();
    }
    CWnd::OnLButtonDown(flags, point);
}

void CGridOffsetBarWnd::OnMouseMove(UINT flags, CPoint point)
{
    const CRect client = Client();
    if (!IsWindowEnabled())
    {
        CWnd::OnMouseMove(flags, point);
        return;
    }
    // The capture keeps moves coming while dragging, even outside the client area.
    if (dragging)
    {
        FollowPointer(vertical != 0 ? point.y : point.x, GetGeometry(client));
        RedrawNow();
    }
    const bool overBar = client.PtInRect(point) != FALSE;
    const bool overThumb = CRect(GetGeometry(client).thumb).PtInRect(point) != FALSE;
    // Repaints only when the hover state changes, not on every move.
    if (overBar != hoverBar || overThumb != hoverThumb)
    {
        hoverBar = overBar;
        hoverThumb = overThumb;
        Invalidate(FALSE);
    }
    CWnd::OnMouseMove(flags, point);
}

void CGridOffsetBarWnd::OnLButtonUp(UINT flags, CPoint point)
{
    EndDrag();
    CWnd::OnLButtonUp(flags, point);
}

void CGridOffsetBarWnd::OnCaptureChanged(CWnd* wnd)
{
    EndDrag();
    CWnd::OnCaptureChanged(wnd);
}

void CGridOffsetBarWnd::EndDrag()
{
    if (!dragging)
    {
        return;
    }
    // Cleared first: giving the capture up comes back here as a capture change.
    dragging = false;
    grabOffset = 0;
    // When called from OnCaptureChanged the capture has already moved, so it is released only if
    // still held.
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    RedrawNow();
}

// Paints at once instead of waiting for WM_PAINT; does nothing before the window exists, so
// SetRange may be called before Create.
void CGridOffsetBarWnd::RedrawNow()
{
    if (::IsWindow(m_hWnd))
    {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

// An empty rectangle before the window exists.
CRect CGridOffsetBarWnd::Client() const
{
    CRect client;
    if (::IsWindow(m_hWnd))
    {
        GetClientRect(&client);
    }
    return client;
}
