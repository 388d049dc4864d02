/*
 * Tests the window message queue. It checks that posts are delivered in posting order across
 * windows and per sending thread under eight concurrent posters. It checks that queued records of
 * a destroyed window are freed by a registered deleter, that handles stay dead, how quit codes
 * pass through nested loops, and how idle passes are counted. The fixture builds a top-level
 * window with two children, a and b, all logging into one log. SetUp resets the freed counter,
 * registers FreeHeapRecord for WMU_RECORD and clears the log, so that each test sees only its own
 * messages.
 */
#include "platform/win32/message_loop.h"
#include "tests/platform/test_windows.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// WMU_RECORD carries ownership of a HeapRecord in lParam, while WMU_PLAIN carries plain values.
constexpr UINT WMU_RECORD = WM_APP + 0x360;
constexpr UINT WMU_PLAIN = WM_APP + 0x361;

// Counts deleter calls across threads. SetUp resets it to 0 for each test.
std::atomic<int> g_recordsFreed{0};

// The sender's thread index and a per-thread sequence number let the receiver check ordering.
struct HeapRecord
{
    int thread;
    int sequence;
};

// Runs for WMU_RECORD posts that are discarded undelivered. It frees the record and counts the
// call.
void FreeHeapRecord(WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<HeapRecord*>(lParam);
    ++g_recordsFreed;
}

class MessageQueue : public WindowTest
{
protected:
    void SetUp() override
    {
        g_recordsFreed = 0;
        // Registered before any window exists, so every WMU_RECORD queued in a test is covered.
        RegisterPostedPayloadDeleter(WMU_RECORD, &FreeHeapRecord);
        ASSERT_TRUE(top.CreateTopLevel(RECT{0, 0, 200, 100}));
        ASSERT_TRUE(a.CreateChild(top, RECT{0, 0, 10, 10}, 1));
        ASSERT_TRUE(b.CreateChild(top, RECT{10, 0, 20, 10}, 2));
        log.Clear();
    }

    RecordingWnd top{"top", log};
    RecordingWnd a{"a", log};
    RecordingWnd b{"b", log};
};

TEST_F(MessageQueue, PostedMessagesArriveInPostingOrderAcrossWindows)
{
    a.PostMessage(WMU_PLAIN, 1);
    b.PostMessage(WMU_PLAIN, 2);
    a.PostMessage(WMU_PLAIN, 3);
    // The log stays empty until the pump, because posting only queues.
    EXPECT_TRUE(log.entries.empty()) << "posting never calls the handler at once";

    PumpPendingMessages();

    std::vector<std::pair<std::string, WPARAM>> seen;
    for (const LoggedMessage& e : log.entries)
    {
        // Paints and other messages in the log are skipped, and only the test's posts are
        // compared.
        if (e.message == WMU_PLAIN)
        {
            seen.emplace_back(e.window, e.wParam);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, WPARAM>>{{"a", 1}, {"b", 2}, {"a", 3}}));
}

TEST_F(MessageQueue, EightThreadsPostingLoseNothingAndKeepEachThreadsOrder)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<int> lastSeen(kThreads, -1);
    bool ordered = true;
    int received = 0;
    // lastSeen starts at -1 for every thread, so each thread's first record must carry sequence 0
    // and each later one the next number.
    a.On(WMU_RECORD,
         [&](WPARAM, LPARAM lParam)
         {
             auto* record = reinterpret_cast<HeapRecord*>(lParam);
             ordered = ordered && record->sequence == lastSeen[record->thread] + 1;
             lastSeen[record->thread] = record->sequence;
             ++received;
             delete record; // the receiver frees what it is given
             return LRESULT{0};
         });
    const HWND target = a.GetSafeHwnd(); // copied on the interface thread, as workers do

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back(
            [target, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    auto* record = new HeapRecord{t, i};
                    // A post that fails leaves the record with the sender, which deletes it.
                    if (!::PostMessage(target, WMU_RECORD, 0, reinterpret_cast<LPARAM>(record)))
                    {
                        delete record;
                    }
                }
            });
    }
    // Pumps on this thread until all 8 × 2000 = 16 000 records are handled, or 30 s pass.
    const bool done = session->PumpUntil([&] { return received == kThreads * kPerThread; },
                                         std::chrono::seconds(30));
    for (std::thread& w : workers)
    {
        w.join();
    }
    EXPECT_TRUE(done) << "received " << received;
    // ordered and received are touched only in the handler, which runs on this pumping thread.
    EXPECT_TRUE(ordered) << "a thread's posts were reordered";
}

