#include "tests/display/display_test_support.h"

#include "platform/mfc/cstring.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/menu.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_loop.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace brvl::backend;

namespace
{

// A modal dialog with a close box, a text box (id 1001) and OK, titled `caption`.
brvl::win32::DialogTemplate NameDialogLayout(const std::string& caption)
{
    return brvl::win32::ParseDialogTemplate(R"({
        "caption": ")" + caption + R"(", "size": [160, 60],
        "style": ["DS_MODALFRAME", "WS_POPUP", "WS_CAPTION", "WS_SYSMENU"],
        "controls": [
            {"class": "EDIT", "text": "", "id": 1001, "rect": [7, 7, 146, 14],
             "style": ["WS_TABSTOP", "WS_BORDER", "ES_AUTOHSCROLL"]},
            {"class": "BUTTON", "text": "OK", "id": 1, "rect": [103, 39, 50, 14],
             "style": ["BS_DEFPUSHBUTTON", "WS_TABSTOP"]}]})");
}

TEST_F(DisplayTest, PointerWheelAndKeysReachTheTreeInOrderAndTheFrameIsOnScreen)
{
    MakeFrame();
    panel.SetFocus();
    log.Clear();

    const POINT inPanel = ScreenOf(panel, 100, 75);
    const POINT onButton = ScreenOf(button, 50, 15);
    const std::string script = Xdotool("mousemove " + At(inPanel) +
                                       " sleep 0.1 click 1 sleep 0.1 click 4 sleep 0.1 "
                                       "key --clearmodifiers shift+h sleep 0.1 mousemove " +
                                       At(onButton) + " sleep 0.1 click 1");
    const bool done =
        RunWhileDispatching(script, [&] { return log.Count("frame", WM_COMMAND) > 0; });
    EXPECT_TRUE(done) << "the button never reported its click";

    const std::vector<std::string> seen =
        log.Of({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_KEYDOWN, WM_CHAR, WM_COMMAND});
    const std::vector<std::string> expected = {
        "panel:WM_LBUTTONDOWN", "panel:WM_LBUTTONUP",
        "panel:WM_MOUSEWHEEL",  "frame:WM_MOUSEWHEEL", // unhandled: passed to the parent
        "panel:WM_KEYDOWN",     "panel:WM_KEYDOWN",    // shift, then h
        "panel:WM_CHAR",        "frame:" + MessageName(WM_COMMAND)};
    EXPECT_EQ(seen, expected);
    EXPECT_GT(log.Count("panel", WM_MOUSEMOVE), 0);
    for (const LoggedMessage& m : log.entries)
    {
        if (m.message == WM_MOUSEWHEEL)
        {
            EXPECT_EQ(static_cast<short>(HIWORD(m.wParam)), 120) << "one notch up";
        }
        if (m.message == WM_CHAR)
        {
            EXPECT_EQ(m.wParam, static_cast<WPARAM>(L'H')) << "the shifted character";
        }
        if (m.message == WM_COMMAND)
        {
            EXPECT_EQ(LOWORD(m.wParam), 100);
        }
    }

    const auto shot = kDisplayOutput / "display_frame.png";
    ASSERT_TRUE(wx_testing::SaveScreenPng(shot));
    EXPECT_EQ(PixelOfPng(shot, ScreenOf(panel, 100, 75)), 0xDC1E1Eu) << "the panel is not shown";
    EXPECT_EQ(PixelOfPng(shot, ScreenOf(frame, 380, 250)), 0x1E3CC8u) << "the frame is not shown";
}

// What a command printed on its standard output.
std::string OutputOf(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        {
            output += buffer;
        }
        ::pclose(pipe);
    }
    return output;
}

