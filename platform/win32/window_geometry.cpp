/*
 * Implements window geometry over the WindowSystem singleton: tree lookups, coordinate conversion,
 * hit testing, z-order and the SetWindowPos family. A top-level's rect is in screen coordinates
 * and a child's is in its parent's client coordinates; ClientOriginOnScreen and FrameInsets
 * convert between the two. Sibling lists run front to back, with index 0 topmost. Every position
 * change takes two steps: ApplyPosition quietly alters the rectangle and the stacking, then
 * AfterPosition invalidates, marks the composed picture, tells the backend about top-levels and
 * dispatches WM_MOVE and WM_SIZE. EndDeferWindowPos relies on this split to place a whole batch
 * before any window is told.
 */
#include "platform/win32/backend_seam.h"
#include "platform/win32/win_geometry.h"
#include "platform/win32/window_system.h"

#include <algorithm>
#include <memory>

namespace brvl::win32
{

namespace
{

// Holds the arguments of one DeferWindowPos call until the batch ends.
struct PendingMove
{
    HWND hwnd;
    HWND insertAfter;
    int x, y, cx, cy;
    UINT flags;
};

// A heap object whose address serves as the HDWP. EndDeferWindowPos deletes it, and so does a
// failing DeferWindowPos.
struct DeferBatch
{
    std::vector<PendingMove> moves;
};

// Keeps a coordinate within signed 16 bits so it survives packing into a WM_MOVE lParam word. For
// example, 40000 becomes 32767 and -70000 becomes -32768.
LONG Clamp16(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, -32768, 32767));
}

// Removes the window from its sibling list, then reinserts it: at the front for HWND_TOP, at the
// back for HWND_BOTTOM, otherwise just after insertAfter. If insertAfter is not a sibling, or is
// the window itself (already erased), the window goes to the back. A child whose parent cannot be
// found keeps its place.
void ChangeZOrder(WindowRecord& w, HWND insertAfter)
{
    WindowSystem& system = WindowSystem::Instance();
    std::vector<HWND>* siblings = &system.topLevels;
    if (w.IsChildWindow())
    {
        const WindowPtr parent = system.Find(w.parent);
        if (!parent)
        {
            return;
        }
        siblings = &parent->children;
    }
    siblings->erase(std::remove(siblings->begin(), siblings->end(), w.hwnd), siblings->end());
    if (insertAfter == HWND_TOP)
    {
        siblings->insert(siblings->begin(), w.hwnd);
        return;
    }
    if (insertAfter == HWND_BOTTOM)
    {
        siblings->push_back(w.hwnd);
        return;
    }
    auto it = std::find(siblings->begin(), siblings->end(), insertAfter);
    siblings->insert(it == siblings->end() ? siblings->end() : it + 1, w.hwnd);
}

// oldRect is in the same coordinates as the window's rect, so it can be invalidated in the parent
// as it stands.
struct MoveOutcome
{
    bool moved = false;
    bool sized = false;
    RECT oldRect{};
};

