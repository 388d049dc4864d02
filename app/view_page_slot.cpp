// Which page fills the page slot: a mode tab picked, the library's page shown
// again, the mode menu following whatever page is there, and the layout
// following the view's size.

#include "app/brimvale_view.h"
#include "controls/base/live_window.h"
#include "app/view_sync_terms.h"

#include <optional>

void CBrimvaleView::SyncModeMenuToPage()
{
    if (!IsLiveWindow(modeMenuBar))
    {
        return;
    }
    // The index is the shown page's position among the three mode pages, or -1 when the slot shows
    // any other page. For example, with the profile page on show the menu is left with no
    // selection.
    int mode = -1;
    const CWnd* const modePages[] = {&apprenticePage, &maesterPage, &codexPage};
    for (int i = 0; i < 3; ++i)
    {
        if (IsLiveWindow(*modePages[i]) &&
            layout.IsWindowActiveInSlot(kPageSlot, modePages[i]->GetSafeHwnd()))
        {
            mode = i;
        }
    }
    // A change of selection shows the mode's page, which is already in place.
    if (modeMenuBar.GetSelectedIndex() != mode)
    {
        modeMenuBar.SetSelectedIndex(mode);
    }
}

void CBrimvaleView::UpdateLayoutBounds()
{
    // Nothing is placed until EnsureUiBuilt has made the content row. When LayoutBoundsForClient
    // returns nothing, the previous bounds stay.
    if (!IsLiveWindow(*this) || !layout.Contains(kContentRowNode))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (const std::optional<RECT> bounds = LayoutBoundsForClient(client))
    {
        layout.SetBounds(*bounds);
    }
}

LRESULT CBrimvaleView::OnModeMenuChanged(WPARAM, LPARAM lParam)
{
    const auto* control = reinterpret_cast<const CBaseControlWnd*>(lParam);
    // Only the view's own mode menu is acted on; a change message from any other control is
    // ignored.
    if (control == nullptr || control != &modeMenuBar)
    {
        return 0;
    }
    CWnd* page = nullptr;
    switch (modeMenuBar.GetSelectedIndex())
    {
    case 0:
        page = &apprenticePage;
        break;
    case 1:
        page = &maesterPage;
        break;
    case 2:
        page = &codexPage;
        break;
    // An index outside 0 to 2 shows nothing and leaves the library's page unchanged.
    default:
        return 0;
    }
    if (!IsLiveWindow(*page))
    {
        return 0;
    }
    // The library is pointed at the picked page, so ShowLibraryPageWindow and a realm-panel cancel
    // come back to this mode page.
    library.pageWindow = page;
    layout.ShowWindowInSlot(kPageSlot, page->GetSafeHwnd());
    PageShown(*page);
    return 0;
}

void CBrimvaleView::ShowLibraryPageWindow()
{
    if (library.pageWindow != nullptr && IsLiveWindow(*library.pageWindow))
    {
        layout.ShowWindowInSlot(kPageSlot, library.pageWindow->GetSafeHwnd());
    }
    SyncModeMenuToPage();
}

LRESULT CBrimvaleView::OnRealmPanelCancel(WPARAM, LPARAM)
{
    // Cancelling closes the open pill and shows the library's page again, through the layout and
    // slot that EnsureUiBuilt gave the library. The mode menu then follows that page.
    library.openPillId = 0;
    if (library.layout != nullptr && library.pageWindow != nullptr)
    {
        library.layout->ShowWindowInSlot(library.slotId, library.pageWindow->GetSafeHwnd());
    }
    SyncModeMenuToPage();
    return 0;
}
