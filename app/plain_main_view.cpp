/*
 * The client view paints its own background while erasing and draws nothing else. Its first
 * initial update ends the start-up timer.
 */
#include "app/plain_main_view.h"

#include "app/benchmark.h"
#include "app/brimvale_app.h"
#include "platform/mfc/dc.h"

IMPLEMENT_DYNCREATE(CPlainMainView, CView)

BEGIN_MESSAGE_MAP(CPlainMainView, CView)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

constexpr COLORREF kViewBackground = 0x100E0C;

} // namespace

void CPlainMainView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // The flag is a function-local static shared by every instance, so the timer stops only once
    // per process, even when a new document reruns this.
    static bool stopped = false;
    if (!stopped)
    {
        stopped = true;
        StopBenchmark(CBrimvaleApp::kStartupTimer);
    }
}

void CPlainMainView::OnDraw(CDC*)
{
}

BOOL CPlainMainView::OnEraseBkgnd(CDC* dc)
{
    if (dc == nullptr)
    {
        return FALSE;
    }
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kViewBackground);
    // Returning TRUE reports the background as erased, so the default erase does not paint over
    // the fill.
    return TRUE;
}
