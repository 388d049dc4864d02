// What happens when settings are committed: the pages that show them and the
// preview that sounds them.

#include "app/brimvale_view.h"

void CBrimvaleView::SettingsCommitted(SettingsChange what)
{
    switch (what)
    {
    case SettingsChange::OneControl:
        RequestRerender();
        break;
    case SettingsChange::Chain:
        RefreshChainStrip();
        RequestRerender();
        break;
    case SettingsChange::Whole:
        library.RefreshLibraryLists(GetDocument());
        RefreshSettingPages();
        ResetPreviewState(true);
        break;
    }
}