TEST_F(DisplayTest, TheNativeWindowAndTheTreeFollowEachOthersSize)
{
    MakeFrame();
    const std::string find =
        "$(" + Xdotool("search --onlyvisible --name '^BRVL display test$'") + ")";

    ::MoveWindow(frame.GetSafeHwnd(), 120, 110, 450, 350, TRUE);
    std::string geometry;
    const bool followed = DispatchUntil(
        [&]
        {
            geometry = OutputOf(Xdotool("getwindowgeometry " + find));
            return geometry.find("Position: 120,110") != std::string::npos &&
                   geometry.find("Geometry: 450x350") != std::string::npos;
        },
        kGenerousWait, kPictureLook);
    EXPECT_TRUE(followed) << "the native window did not follow the tree: " << geometry;

    // Resized from outside (as a user dragging its border): the tree follows.
    log.Clear();
    RECT client{};
    const bool resized = RunWhileDispatching(Xdotool("windowsize " + find + " 320 240"),
                                             [&]
                                             {
                                                 frame.GetClientRect(&client);
                                                 return client.right == 320 && client.bottom == 240;
                                             });
    EXPECT_TRUE(resized) << "the tree's frame is " << client.right << " x " << client.bottom;
    EXPECT_GT(log.Count("frame", WM_SIZE), 0);
}

// A resizable window's least size holds against the user's drag: the tree's
// window stays at it and the native window is brought back to it.
TEST_F(DisplayTest, AResizableWindowDraggedSmallerThanItsLeastSizeStaysAtIt)
{
    ASSERT_TRUE(frame.CreateTopLevel(RECT{100, 100, 700, 500}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ::SetWindowTextW(frame.GetSafeHwnd(), L"BRVL least size test");
    frame.On(WM_GETMINMAXINFO,
             [](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
             {
                 reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{500, 360};
                 return 0;
             });
    const std::string find =
        "$(" + Xdotool("search --sync --onlyvisible --name '^BRVL least size test$'") + ")";
    RECT client{};
    std::string geometry;
    const bool followed = RunWhileDispatching(
        Xdotool("windowsize " + find + " 200 120"),
        [&]
        {
            frame.GetClientRect(&client);
            geometry = OutputOf(Xdotool("getwindowgeometry " + find));
            return geometry.find("Geometry: " + std::to_string(client.right) + "x" +
                                 std::to_string(client.bottom)) != std::string::npos &&
                   client.right < 500 - 16 + 1;
        });
    EXPECT_TRUE(followed) << geometry;
    RECT window{};
    frame.GetWindowRect(&window);
    EXPECT_EQ(window.right - window.left, 500);
    EXPECT_EQ(window.bottom - window.top, 360);
}

// Moved from outside (as a user dragging its caption): the tree's window
// follows, so a menu opened under the button lies under it on the screen.
TEST_F(DisplayTest, AMenuOpensUnderItsButtonOnceTheNativeWindowHasBeenMoved)
{
    MakeFrame();
    const std::string find =
        "$(" + Xdotool("search --onlyvisible --name '^BRVL display test$'") + ")";
    const POINT moved{460, 330};
    RECT window{};
    const bool followed =
        RunWhileDispatching(Xdotool("windowmove " + find + " " + At(moved)),
                            [&]
                            {
                                frame.GetWindowRect(&window);
                                return window.left == moved.x && window.top == moved.y;
                            });
    EXPECT_TRUE(followed) << "the tree's frame stayed at " << window.left << "," << window.top;

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 4711, L"Open"));
    // The button's bottom left corner, where the menu bar opens its menus.
    const POINT under = ScreenOf(button, 0, 30);
    const POINT onItemOnScreen{moved.x + 230 + 20, moved.y + 10 + 30 + 8};
    BackgroundCommand chooser(
        Xdotool("sleep 0.5 mousemove " + At(onItemOnScreen) + " sleep 0.2 click 1"));
    const BOOL chosen =
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, under.x, under.y, &frame);
    EXPECT_EQ(chooser.Finish(), 0);
    EXPECT_EQ(chosen, 4711) << "the menu did not open under the button on the screen";
}

