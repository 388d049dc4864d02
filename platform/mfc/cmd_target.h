/*
 * Declares CCmdTarget and the tables and macros that build each class's message map.
 * BEGIN_MESSAGE_MAP opens the definitions of GetMessageMap and GetThisMessageMap along with a
 * function-local static array of entries; each ON_ macro adds one entry whose capture-less lambda
 * is its thunk, and END_MESSAGE_MAP closes the array with a zero entry and links it to the base
 * class's map. The three must appear in that order inside one class's implementation file, with
 * only entry macros between them. FindMessageEntry then walks these arrays from the object's own
 * map through pfnGetBaseMap.
 */
#pragma once

#include "platform/mfc/runtime_class.h"
#include "platform/win32/win_messages.h"

// Message maps. Each class with a map lists entries; lookup walks the class's
// map, then its bases' maps. An entry's thunk unpacks wParam/lParam into the
// handler's MFC signature and packs the handler's return into an LRESULT.

class CCmdTarget;
// Only pointers to CCmdUI are used here, in OnCmdMsg's pExtra and in the ON_UPDATE_COMMAND_UI
// thunk.
class CCmdUI;

using AFX_MSG_THUNK = BOOL (*)(CCmdTarget* target, UINT id, WPARAM wParam, LPARAM lParam,
                               LRESULT* result);

// One row of a map; a row matches on nMessage, and routed rows also on nCode and an id within
// nID..nLastID.
struct AFX_MSGMAP_ENTRY
{
    UINT nMessage; // window message, or WM_COMMAND / WM_NOTIFY for routed entries
    UINT nCode;    // notification code (CN_COMMAND, CN_UPDATE_COMMAND_UI, BN_CLICKED, ...)
    UINT nID;      // first control or command id
    UINT nLastID;  // last id of a range
    // Most thunks return TRUE once the handler has run; the ON_NOTIFY_EX_RANGE thunk returns the
    // handler's own BOOL. A thunk writes *result only for handlers whose return value means
    // something.
    AFX_MSG_THUNK thunk;
};

struct AFX_MSGMAP
{
    // A function, not a map pointer, so each base map is built by its own function-local static
    // the first time the chain is walked.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // Ends at the zero row END_MESSAGE_MAP appends, whose nMessage is 0 and thunk is nullptr.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled by OnCmdMsg when it is only asked whether a handler exists
// (pHandlerInfo not null): the handler is then found but not run.
struct AFX_CMDHANDLERINFO
{
    // The object whose map holds the handler that was found.
    CCmdTarget* pTarget;
};

// The same value as BN_CLICKED, so an ON_COMMAND row and an ON_BN_CLICKED row for one id carry the
// same message, code and ids.
constexpr UINT CN_COMMAND = 0;
// All bits set, a value none of the notification codes used below (0, 1, 0x0300) takes.
constexpr UINT CN_UPDATE_COMMAND_UI = static_cast<UINT>(-1);

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)

public:
    // Offers a command (nCode CN_COMMAND or a control notification) or a
    // command-UI request (CN_UPDATE_COMMAND_UI, pExtra = CCmdUI*) to this
    // object's map; TRUE when a handler ran (or, with pHandlerInfo, exists).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // Static, so a derived class's END_MESSAGE_MAP can take its address as the base link.
    static const AFX_MSGMAP* GetThisMessageMap();
    // Virtual, so lookup starts at the map of the object's most derived class that declares one.
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The hourglass around a long command (nests; see CWaitCursor).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    // The first entry for `msg` (and, for routed messages, code and id) in the
    // map chain, or nullptr.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT msg, UINT code,
                                                    UINT id);
};

#define afx_msg

// Leaves the access at protected, so members written after it with no label of their own are
// protected. The override requires the class to derive from CCmdTarget.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// ThisClass and TheBaseClass are aliases used by each entry's thunk and by END_MESSAGE_MAP. The
// entry array is built the first time GetThisMessageMap runs.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                              \
    {                                                                                              \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The static_assert needs ThisClass to be a complete type here. For CBasePane, messageMap links to
// CWnd::GetThisMessageMap, so a message with no row of its own is looked up in CWnd's map next.
#define END_MESSAGE_MAP()                                                                          \
    {                                                                                              \
        0, 0, 0, 0, nullptr                                                                        \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    static_assert(sizeof(ThisClass) > 0);                                                          \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// Internal: an entry whose thunk runs `body` with `self` (ThisClass*), `wParam`,
// `lParam` and `lResult` in scope.
#define BRVL_MSG_ENTRY(message, code, firstId, lastId, ...)                                        \
    {message, code, firstId, lastId,                                                               \
     [](CCmdTarget* target, UINT routedId, WPARAM wParam, LPARAM lParam, LRESULT* lResult) -> BOOL \
     {                                                                                             \
         ThisClass* self = static_cast<ThisClass*>(target);                                        \
         (void)self;                                                                               \
         (void)routedId;                                                                           \
         (void)wParam;                                                                             \
         (void)lParam;                                                                             \
         (void)lResult;                                                                            \
         __VA_ARGS__                                                                               \
     }},

// GET_X_LPARAM and GET_Y_LPARAM sign-extend each 16-bit half, so negative coordinates such as -1
// stay negative, where LOWORD would give 65535.
#define BRVL_POINT_LPARAM CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))

// OnCreate's int becomes the message result; by Win32 convention -1 aborts the window's creation.
#define ON_WM_CREATE()                                                                             \
    BRVL_MSG_ENTRY(WM_CREATE, 0, 0, 0,                                                             \
                   *lResult = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));            \
                   return TRUE;)
