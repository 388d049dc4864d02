/*
 * Tests painting of a window tree: a top-level window with two overlapping children and a
 * grandchild that sticks out of its parent, each filling its client area with one colour from
 * WM_PAINT. Tests pump messages, then compare colours at points of the tree composed by
 * ComposeWindowPicture, the order of logged paint messages, or what the session presents: the
 * count of presents, the rectangles of the last one and the picture it holds. Together they check
 * z-order and clipping, coalescing of invalidations, erase only when asked, paint order on show,
 * UpdateWindow, and presenting only the parts that changed.
 */
#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/window_picture.h"
#include "tests/platform/test_windows.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{

// A window that paints itself one solid colour, the way every custom window
// paints: CPaintDC, then drawing on its DC.
class SolidWnd : public RecordingWnd
{
public:
    // Returning TRUE for WM_ERASEBKGND reports the background as already erased, so every pixel
    // the window shows comes from the paint handler's fill; the message is still logged, which the
    // coalescing test relies on.
    SolidWnd(std::string name, MessageLog& log, COLORREF colour)
        : RecordingWnd(std::move(name), log), m_colour(colour)
    {
        On(WM_PAINT,
           [this](WPARAM, LPARAM)
           {
               // CPaintDC calls BeginPaint and, on leaving scope, EndPaint, which validates the
               // update region; drawing through any other DC would leave the window invalid and
               // due for another paint.
               CPaintDC dc(this);
               CRect client;
               GetClientRect(&client);
               // The whole client area is filled, but the paint DC is clipped to the update
               // region, so only invalidated pixels change; the presentation test predicts its
               // rectangles from that.
               dc.FillSolidRect(&client, m_colour);
               return LRESULT{0};
           });
        On(WM_ERASEBKGND, [](WPARAM, LPARAM) { return LRESULT{TRUE}; });
    }

    // Only stores the colour; nothing is repainted until the caller invalidates the window, as the
    // presentation test does right after.
    void SetColour(COLORREF colour) { m_colour = colour; }

private:
    COLORREF m_colour;
};

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Fixture for a four-window tree, children placed in their parent's client coordinates: top's
// rectangle is 100 by 80, a and b overlap, and inner hangs out of b.
class Painting : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.CreateTopLevel(RECT{200, 100, 300, 180}));
        ASSERT_TRUE(a.CreateChild(top, RECT{10, 10, 50, 40}, 1));
        // a spans (10,10)-(50,40) and b (30,20)-(80,60) in top's client area, so they share
        // (30,20)-(50,40).
        ASSERT_TRUE(b.CreateChild(top, RECT{30, 20, 80, 60}, 2));   // overlaps a, beneath it
        // b is only 50 by 40, so inner reaches past its right and bottom: in top's coordinates
        // inner covers (70,50)-(100,80) but can show only in (70,50)-(80,60).
        ASSERT_TRUE(inner.CreateChild(b, RECT{40, 30, 70, 60}, 3)); // sticks out of b
    }

    SolidWnd top{"top", log, kBlue};
    SolidWnd a{"a", log, kRed};
    SolidWnd b{"b", log, kGreen};
    SolidWnd inner{"inner", log, kWhite};
};

