// What the three library pills do: a pill opens or closes its panel, a pick
// from the panel becomes the document's profile, style or preset, and the
// pills' save buttons store the setup as a style or a preset.

#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "app/file_and_comment_dlg.h"
#include "app/library_names.h"
#include "app/profile_folders.h"
#include "app/saved_item_comment.h"
#include "base/unicode_text.h"
#include "controls/base/live_window.h"
#include "controls/base/user_folders.h"
#include "engine/settings/mastering_settings.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/wait_cursor.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace
{

// What differs between saving a style and saving a preset.
struct LibrarySaveKind
{
    const wchar_t* caption;
    const wchar_t* initialName;
    const wchar_t* note;
    const wchar_t* extension;
    const wchar_t* kindWord;
    const wchar_t* failureFormat;
    const wchar_t* item; // as a warning about its comment names it
};

const LibrarySaveKind kStyleSave = {
    L"Save Style",
    L"NewStyle",
    L"Saves the current DSP Chain as a style: tone matching, dynamics, limiter, and all addons. "
    L"Does not include the reference profile.",
    L".mst",
    L"Style",
    L"Style save failed:\n%ls",
    L"style",
};

const LibrarySaveKind kPresetSave = {
    L"Save Preset",
    L"NewPreset",
    L"Saves the complete session as a preset: DSP Chain with all addons and reference profile. "
    L"Loading it fully restores this session.",
    L".msp",
    L"Preset",
    L"Preset save failed:\n%ls",
    L"preset",
};

const wchar_t* const kTrialPresetRefusal =
    L"Save the reference profile first.\n\nA preset cannot refer to the unsaved trial profile.";

// The name with the kind's extension, unless it ends in exactly that one
// already ("Warm.MST" is not ".mst").
std::wstring WithExtension(const std::wstring& name, const std::wstring& extension)
{
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && name.compare(dot, std::wstring::npos, extension) == 0)
    {
        return name;
    }
    return name + extension;
}

// The current profile of the setup as the library names it (UTF-8); empty
// without a document.
std::string CurrentProfilePath(const CBrimvaleDoc* doc)
{
    if (doc == nullptr)
    {
        return std::string();
    }
    return WideToUtf8(ResolveProfilePath(doc->settings.referenceProfileFileName,
                                         doc->settings.referenceProfileIsFactory));
}

CString ErrorText(const wchar_t* format, const std::exception& error)
{
    CString text;
    text.Format(format, Utf8ToWide(error.what()).c_str());
    return text;
}

} // namespace

LRESULT CBrimvaleView::OnRealmPillClicked(WPARAM, LPARAM lParam)
{
    const auto* click = reinterpret_cast<const RealmPillClick*>(lParam);
    if (click == nullptr)
    {
        return 0;
    }
    const UINT pill = static_cast<UINT>(click->controlId);
    if (click->zone == 0)
    {
        if (!IsLiveWindow(realmPanel))
        {
            return 0;
        }
        const HWND pageHwnd =
            library.pageWindow != nullptr ? library.pageWindow->GetSafeHwnd() : nullptr;
        if (layout.IsWindowActiveInSlot(kPageSlot, realmPanel.GetSafeHwnd()) &&
            library.openPillId == pill)
        {
            library.openPillId = 0;
            if (pageHwnd != nullptr)
            {
                layout.ShowWindowInSlot(kPageSlot, pageHwnd);
            }
        }
        else
        {
            if (pageHwnd != nullptr)
            {
                layout.ShowWindowInSlot(kPageSlot, pageHwnd);
            }
            library.openPillId = pill;
            if (pill == kProfilePillId)
            {
                library.FillProfilesPanel();
            }
            else if (pill == kStylePillId)
            {
                library.FillStylesPanel();
            }
            else if (pill == kPresetPillId)
            {
                library.FillPresetsPanel();
            }
            layout.ShowWindowInSlot(kPageSlot, realmPanel.GetSafeHwnd());
            realmPanel.SetFocus();
        }
        SyncModeMenuToPage();
        UpdateLayoutBounds();
        return 0;
    }
    if (click->zone != 1)
    {
        return 0;
    }
    if (pill == kProfilePillId)
    {
        monitor.Stop();
        library.ShowProfileCreator();
        SyncModeMenuToPage();
        UpdateLayoutBounds();
    }
    else if (pill == kStylePillId || pill == kPresetPillId)
    {
        SaveLibrarySetup(pill == kPresetPillId);
    }
    return 0;
}

