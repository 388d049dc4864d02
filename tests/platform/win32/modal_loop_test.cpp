/*
 * Tests modal loops and close requests. RunModalLoop for a dialog request disables the owner and
 * keeps dispatching until EndModalLoop or an answer ends it. The session responder is consulted
 * for each modal request and returns KeepRunning, a fixed answer through With, or Unanswered,
 * which the checks show leads to the box's default button. A close request posted while modal
 * elements run ends them with the answer CancelledAnswer gives, and its WM_CLOSE is delivered only
 * after the handler that opened them returns. The fixture creates the owner and the dialog as
 * top-level windows and settles them before each test.
 */
#include "platform/win32/message_loop.h"
#include "platform/win32/backend_seam.h"
#include "platform/win32/message_box.h"
#include "tests/platform/test_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

using brvl::backend::ModalAnswer;
using brvl::backend::ModalKind;
using brvl::backend::ModalRequest;

// Posts from the worker thread during the dialog: 100 progress steps, then one finish.
constexpr UINT WMU_PROGRESS = WM_APP + 0x362;
constexpr UINT WMU_FINISHED = WM_APP + 0x363;

class ModalLoops : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateTopLevel(RECT{0, 0, 400, 300}));
        ASSERT_TRUE(dialog.CreateTopLevel(RECT{50, 50, 250, 150}));
        Settle();
    }

    RecordingWnd owner{"owner", log};
    RecordingWnd dialog{"dialog", log};
};

TEST_F(ModalLoops, AModalLoopKeepsDispatchingAWorkersPostsTimersAndPaints)
{
    int progress = 0;
    bool ownerDisabledMeanwhile = false;
    owner.On(WMU_PROGRESS,
             [&](WPARAM, LPARAM)
             {
                 ++progress;
                 // Records whether the owner is disabled at the moment a worker's post is
                 // dispatched inside the modal loop.
                 ownerDisabledMeanwhile = !owner.IsWindowEnabled();
                 return LRESULT{0};
             });
    owner.On(WMU_FINISHED,
             [&](WPARAM, LPARAM)
             {
                 // Ends the dialog's loop, and 42 becomes RunModalLoop's result.
                 brvl::win32::EndModalLoop(dialog.GetSafeHwnd(), 42);
                 return LRESULT{0};
             });
    // A 10 ms timer that has to keep firing while the loop runs.
    owner.SetTimer(1, 10, nullptr);
    // KeepRunning makes the responder let the loop run instead of answering it at once.
    session->SetResponder([](const ModalRequest&) { return ModalAnswer::KeepRunning(); });

    const HWND target = owner.GetSafeHwnd();
    std::atomic<bool> loopRunning{false};
    std::thread worker(
        [target, &loopRunning]
        {
            // The worker spins until the dialog handles WM_APP, which happens only once the modal
            // loop dispatches, so every post arrives while modal.
            while (!loopRunning)
            {
                std::this_thread::yield();
            }
            for (int i = 0; i < 100; ++i)
            {
                ::PostMessage(target, WMU_PROGRESS, static_cast<WPARAM>(i), 0);
            }
            ::PostMessage(target, WMU_FINISHED, 0, 0);
        });
    dialog.On(WM_APP,
              [&](WPARAM, LPARAM)
              {
                  loopRunning = true;
                  return LRESULT{0};
              });
    dialog.PostMessage(WM_APP);
    // A pending repaint that the loop has to dispatch, checked below through the paint count.
    owner.Invalidate(FALSE);

    ModalRequest request;
    request.kind = ModalKind::Dialog;
    request.owner = owner.GetSafeHwnd();
    request.window = dialog.GetSafeHwnd();
    const INT_PTR result = brvl::win32::RunModalLoop(request);
    // By now the worker's last post, WMU_FINISHED, has been handled, so the join returns promptly.
    worker.join();

    EXPECT_EQ(result, 42);
    EXPECT_EQ(progress, 100);
    EXPECT_TRUE(ownerDisabledMeanwhile) << "the owner is disabled while the loop runs";
    EXPECT_TRUE(owner.IsWindowEnabled()) << "and enabled again before it returns";
    EXPECT_GE(log.Count("owner", WM_PAINT), 1);
}