TEST_F(DisplayTest, AWindowHoldingTheCaptureHearsThePointerOutsideItsTopLevel)
{
    MakeFrame();
    // Captured after a click and released by the next press, so that no button
    // is held while the pointer is outside: only the pointer grab brings the
    // moves and the press back.
    panel.On(WM_LBUTTONUP,
             [this](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 panel.SetCapture();
                 return 0;
             });
    panel.On(WM_LBUTTONDOWN,
             [](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 ::ReleaseCapture();
                 return 0;
             });
    log.Clear();
    const POINT inPanel = ScreenOf(panel, 50, 50);
    const POINT outside = ScreenOf(frame, 700, 500); // beyond the frame's right and bottom
    const bool pressed = RunWhileDispatching(
        Xdotool("mousemove " + At(inPanel) + " sleep 0.1 click 1 sleep 0.1 mousemove " +
                At(outside) + " sleep 0.1 click 1"),
        [&] { return log.Count("panel", WM_LBUTTONDOWN) > 1; });
    ASSERT_TRUE(pressed) << "the press outside did not reach the capturing window";
    bool movedOutside = false;
    for (const LoggedMessage& m : log.entries)
    {
        if (m.window == "panel" && m.message == WM_MOUSEMOVE)
        {
            const int x = static_cast<short>(LOWORD(m.lParam));
            const int y = static_cast<short>(HIWORD(m.lParam));
            movedOutside = movedOutside || (x > 600 && y > 400);
        }
    }
    EXPECT_TRUE(movedOutside) << "the captured panel did not hear the pointer outside";
    EXPECT_EQ(::GetCapture(), nullptr);
}

// The toolkit can drop the last motion before a release (motion hints on a
// busy machine); the window still hears the pointer arrive where the button
// was let go, before the release, so a drag ends there. A release where the
// pointer already is adds no move.
TEST_F(DisplayTest, AReleaseAwayFromTheLastMoveIsPrecededByAMoveToItsPlace)
{
    MakeFrame();
    log.Clear();
    // Arriving on the panel brings more than one move; a move within it,
    // made once the arrival is heard, only one, and once that is heard no
    // report of the pointer is still on its way. (Sent as one command, the
    // second move can be folded into the first.)
    const auto heardMoveTo = [&](int x, int y)
    {
        return RunWhileDispatching(Xdotool("mousemove --sync " + At(ScreenOf(panel, x, y))),
                                   [&]
                                   {
                                       return std::any_of(log.entries.begin(), log.entries.end(),
                                                          [&](const LoggedMessage& m) {
                                                              return m.message == WM_MOUSEMOVE &&
                                                                     m.lParam == MAKELPARAM(x, y);
                                                          });
                                   });
    };
    const bool moved = heardMoveTo(20, 20) && heardMoveTo(21, 20);
    ASSERT_TRUE(moved) << "the pointer never reached the panel";

    POINT releaseAt = ScreenOf(panel, 60, 40);
    ::ScreenToClient(frame.GetSafeHwnd(), &releaseAt);
    for (int release = 0; release < 2; ++release)
    {
        log.Clear();
        ASSERT_TRUE(wx_testing::ReleaseThroughNativeCanvas(frame.GetSafeHwnd(), releaseAt));
        ASSERT_TRUE(DispatchUntil([&] { return log.Count("panel", WM_LBUTTONUP) > 0; }))
            << "release " << release << " never arrived";
        const std::vector<std::string> expected =
            release == 0 ? std::vector<std::string>{"panel:WM_MOUSEMOVE", "panel:WM_LBUTTONUP"}
                         : std::vector<std::string>{"panel:WM_LBUTTONUP"};
        EXPECT_EQ(log.Of({WM_MOUSEMOVE, WM_LBUTTONUP}), expected) << "release " << release;
        for (const LoggedMessage& m : log.entries)
        {
            if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)
            {
                EXPECT_EQ(m.lParam, MAKELPARAM(60, 40)) << MessageName(m.message);
            }
        }
    }
}