void CBrimvaleView::SaveLibrarySetup(bool preset)
{
    const LibrarySaveKind& kind = preset ? kPresetSave : kStyleSave;
    monitor.Stop();
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return;
    }
    // The trial profile's file is overwritten by the next trial: a preset
    // naming it would later restore some other profile.
    // The stored name is taken as it is resolved, whatever folder it names.
    if (preset &&
        IsTrialProfileName(Utf8ToWide(ProfileFileNamePart(doc->settings.referenceProfileFileName))))
    {
        AfxMessageBox(kTrialPresetRefusal, MB_ICONINFORMATION);
        return;
    }

    CFileAndCommentDlg dialog(this);
    dialog.caption = kind.caption;
    dialog.fileName = kind.initialName;
    dialog.note = kind.note;
    dialog.offerIncludeAudioName = false;
    std::wstring name;
    for (;;)
    {
        if (dialog.DoModal() != IDOK)
        {
            return;
        }
        // The name lands in one folder and may not reach out of it; the
        // dialog opens again with what was typed.
        if (const std::optional<std::wstring> checked =
                CheckLibraryName(dialog.fileName.GetString()))
        {
            name = *checked;
            break;
        }
        AfxMessageBox(kLibraryNameRefusal, MB_ICONINFORMATION);
    }

    CWaitCursor wait;
    try
    {
        const std::wstring folder = preset ? GetUserPresetsFolder() : GetUserStylesFolder();
        if (folder.empty())
        {
            // Never a file in whatever the working folder happens to be.
            throw std::runtime_error("There is no Documents folder to save into.");
        }
        std::error_code ignored;
        std::filesystem::create_directories(WidePathToFs(folder), ignored);
        const std::wstring path =
            FsPathToWide(WidePathToFs(folder) / WidePathToFs(WithExtension(name, kind.extension)));
        if (!PromptOverwrite(path, kind.kindWord))
        {
            return;
        }
        wait.Restore();
        if (preset)
        {
            doc->settings.SaveToFile(path);
        }
        else
        {
            // A style carries the chain, never the profile.
            MasteringSettings style = doc->settings;
            style.referenceProfileFileName.clear();
            style.referenceProfileIsFactory = true;
            style.SaveToFile(path);
        }
        // An empty comment leaves the folder's comments as they are.
        const std::wstring commentWarning =
            dialog.comment.IsEmpty()
                ? std::wstring()
                : StoreSavedItemComment(path, dialog.comment.GetString(), kind.item);
        if (preset)
        {
            library.presetPath = WideToUtf8(path);
        }
        else
        {
            library.stylePath = WideToUtf8(path);
            library.presetPath.clear();
        }
        library.RefreshLibraryLists(doc);
        if (!commentWarning.empty())
        {
            AfxMessageBox(commentWarning.c_str(), MB_ICONWARNING);
        }
    }
    catch (const std::exception& error)
    {
        CString text;
        text.Format(kind.failureFormat, Utf8ToWide(error.what()).c_str());
        AfxMessageBox(text, MB_ICONERROR);
    }
}

LRESULT CBrimvaleView::OnLibraryApply(WPARAM, LPARAM lParam)
{
    CBrimvaleDoc* doc = GetDocument();
    const std::string before = CurrentProfilePath(doc);
    const std::uint64_t revisionBefore = doc != nullptr ? doc->profileRevision : 0;
    const auto* pick = reinterpret_cast<const RealmItemPick*>(lParam);
    if (pick != nullptr)
    {
        const UINT pill = library.openPillId;
        // The pick may be freed by what follows; keep what is needed.
        const std::string path = pick->path;
        library.ApplyPickedEntry(*pick, doc);
        if (doc != nullptr && (pill == kStylePillId || pill == kPresetPillId))
        {
            const bool style = pill == kStylePillId;
            try
            {
                if (style)
                {
                    doc->ApplyStyle(Utf8ToWide(path));
                    // Only a style that applied becomes the current one; the
                    // setup no longer equals any preset.
                    library.stylePath = path;
                    library.presetPath.clear();
                }
                else
                {
                    const MasteringSettings settings =
                        MasteringSettings::LoadFromFile(WidePathToFs(Utf8ToWide(path)));
                    doc->ApplySettings(settings);
                    library.presetPath = path;
                    library.stylePath.clear();
                }
                SettingsCommitted(SettingsChange::Whole);
            }
            catch (const std::exception& error)
            {
                AfxMessageBox(
                    ErrorText(style ? L"Style load failed:\n%ls" : L"Preset load failed:\n%ls",
                              error),
                    MB_ICONERROR);
            }
        }
    }

    // A profile picked again is read again: a change as well.
    if (doc != nullptr &&
        (CurrentProfilePath(doc) != before || doc->profileRevision != revisionBefore))
    {
        ProfileChanged(ProfileSwitch::DiscardPreview);
    }

    // No mode is selected while the profile page shows.
    SyncModeMenuToPage();
    UpdateLayoutBounds();
    return 0;
}
