/*
 * Builds the style, preset and profile lists for the library panel, and keeps the three selector
 * pills and the page slot in step with what the user picks. Every list comes from ListFolder,
 * which reads the regular files of one extension in one folder, takes descriptions from the
 * comments stored for that folder, and sorts the entries with a fixed leading name first.
 * LibraryController keeps a path for each of the three kinds. RefreshLibraryLists turns these
 * paths into pill texts, the Fill*Panel methods give the panel factory and custom lists along with
 * the current path, and ApplyPickedEntry records a picked profile only after the document accepts
 * it.
 */
#include "app/library_controller.h"

#include "app/brimvale_doc.h"
#include "app/library_names.h"
#include "app/profile_folders.h"
#include "base/unicode_text.h"
#include "controls/base/user_folders.h"
#include "controls/layout_tree.h"
#include "engine/settings/library_comments.h"
#include "pages/realm_selector_panel_wnd.h"
#include "pages/realm_selector_wnd.h"
#include "platform/mfc/afx_message_box.h"
#include "profiles/profile_creator_viewport_wnd.h"
#include "profiles/reference_profile_viewport_wnd.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// One kind of library file: its extension and its two fixed descriptions.
struct LibraryKind
{
    // Compared with the file's extension by plain equality, without case folding.
    const char* extension;
    // The factory and custom texts are the default descriptions; a non-empty stored comment for a
    // file replaces them.
    const char* factoryText;
    const char* customText;
    // Set only for profiles: files whose names IsTrialProfileName accepts are left out of the
    // list.
    bool skipsTrialProfile;
};

constexpr LibraryKind kStyles{".mst", "Factory style",
                              "Custom style from Documents\\Brimhold\\style", false};
constexpr LibraryKind kPresets{".msp", "Factory preset",
                               "Custom preset from Documents\\Brimhold\\presets", false};
constexpr LibraryKind kProfiles{".prs", "Factory profile from the application profiles folder",
                                "Custom profile from Documents\\Brimhold\\profiles", true};

// An entry with this display name, in any ASCII case, sorts ahead of all others.
constexpr const char* kLeadingName = "Reference Master";
// The description of the default profile entry that EnsureDefaultProfileListed inserts when the
// listing lacks it.
constexpr const char* kDefaultProfileText = "Default factory profile";

// Accent colours handed to the panel, one for each kind of pill.
constexpr COLORREF kProfilesAccent = 0x20A5DA;
constexpr COLORREF kStylesAccent = 0xDCA050;
constexpr COLORREF kPresetsAccent = 0xC878A0;

char FoldAscii(char c)
{
    // Only A to Z are folded. The bytes of UTF-8 multi-byte sequences are left as they are, so
    // letters outside ASCII compare with case.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte by byte with ASCII capitals folded: <0, 0 or >0.
int CompareFolded(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        // The bytes are read as unsigned, so bytes above 127 sort after all of ASCII rather than
        // before it as negative char values.
        const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y)
        {
            return x < y ? -1 : 1;
        }
    }
    // When one string is a prefix of the other, the shorter comes first: "mix" sorts before "Mix
    // 2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool InLibraryOrder(const LibraryEntry& a, const LibraryEntry& b)
{
    // Take "reference master" against "Alpha": aLeads is true and bLeads false, so the leading
    // name goes first despite the alphabet. Two leading entries fall through to a comparison that
    // returns false both ways, which keeps the order valid for std::sort.
    const bool aLeads = CompareFolded(a.displayName, kLeadingName) == 0;
    const bool bLeads = CompareFolded(b.displayName, kLeadingName) == 0;
    if (aLeads != bLeads)
    {
        return aLeads;
    }
    return CompareFolded(a.displayName, b.displayName) < 0;
}

// The stem as the panel shows it; the process's narrow code page is UTF-8.
std::string StemText(const fs::path& path)
{
    return PathToUtf8(path.stem());
}