TEST_F(DisplayTest, ADialogsModalLoopTakesTypedTextAndEndsWithEnter)
{
    MakeFrame();
    const brvl::win32::DialogTemplate layout = NameDialogLayout("BRVL name dialog");

    class NameDialog : public CDialog
    {
    public:
        using CDialog::CDialog;
        std::atomic<bool> shown{false};
        std::atomic<LONG> editX{0}, editY{0};
        CString typed;

        BOOL OnInitDialog() override
        {
            const BOOL result = CDialog::OnInitDialog();
            RECT edit{};
            ::GetWindowRect(::GetDlgItem(GetSafeHwnd(), 1001), &edit);
            editX = (edit.left + edit.right) / 2;
            editY = (edit.top + edit.bottom) / 2;
            shown = true;
            return result;
        }
        void OnOK() override
        {
            GetDlgItemText(1001, typed);
            CDialog::OnOK();
        }
    };
    NameDialog dialog(layout, &frame);

    std::atomic<int> status{-1};
    std::thread typist(
        [&]
        {
            // Keys go to the window under the pointer: typed once the dialog
            // is on the screen.
            WaitUntil([&] { return dialog.shown.load(); });
            const std::string point =
                std::to_string(dialog.editX.load()) + " " + std::to_string(dialog.editY.load());
            status = std::system(
                (Xdotool("search --sync --onlyvisible --name '^BRVL name dialog$' >/dev/null") +
                 " && " + Xdotool("mousemove " + point + " sleep 0.1 type --delay 30 Mix1") +
                 " && " + Xdotool("key Return"))
                    .c_str());
        });
    const INT_PTR result = dialog.DoModal();
    typist.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(result, IDOK) << "Enter did not end the modal loop with OK";
    EXPECT_EQ(std::wstring(dialog.typed.GetString()), L"Mix1");
}

TEST_F(DisplayTest, FilesDroppedOnTheNativeWindowArriveAsDropFilesWithFullPaths)
{
    MakeFrame();
    ::DragAcceptFiles(panel.GetSafeHwnd(), TRUE);
    const std::wstring deep = L"/tmp/" + std::wstring(300, L'd') + L"/Mischung für Björk ♪.wav";
    const std::vector<std::wstring> paths = {L"/tmp/plain.wav", deep, L"/tmp/日本語/曲.flac"};
    std::vector<std::wstring> received;
    POINT dropPoint{};
    panel.On(WM_DROPFILES,
             [&](WPARAM wParam, LPARAM) -> std::optional<LRESULT>
             {
                 const auto drop = reinterpret_cast<HDROP>(wParam);
                 const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
                 for (UINT i = 0; i < count; ++i)
                 {
                     std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
                     path.resize(
                         ::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
                     received.push_back(path);
                 }
                 ::DragQueryPoint(drop, &dropPoint);
                 ::DragFinish(drop);
                 return 0;
             });
    // Client point (40, 50) of the frame lies on the panel at (30, 40).
    ASSERT_TRUE(wx_testing::DropThroughNativeTarget(frame.GetSafeHwnd(), POINT{40, 50}, paths));
    DispatchUntil([&] { return !received.empty(); });
    EXPECT_EQ(received, paths);
    EXPECT_EQ(dropPoint.x, 30);
    EXPECT_EQ(dropPoint.y, 40);
}

TEST_F(DisplayTest, AYesNoBoxIgnoresEscapeAndAnswersYesOnEnterWhileTimersAndPostsGoOn)
{
    MakeFrame();
    // While the native box runs its own loop, the tree's timers fire and a
    // post from another thread is dispatched.
    const HWND hwnd = frame.GetSafeHwnd();
    std::atomic<int> timers{0};
    std::atomic<bool> postHeard{false};
    std::atomic<bool> boxEnded{false};
    frame.On(WM_TIMER,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 ++timers;
                 return 0;
             });
    frame.On(WM_APP + 1,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 postHeard = true;
                 return 0;
             });
    ::SetTimer(hwnd, 7, 30, nullptr);
    log.Clear();

    // The box is centred on its owner. Escape first; Enter once the box's
    // loop has run the post and the timers (or the box has gone).
    const POINT onBox = ScreenOf(frame, 200, 150);
    std::atomic<int> escaped{-1};
    std::atomic<int> entered{-1};
    std::thread answerer(
        [&]
        {
            escaped = std::system(AnswerBoxAt("BRVL question", onBox, "key Escape").c_str());
            ::PostMessageW(hwnd, WM_APP + 1, 0, 0);
            WaitUntil([&] { return (postHeard && timers > 5) || boxEnded; });
            entered = std::system(Xdotool("key Return").c_str());
        });
    const int answer = ::MessageBoxW(hwnd, L"Replace the file?\nIt exists.", L"BRVL question",
                                     MB_YESNO | MB_ICONWARNING);
    boxEnded = true;
    answerer.join();
    EXPECT_EQ(escaped, 0);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(answer, IDYES) << "Escape answered, or Enter did not take the default button";
    EXPECT_GT(log.Count("frame", WM_TIMER), 5) << "timers stopped while the box was open";
    EXPECT_EQ(log.Count("frame", WM_APP + 1), 1) << "a post waited for the box to close";
    ::KillTimer(frame.GetSafeHwnd(), 7);
}