TEST_F(Painting, ATreeComposesInZOrderClippedToParentsAndRendersToPng)
{
    TempDir dir;
    const auto path = dir / "tree.png";
    // The PNG must be 100 by 80, the top-level's size from SetUp.
    ASSERT_TRUE(RenderWindowToPng(top.GetSafeHwnd(), path));

    Gdiplus::Bitmap png(path.wstring().c_str());
    ASSERT_EQ(png.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(png.GetWidth(), 100u);
    EXPECT_EQ(png.GetHeight(), 80u);

    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(top.GetSafeHwnd(), picture));
    // Points are in top's client coordinates: (2,2) lies in no child, (35,25) in the a/b overlap
    // and (60,25) in b alone.
    EXPECT_EQ(picture.ColorAt(2, 2), kBlue);
    EXPECT_EQ(picture.ColorAt(35, 25), kRed) << "the first-created sibling is on top";
    EXPECT_EQ(picture.ColorAt(60, 25), kGreen);
    EXPECT_EQ(picture.ColorAt(75, 55), kWhite) << "grandchild at b's (45, 35)";
    EXPECT_EQ(picture.ColorAt(85, 55), kBlue) << "a child is clipped to its parent";

    // Raising b above a makes the overlap show green.
    b.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(ComposeWindowPicture(top.GetSafeHwnd(), picture));
    EXPECT_EQ(picture.ColorAt(35, 25), kGreen);

    // Hiding b hides inner with it, so b's area shows top's blue and the overlap shows a again.
    b.ShowWindow(SW_HIDE);
    ASSERT_TRUE(ComposeWindowPicture(top.GetSafeHwnd(), picture));
    EXPECT_EQ(picture.ColorAt(60, 25), kBlue);
    EXPECT_EQ(picture.ColorAt(35, 25), kRed);
}

TEST_F(Painting, InvalidationsCoalesceIntoOnePaintWithEraseOnlyWhenAsked)
{
    // Pumping first drains the paints left from creation, so the log holds only what this test
    // causes.
    PumpPendingMessages();
    log.Clear();
    a.Invalidate(FALSE);
    a.InvalidateRect(CRect(0, 0, 5, 5), FALSE);
    // Three invalidations, one a sub-rectangle, merge into one update region and so one WM_PAINT
    // with no erase.
    a.Invalidate(FALSE);
    PumpPendingMessages();
    EXPECT_EQ(log.Of({WM_PAINT, WM_ERASEBKGND}), (std::vector<std::string>{"a:WM_PAINT"}));

    log.Clear();
    // TRUE asks for an erase, which adds WM_ERASEBKGND to the single paint.
    a.InvalidateRect(CRect(1, 2, 3, 4), TRUE);
    PumpPendingMessages();
    EXPECT_EQ(log.Of({WM_PAINT, WM_ERASEBKGND}),
              (std::vector<std::string>{"a:WM_PAINT", "a:WM_ERASEBKGND"}))
        << "erase is sent from inside BeginPaint";
}

TEST_F(Painting, HiddenWindowsPaintWhenShownAndParentsPaintBeforeChildren)
{
    PumpPendingMessages();
    // b is hidden and the resulting messages pumped before the log is cleared.
    b.ShowWindow(SW_HIDE);
    PumpPendingMessages();
    log.Clear();
    inner.Invalidate(FALSE);
    PumpPendingMessages();
    // inner is invalid, but with its parent hidden it gets no paint until b shows.
    EXPECT_EQ(log.Count("inner", WM_PAINT), 0);

    b.ShowWindow(SW_SHOW);
    PumpPendingMessages();
    // The still-invalid inner paints once b shows, after b itself.
    EXPECT_EQ(log.Of({WM_PAINT}), (std::vector<std::string>{"b:WM_PAINT", "inner:WM_PAINT"}));
}

TEST_F(Painting, UpdateWindowPaintsAtOnceAndPresentsTheTopLevel)
{
    // Presentation is switched on before the first pump so the paints from creation are presented
    // and counted.
    session->SetPresentation(true);
    PumpPendingMessages();
    const int presented = session->PresentCount(top.GetSafeHwnd());
    EXPECT_GE(presented, 1);
    a.Invalidate(FALSE);
    log.Clear();
    // UpdateWindow sends WM_PAINT directly, without a pump, and exactly one further present of the
    // top-level is expected for it.
    a.UpdateWindow();
    EXPECT_EQ(log.Of({WM_PAINT}), (std::vector<std::string>{"a:WM_PAINT"}));
    EXPECT_EQ(session->PresentCount(top.GetSafeHwnd()), presented + 1);
}