#define ON_WM_DESTROY() BRVL_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy(); return TRUE;)
// The new client width and height arrive as unsigned 16-bit halves of lParam; wParam is the kind
// of resize.
#define ON_WM_SIZE()                                                                               \
    BRVL_MSG_ENTRY(WM_SIZE, 0, 0, 0,                                                               \
                   self->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));        \
                   return TRUE;)
#define ON_WM_GETMINMAXINFO()                                                                      \
    BRVL_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0,                                                      \
                   self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));                   \
                   return TRUE;)
// Signed halves, because a window's position can lie left of or above its parent's origin.
#define ON_WM_MOVE()                                                                               \
    BRVL_MSG_ENTRY(WM_MOVE, 0, 0, 0, self->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));     \
                   return TRUE;)
#define ON_WM_PAINT() BRVL_MSG_ENTRY(WM_PAINT, 0, 0, 0, self->OnPaint(); return TRUE;)
// The CDC only wraps the HDC the message carries. m_hDC is cleared before dc goes out of scope, so
// the wrapper holds no handle when it is destroyed. A nonzero OnEraseBkgnd result tells Windows
// the background was erased.
#define ON_WM_ERASEBKGND()                                                                         \
    BRVL_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, CDC dc; dc.m_hDC = reinterpret_cast<HDC>(wParam);       \
                   *lResult = self->OnEraseBkgnd(&dc); dc.m_hDC = nullptr; return TRUE;)
#define ON_WM_TIMER()                                                                              \
    BRVL_MSG_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(static_cast<UINT_PTR>(wParam)); return TRUE;)
// wParam carries the key and button state flags; the point is in client coordinates.
#define BRVL_ON_MOUSE(message, handler)                                                            \
    BRVL_MSG_ENTRY(message, 0, 0, 0, self->handler(static_cast<UINT>(wParam), BRVL_POINT_LPARAM);  \
                   return TRUE;)
#define ON_WM_MOUSEMOVE() BRVL_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() BRVL_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() BRVL_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() BRVL_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() BRVL_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() BRVL_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() BRVL_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() BRVL_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
// LOWORD of wParam is the key state and GET_WHEEL_DELTA_WPARAM its signed high word, in multiples
// of WHEEL_DELTA. For this message Win32 gives the point in screen coordinates, not client ones.
#define ON_WM_MOUSEWHEEL()                                                                         \
    BRVL_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                         \
                   *lResult = self->OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam),   \
                                                 BRVL_POINT_LPARAM);                               \
                   return TRUE;)
#define ON_WM_MOUSELEAVE()                                                                         \
    BRVL_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, self->OnMouseLeave(); return TRUE;)
// lParam is the window gaining the capture, which can be null; FromHandle may then wrap it in a
// temporary CWnd.
#define ON_WM_CAPTURECHANGED()                                                                     \
    BRVL_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0,                                                     \
                   self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));       \
                   return TRUE;)
// wParam is the window under the cursor, LOWORD(lParam) the hit-test code and HIWORD(lParam) the
// mouse message. A TRUE result stops Windows from setting the cursor itself.
#define ON_WM_SETCURSOR()                                                                          \
    BRVL_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                          \
                   *lResult = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),  \
                                                LOWORD(lParam), HIWORD(lParam));                   \
                   return TRUE;)
#define ON_WM_SHOWWINDOW()                                                                         \
    BRVL_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0,                                                         \
                   self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));       \
                   return TRUE;)
#define ON_WM_SETTINGCHANGE()                                                                      \
    BRVL_MSG_ENTRY(                                                                                \
        WM_SETTINGCHANGE, 0, 0, 0,                                                                 \
        self->OnSettingChange(static_cast<UINT>(wParam), reinterpret_cast<LPCTSTR>(lParam));       \
        return TRUE;)
// LOWORD(lParam) is the repeat count and HIWORD(lParam) the scan code and flags; for WM_CHAR,
// wParam is the character code rather than a virtual key.
#define BRVL_ON_KEY(message, handler)                                                              \
    BRVL_MSG_ENTRY(message, 0, 0, 0,                                                               \
                   self->handler(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));       \
                   return TRUE;)