TEST_F(DisplayTest, ABoxOpenedFromAHandlerInsideAnotherBoxKeepsTimersAndPostsGoing)
{
    MakeFrame();
    // A post dispatched while one native box is open shows a second box (as an
    // export's result arriving while a preview error is shown); the tree keeps
    // running inside the inner box too.
    const HWND hwnd = frame.GetSafeHwnd();
    int timersInInnerBox = -1;
    int postsInInnerBox = -1;
    std::atomic<int> timers{0};
    std::atomic<int> timersAtInner{-1};
    std::atomic<bool> postHeard{false};
    std::atomic<bool> innerEnded{false};
    frame.On(WM_TIMER,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 ++timers;
                 return 0;
             });
    frame.On(WM_APP + 3,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 postHeard = true;
                 return 0;
             });
    frame.On(WM_APP + 2,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 const int timersBefore = log.Count("frame", WM_TIMER);
                 const int posts = log.Count("frame", WM_APP + 3);
                 timersAtInner = timers.load();
                 ::MessageBoxW(hwnd, L"The export finished.", L"BRVL inner", MB_OK);
                 innerEnded = true;
                 timersInInnerBox = log.Count("frame", WM_TIMER) - timersBefore;
                 postsInInnerBox = log.Count("frame", WM_APP + 3) - posts;
                 return 0;
             });
    ::SetTimer(hwnd, 7, 30, nullptr);
    log.Clear();

    // Both boxes are centred on the frame. The inner one is answered once
    // its loop has run the post and the timers; the outer one once the inner
    // one has gone.
    const POINT onBox = ScreenOf(frame, 200, 150);
    std::atomic<int> outerFound{-1};
    std::atomic<int> innerAnswered{-1};
    std::atomic<int> outerAnswered{-1};
    std::thread answerer(
        [&]
        {
            outerFound = std::system(
                Xdotool("search --sync --onlyvisible --name '^BRVL outer$' >/dev/null").c_str());
            ::PostMessageW(hwnd, WM_APP + 2, 0, 0);
            innerAnswered = std::system(AnswerBoxAt("BRVL inner", onBox, "").c_str());
            ::PostMessageW(hwnd, WM_APP + 3, 0, 0);
            WaitUntil([&]
                      { return postHeard && timersAtInner >= 0 && timers > timersAtInner + 5; });
            std::system(Xdotool("key Return").c_str());
            WaitUntil([&] { return innerEnded.load(); });
            outerAnswered = std::system(AnswerBoxAt("BRVL outer", onBox, "key Return").c_str());
        });
    const int answer =
        ::MessageBoxW(hwnd, L"The preview failed.", L"BRVL outer", MB_OK | MB_ICONERROR);
    answerer.join();
    ::KillTimer(hwnd, 7);
    EXPECT_EQ(outerFound, 0);
    EXPECT_EQ(innerAnswered, 0);
    EXPECT_EQ(outerAnswered, 0);
    EXPECT_EQ(answer, IDOK);
    EXPECT_GT(timersInInnerBox, 5) << "timers stopped while the inner box was open";
    EXPECT_EQ(postsInInnerBox, 1) << "a post waited for the inner box to close";
}