std::vector<LibraryEntry> ListFolder(const std::wstring& folder, bool isFactory,
                                     const LibraryKind& kind)
{
    std::vector<LibraryEntry> list;
    const fs::path folderPath = WidePathToFs(folder);
    std::error_code error;
    // An empty folder string, a missing folder or a failed status query each give an empty list
    // without throwing.
    if (folder.empty() || !fs::exists(fs::status(folderPath, error)) || error)
    {
        return list;
    }
    // The comments are loaded once for the folder and then looked up by file name for each entry.
    const LibraryCommentMap comments = LoadLibraryComments(folder);

    // A failure part way (a vanished folder, an unreadable entry) ends the
    // reading; what was read is still offered.
    fs::directory_iterator it(folderPath, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        const fs::directory_entry& entry = *it;
        std::error_code statusError;
        // symlink_status is used, so symbolic links are skipped even when they point at a regular
        // file. Subfolders and entries whose status cannot be read are skipped as well.
        if (!fs::is_regular_file(entry.symlink_status(statusError)) || statusError)
        {
            continue;
        }
        const fs::path& path = entry.path();
        if (path.extension().native() != kind.extension)
        {
            continue;
        }
        if (kind.skipsTrialProfile && IsTrialProfileName(FsPathToWide(path.filename())))
        {
            continue;
        }
        // The path and the display name are stored as UTF-8. The description starts as the factory
        // or custom text of the kind.
        LibraryEntry listed{PathToUtf8(path), StemText(path),
                            isFactory ? kind.factoryText : kind.customText};
        const auto comment = comments.find(FsPathToWide(path.filename()));
        // An empty stored comment leaves the default description in place.
        if (comment != comments.end() && !comment->second.empty())
        {
            listed.description = comment->second;
        }
        list.push_back(std::move(listed));
    }
    // The sort runs after the reading stops, so a list cut short by an iteration error is still in
    // order.
    std::sort(list.begin(), list.end(), InLibraryOrder);
    return list;
}

} // namespace

std::vector<LibraryEntry> ListStyles(const std::wstring& folder, bool isFactory)
{
    return ListFolder(folder, isFactory, kStyles);
}

std::vector<LibraryEntry> ListPresets(const std::wstring& folder, bool isFactory)
{
    return ListFolder(folder, isFactory, kPresets);
}

std::vector<LibraryEntry> ListProfiles(const std::wstring& folder, bool isFactory)
{
    return ListFolder(folder, isFactory, kProfiles);
}

void EnsureDefaultProfileListed(std::vector<LibraryEntry>& list, const std::wstring& path)
{
    // A match means the exact UTF-8 path string, the same form ListFolder stores.
    const std::string utf8Path = WideToUtf8(path);
    const bool listed =
        std::any_of(list.begin(), list.end(),
                    [&](const LibraryEntry& entry) { return entry.path == utf8Path; });
    if (!listed)
    {
        // The default is inserted in front, ahead of the sorted entries and even the leading name,
        // and it is offered whether or not the file exists.
        list.insert(list.begin(),
                    LibraryEntry{utf8Path, StemText(WidePathToFs(path)), kDefaultProfileText});
    }
}

std::wstring LibraryDisplayName(const std::string& path)
{
    // An empty path gives empty text rather than a stem.
    if (path.empty())
    {
        return {};
    }
    // For example, "C:/lib/Warm.msp" gives "Warm".
    return FsPathToWide(WidePathToFs(Utf8ToWide(path)).stem());
}

CRealmSelectorWnd* LibraryController::Pill(UINT pillId) const
{
    // Without a live bar window every pill counts as absent, so callers get null.
    if (realmBar == nullptr || realmBar->GetSafeHwnd() == nullptr)
    {
        return nullptr;
    }
    switch (pillId)
    {
    case kRealmProfilePillId:
        return &realmBar->profilePill;
    case kRealmStylePillId:
        return &realmBar->stylePill;
    case kRealmPresetPillId:
        return &realmBar->presetPill;
    // Any other id gives null, which SetPillText treats as nothing to change.
    default:
        return nullptr;
    }
}

void LibraryController::SetPillText(UINT pillId, const std::wstring& text) const
{
    if (CRealmSelectorWnd* pill = Pill(pillId))
    {
        pill->SetValueText(text);
    }
}

void LibraryController::ShowInSlot(CWnd* window) const
{
    if (layout != nullptr && window != nullptr)
    {
        // Everything is shown in the one slot, slotId, and the layout and the window must both be
        // present.
        layout->ShowWindowInSlot(slotId, window->GetSafeHwnd());
    }
}

