/*
 * Tests window timers against the session's simulated clock, moved on by AdvanceTime: a late timer
 * fires once and counts its next period from the late firing, a slow handler's next tick counts
 * from when it returns, posted messages and paints go before a due timer, and KillTimer, setting
 * an id again and destroying the window each change when ticks come.
 */
#include "platform/win32/message_loop.h"
#include "tests/platform/test_windows.h"

#include <gtest/gtest.h>

namespace
{

// Any id will do; the test checks it comes back as WM_TIMER's wParam.
constexpr UINT_PTR kTick = 16642;

class Timers : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.CreateTopLevel(RECT{0, 0, 200, 100}));
        Settle();
    }

    RecordingWnd top{"top", log};
};

TEST_F(Timers, ALateTimerFiresOnceAndIsRescheduledFromNow)
{
    ASSERT_EQ(top.SetTimer(kTick, 30, nullptr), kTick);
    session->AdvanceTime(29);
    EXPECT_EQ(log.Count("top", WM_TIMER), 0);
    // The first tick comes exactly 30 ms after SetTimer, not a millisecond sooner.
    session->AdvanceTime(1);
    EXPECT_EQ(log.Count("top", WM_TIMER), 1);

    session->AdvanceTime(300); // the interface thread was busy for ten periods
    EXPECT_EQ(log.Count("top", WM_TIMER), 2) << "no backlog after a long block";
    session->AdvanceTime(29);
    EXPECT_EQ(log.Count("top", WM_TIMER), 2) << "rescheduled from the late firing";
    session->AdvanceTime(1);
    EXPECT_EQ(log.Count("top", WM_TIMER), 3);
    EXPECT_EQ(log.entries.back().wParam, kTick);
}

TEST_F(Timers, AHandlerSlowerThanItsPeriodLeavesTheLoopATurnBeforeTheNextTick)
{
    int ticks = 0;
    top.On(WM_TIMER,
           [&](WPARAM, LPARAM)
           {
               // Longer than the period, for the first few ticks only, so that
               // a loop that never turns still ends.
               if (++ticks < 5)
               {
                   // 40 ms is 10 more than the period, so another tick is already due when the
                   // handler returns.
                   session->SpendTime(40);
               }
               return LRESULT{0};
           });
    top.SetTimer(kTick, 30, nullptr);
    session->AdvanceTime(30);
    EXPECT_EQ(ticks, 1) << "the loop went on ticking instead of waiting for input";
    session->AdvanceTime(29);
    EXPECT_EQ(ticks, 1) << "the next tick counts from when the slow one returned";
    session->AdvanceTime(1);
    EXPECT_EQ(ticks, 2);
}

TEST_F(Timers, TimersWaitForPostsAndPaintsAndStopWhenKilled)
{
    top.SetTimer(kTick, 30, nullptr);
    top.PostMessage(WM_APP);
    top.Invalidate(FALSE);
    session->AdvanceTime(30);
    // Though all three are due at once, the order is posted message, paint, then timer.
    EXPECT_EQ(log.Of({WM_APP, WM_PAINT, WM_TIMER}),
              (std::vector<std::string>{"top:WM_APP+0", "top:WM_PAINT", "top:WM_TIMER"}));

    top.On(WM_TIMER,
           [&](WPARAM, LPARAM)
           {
               top.KillTimer(kTick); // killed inside its own tick: never fires again
               return LRESULT{0};
           });
    session->AdvanceTime(30);
    session->AdvanceTime(300);
    // Two in all: the one from the first part and the one whose handler killed its timer.
    EXPECT_EQ(log.Count("top", WM_TIMER), 2);
}

TEST_F(Timers, SettingAnExistingIdResetsItsPeriodAndTimersDieWithTheWindow)
{
    RecordingWnd child("child", log);
    ASSERT_TRUE(child.CreateChild(top, RECT{0, 0, 10, 10}));
    child.SetTimer(1, 100, nullptr);
    session->AdvanceTime(50);
    // Reset at 50 ms, the tick is due at 150: none at 110, one at 150.
    child.SetTimer(1, 100, nullptr); // due 100 ms from now, not from the first call
    session->AdvanceTime(60);
    EXPECT_EQ(log.Count("child", WM_TIMER), 0);
    session->AdvanceTime(40);
    EXPECT_EQ(log.Count("child", WM_TIMER), 1);

    child.DestroyWindow();
    session->AdvanceTime(1000);
    EXPECT_EQ(log.Count("child", WM_TIMER), 1);
}

} // namespace