// A resizable top-level is never made smaller than the least size it asks
// for, as the system's default position handling holds it (whoever sizes it:
// the program, the user's drag, a maximise).
void HoldToMinTrackSize(const WindowRecord& w, RECT& r)
{
    if (w.IsChildWindow() || (w.style & WS_THICKFRAME) == 0)
    {
        return;
    }
    // The record starts zeroed, so a window that fills nothing in gets a least size of 0, which
    // holds nothing back.
    MINMAXINFO info{};
    Dispatch(w.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // This only widens. For example, width 100 with ptMinTrackSize.x 300 gives right = left + 300;
    // a negative minimum counts as 0.
    r.right =
        r.left + std::max(r.right - r.left, std::clamp<LONG>(info.ptMinTrackSize.x, 0, 32767));
    r.bottom =
        r.top + std::max(r.bottom - r.top, std::clamp<LONG>(info.ptMinTrackSize.y, 0, 32767));
}

// Changes the rectangle and z-order; messages and repaints come after, so a
// batch can apply all its moves before any window hears of them.
MoveOutcome ApplyPosition(WindowRecord& w, const PendingMove& m)
{
    MoveOutcome outcome;
    outcome.oldRect = w.rect;
    RECT r = w.rect;
    // A move keeps the current width and height and replaces only the corner.
    if ((m.flags & SWP_NOMOVE) == 0)
    {
        const LONG width = r.right - r.left;
        const LONG height = r.bottom - r.top;
        r.left = Clamp16(m.x);
        r.top = Clamp16(m.y);
        r.right = r.left + width;
        r.bottom = r.top + height;
    }
    if ((m.flags & SWP_NOSIZE) == 0)
    {
        // Negative sizes become 0, so the rect never turns inside out; cx = -5 gives right ==
        // left.
        r.right = r.left + static_cast<LONG>(std::clamp(m.cx, 0, 32767));
        r.bottom = r.top + static_cast<LONG>(std::clamp(m.cy, 0, 32767));
        HoldToMinTrackSize(w, r);
    }
    // Both flags compare the final rect with the old one. A call that repeats the current position
    // and size reports neither, and AfterPosition then sends no WM_MOVE or WM_SIZE.
    outcome.moved = r.left != w.rect.left || r.top != w.rect.top;
    outcome.sized = (r.right - r.left) != (w.rect.right - w.rect.left) ||
                    (r.bottom - r.top) != (w.rect.bottom - w.rect.top);
    w.rect = r;
    // Restacking happens even when nothing moved, which is how SetForegroundWindow brings a window
    // forward.
    if ((m.flags & SWP_NOZORDER) == 0)
    {
        ChangeZOrder(w, m.insertAfter);
    }
    return outcome;
}

void AfterPosition(const WindowPtr& w, const MoveOutcome& outcome, bool redraw)
{
    const HWND hwnd = w->hwnd;
    const bool visible = IsVisibleChain(hwnd);
    if (visible && redraw && (outcome.moved || outcome.sized))
    {
        // Only a child invalidates where it was, in its parent; oldRect is already in that
        // parent's client coordinates.
        if (w->IsChildWindow())
        {
            InvalidateRect(w->parent, &outcome.oldRect, TRUE);
        }
    }
    if (outcome.sized)
    {
        // A resized backing starts blank, so the window repaints whatever its
        // class says; CS_HREDRAW/CS_VREDRAW add the erase.
        ReleaseBacking(*w);
        // A window without a class counts as having class style 0, so it repaints without an
        // erase.
        const UINT classStyle = w->windowClass ? w->windowClass->style : 0;
        InvalidateRect(hwnd, nullptr, (classStyle & (CS_HREDRAW | CS_VREDRAW)) != 0 ? TRUE : FALSE);
    }
    if (!w->IsChildWindow())
    {
        // The backend hears of every top-level change, including a restack with no move or size.
        backend::CurrentBackend().TopLevelChanged(hwnd);
    }
    if (visible)
    {
        // Moved or restacked windows change the composed picture where they
        // were and where they are.
        if (w->IsChildWindow() && (outcome.moved || outcome.sized))
        {
            // The parent is marked at the old place and the window at its new one, so both areas
            // are composed again.
            MarkPictureChanged(w->parent, outcome.oldRect);
        }
        MarkPictureChanged(hwnd);
    }
    if (outcome.moved)
    {
        // WM_MOVE reports the client area's corner, not the frame's. For example, a resizable
        // captioned top-level at (100, 50) with 8 px sides and a 31 px top reports (108, 81). Each
        // coordinate is cut to a WORD; GET_X_LPARAM restores the sign.
        const RECT insets = FrameInsets(w->style, !w->IsChildWindow());
        Dispatch(hwnd, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(w->rect.left + insets.left),
                            static_cast<WORD>(w->rect.top + insets.top)));
    }
    // The window is checked again because the WM_MOVE handler may have destroyed it; in that case
    // WM_SIZE is not sent.
    if (outcome.sized && IsWindow(hwnd))
    {
        const RECT client = ClientRectOf(*w);
        Dispatch(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    }
}

// Returns the deepest descendant under the point, or null. Children are tried front to back and
// the first usable hit wins. Hidden, destroying and disabled children, and statics without
// SS_NOTIFY, are skipped, so a sibling behind them can still be hit. Before recursing, the point
// is moved into the child's client coordinates by subtracting its corner and frame insets.
HWND HitTestChildren(const WindowRecord& w, POINT clientPoint)
{
    WindowSystem& system = WindowSystem::Instance();
    for (HWND childHandle : w.children)
    {
        const WindowPtr child = system.Find(childHandle);
        if (!child || (child->style & WS_VISIBLE) == 0 || child->destroying)
        {
            continue;
        }
        if (!PtInRect(&child->rect, clientPoint))
        {
            continue;
        }
        // Disabled children and plain statics let the input fall through to
        // the window beneath or the parent, as on Windows.
        if ((child->style & WS_DISABLED) != 0)
        {
            continue;
        }
        if (child->windowClass && (child->style & SS_NOTIFY) == 0)
        {
            // The class name is uppercased first, so "Static" and "static" both match.
            std::wstring name = child->windowClass->name;
            std::transform(name.begin(), name.end(), name.begin(), ::towupper);
            if (name == L"STATIC")
            {
                continue;
            }
        }
        const RECT insets = FrameInsets(child->style, false);
        const POINT inner{clientPoint.x - child->rect.left - insets.left,
                          clientPoint.y - child->rect.top - insets.top};
        const HWND deeper = HitTestChildren(*child, inner);
        return deeper != nullptr ? deeper : childHandle;
    }
    return nullptr;
}

} // namespace

