/*
 * Builds pixel images of what a window shows by painting its own backing surface and then,
 * recursively and bottom to top, each visible child's backing, clipped to that child's client
 * rectangle. PresentChangedTopLevels takes the changed areas collected per top-level and composes
 * only those parts, or the whole client area when the backend holds no picture of that size. It
 * hands the parts to the backend as image views and destroys the images afterwards.
 * ComposeWindowPicture and RenderWindowToPng run every pending paint first, so that backings are
 * current. They then compose the whole client area into a WindowPicture or a PNG file.
 */
#include "platform/win32/window_picture.h"

#include "platform/win32/backend_seam.h"
#include "platform/win32/win_geometry.h"
#include "platform/win32/window_system.h"

#include <cairo.h>

#include <map>
#include <vector>

namespace brvl::win32
{

namespace
{

// `w` and its visible children as they show in `area` of its client area;
// `cr` is set up in w's client coordinates. A child outside `area` is passed over.
void ComposeInto(cairo_t* cr, const WindowRecord& w, const RECT& area)
{
    // A window with no backing adds nothing, so its area keeps what the parent painted or the
    // black fill.
    if (w.backing != nullptr)
    {
        // The backing is in w's client coordinates, and the caller has translated cr so that w's
        // client origin is (0, 0).
        cairo_set_source_surface(cr, w.backing, 0, 0);
        cairo_paint(cr);
    }
    // Children bottom to top, each clipped to its own rectangle inside the parent
    // (composition always behaves as if WS_CLIPCHILDREN/WS_CLIPSIBLINGS were set).
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it)
    {
        // Children are stored as handles, so a child that has gone meanwhile yields null and is
        // skipped.
        const WindowPtr child = WindowSystem::Instance().Find(*it);
        if (!child || (child->style & WS_VISIBLE) == 0)
        {
            continue;
        }
        // A child's rect is in the parent's client coordinates, so its client origin is the rect
        // corner plus its own border; a bordered child at left 10 has origin x 11.
        const RECT insets = FrameInsets(child->style, false);
        const RECT client = ClientRectOf(*child);
        const POINT origin{child->rect.left + insets.left, child->rect.top + insets.top};
        // The area moves into the child's client coordinates. With area (0,0,100,100), origin
        // (20,30) and a 50x50 client, it becomes (-20,-30,80,70), which clips to (0,0,50,50).
        RECT childArea = area;
        OffsetRect(&childArea, -origin.x, -origin.y);
        if (!IntersectRect(&childArea, &childArea, &client))
        {
            continue;
        }
        // Save and restore keep one child's translation and clip from reaching its siblings, while
        // cairo_clip still intersects with the parent's clip already in force.
        cairo_save(cr);
        cairo_translate(cr, origin.x, origin.y);
        // ClientRectOf starts at (0, 0), so right and bottom are the width and height.
        cairo_rectangle(cr, 0, 0, client.right, client.bottom);
        cairo_clip(cr);
        ComposeInto(cr, *child, childArea);
        cairo_restore(cr);
    }
}

// `part` of the window's client area as the user would see it, in an image
// of the part's size; null when there is no such window or nothing to show.
cairo_surface_t* Compose(HWND hwnd, const RECT& part)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w || IsRectEmpty(&part))
    {
        return nullptr;
    }
    // The image has the part's size, and the black fill shows wherever no window has a backing.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, part.right - part.left,
                                                        part.bottom - part.top);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    // The translation maps part.left/top to image (0, 0), so ComposeInto can work in client
    // coordinates.
    cairo_translate(cr, -part.left, -part.top);
    ComposeInto(cr, *w, part);
    cairo_destroy(cr);
    // The flush is needed before callers read the raw pixel data.
    cairo_surface_flush(image);
    return image;
}

cairo_surface_t* Compose(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return nullptr;
    }
    const RECT client = ClientRectOf(*w);
    if (IsRectEmpty(&client))
    {
        // An empty client composes to an empty picture.
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    }
    return Compose(hwnd, client);
}

void PaintAllPending()
{
    // Repeats until PaintOnePending reports that nothing was left to paint.
    while (PaintOnePending())
    {
    }
}

} // namespace