TEST_F(DisplayTest, ACloseRequestWhileABoxIsShownAnswersItsCancelAndClosesAfterItsHandler)
{
    MakeFrame();
    // A request to end the process arrives while a question opened from a
    // handler is shown: the box ends as cancelled (No), and the close reaches
    // the frame only once that handler has returned.
    const HWND hwnd = frame.GetSafeHwnd();
    std::vector<std::string> order;
    std::atomic<bool> handlerReturned{false};
    int answer = 0;
    frame.On(WM_APP + 2,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 answer = ::MessageBoxW(hwnd, L"Replace the file?", L"BRVL question",
                                        MB_YESNO | MB_ICONQUESTION);
                 order.emplace_back("handler returned");
                 handlerReturned = true;
                 return 0;
             });
    frame.On(WM_CLOSE,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 order.emplace_back("close");
                 return 0; // the fixture destroys the frame
             });
    const POINT onBox = ScreenOf(frame, 200, 150);
    std::atomic<int> found{-1};
    std::thread requester(
        [&]
        {
            found = std::system(
                Xdotool("search --sync --onlyvisible --name '^BRVL question$' >/dev/null").c_str());
            brvl::win32::PostCloseRequest(hwnd);
            // A box the request left open is answered, so that a failing test ends.
            if (!WaitUntil([&] { return handlerReturned.load(); }, std::chrono::seconds(10)))
            {
                std::system(AnswerBoxAt("BRVL question", onBox, "key Return").c_str());
            }
        });
    ::PostMessageW(hwnd, WM_APP + 2, 0, 0);
    const bool closed = DispatchUntil([&] { return order.size() >= 2; });
    requester.join();
    EXPECT_TRUE(closed) << "the close never came";
    EXPECT_EQ(found, 0);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(order, (std::vector<std::string>{"handler returned", "close"}));
}

TEST_F(DisplayTest, TheCloseBoxOfAWindowDisabledByAModalDialogDoesNothing)
{
    MakeFrame();
    // The frame's close box and then the dialog's are pressed while the
    // dialog's modal loop runs: the dialog cancels, the frame hears nothing
    // (posts keep their order, so its close would have come first).
    const brvl::win32::DialogTemplate layout = NameDialogLayout("BRVL close dialog");
    CDialog dialog(layout, &frame);
    frame.On(WM_CLOSE, [](WPARAM, LPARAM) -> std::optional<LRESULT> { return 0; });
    constexpr UINT kPressCloseBoxes = WM_APP + 4;
    std::atomic<unsigned long> frameX{0};
    std::atomic<unsigned long> dialogX{0};
    frame.On(kPressCloseBoxes,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 // On the interface thread: the toolkit's display connection is its own.
                 wx_testing::RequestNativeClose(frameX);
                 wx_testing::RequestNativeClose(dialogX);
                 return 0;
             });
    const HWND hwnd = frame.GetSafeHwnd();
    std::thread presser(
        [&]
        {
            const auto windowOf = [](const std::string& title)
            {
                const std::string command =
                    Xdotool("search --sync --onlyvisible --name '^" + title + "$'");
                FILE* pipe = ::popen(command.c_str(), "r");
                unsigned long id = 0;
                if (pipe != nullptr)
                {
                    if (std::fscanf(pipe, "%lu", &id) != 1)
                    {
                        id = 0;
                    }
                    ::pclose(pipe);
                }
                return id;
            };
            dialogX = windowOf("BRVL close dialog");
            frameX = windowOf("BRVL display test");
            ::PostMessageW(hwnd, kPressCloseBoxes, 0, 0);
        });
    const INT_PTR result = dialog.DoModal();
    presser.join();
    EXPECT_NE(frameX, 0u);
    EXPECT_NE(dialogX, 0u);
    EXPECT_EQ(result, IDCANCEL) << "the dialog's close box did not cancel it";
    EXPECT_EQ(log.Count("frame", WM_CLOSE), 0) << "the disabled frame took its close box";
}

TEST_F(DisplayTest, APointerGrabTakenAwayEndsTheTreesCaptureWithItsMessage)
{
    MakeFrame();
    panel.SetCapture();
    ASSERT_EQ(::GetCapture(), panel.GetSafeHwnd());
    log.Clear();
    // As when the top-level loses activation in the middle of a drag: the
    // release would never come, so the drag must end now.
    ASSERT_TRUE(wx_testing::TakeNativePointerGrab(frame.GetSafeHwnd()));
    EXPECT_TRUE(DispatchUntil([&] { return ::GetCapture() == nullptr; }));
    ASSERT_EQ(log.Count("panel", WM_CAPTURECHANGED), 1);
    for (const LoggedMessage& m : log.entries)
    {
        if (m.message == WM_CAPTURECHANGED)
        {
            EXPECT_EQ(m.lParam, 0);
        }
    }
}