// Tries top-levels front to back, and the first visible one that contains the point wins. If that
// window is disabled, it is returned without looking at its children and *topLevelDisabled is set.
// The flag pointer may be null.
HWND HitTest(POINT screen, bool* topLevelDisabled)
{
    WindowSystem& system = WindowSystem::Instance();
    if (topLevelDisabled != nullptr)
    {
        *topLevelDisabled = false;
    }
    for (HWND top : system.topLevels)
    {
        const WindowPtr w = system.Find(top);
        if (!w || (w->style & WS_VISIBLE) == 0 || !PtInRect(&w->rect, screen))
        {
            continue;
        }
        if ((w->style & WS_DISABLED) != 0)
        {
            if (topLevelDisabled != nullptr)
            {
                *topLevelDisabled = true;
            }
            return top;
        }
        const POINT origin = ClientOriginOnScreen(*w);
        const HWND child = HitTestChildren(*w, POINT{screen.x - origin.x, screen.y - origin.y});
        return child != nullptr ? child : top;
    }
    return nullptr;
}

// Returns a copy, front to back; the result is empty for an unknown handle.
std::vector<HWND> ChildWindows(HWND parent)
{
    const WindowPtr w = WindowSystem::Instance().Find(parent);
    return w ? w->children : std::vector<HWND>{};
}

} // namespace brvl::win32

using namespace brvl::win32;

HWND GetParent(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return nullptr;
    }
    // A child gives its parent and a top-level gives its owner, which may be null.
    return w->IsChildWindow() ? w->parent : w->owner;
}

HWND GetAncestorTopLevel(HWND hwnd)
{
    return TopLevelOf(hwnd);
}

HWND GetWindowOwner(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    return w ? w->owner : nullptr;
}

HWND GetDlgItem(HWND parent, int id)
{
    WindowSystem& system = WindowSystem::Instance();
    const WindowPtr w = system.Find(parent);
    if (!w)
    {
        return nullptr;
    }
    // Only direct children are searched; if ids repeat, the frontmost match wins.
    for (HWND child : w->children)
    {
        const WindowPtr c = system.Find(child);
        if (c && c->id == id)
        {
            return child;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    return w ? w->id : 0;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    // A window is never its own child, even though it lies in its own subtree.
    return parent != hwnd && IsInSubtree(parent, hwnd) ? TRUE : FALSE;
}

DWORD GetWindowStyle(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    return w ? w->style : 0;
}

DWORD GetWindowExStyle(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    return w ? w->exStyle : 0;
}

BOOL GetClientRect(HWND hwnd, RECT* rc)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || rc == nullptr)
    {
        return FALSE;
    }
    *rc = ClientRectOf(*w);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rc)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || rc == nullptr)
    {
        return FALSE;
    }
    *rc = w->rect;
    // A child's rect is moved from its parent's client coordinates to screen coordinates. If the
    // parent cannot be found, the rect is returned unconverted.
    if (w->IsChildWindow())
    {
        if (const WindowPtr parent = WindowSystem::Instance().Find(w->parent))
        {
            const POINT origin = ClientOriginOnScreen(*parent);
            OffsetRect(rc, origin.x, origin.y);
        }
    }
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || pt == nullptr)
    {
        return FALSE;
    }
    const POINT origin = ClientOriginOnScreen(*w);
    pt->x += origin.x;
    pt->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || pt == nullptr)
    {
        return FALSE;
    }
    const POINT origin = ClientOriginOnScreen(*w);
    pt->x -= origin.x;
    pt->y -= origin.y;
    return TRUE;
}

