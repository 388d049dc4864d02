#include "platform/backend/wx/wx_backend.h"

#include "platform/win32/backend_bridge.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/resource_data.h"
#include "platform/win32/window_api.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstring>
#include <string>

namespace brvl::backend::wxui
{

POINT ScreenPointOfCanvas(HWND hwnd, int x, int y)
{
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return pt;
}

NativeTopLevel::NativeTopLevel(HWND hwnd, long style, NativeTopLevel* owner) : m_hwnd(hwnd)
{
    if (owner != nullptr)
    {
        // Set before creation: the toolkit then gives the window manager the
        // dialog type and the owner the window belongs to.
        SetExtraStyle(GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);
    }
    Create(owner, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    m_canvas = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxWANTS_CHARS | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE);
    m_canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Each paint makes a DC for the frame and the canvas, which takes the
    // window's font and colours; a window without its own looks them up in
    // the theme every time, which costs more than showing a small changed
    // part. They are fixed once, as the theme gives them.
    for (wxWindow* window : {static_cast<wxWindow*>(this), m_canvas})
    {
        window->SetOwnFont(window->GetFont());
        window->SetOwnForegroundColour(window->GetForegroundColour());
        window->SetOwnBackgroundColour(window->GetBackgroundColour());
    }
    m_canvas->Bind(wxEVT_PAINT, &NativeTopLevel::OnCanvasPaint, this);
    m_canvas->Bind(wxEVT_SIZE, &NativeTopLevel::OnCanvasSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &NativeTopLevel::OnClose, this);
    Bind(wxEVT_MOVE, &NativeTopLevel::OnMove, this);
    Bind(wxEVT_SIZE, &NativeTopLevel::OnFrameSize, this);
    m_dropTarget = MakeDropTarget(this);
    m_canvas->SetDropTarget(m_dropTarget);
    BindInput(m_canvas, this);
}

void NativeTopLevel::SyncFromTree()
{
    if (m_hwnd == nullptr || !::IsWindow(m_hwnd))
    {
        return;
    }
    const bool outerSync = m_syncing;
    m_syncing = true;
    RECT client{};
    ::GetClientRect(m_hwnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(m_hwnd, &origin);

    std::wstring title(static_cast<size_t>(::GetWindowTextLengthW(m_hwnd)) + 1, L'\0');
    title.resize(static_cast<size_t>(
        ::GetWindowTextW(m_hwnd, title.data(), static_cast<int>(title.size()))));
    if (GetTitle() != wxString(title))
    {
        SetTitle(wxString(title));
    }
    SyncIcon();
    SyncMinimumSize(client);
    const wxSize size(std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    if (GetClientSize() != size)
    {
        SetClientSize(size);
    }
    const wxPoint treeOrigin(origin.x, origin.y);
    if (IsShown() && treeOrigin == m_placedOrigin)
    {
        // The tree's window stayed where it was put: any difference is the
        // window manager's frame or the user's move, which the tree follows.
        FollowNative();
    }
    else
    {
        // The native client area is put on the tree's client origin, so screen
        // points agree on both sides; a window manager's frame around it is
        // allowed for by moving the whole frame by the difference.
        const wxPoint shown = IsShown() ? m_canvas->GetScreenPosition() : GetPosition();
        if (shown != treeOrigin)
        {
            Move(GetPosition() + treeOrigin - shown);
        }
        m_placedOrigin = treeOrigin;
    }
    m_canvas->SetSize(GetClientSize());
    const bool visible = ::IsWindowVisible(m_hwnd) != FALSE;
    if (visible != IsShown())
    {
        Show(visible);
        // A window manager frames the window as it maps it, without a move
        // event; the first paint comes after that.
        m_placeUnchecked = visible;
    }
    m_syncing = outerSync;
}

void NativeTopLevel::FollowNativePlace()
{
    if (m_syncing || m_hwnd == nullptr || !::IsWindow(m_hwnd) || !IsShown())
    {
        return;
    }
    FollowNative();
}

void NativeTopLevel::FollowNative()
{
    // The user or the window manager moved (or maximised, or framed) the
    // native window: the tree's window follows, so every screen point taken
    // from it (menus, tool tips, centred boxes) is where the window is now.
    const wxPoint shown = m_canvas->GetScreenPosition();
    m_placedOrigin = shown;
    POINT origin{0, 0};
    ::ClientToScreen(m_hwnd, &origin);
    if (shown == wxPoint(origin.x, origin.y))
    {
        return;
    }
    RECT window{};
    ::GetWindowRect(m_hwnd, &window);
    const bool outerSync = m_syncing;
    m_syncing = true;
    ::SetWindowPos(m_hwnd, nullptr, window.left + shown.x - origin.x,
                   window.top + shown.y - origin.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_syncing = outerSync;
}

void NativeTopLevel::OnMove(wxMoveEvent& event)
{
    event.Skip();
    FollowNativePlace();
}

void NativeTopLevel::OnFrameSize(wxSizeEvent& event)
{
    event.Skip();
    // The window manager's frame may have become known (or changed) with
    // this size: the least size is given again in its terms.
    HintLeastSize();
}

void NativeTopLevel::SyncMinimumSize(const RECT& client)
{
    if ((::GetWindowStyle(m_hwnd) & WS_THICKFRAME) == 0)
    {
        return;
    }
    // The user's drag stops at the least size the tree's window asks for.
    MINMAXINFO info{};
    ::SendMessageW(m_hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT window{};
    ::GetWindowRect(m_hwnd, &window);
    const wxSize least(
        std::max<LONG>(0, info.ptMinTrackSize.x - ((window.right - window.left) - client.right)),
        std::max<LONG>(0, info.ptMinTrackSize.y - ((window.bottom - window.top) - client.bottom)));
    m_leastClientSize = least;
    HintLeastSize();
}

void NativeTopLevel::HintLeastSize()
{
    if (m_leastClientSize == wxSize(0, 0))
    {
        return;
    }
    // The toolkit keeps the least size of the whole window, frame included,
    // and tells the window manager that less the frame as it knows it now.
    // A frame learned after the hint was given would shrink the least client
    // area by its size, so the hint is made from the frame known now, each
    // time it may have changed.
    const wxSize frame = GetSize() - GetClientSize();
    const wxSize least = m_leastClientSize + frame;
    if (GetMinSize() != least)
    {
        SetMinSize(least);
    }
}

void NativeTopLevel::SyncIcon()
{
    const UINT id = win32::IconResourceId(win32::WindowIcon(m_hwnd));
    if (id == m_iconId)
    {
        return;
    }
    m_iconId = id;
    wxIcon icon;
    if (const auto png = win32::FindResourceData("icon", id))
    {
        wxMemoryInputStream stream(png->data(), png->size());
        const wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (image.IsOk())
        {
            icon.CopyFromBitmap(wxBitmap(image));
        }
    }
    // An unreadable icon leaves the desktop's default in place.
    SetIcon(icon);
}

namespace
{

// One part of the tree's picture as a toolkit image.
wxImage ImageOf(const ImageView& view)
{
    wxImage image(view.width, view.height, false);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < view.height; ++y)
    {
        const auto* row = reinterpret_cast<const std::uint32_t*>(view.pixels + y * view.stride);
        for (int x = 0; x < view.width; ++x)
        {
            const std::uint32_t argb = row[x];
            const unsigned a = argb >> 24;
            unsigned r = (argb >> 16) & 0xFF;
            unsigned g = (argb >> 8) & 0xFF;
            unsigned b = argb & 0xFF;
            if (a != 0 && a != 255)
            {
                // Premultiplied: a top-level has nothing behind it, so undo it.
                r = r * 255 / a;
                g = g * 255 / a;
                b = b * 255 / a;
            }
            *rgb++ = static_cast<unsigned char>(r);
            *rgb++ = static_cast<unsigned char>(g);
            *rgb++ = static_cast<unsigned char>(b);
        }
    }
    return image;
}

} // namespace

bool NativeTopLevel::HoldsPicture(SIZE size) const
{
    return m_picture.IsOk() && m_picture.GetWidth() == size.cx && m_picture.GetHeight() == size.cy;
}

void NativeTopLevel::ShowPicture(SIZE picture, const std::vector<ImageView>& parts)
{
    bool shown = false;
    for (const ImageView& part : parts)
    {
        if (part.pixels == nullptr || part.width <= 0 || part.height <= 0)
        {
            continue;
        }
        const bool whole = part.left == 0 && part.top == 0 && part.width == picture.cx &&
                           part.height == picture.cy;
        if (whole)
        {
            m_picture = wxBitmap(ImageOf(part));
        }
        else if (HoldsPicture(picture))
        {
            // Only the changed part is converted and drawn again: a tick of the
            // play-head changes a few thousand pixels of a million.
            wxMemoryDC dc(m_picture);
            dc.DrawBitmap(wxBitmap(ImageOf(part)), part.left, part.top, false);
        }
        else
        {
            continue; // a part with no picture to go in
        }
        m_canvas->RefreshRect(wxRect(part.left, part.top, part.width, part.height), false);
        shown = true;
    }
    if (shown)
    {
        m_canvas->Update();
    }
}

void NativeTopLevel::OnCanvasPaint(wxPaintEvent&)
{
    wxPaintDC dc(m_canvas);
    if (m_picture.IsOk())
    {
        dc.DrawBitmap(m_picture, 0, 0, false);
    }
    if (m_placeUnchecked)
    {
        m_placeUnchecked = false;
        CallAfter([this] { FollowNativePlace(); });
    }
}

void NativeTopLevel::OnCanvasSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_syncing || m_hwnd == nullptr || !::IsWindow(m_hwnd))
    {
        return;
    }
    // The user (or the window manager) resized the native window: the tree follows.
    const wxSize size = event.GetSize();
    RECT client{};
    ::GetClientRect(m_hwnd, &client);
    if (size.GetWidth() == client.right && size.GetHeight() == client.bottom)
    {
        return;
    }
    RECT window{};
    ::GetWindowRect(m_hwnd, &window);
    const LONG extraWidth = (window.right - window.left) - client.right;
    const LONG extraHeight = (window.bottom - window.top) - client.bottom;
    m_syncing = true;
    ::SetWindowPos(m_hwnd, nullptr, 0, 0, size.GetWidth() + extraWidth,
                   size.GetHeight() + extraHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_syncing = false;
    ::GetClientRect(m_hwnd, &client);
    if (size.GetWidth() < client.right || size.GetHeight() < client.bottom)
    {
        // The tree holds its least size: the native window is made as large
        // as what the tree lays out, so no part of it is cut off.
        CallAfter([this] { SyncFromTree(); });
    }
    // A maximise moves the window as well as sizing it.
    FollowNativePlace();
}

void NativeTopLevel::OnClose(wxCloseEvent& event)
{
    // The close box only asks; the tree's window decides (a frame ends the
    // program, a dialog cancels) and the tree destroys this native window.
    // A window a modal element has disabled ignores its close box, as on the
    // desktop: the handler that opened the element still runs on it.
    const bool mayRefuse = event.CanVeto();
    if (mayRefuse)
    {
        event.Veto();
    }
    if (m_hwnd == nullptr)
    {
        return;
    }
    if (::IsWindowEnabled(m_hwnd))
    {
        ::PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
    }
    else if (!mayRefuse)
    {
        // A close that cannot be refused (the session ends) waits for the
        // modal elements to end, as a signal's close does.
        brvl::win32::PostCloseRequest(m_hwnd);
    }
}

} // namespace brvl::backend::wxui