#define ON_WM_KEYDOWN() BRVL_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() BRVL_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() BRVL_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() BRVL_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
// The point is in screen coordinates and is (-1, -1) when the menu is asked for from the keyboard,
// which BRVL_POINT_LPARAM's signed extraction keeps.
#define ON_WM_CONTEXTMENU()                                                                        \
    BRVL_MSG_ENTRY(                                                                                \
        WM_CONTEXTMENU, 0, 0, 0,                                                                   \
        self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), BRVL_POINT_LPARAM);  \
        return TRUE;)
#define ON_WM_DROPFILES()                                                                          \
    BRVL_MSG_ENTRY(WM_DROPFILES, 0, 0, 0, self->OnDropFiles(reinterpret_cast<HDROP>(wParam));      \
                   return TRUE;)
#define ON_WM_CLOSE() BRVL_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose(); return TRUE;)
// wParam is the window losing focus, and may be null.
#define ON_WM_SETFOCUS()                                                                           \
    BRVL_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0,                                                           \
                   self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));             \
                   return TRUE;)
// wParam is the window gaining focus, and may be null.
#define ON_WM_KILLFOCUS()                                                                          \
    BRVL_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0,                                                          \
                   self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));            \
                   return TRUE;)
#define ON_WM_ENABLE()                                                                             \
    BRVL_MSG_ENTRY(WM_ENABLE, 0, 0, 0, self->OnEnable(static_cast<BOOL>(wParam)); return TRUE;)
#define ON_WM_CANCELMODE()                                                                         \
    BRVL_MSG_ENTRY(WM_CANCELMODE, 0, 0, 0, self->OnCancelMode(); return TRUE;)
// The handler's code goes back as the message result, telling a dialog which keys the control
// wants.
#define ON_WM_GETDLGCODE()                                                                         \
    BRVL_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, *lResult = static_cast<LRESULT>(self->OnGetDlgCode());  \
                   return TRUE;)

// Member handlers are named as &Class::Handler.
#define ON_MESSAGE(message, memberFxn)                                                             \
    BRVL_MSG_ENTRY(message, 0, 0, 0, *lResult = (self->*(memberFxn))(wParam, lParam); return TRUE;)

// Routed entries: commands, command UI and control notifications.
#define ON_COMMAND(commandId, memberFxn)                                                           \
    BRVL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, static_cast<UINT>(commandId),                           \
                   static_cast<UINT>(commandId), (self->*(memberFxn))();                           \
                   return TRUE;)
// The thunk passes routedId, the id actually routed, so one handler can serve every id in
// firstCommandId..lastCommandId.
#define ON_COMMAND_RANGE(firstCommandId, lastCommandId, memberFxn)                                 \
    BRVL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, static_cast<UINT>(firstCommandId),                      \
                   static_cast<UINT>(lastCommandId), (self->*(memberFxn))(routedId);               \
                   return TRUE;)
// The thunk reads the CCmdUI pointer from lParam, so whoever calls it for a command-UI request
// must put the pointer there.
#define ON_UPDATE_COMMAND_UI(commandId, memberFxn)                                                 \
    BRVL_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(commandId),                 \
                   static_cast<UINT>(commandId),                                                   \
                   (self->*(memberFxn))(reinterpret_cast<CCmdUI*>(lParam));                        \
                   return TRUE;)
// nCode holds the control's notification code and the row covers a single id.
#define ON_CONTROL(notifyCode, controlId, memberFxn)                                               \
    BRVL_MSG_ENTRY(WM_COMMAND, static_cast<UINT>(notifyCode), static_cast<UINT>(controlId),        \
                   static_cast<UINT>(controlId), (self->*(memberFxn))();                           \
                   return TRUE;)
// Notification codes of the standard controls: BN_CLICKED 0, CBN_SELCHANGE 1, EN_CHANGE 0x0300.
#define ON_BN_CLICKED(controlId, memberFxn) ON_CONTROL(0, controlId, memberFxn)
#define ON_CBN_SELCHANGE(controlId, memberFxn) ON_CONTROL(1, controlId, memberFxn)
#define ON_EN_CHANGE(controlId, memberFxn) ON_CONTROL(0x0300, controlId, memberFxn)
// The handler gets the routed id and the NMHDR that lParam must point at, and writes lResult
// itself; its BOOL is the thunk's result.
#define ON_NOTIFY_EX_RANGE(notifyCode, firstId, lastId, memberFxn)                                 \
    BRVL_MSG_ENTRY(                                                                                \
        WM_NOTIFY, static_cast<UINT>(notifyCode), static_cast<UINT>(firstId),                      \
        static_cast<UINT>(lastId),                                                                 \
        return (self->*(memberFxn))(routedId, reinterpret_cast<NMHDR*>(lParam), lResult);)