void PresentChangedTopLevels()
{
    WindowSystem& system = WindowSystem::Instance();
    backend::Backend& backend = backend::CurrentBackend();
    if (system.changedPictures.empty())
    {
        return;
    }
    // The pending map is taken and left empty before any checks. Changes are discarded rather than
    // kept when no presentation is wanted or the window is hidden, and changes noted during
    // presentation go into a fresh map.
    const std::map<HWND, std::vector<RECT>> changed = std::move(system.changedPictures);
    system.changedPictures.clear();
    if (!backend.WantsPresentation())
    {
        return;
    }
    for (const auto& [top, areas] : changed)
    {
        const WindowPtr w = system.Find(top);
        if (!w || !IsWindowVisible(top))
        {
            continue;
        }
        const RECT client = ClientRectOf(*w);
        if (IsRectEmpty(&client))
        {
            continue;
        }
        // The client rect starts at (0, 0), so this size is width by height.
        const SIZE size{client.right, client.bottom};
        // Only what changed goes out, unless the backend lacks a picture to
        // put it in.
        std::vector<RECT> parts;
        if (backend.HoldsPicture(top, size))
        {
            for (RECT area : areas)
            {
                // Each area is a copy, clipped to the client rect; an area wholly outside is
                // dropped.
                if (IntersectRect(&area, &area, &client))
                {
                    parts.push_back(area);
                }
            }
        }
        else
        {
            parts.push_back(client);
        }
        std::vector<cairo_surface_t*> images;
        std::vector<backend::ImageView> views;
        for (const RECT& part : parts)
        {
            cairo_surface_t* image = Compose(top, part);
            if (image == nullptr)
            {
                continue;
            }
            images.push_back(image);
            backend::ImageView view;
            // Each view points into its image's own buffer, so the images must stay alive until
            // Present returns.
            view.pixels = cairo_image_surface_get_data(image);
            view.width = cairo_image_surface_get_width(image);
            view.height = cairo_image_surface_get_height(image);
            view.stride = cairo_image_surface_get_stride(image);
            view.left = part.left;
            view.top = part.top;
            views.push_back(view);
        }
        if (!views.empty())
        {
            backend.Present(top, size, views);
        }
        // The images are freed whether or not anything was presented.
        for (cairo_surface_t* image : images)
        {
            cairo_surface_destroy(image);
        }
    }
}

} // namespace brvl::win32

using namespace brvl::win32;

// Pixels are row-major with no padding, one 32-bit ARGB value each. Coordinates out of range give
// 0, and alpha is dropped: 0xFF102030 gives RGB(0x10, 0x20, 0x30).
COLORREF WindowPicture::ColorAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        return 0;
    }
    const std::uint32_t argb = pixels[static_cast<size_t>(y) * width + x];
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

namespace
{

// What the user would see now: pending paints first, then the composition.
cairo_surface_t* PaintAndCompose(HWND hwnd)
{
    if (!IsWindow(hwnd))
    {
        return nullptr;
    }
    // Painting first makes each backing reflect pending invalidations before the composition reads
    // it.
    PaintAllPending();
    return Compose(hwnd);
}

} // namespace

// Returns FALSE and leaves picture untouched when there is no window. An empty client gives a 0x0
// picture and TRUE.
BOOL ComposeWindowPicture(HWND hwnd, WindowPicture& picture)
{
    cairo_surface_t* image = PaintAndCompose(hwnd);
    if (image == nullptr)
    {
        return FALSE;
    }
    picture.width = cairo_image_surface_get_width(image);
    picture.height = cairo_image_surface_get_height(image);
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Cairo's stride can exceed width * 4, so rows are copied one at a time into the tightly
    // packed vector.
    for (int y = 0; y < picture.height; ++y)
    {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        std::copy(row, row + picture.width, picture.pixels.begin() + y * picture.width);
    }
    cairo_surface_destroy(image);
    return TRUE;
}

BOOL RenderWindowToPng(HWND hwnd, const std::filesystem::path& path)
{
    cairo_surface_t* image = PaintAndCompose(hwnd);
    if (image == nullptr)
    {
        return FALSE;
    }
    // The result is TRUE only when cairo reports success in writing the file.
    const cairo_status_t status = cairo_surface_write_to_png(image, path.c_str());
    cairo_surface_destroy(image);
    return status == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}
