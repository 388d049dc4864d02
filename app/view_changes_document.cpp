// What happens when the document is renewed as a whole: every page that shows
// anything of it (its setup, its profile, its track) shows the document's.

#include "app/brimvale_view.h"

void CBrimvaleView::DocumentRenewed()
{
    library.RefreshLibraryLists(GetDocument());
    RefreshSettingPages();
    TrackChanged();
    UpdateLayoutBounds();
}
