// STATIC: labels (word-wrapped, "&" mnemonics), icons and black frames; with
// SS_NOTIFY it hears the mouse and reports clicks.

#include "platform/gdiplus/gdiplus.h"
#include "platform/stdctrl/control_theme.h"
#include "platform/stdctrl/standard_controls.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/control_messages.h"
#include "platform/win32/control_styles.h"
#include "platform/win32/gdi.h"
#include "platform/win32/resource_data.h"
#include "platform/win32/window_system.h"

#include "base/unicode_text.h"

#include <memory>

namespace brvl::win32
{

namespace
{

// Paints a static control in one of three ways chosen by the SS_TYPEMASK bits of its style: a
// black frame, an icon looked up by the window text in the icon resources, or word-wrapped text
// aligned left, centre or right. Per-window state lives in a table keyed by window handle and
// holds only the font handle that the label drawing is given. Messages not handled here go to
// DefControlProc, with PaintStatic passed as the painter. Text and enable changes invalidate the
// whole control, and a left-button release sends STN_CLICKED to the parent only when SS_NOTIFY is
// set.
struct StaticState
{
    HFONT font = nullptr;
};

// A function-local static, so the table is built on first use and shared by every static control.
ControlStateTable<StaticState>& Statics()
{
    static ControlStateTable<StaticState> table;
    return table;
}

// An icon named by the control's text ("128" or "#128"), from the icon resources.
void PaintIcon(HDC dc, const RECT& client, const std::wstring& name)
{
    // The name is copied so the leading '#' can be stripped without changing the caller's text,
    // which makes "#128" and "128" look up the same resource.
    std::wstring id = name;
    if (!id.empty() && id[0] == L'#')
    {
        id.erase(0, 1);
    }
    // Resource names are narrow, so the wide id is converted to UTF-8. When no resource is found,
    // the area keeps the background the caller filled.
    const std::optional<std::string_view> png = FindResourceData("icon", WideToUtf8(id));
    if (!png)
    {
        return;
    }
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromMemory(png->data(), png->size()));
    // If decoding fails or the image has zero width, nothing is drawn.
    if (!image || image->GetWidth() == 0)
    {
        return;
    }
    // Shown at 32 x 32 (the standard icon size) in the control's top-left corner.
    Gdiplus::Graphics g(dc);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.DrawImage(image.get(), Gdiplus::RectF(Gdiplus::REAL(client.left), Gdiplus::REAL(client.top),
                                            32.0f, 32.0f));
}

void PaintStatic(HWND hwnd)
{
    PAINTSTRUCT ps{};
    // EndPaint below runs even when BeginPaint returns no DC.
    const HDC dc = BeginPaint(hwnd, &ps);
    if (dc != nullptr)
    {
        // A window the window system doesn't know gets style 0 and empty text, so it falls through
        // to the text branch with left alignment.
        const WindowPtr w = WindowSystem::Instance().Find(hwnd);
        const DWORD style = w ? w->style : 0;
        const std::wstring text = w ? w->text : std::wstring();
        RECT client{};
        GetClientRect(hwnd, &client);
        // Only the type bits are compared, so SS_NOTIFY or SS_NOPREFIX never change the branch.
        // Every type other than black frame and icon is drawn as text.
        const DWORD kind = style & SS_TYPEMASK;
        if (kind == SS_BLACKFRAME)
        {
            theme::FillSolid(dc, client, palette::kBackground);
            theme::FrameSolid(dc, client, palette::kBlackFrame);
        }
        else if (kind == SS_ICON)
        {
            theme::FillSolid(dc, client, palette::kBackground);
            PaintIcon(dc, client, text);
        }
        else
        {
            theme::FillSolid(dc, client, palette::kBackground);
            UINT format = DT_WORDBREAK;
            // Any type other than SS_CENTER and SS_RIGHT falls back to left alignment.
            format |= kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
            // Without SS_NOPREFIX, an '&' underlines the next character instead of being drawn.
            if ((style & SS_NOPREFIX) != 0)
            {
                format |= DT_NOPREFIX;
            }
            // A disabled control uses the dimmed text colour. Because WM_ENABLE invalidates, the
            // colour switches on the next paint.
            theme::DrawLabel(dc, text, client, format,
                             IsWindowEnabled(hwnd) ? palette::kText : palette::kDimText,
                             Statics().Of(hwnd).font);
        }
    }
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT StaticWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT:
    case WM_ENABLE:
    {
        // WM_SETTEXT still goes to DefWindowProcW to store the text, and its result is returned;
        // WM_ENABLE answers 0. Both repaint without erasing, because PaintStatic fills the
        // background itself.
        const LRESULT r = msg == WM_SETTEXT ? DefWindowProcW(hwnd, msg, wParam, lParam) : 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_LBUTTONUP:
        // Only an SS_NOTIFY static is hit by the mouse at all.
        if ((GetWindowStyle(hwnd) & SS_NOTIFY) != 0)
        {
            NotifyParent(hwnd, STN_CLICKED);
        }
        return 0;
    default:
        return DefControlProc(Statics(), &PaintStatic, hwnd, msg, wParam, lParam);
    }
}

} // namespace brvl::win32