// A window two levels down (frame, panel, spot), as the controls of a page
// are: each of its repaints reaches the screen, one picture after another,
// also after a drag that held the pointer grab.
TEST_F(DisplayTest, EachRepaintOfAWindowNestedInAPanelReachesTheScreen)
{
    MakeFrame();
    RecordingWnd spot{"spot", log};
    ASSERT_TRUE(spot.CreateChild(panel, RECT{40, 40, 120, 100}));
    COLORREF color = RGB(20, 200, 40);
    const auto recolor = [&](COLORREF next)
    {
        color = next;
        spot.Invalidate(FALSE);
    };
    spot.On(WM_PAINT,
            [&](WPARAM, LPARAM) -> std::optional<LRESULT>
            {
                CPaintDC dc(&spot);
                RECT client{};
                spot.GetClientRect(&client);
                dc.FillSolidRect(&client, color);
                return 0;
            });
    spot.On(WM_LBUTTONDOWN,
            [&](WPARAM, LPARAM) -> std::optional<LRESULT>
            {
                spot.SetCapture();
                recolor(RGB(240, 200, 20));
                return 0;
            });
    spot.On(WM_MOUSEMOVE,
            [&](WPARAM, LPARAM) -> std::optional<LRESULT>
            {
                if (::GetCapture() == spot.GetSafeHwnd())
                {
                    recolor(RGB(0, 200, 200));
                }
                return 0;
            });
    spot.On(WM_LBUTTONUP,
            [&](WPARAM, LPARAM) -> std::optional<LRESULT>
            {
                ::ReleaseCapture();
                recolor(RGB(200, 40, 200));
                return 0;
            });

    const POINT inSpot = ScreenOf(spot, 40, 30);
    const POINT inPanel = ScreenOf(panel, 180, 130);
    // The spot's colour on the screen once it is `expected`, or as the
    // generous wait left it.
    const auto shown = [&](const std::filesystem::path& shot, std::uint32_t expected)
    {
        std::uint32_t colour = 0;
        DispatchUntil(
            [&]
            {
                colour = wx_testing::SaveScreenPng(shot) ? PixelOfPng(shot, inSpot) : 0;
                return colour == expected;
            },
            kGenerousWait, kPictureLook);
        return colour;
    };
    EXPECT_EQ(shown(kDisplayOutput / "display_nested_first.png", 0x14C828u), 0x14C828u);

    recolor(RGB(240, 120, 20));
    EXPECT_EQ(shown(kDisplayOutput / "display_nested_changed.png", 0xF07814u), 0xF07814u)
        << "the change is not shown";

    // A repaint of a corner of the spot reaches the screen as that corner
    // alone, in its place.
    color = RGB(20, 60, 240);
    const RECT corner{50, 40, 80, 60};
    spot.InvalidateRect(&corner, FALSE);
    const auto cornerShot = kDisplayOutput / "display_nested_corner.png";
    std::uint32_t inCorner = 0;
    DispatchUntil(
        [&]
        {
            inCorner = wx_testing::SaveScreenPng(cornerShot)
                           ? PixelOfPng(cornerShot, ScreenOf(spot, 60, 50))
                           : 0;
            return inCorner == 0x143CF0u;
        },
        kGenerousWait, kPictureLook);
    EXPECT_EQ(inCorner, 0x143CF0u) << "the corner's repaint is not shown";
    EXPECT_EQ(PixelOfPng(cornerShot, ScreenOf(spot, 40, 30)), 0xF07814u)
        << "the rest of the spot changed";
    EXPECT_EQ(PixelsUnlikeTheTree(cornerShot, frame), 0);
    recolor(RGB(240, 120, 20));

    // Pressed on the spot, dragged out over the panel and released there.
    const bool released = RunWhileDispatching(
        Xdotool("mousemove " + At(inSpot) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                At(inPanel) + " sleep 0.1 mouseup 1"),
        [&] { return log.Count("spot", WM_LBUTTONUP) > 0; });
    ASSERT_TRUE(released) << "the release never reached the spot";
    EXPECT_EQ(::GetCapture(), nullptr);
    const auto afterDrag = kDisplayOutput / "display_nested_after_drag.png";
    EXPECT_EQ(shown(afterDrag, 0xC828C8u), 0xC828C8u) << "the repaint after the drag is not shown";
    EXPECT_EQ(PixelOfPng(afterDrag, inPanel), 0xDC1E1Eu);
    EXPECT_EQ(PixelsUnlikeTheTree(afterDrag, frame), 0);
}

} // namespace

