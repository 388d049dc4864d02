// What happens when the active reference profile changes: the pill that
// names it and every page that shows the preview rendered through it.

#include "app/brimvale_view.h"

void CBrimvaleView::ProfileChanged(ProfileSwitch how)
{
    library.RefreshLibraryLists(GetDocument());
    if (how == ProfileSwitch::DiscardPreview)
    {
        ResetPreviewState(true);
    }
    else
    {
        RerenderForChangedProfile();
        PreviewChanged();
    }
}
