// What happens when a page comes into the page slot: it catches up with
// everything it shows, as the other changes skip no page but a hidden one
// may hold what it showed when it was hidden.

#include "app/brimvale_view.h"
#include "engine/settings/parameter_catalog.h"

void CBrimvaleView::PageShown(const CWnd& page)
{
    if (&page == &apprenticePage)
    {
        if (const ModeParameterGroup* group = FindModeParameterGroup("apprentice"))
        {
            RefreshGroupControls(&apprenticePage, *group);
        }
        UpdateApprenticeBindings();
    }
    else if (&page == &maesterPage)
    {
        RefreshChainStrip();
        RefreshStagePanelValues();
        SyncMaesterPreview();
    }
    else if (&page == &codexPage)
    {
        SyncCodexData();
        SyncCodexCursor();
    }
}