namespace
{

// Where an X window lies on the screen, from "xdotool getwindowgeometry".
RECT ScreenRectOfWindowTitled(const std::string& title)
{
    const std::string geometry = OutputOf(
        Xdotool("search --sync --onlyvisible --name '^" + title + "$' getwindowgeometry --shell"));
    int x = 0, y = 0, width = 0, height = 0;
    std::sscanf(geometry.c_str() + std::min(geometry.find("X="), geometry.size()), "X=%d", &x);
    std::sscanf(geometry.c_str() + std::min(geometry.find("Y="), geometry.size()), "Y=%d", &y);
    std::sscanf(geometry.c_str() + std::min(geometry.find("WIDTH="), geometry.size()), "WIDTH=%d",
                &width);
    std::sscanf(geometry.c_str() + std::min(geometry.find("HEIGHT="), geometry.size()), "HEIGHT=%d",
                &height);
    return RECT{x, y, x + width, y + height};
}

// Each kind of box shows its image beside the text: the box holds more drawn
// pixels than a plain box of the same text.
TEST_F(DisplayTest, EachKindOfMessageBoxShowsTheImageOfItsKind)
{
    MakeFrame();
    struct Kind
    {
        UINT flags;
        const char* name;
    };
    int plainDrawn = -1;
    for (const Kind kind :
         {Kind{MB_OK, "plain"}, Kind{MB_ICONERROR, "error"},
          Kind{MB_YESNO | MB_ICONQUESTION, "question"}, Kind{MB_ICONWARNING, "warning"},
          Kind{MB_ICONINFORMATION, "information"}})
    {
        SCOPED_TRACE(kind.name);
        const std::string title = std::string("BRVL ") + kind.name;
        const auto shot =
            kDisplayOutput / ("display_message_box_" + std::string(kind.name) + ".png");
        // The plain box shows its text; a box of a kind shows its image too.
        const int enough = plainDrawn < 0 ? 100 : plainDrawn + 300;
        std::atomic<bool> shown{false};
        std::atomic<bool> photographed{false};
        RECT box{};
        int drawn = -1;
        std::thread answerer(
            [&]
            {
                box = ScreenRectOfWindowTitled(title);
                shown = true;
                while (!photographed)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                const POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
                std::system(Xdotool("mousemove " + At(middle) + " sleep 0.2 key Return").c_str());
            });
        // The box paints in its own time: look again on each tick until it
        // shows what it should, for a bound far beyond a loaded machine's need.
        const auto start = std::chrono::steady_clock::now();
        frame.On(WM_TIMER,
                 [&](WPARAM, LPARAM) -> std::optional<LRESULT>
                 {
                     if (shown && !photographed && wx_testing::SaveScreenPng(shot))
                     {
                         drawn = PixelsUnlikeTheGround(shot, box);
                         photographed = drawn > enough || Elapsed(start, kGenerousWait);
                     }
                     return 0;
                 });
        ::SetTimer(frame.GetSafeHwnd(), 9, 50, nullptr);
        const std::wstring wideTitle(title.begin(), title.end());
        ::MessageBoxW(frame.GetSafeHwnd(), L"The file could not be read.", wideTitle.c_str(),
                      kind.flags);
        ::KillTimer(frame.GetSafeHwnd(), 9);
        photographed = true;
        answerer.join();
        EXPECT_GT(drawn, enough) << (plainDrawn < 0 ? "the box shows no text"
                                                    : "the box shows no image of its kind");
        if (plainDrawn < 0)
        {
            plainDrawn = drawn;
        }
    }
}

} // namespace
