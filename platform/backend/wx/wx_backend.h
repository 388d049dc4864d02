#pragma once

// Internal to platform/backend/wx: the backend over wxWidgets. Only files of
// this folder include wx headers.

#include "platform/backend/wx/file_patterns.h"
#include "platform/win32/backend_seam.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace brvl::backend::wxui
{

class NativeTopLevel;

// One native frame per top-level of the tree; the tree's composed picture is
// what the frame shows, and the frame's input goes back into the tree's queue.
class WxBackend final : public Backend, public wxEvtHandler
{
public:
    WxBackend();
    ~WxBackend() override;

    NativeTopLevel* Find(HWND topLevel) const;
    void DestroyAll();

    // Backend
    std::uint64_t NowMs() override;
    void WakeUiThread() override;
    void WaitForWork(std::optional<std::uint64_t> deadlineMs) override;
    RECT ScreenRect() const override;
    RECT WorkArea() const override;
    void TopLevelCreated(HWND hwnd) override;
    void TopLevelDestroyed(HWND hwnd) override;
    void TopLevelChanged(HWND hwnd) override;
    bool WantsPresentation() const override { return true; }
    bool HoldsPicture(HWND hwnd, SIZE size) const override;
    void Present(HWND hwnd, SIZE picture, const std::vector<ImageView>& parts) override;
    void CursorChanged(HCURSOR cursor) override;
    void CaptureChanged(HWND holder) override;
    int ShowMessageBox(const ModalRequest& request) override;
    std::optional<INT_PTR> BeginModal(const ModalRequest& request) override;
    std::optional<std::wstring> ShowFileDialog(HWND owner,
                                               const FileDialogRequest& request) override;
    std::optional<COLORREF> ShowColorDialog(HWND owner, COLORREF initial) override;
    void CancelShownModal() override;
    std::wstring ClipboardText() override;
    void SetClipboardText(const std::wstring& text) override;

    // While a native modal dialog runs its own loop, posts, paints and timers
    // of the tree are dispatched from wx events.
    class NativeModalScope
    {
    public:
        explicit NativeModalScope(WxBackend& backend);
        ~NativeModalScope();
        NativeModalScope(const NativeModalScope&) = delete;
        NativeModalScope& operator=(const NativeModalScope&) = delete;

        // Runs `dialog`'s modal loop and gives its end code; wxID_CANCEL at
        // once, without showing it, when the scope was cancelled before.
        int ShowModal(wxDialog& dialog);
        // Ends the dialog running in this scope as if the user cancelled it,
        // or keeps the scope's dialog from showing.
        void Cancel();

    private:
        WxBackend& m_backend;
        wxDialog* m_running = nullptr;
        bool m_cancelled = false;
    };

private:
    void OnWake(wxThreadEvent& event);
    void OnModalTimer(wxTimerEvent& event);
    void PumpInsideNativeModal();
    void DestroyDoomed();

    std::thread::id m_uiThread;
    std::atomic<bool> m_woken{false};
    std::atomic<int> m_nativeModalDepth{0};
    int m_pumpDepth = 0; // native modal depth of the innermost running pump
    // The native modal scopes open, innermost last. The toolkit's own choosers
    // are no top-level windows it lists: the scopes are how they are found.
    std::vector<NativeModalScope*> m_modalScopes;
    std::unique_ptr<wxEventLoopBase> m_loop;
    wxTimer m_modalTimer;
    std::map<HWND, NativeTopLevel*> m_windows;
    HWND m_grab = nullptr;
    std::vector<NativeTopLevel*> m_doomed; // gone from the tree while a native dialog ran
};

// A top-level's native window: a frame whose whole client area is a canvas
// showing the tree's picture.
class NativeTopLevel : public wxFrame
{
public:
    // `owner`: the native window of the tree's owner, which this one stays
    // above as a dialog of it; none for a window of its own.
    NativeTopLevel(HWND hwnd, long style, NativeTopLevel* owner);

    HWND Hwnd() const { return m_hwnd; }
    void Forget() { m_hwnd = nullptr; }
    wxWindow* Canvas() const { return m_canvas; }

    // Matches the native window to the tree's position, size, title, icon and visibility.
    void SyncFromTree();
    // Whether the canvas holds a picture of this size, which parts can change.
    bool HoldsPicture(SIZE size) const;
    // Puts each part in the picture (a part as large as the picture replaces
    // it) and shows them.
    void ShowPicture(SIZE picture, const std::vector<ImageView>& parts);

    wxFileDropTarget* DropTarget() const { return m_dropTarget; }

private:
    void SyncIcon();
    void SyncMinimumSize(const RECT& client);
    void HintLeastSize();
    void OnFrameSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCanvasSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    // Moves the tree's window to where the native client area now lies
    // (FollowNative), unless a sync is under way or nothing is shown.
    void FollowNativePlace();
    void FollowNative();
    void OnCanvasPaint(wxPaintEvent& event);

    HWND m_hwnd;
    wxWindow* m_canvas = nullptr;
    wxFileDropTarget* m_dropTarget = nullptr; // owned by the canvas
    wxBitmap m_picture;
    UINT m_iconId = 0; // the resource id of the icon shown; 0 for none
    wxSize m_leastClientSize{0, 0};
    bool m_syncing = false;
    wxPoint m_placedOrigin{-1, -1}; // screen point of the client area, as last placed or followed
    bool m_placeUnchecked = false;  // shown, and not yet compared with the native place
};

// The screen point (tree coordinates) of a point of `hwnd`'s native canvas.
POINT ScreenPointOfCanvas(HWND hwnd, int x, int y);

// Key and mouse translation onto the tree's raw input (wx_input.cpp).
void BindInput(wxWindow* canvas, NativeTopLevel* frame);

// Drop target that hands desktop file drops to the tree (wx_drop_target.cpp).
wxFileDropTarget* MakeDropTarget(NativeTopLevel* frame);

// A message box for the request, run in `scope` (wx_message_box.cpp).
int RunNativeMessageBox(WxBackend::NativeModalScope& scope, wxWindow* parent,
                        const ModalRequest& request);

} // namespace brvl::backend::wxui