void LibraryController::RefreshLibraryLists(CBrimvaleDoc* document)
{
    // With the bar gone, nothing is updated, profilePath included.
    if (realmBar == nullptr || realmBar->GetSafeHwnd() == nullptr)
    {
        return;
    }
    std::wstring profileText;
    if (document != nullptr)
    {
        // The profile path is rebuilt from the document's settings on every refresh, which
        // replaces any path remembered before.
        profilePath = WideToUtf8(ResolveProfilePath(document->settings.referenceProfileFileName,
                                                    document->settings.referenceProfileIsFactory));
        profileText = LibraryDisplayName(profilePath);
    }
    // With no document, or a profile name that comes out empty, the pill reads "Balanced".
    SetPillText(profilePillId, profileText.empty() ? L"Balanced" : profileText);

    const auto valueText = [](const std::string& path, const char* extension)
    {
        // A path whose extension is not the kind's own shows "Custom", and an empty path does too.
        // For example, a stylePath of "Bright.mst" shows "Bright", while an empty stylePath shows
        // "Custom".
        const bool ofKind = WidePathToFs(Utf8ToWide(path)).extension().native() == extension;
        return ofKind ? LibraryDisplayName(path) : std::wstring(L"Custom");
    };
    SetPillText(stylePillId, valueText(stylePath, kStyles.extension));
    SetPillText(presetPillId, valueText(presetPath, kPresets.extension));
}

void LibraryController::FillPanel(COLORREF accent, const std::vector<LibraryEntry>& factory,
                                  const std::vector<LibraryEntry>& custom,
                                  const std::string& selected)
{
    // realmPanel is not checked here; each caller checks it first.
    realmPanel->SetAccentColor(accent);
    realmPanel->SetFactoryEntries(factory);
    realmPanel->SetCustomEntries(custom);
    realmPanel->SetSelectedPath(selected);
}

void LibraryController::FillProfilesPanel()
{
    if (realmPanel == nullptr)
    {
        return;
    }
    const std::wstring factoryFolder = FactoryProfilesFolder();
    std::vector<LibraryEntry> factory = ListProfiles(factoryFolder, true);
    // The factory list always offers Balanced.prs from the factory folder, even when the listing
    // finds no file.
    EnsureDefaultProfileListed(factory, FsPathToWide(WidePathToFs(factoryFolder) / "Balanced.prs"));
    FillPanel(kProfilesAccent, factory, ListProfiles(GetUserProfilesFolder(), false), profilePath);
}

void LibraryController::FillStylesPanel()
{
    if (realmPanel == nullptr)
    {
        return;
    }
    // Factory styles come from the folder InExeFolder gives and custom ones from the user's
    // folder; the panel marks stylePath as selected.
    FillPanel(kStylesAccent, ListStyles(InExeFolder(L"style"), true),
              ListStyles(GetUserStylesFolder(), false), stylePath);
}

void LibraryController::FillPresetsPanel()
{
    if (realmPanel == nullptr)
    {
        return;
    }
    FillPanel(kPresetsAccent, ListPresets(InExeFolder(L"presets"), true),
              ListPresets(GetUserPresetsFolder(), false), presetPath);
}

void LibraryController::ApplyPickedEntry(const RealmItemPick& item, CBrimvaleDoc* document)
{
    const std::wstring name = Utf8ToWide(item.name);
    // A pick is handled as a profile only when the open pill is the profile pill; an openPillId of
    // 0 never matches.
    if (openPillId != 0 && openPillId == profilePillId)
    {
        if (document != nullptr)
        {
            CString error;
            // On failure the method returns before openPillId is cleared and before the slot
            // changes.
            if (!document->SetReferenceProfile(item.path, error))
            {
                // The document kept its profile; so does the remembered path.
                AfxMessageBox(error, MB_ICONERROR);
                return;
            }
        }
        // Without a document the pick is recorded without being loaded.
        profilePath = item.path;
        SetPillText(profilePillId, name);
        // The view's change of profile puts the picked one on the page.
        if (profilePage != nullptr && profilePage->GetSafeHwnd() != nullptr)
        {
            // The page only switches to the profile page when that window exists; otherwise the
            // previous page is shown again.
            pageWindow = profilePage;
        }
    }
    // A picked style or preset is remembered, and shown on its pill, by the
    // view once it has been applied: one that fails to load never becomes
    // the current choice.
    openPillId = 0;
    ShowInSlot(pageWindow);
}

void LibraryController::ShowProfileCreator()
{
    if (creatorPage == nullptr || creatorPage->GetSafeHwnd() == nullptr)
    {
        return;
    }
    openPillId = 0;
    // The current page is put in the slot before the creator, so the creator is the last window
    // shown there.
    ShowInSlot(pageWindow);
    ShowInSlot(creatorPage);
}