TEST_F(ModalLoops, ModalLoopsNestAndEachEndsItsOwnWindow)
{
    RecordingWnd inner("inner", log);
    ASSERT_TRUE(inner.CreateTopLevel(RECT{60, 60, 160, 120}));
    std::vector<std::string> order;
    // When asked about the dialog, the responder runs a nested loop for inner. Inner's own request
    // comes back here and gets IDCANCEL (2), and the dialog then answers IDOK (1).
    session->SetResponder(
        [&](const ModalRequest& r)
        {
            if (r.window == dialog.GetSafeHwnd())
            {
                ModalRequest nested;
                nested.kind = ModalKind::Dialog;
                nested.owner = dialog.GetSafeHwnd();
                nested.window = inner.GetSafeHwnd();
                order.push_back("inner " + std::to_string(brvl::win32::RunModalLoop(nested)));
                return ModalAnswer::With(IDOK);
            }
            return ModalAnswer::With(IDCANCEL);
        });
    ModalRequest request;
    request.kind = ModalKind::Dialog;
    request.owner = owner.GetSafeHwnd();
    request.window = dialog.GetSafeHwnd();
    order.push_back("outer " + std::to_string(brvl::win32::RunModalLoop(request)));
    // "inner 2" comes first because the nested loop runs and ends inside the outer request's
    // responder call.
    EXPECT_EQ(order, (std::vector<std::string>{"inner 2", "outer 1"}));
}