// What the backend is handed, put together, is what the tree composes, though
// a presentation carries only the rectangles that changed: no change of a
// window's pixels, place, order or visibility is left off the screen.
TEST_F(Painting, PresentationsCarryOnlyWhatChangedAndTheScreenFollowsTheTree)
{
    session->SetPresentation(true);
    const HWND hwnd = top.GetSafeHwnd();
    using Box = std::array<LONG, 4>;
    // Sorted so the comparison ignores the order the parts were handed over in.
    const auto presented = [&]
    {
        std::vector<Box> boxes;
        for (const RECT& r : session->LastPresentedParts(hwnd))
        {
            boxes.push_back({r.left, r.top, r.right, r.bottom});
        }
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    };
    // Pumps pending paints and presents, then checks that the picture the session holds for top
    // equals a fresh composition of the tree.
    const auto screenShowsTheTree = [&]
    {
        PumpPendingMessages();
        WindowPicture picture;
        return ComposeWindowPicture(hwnd, picture) && session->HeldPicture(hwnd) == picture.pixels;
    };
    ASSERT_TRUE(screenShowsTheTree());
    EXPECT_EQ(presented(), (std::vector<Box>{{0, 0, 100, 80}})) << "the first one is whole";

    // Paints: each repainted rectangle where it shows, cut by the parents.
    a.SetColour(kGreen);
    // a's (2,3)-(7,9) shifted by a's origin (10,10) gives the expected (12,13)-(17,19).
    a.InvalidateRect(CRect(2, 3, 7, 9), FALSE);
    EXPECT_TRUE(screenShowsTheTree());
    EXPECT_EQ(presented(), (std::vector<Box>{{12, 13, 17, 19}}));
    inner.SetColour(kRed);
    // inner's whole client, at (70,50)-(100,80) in top, is cut by b's right edge at 80 and bottom
    // edge at 60.
    inner.Invalidate(FALSE);
    EXPECT_TRUE(screenShowsTheTree());
    EXPECT_EQ(presented(), (std::vector<Box>{{70, 50, 80, 60}})) << "inner sticks out of b";
    a.InvalidateRect(CRect(0, 0, 4, 4), FALSE);
    top.InvalidateRect(CRect(90, 70, 95, 75), FALSE);
    EXPECT_TRUE(screenShowsTheTree());
    EXPECT_EQ(presented(), (std::vector<Box>{{10, 10, 14, 14}, {90, 70, 95, 75}}))
        << "apart, they go as two parts";
    a.InvalidateRect(CRect(0, 0, 4, 4), FALSE);
    a.InvalidateRect(CRect(4, 0, 8, 4), FALSE);
    top.InvalidateRect(CRect(16, 8, 20, 12), FALSE);
    EXPECT_TRUE(screenShowsTheTree());
    // a's two squares land at (10,10)-(14,14) and (14,10)-(18,14), touching each other and
    // overlapping top's (16,8)-(20,12), so the single part is their bounding box (10,8)-(20,14).
    EXPECT_EQ(presented(), (std::vector<Box>{{10, 8, 20, 14}})) << "meeting, they join";

    // Places, order and visibility change what shows without a paint of the
    // window itself.
    a.SetWindowPos(nullptr, 55, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    // SWP_NOREDRAW keeps a from painting, yet the held picture must still follow the move.
    EXPECT_TRUE(screenShowsTheTree()) << "moved";
    b.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(screenShowsTheTree()) << "raised";
    b.ShowWindow(SW_HIDE);
    EXPECT_TRUE(screenShowsTheTree()) << "hidden";
    b.ShowWindow(SW_SHOW);
    EXPECT_TRUE(screenShowsTheTree()) << "shown";
    inner.DestroyWindow();
    EXPECT_TRUE(screenShowsTheTree()) << "destroyed";
    top.SetWindowPos(nullptr, 0, 0, 140, 90, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(screenShowsTheTree()) << "resized";
    // After the resize to 140 by 90 the whole new area goes as one part.
    EXPECT_EQ(presented(), (std::vector<Box>{{0, 0, 140, 90}})) << "a new size goes whole";
}

} // namespace
