/*
 * Keeps Win32-style painting on a cairo image backing per window. InvalidateRect grows a window's
 * single update rectangle, and PaintOnePending finds the first visible window with an update,
 * parents before children, and dispatches WM_PAINT to it. BeginPaint takes and clears that
 * rectangle and returns a DC on the backing, clipped to it; EndPaint frees the DC and notes the
 * painted area as changed. Changed areas are kept per top-level in WindowSystem::changedPictures,
 * in top-level client coordinates, for PresentChangedTopLevels. UpdateWindow and RedrawWindow
 * paint at once and then present; GetDC and ReleaseDC draw outside that cycle.
 */
#include "platform/win32/backend_seam.h"
#include "platform/win32/device_context.h"
#include "platform/win32/win_geometry.h"
#include "platform/win32/window_picture.h"
#include "platform/win32/window_system.h"

#include <cairo.h>

namespace brvl::win32
{

namespace
{

// Compares the client rectangle's right and bottom with the surface size, so they serve as width
// and height. Any size change, such as 200x100 to 201x100, throws the old picture away and starts
// black.
_cairo_surface* EnsureBacking(WindowRecord& w)
{
    const RECT client = ClientRectOf(w);
    if (w.backing != nullptr && cairo_image_surface_get_width(w.backing) == client.right &&
        cairo_image_surface_get_height(w.backing) == client.bottom)
    {
        return w.backing;
    }
    // The old surface is destroyed before its pointer is replaced.
    ReleaseBacking(w);
    // Opaque, starting black: what a freshly resized window shows until painted.
    w.backing = cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.right, client.bottom);
    return w.backing;
}

// The clip is in client coordinates. Everything drawn through the DC outside it is dropped.
HDC DcOnBacking(WindowRecord& w, const RECT* clip)
{
    const HDC dc = CreateDeviceContext(EnsureBacking(w), w.hwnd);
    if (clip != nullptr)
    {
        cairo_t* cr = CairoOf(dc);
        cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left,
                        clip->bottom - clip->top);
        cairo_clip(cr);
    }
    return dc;
}

bool HasPendingPaint(const WindowRecord& w)
{
    return !IsRectEmpty(&w.updateRect);
}

// Depth-first, parents before children, topmost top-level first.
HWND FindPendingPaint(HWND hwnd)
{
    // A hidden or dying window hides its whole subtree: its children's updates are not looked for.
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || (w->style & WS_VISIBLE) == 0 || w->destroying)
    {
        return nullptr;
    }
    if (HasPendingPaint(*w))
    {
        return hwnd;
    }
    for (HWND child : w->children)
    {
        if (const HWND found = FindPendingPaint(child))
        {
            return found;
        }
    }
    return nullptr;
}

// Paints only this window, not its children, and only when every window up the chain is visible.
void PaintNow(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || !HasPendingPaint(*w) || !IsVisibleChain(hwnd))
    {
        return;
    }
    Dispatch(hwnd, WM_PAINT, 0, 0);
    // A handler that threw or never began painting is still validated, so no
    // repaint storm can start.
    w->updateRect = RECT{};
    w->erasePending = false;
}

void PaintTreeNow(HWND hwnd)
{
    PaintNow(hwnd);
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return;
    }
    // Iterates over a copy, because a WM_PAINT handler may create or destroy children.
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
    {
        PaintTreeNow(child);
    }
}

// Children get their whole client area invalidated, since `rc` is in this window's coordinates,
// not theirs.
void InvalidateTree(HWND hwnd, const RECT* rc, BOOL erase)
{
    InvalidateRect(hwnd, rc, erase);
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return;
    }
    for (HWND child : w->children)
    {
        InvalidateTree(child, nullptr, erase);
    }
}

// More separate areas than this are presented as the one rectangle around
// them: each part costs a composition and a hand-over of its own.
constexpr std::size_t kMostChangedAreas = 8;

