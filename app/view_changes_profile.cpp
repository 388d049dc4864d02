// What happens when the active reference profile changes: the pill that
// names it, the profile page that shows it and every page that shows the
// preview rendered through it.

#include "app/brimvale_view.h"
#include "app/brimvale_doc.h"
#include "app/profile_folders.h"
#include "base/unicode_text.h"
#include "controls/base/live_window.h"

void CBrimvaleView::ProfileChanged(ProfileSwitch how)
{
    library.RefreshLibraryLists(GetDocument());
    if (how != ProfileSwitch::RerenderLiveEdit)
    {
        SyncProfilePage();
    }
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

void CBrimvaleView::SyncProfilePage()
{
    const CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr || !IsLiveWindow(profilePage))
    {
        return;
    }
    const std::wstring path = ResolveProfilePath(doc->settings.referenceProfileFileName,
                                                 doc->settings.referenceProfileIsFactory);
    // The document's copy when it holds the profile its settings name; the
    // file otherwise (a style or preset names a profile loaded only when
    // first needed).
    if (doc->profileLoaded && doc->loadedProfilePath == WideToUtf8(path))
    {
        profilePage.SetProfile(doc->referenceProfile, path);
    }
    else if (!path.empty())
    {
        profilePage.LoadProfile(path);
    }
}