// A null from or to stands for the screen. The return value packs the offset as two WORDs: dx =
// -5, dy = 10 gives low word 0xFFFB and high word 0x000A. A zero offset also returns 0, the same
// value as a failure.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    POINT fromOrigin{0, 0};
    POINT toOrigin{0, 0};
    // If either handle is unknown, 0 is returned and the points are left unchanged.
    if (from != nullptr && !ClientToScreen(from, &fromOrigin))
    {
        return 0;
    }
    if (to != nullptr && !ClientToScreen(to, &toOrigin))
    {
        return 0;
    }
    const int dx = fromOrigin.x - toOrigin.x;
    const int dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; i < count; ++i)
    {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return FALSE;
    }
    const MoveOutcome outcome =
        ApplyPosition(*w, PendingMove{hwnd, insertAfter, x, y, cx, cy, flags});
    AfterPosition(w, outcome, (flags & SWP_NOREDRAW) == 0);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return FALSE;
    }
    const MoveOutcome outcome =
        ApplyPosition(*w, PendingMove{hwnd, nullptr, x, y, width, height, SWP_NOZORDER});
    AfterPosition(w, outcome, repaint != FALSE);
    return TRUE;
}

HDWP BeginDeferWindowPos(int count)
{
    if (count < 0)
    {
        return nullptr;
    }
    auto* batch = new DeferBatch;
    // count only reserves space; a batch may take more moves than this.
    batch->moves.reserve(static_cast<size_t>(count));
    return reinterpret_cast<HDWP>(batch);
}

HDWP DeferWindowPos(HDWP handle, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                    UINT flags)
{
    auto* batch = reinterpret_cast<DeferBatch*>(handle);
    if (batch == nullptr)
    {
        return nullptr;
    }
    WindowSystem& system = WindowSystem::Instance();
    const WindowPtr w = system.Find(hwnd);
    // failNextDefer is cleared on every call, found window or not, so it fails at most one
    // DeferWindowPos.
    bool ok = w != nullptr && !system.failNextDefer;
    system.failNextDefer = false;
    if (ok && !batch->moves.empty())
    {
        // Every window of one batch must share one parent.
        ok = GetParent(batch->moves.front().hwnd) == GetParent(hwnd);
    }
    if (!ok)
    {
        delete batch; // the batch is gone; the caller must not end it
        return nullptr;
    }
    batch->moves.push_back(PendingMove{hwnd, insertAfter, x, y, cx, cy, flags});
    return handle;
}

BOOL EndDeferWindowPos(HDWP handle)
{
    // The unique_ptr deletes the batch on every return path; a null handle gives FALSE.
    std::unique_ptr<DeferBatch> batch(reinterpret_cast<DeferBatch*>(handle));
    if (!batch)
    {
        return FALSE;
    }
    WindowSystem& system = WindowSystem::Instance();
    struct Applied
    {
        WindowPtr window;
        MoveOutcome outcome;
        bool redraw;
    };
    std::vector<Applied> applied;
    for (const PendingMove& m : batch->moves)
    {
        // Windows destroyed since they were deferred are skipped.
        if (const WindowPtr w = system.Find(m.hwnd))
        {
            applied.push_back(Applied{w, ApplyPosition(*w, m), (m.flags & SWP_NOREDRAW) == 0});
        }
    }
    // Every window hears of its move only once all moves are in place.
    for (const Applied& a : applied)
    {
        // Messages sent for one window may destroy a later one in the batch, so each is checked
        // before it is told.
        if (IsWindow(a.window->hwnd))
        {
            AfterPosition(a.window, a.outcome, a.redraw);
        }
    }
    return TRUE;
}

HWND WindowFromPoint(POINT screen)
{
    return HitTest(screen, nullptr);
}

BOOL SetForegroundWindow(HWND hwnd)
{
    const HWND top = TopLevelOf(hwnd);
    const WindowPtr w = WindowSystem::Instance().Find(top);
    if (!w)
    {
        return FALSE;
    }
    // Only the stacking changes: AfterPosition is not called, so no message is sent and no area is
    // invalidated.
    ApplyPosition(*w, PendingMove{top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE});
    brvl::backend::CurrentBackend().TopLevelChanged(top);
    return TRUE;
}

// Grows a client rectangle into a window rectangle. For example, a resizable captioned top-level
// with client {0, 0, 640, 480} becomes {-8, -31, 648, 488}. exStyle is ignored.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD)
{
    if (rect == nullptr)
    {
        return FALSE;
    }
    // The menu bar is a child of the frame here, so it adds nothing.
    const RECT insets = FrameInsets(style, (style & WS_CHILD) == 0);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || placement == nullptr)
    {
        return FALSE;
    }
    // Windows are never minimised or maximised here: the normal position is the window's.
    placement->flags = 0;
    placement->showCmd = (w->style & WS_VISIBLE) != 0 ? SW_SHOWNORMAL : SW_HIDE;
    // (-1, -1) marks positions that do not apply, since no window is ever minimised or maximised
    // here.
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // rcNormalPosition is in screen coordinates, for a child as well. length is left as the caller
    // set it.
    return GetWindowRect(hwnd, &placement->rcNormalPosition);
}