// Edges are inclusive: {0,0,10,10} and {10,0,20,10} overlap because 10 <= 10.
bool Overlap(const RECT& a, const RECT& b)
{
    // Touching areas count, so that neighbours go out as one part.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// `area` of `w`'s client area noted as changed in its top-level's picture,
// cut by each window's client area on the way up (composition clips every
// window to its parent); overlapping areas are joined.
void NoteChangedArea(WindowPtr w, RECT area)
{
    // Each step clips to the window's client area, then shifts into the parent's client
    // coordinates. For example, a child at rect.left 20 with a 1 px left frame moves area.left 5
    // to 26.
    WindowSystem& system = WindowSystem::Instance();
    for (;;)
    {
        const RECT client = ClientRectOf(*w);
        if (!IntersectRect(&area, &area, &client))
        {
            return;
        }
        const WindowPtr parent = w->IsChildWindow() ? system.Find(w->parent) : nullptr;
        if (!parent)
        {
            break;
        }
        const RECT insets = FrameInsets(w->style, false);
        OffsetRect(&area, w->rect.left + insets.left, w->rect.top + insets.top);
        w = parent;
    }
    // operator[] creates the top-level's list the first time it is met.
    std::vector<RECT>& areas = system.changedPictures[w->hwnd];
    for (auto it = areas.begin(); it != areas.end();)
    {
        if (Overlap(*it, area))
        {
            UnionRect(&area, &area, &*it);
            areas.erase(it);
            it = areas.begin(); // the grown area may now meet one already passed
        }
        else
        {
            ++it;
        }
    }
    areas.push_back(area);
    // Past eight separate areas, the list collapses into one bounding rectangle.
    if (areas.size() > kMostChangedAreas)
    {
        RECT around{};
        for (const RECT& each : areas)
        {
            UnionRect(&around, &around, &each);
        }
        areas.assign(1, around);
    }
}

} // namespace

// Returns false when there is no class brush, the brush is NULL_BRUSH, or no painter is installed.
// Otherwise it returns what the painter reports.
bool EraseWithClassBrush(HWND hwnd, HDC dc)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || !w->windowClass || dc == nullptr)
    {
        return false;
    }
    const HBRUSH brush = w->windowClass->background;
    if (brush == nullptr || brush == static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) ||
        CurrentClassBrushPainter() == nullptr)
    {
        return false;
    }
    return CurrentClassBrushPainter()(dc, ClientRectOf(*w), brush);
}

void ReleaseBacking(WindowRecord& w)
{
    if (w.backing != nullptr)
    {
        cairo_surface_destroy(w.backing);
        w.backing = nullptr;
    }
}

// Repaints what the child covered in its parent (w->rect is in parent client coordinates) and
// marks the area as changed.
void InvalidateBeneath(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (w && w->IsChildWindow())
    {
        InvalidateRect(w->parent, &w->rect, TRUE);
    }
    MarkPictureChanged(hwnd);
}

// For a child, the whole window rectangle, frame included, is noted in its parent's coordinates.
// For a top-level, its client area is noted.
void MarkPictureChanged(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return;
    }
    const WindowPtr parent =
        w->IsChildWindow() ? WindowSystem::Instance().Find(w->parent) : nullptr;
    if (parent)
    {
        NoteChangedArea(parent, w->rect);
    }
    else
    {
        NoteChangedArea(w, ClientRectOf(*w));
    }
}

void MarkPictureChanged(HWND hwnd, const RECT& clientArea)
{
    if (const WindowPtr w = WindowSystem::Instance().Find(hwnd))
    {
        NoteChangedArea(w, clientArea);
    }
}

// Paints at most one window per call, over a copy of topLevels, and reports whether it found one.
bool PaintOnePending()
{
    for (HWND top : std::vector<HWND>(WindowSystem::Instance().topLevels))
    {
        if (const HWND hwnd = FindPendingPaint(top))
        {
            PaintNow(hwnd);
            return true;
        }
    }
    return false;
}

} // namespace brvl::win32