TEST_F(MessageQueue, PostToADeadWindowFailsAndQueuedRecordsOfADestroyedWindowAreFreed)
{
    // Two records for a and one plain post for b are queued, and a is destroyed before anything is
    // pumped.
    a.PostMessage(WMU_RECORD, 0, reinterpret_cast<LPARAM>(new HeapRecord{0, 0}));
    a.PostMessage(WMU_RECORD, 0, reinterpret_cast<LPARAM>(new HeapRecord{0, 1}));
    b.PostMessage(WMU_PLAIN, 9);
    const HWND dead = a.GetSafeHwnd();
    a.DestroyWindow();

    // Expected to be 2 right after DestroyWindow, before any pump.
    EXPECT_EQ(g_recordsFreed, 2) << "the queue freed the records of the destroyed window";
    auto* record = new HeapRecord{0, 2};
    EXPECT_FALSE(::PostMessage(dead, WMU_RECORD, 0, reinterpret_cast<LPARAM>(record)));
    delete record; // the sender frees a record whose post failed
    EXPECT_FALSE(::IsWindow(dead));

    PumpPendingMessages();
    // Neither record reaches a's handler after the pump.
    EXPECT_EQ(log.Count("a", WMU_RECORD), 0);
    EXPECT_EQ(log.Count("b", WMU_PLAIN), 1) << "other windows' posts survive";
}

TEST_F(MessageQueue, HandlesAreNeverReusedSoAStaleHandleStaysDead)
{
    const HWND first = a.GetSafeHwnd();
    a.DestroyWindow();
    RecordingWnd again("again", log);
    // The replacement reuses a's id and rectangle, but its handle is expected to differ from the
    // stale one.
    ASSERT_TRUE(again.CreateChild(top, RECT{0, 0, 10, 10}, 1));
    EXPECT_NE(again.GetSafeHwnd(), first);
    EXPECT_FALSE(::PostMessage(first, WMU_PLAIN, 0, 0));
}

TEST_F(MessageQueue, QuitEndsTheMainLoopWithItsCodeAndNestedLoopsLeaveItPending)
{
    bool nestedReturned = false;
    BOOL nestedResult = TRUE;
    // The handler posts quit code 3 and then runs a nested loop whose predicate never holds. The
    // test expects that loop to return FALSE on the quit and leave it pending, so that the outer
    // loop returns 3.
    a.On(WMU_PLAIN,
         [&](WPARAM, LPARAM)
         {
             ::PostQuitMessage(3);
             nestedResult = RunMessageLoopUntil([] { return false; });
             nestedReturned = true;
             return LRESULT{0};
         });
    a.PostMessage(WMU_PLAIN);
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_TRUE(nestedReturned);
    EXPECT_FALSE(nestedResult);
}

TEST_F(MessageQueue, IdleRunsOnceTheQueueIsDryAndNeitherPaintsNorStillPointersRunItAgain)
{
    // Startup paints and messages are flushed first, so that they neither start a counted pass nor
    // add to the paint count.
    Settle();
    int passes = 0;
    // This post ends the main loop with code 0.
    a.On(WMU_PLAIN,
         [&](WPARAM, LPARAM)
         {
             ::PostQuitMessage(0);
             return LRESULT{0};
         });
    std::atomic<bool> painted{false};
    a.On(WM_PAINT,
         [&](WPARAM, LPARAM) -> std::optional<LRESULT>
         {
             painted = true;
             // Returning no result makes the handler only observe the paint.
             return std::nullopt;
         });
    const POINT over = ScreenPoint(a, 2, 2);
    session->MoveMouse(over);
    std::thread poster;
    RunMessageLoop(
        [&](long n)
        {
            // Calls with n equal to 0 are counted as the start of an idle pass. Work is queued
            // only on the first one.
            if (n == 0 && ++passes == 1)
            {
                // The first update repaints and the pointer reports again
                // without moving; then another thread ends the loop.
                a.Invalidate();
                // Reports the pointer again at the same point, without any movement.
                brvl::win32::QueueMouseMove(over, 0);
                // The end comes after the paint, however late a loaded
                // machine makes it, with time for a wrong pass to show.
                poster = std::thread(
                    [hwnd = a.GetSafeHwnd(), &painted]
                    {
                        WaitUntil([&] { return painted.load(); });
                        // After the paint, 60 ms give a wrongly started idle pass time to be
                        // counted before the loop ends.
                        std::this_thread::sleep_for(std::chrono::milliseconds(60));
                        ::PostMessageW(hwnd, WMU_PLAIN, 0, 0);
                    });
            }
            return false;
        });
    // Joined once the loop has returned on the poster's message.
    poster.join();
    EXPECT_EQ(passes, 1) << "a paint or a still pointer started another idle pass";
    // The single Invalidate is expected to produce exactly one paint.
    EXPECT_EQ(log.Count("a", WM_PAINT), 1);
}

} // namespace