TEST_F(ModalLoops, MessageBoxesAreRecordedAndTakeTheirDefaultWhenUnanswered)
{
    // Capture is set so the test can check that the box takes it away.
    owner.SetCapture();
    // No responder is set yet, so the box goes unanswered and takes its default button.
    // MB_DEFBUTTON2 of Yes/No is No.
    EXPECT_EQ(::MessageBox(owner.GetSafeHwnd(), L"Overwrite?", L"BRVL",
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(::GetCapture(), nullptr) << "a modal element cancels the capture";
    EXPECT_EQ(::MessageBox(nullptr, L"Done", L"BRVL", MB_OK), IDOK);
    EXPECT_EQ(session->UnansweredCount(), 2);

    session->SetResponder(
        [](const ModalRequest& r)
        { return r.text == L"Overwrite?" ? ModalAnswer::With(IDYES) : ModalAnswer::Unanswered(); });
    EXPECT_EQ(::MessageBox(owner.GetSafeHwnd(), L"Overwrite?", L"BRVL", MB_YESNO), IDYES);
    const auto records = session->ModalLog();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[2].answered);
    // The first record keeps the owner and flags exactly as passed to MessageBox.
    EXPECT_EQ(records[0].request.owner, owner.GetSafeHwnd());
    EXPECT_EQ(records[0].request.flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

// A request to close the owner (the process is asked to end) while a handler
// runs a dialog with a box on it: both end as cancelled, a box the handler
// opens afterwards is answered as cancelled without showing, and the close
// comes once the handler has returned. Without a modal element or handler
// running, the request closes at once.
TEST_F(ModalLoops, ACloseRequestEndsTheRunningModalElementsAndClosesAfterTheirHandler)
{
    std::vector<std::string> order;
    // The close handler only logs, so the owner survives for the checks after the close.
    owner.On(WM_CLOSE,
             [&](WPARAM, LPARAM)
             {
                 order.emplace_back("close");
                 return LRESULT{0};
             });
    owner.On(WM_APP + 1,
             [&](WPARAM, LPARAM)
             {
                 ModalRequest request;
                 request.kind = ModalKind::Dialog;
                 request.owner = owner.GetSafeHwnd();
                 request.window = dialog.GetSafeHwnd();
                 order.push_back("dialog " + std::to_string(brvl::win32::RunModalLoop(request)));
                 order.push_back("box after " +
                                 std::to_string(::MessageBox(owner.GetSafeHwnd(), L"Saved.",
                                                             L"BRVL", MB_OKCANCEL)));
                 order.emplace_back("handler returned");
                 return LRESULT{0};
             });
    const HWND target = owner.GetSafeHwnd();
    session->SetResponder(
        [&](const ModalRequest& r)
        {
            // The dialog's request opens a Yes/No box on the dialog. That box's request comes back
            // through this responder as a message with the "Overwrite?" text.
            if (r.kind == ModalKind::Dialog)
            {
                order.push_back("box " +
                                std::to_string(::MessageBox(dialog.GetSafeHwnd(), L"Overwrite?",
                                                            L"BRVL", MB_YESNO | MB_ICONQUESTION)));
                return ModalAnswer::KeepRunning();
            }
            if (r.text != L"Overwrite?")
            {
                return ModalAnswer::Unanswered();
            }
            // The close is requested from another thread, and the box is then kept running until
            // the close ends it. The expected answers are IDNO (7) for the Yes/No box, IDCANCEL
            // (2) for the dialog and IDCANCEL for the OK/Cancel box opened afterwards.
            std::thread([target] { brvl::win32::PostCloseRequest(target); }).join();
            return ModalAnswer::KeepRunning();
        });

    owner.PostMessage(WM_APP + 1);
    PumpPendingMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"box 7", "dialog 2", "box after 2",
                                               "handler returned", "close"}));
    EXPECT_EQ(session->ModalLog().size(), 2u) << "a box opened while the close waited showed";
    EXPECT_TRUE(owner.IsWindowEnabled());

    order.clear();
    // No modal element or handler is running now, so the close goes through at once.
    EXPECT_TRUE(brvl::win32::PostCloseRequest(target));
    PumpPendingMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"close"}));
    // "Saved." gets Unanswered from the responder, so the box takes its default, OK.
    EXPECT_EQ(::MessageBox(target, L"Saved.", L"BRVL", MB_OKCANCEL), IDOK)
        << "boxes show again once the close went through";

    const HWND gone = dialog.GetSafeHwnd();
    dialog.DestroyWindow();
    // A close request for a destroyed window returns false.
    EXPECT_FALSE(brvl::win32::PostCloseRequest(gone));
}

// What a modal element ended by a close request answers: the answer that
// agrees to nothing among the element's own, whatever its default button.
TEST(CancelledAnswer, IsTheBoxsCancelElseItsNoElseItsAbortElseItsOk)
{
    struct Case
    {
        ModalKind kind;
        UINT flags;
        INT_PTR expected;
    };
    // Yes/No maps to No. Yes/No/Cancel maps to Cancel even with No as default. Abort/Retry/Ignore
    // maps to Abort, and a lone OK maps to OK. Dialogs get IDCANCEL, and file, colour and
    // popup-menu elements get 0.
    const Case cases[] = {
        {ModalKind::Message, MB_OK | MB_ICONERROR, IDOK},
        {ModalKind::Message, MB_OKCANCEL, IDCANCEL},
        {ModalKind::Message, MB_YESNO | MB_ICONQUESTION, IDNO},
        {ModalKind::Message, MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {ModalKind::Message, MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL},
        {ModalKind::Message, MB_ABORTRETRYIGNORE, IDABORT},
        {ModalKind::Dialog, 0, IDCANCEL},
        {ModalKind::FileDialog, 0, 0},
        {ModalKind::ColorDialog, 0, 0},
        {ModalKind::PopupMenu, 0, 0},
    };
    for (const Case& c : cases)
    {
        ModalRequest request;
        request.kind = c.kind;
        request.flags = c.flags;
        EXPECT_EQ(brvl::backend::CancelledAnswer(request), c.expected)
            << "kind " << static_cast<int>(c.kind) << ", flags " << c.flags;
    }
}

} // namespace