using namespace brvl::win32;

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return FALSE;
    }
    if (!IsVisibleChain(hwnd) || w->destroying)
    {
        return TRUE; // made up for when the window is shown
    }
    const RECT client = ClientRectOf(*w);
    RECT area = client;
    // IntersectRect returns false for an empty result, so a rectangle wholly outside the client
    // area adds nothing.
    if (rc != nullptr && !IntersectRect(&area, rc, &client))
    {
        return TRUE;
    }
    if (IsRectEmpty(&area))
    {
        return TRUE;
    }
    // A bounding union of the update area is enough.
    UnionRect(&w->updateRect, &w->updateRect, &area);
    // The erase request sticks until BeginPaint or a full validation clears it.
    w->erasePending = w->erasePending || erase != FALSE;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rc)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return FALSE;
    }
    RECT covered{};
    // Clears only when `rc` contains the whole update rectangle. With an update of {0,0,50,50},
    // {0,0,100,100} clears it but {0,0,40,40} leaves it as it was.
    if (rc == nullptr || (UnionRect(&covered, rc, &w->updateRect) && EqualRect(&covered, rc)))
    {
        w->updateRect = RECT{};
        w->erasePending = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return FALSE;
    }
    if (rc != nullptr)
    {
        *rc = w->updateRect;
    }
    // TRUE only for a non-empty update area; the copy is made either way.
    return IsRectEmpty(&w->updateRect) ? FALSE : TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || ps == nullptr)
    {
        return nullptr;
    }
    *ps = PAINTSTRUCT{};
    ps->rcPaint = w->updateRect;
    const bool erase = w->erasePending;
    // Clearing before the handler draws means invalidations made while painting queue another pass
    // instead of being lost.
    w->updateRect = RECT{};
    w->erasePending = false;
    ps->hdc = DcOnBacking(*w, &ps->rcPaint);
    if (erase)
    {
        // fErase tells the painter the background is still to be erased.
        ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) == 0
                         ? TRUE
                         : FALSE;
    }
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (ps == nullptr)
    {
        return FALSE;
    }
    // Notes rcPaint, in client coordinates, whatever the handler actually drew.
    DeleteDeviceContext(ps->hdc);
    MarkPictureChanged(hwnd, ps->rcPaint);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    // A null window gets a DC on a 1x1 surface, good for measuring only.
    if (hwnd == nullptr)
    {
        // A screen DC, good for measuring text.
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        const HDC dc = CreateDeviceContext(scratch, nullptr);
        cairo_surface_destroy(scratch);
        return dc;
    }
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return nullptr;
    }
    // Unclipped: the whole backing can be drawn on.
    return DcOnBacking(*w, nullptr);
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    if (dc == nullptr)
    {
        return 0;
    }
    // The window's whole area is marked changed, since what was drawn through the DC is unknown.
    DeleteDeviceContext(dc);
    if (hwnd != nullptr)
    {
        MarkPictureChanged(hwnd);
    }
    return 1;
}

// Paints the window itself only, then presents every changed top-level.
BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
    {
        return FALSE;
    }
    PaintNow(hwnd);
    PresentChangedTopLevels();
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, void*, UINT flags)
{
    if (!IsWindow(hwnd))
    {
        return FALSE;
    }
    // Only RDW_ERASE, RDW_INVALIDATE, RDW_ALLCHILDREN and RDW_UPDATENOW are acted on. The
    // invalidation comes first, so RDW_UPDATENOW paints what this same call invalidated.
    const BOOL erase = (flags & RDW_ERASE) != 0 ? TRUE : FALSE;
    if ((flags & RDW_INVALIDATE) != 0)
    {
        if ((flags & RDW_ALLCHILDREN) != 0)
        {
            InvalidateTree(hwnd, rc, erase);
        }
        else
        {
            InvalidateRect(hwnd, rc, erase);
        }
    }
    if ((flags & RDW_UPDATENOW) != 0)
    {
        if ((flags & RDW_ALLCHILDREN) != 0)
        {
            PaintTreeNow(hwnd);
        }
        else
        {
            PaintNow(hwnd);
        }
        PresentChangedTopLevels();
    }
    return TRUE;
}
