// What the main view does with its pages' and controls' messages: a mode
// switch, a committed control, a change of the add-on chain, a click on a
// realm pill, and the Save Style and Save Preset actions behind two of them.
// The worker results are handled beside the transport in brimvale_view.cpp.

#include "app/view_messages.h"

#include "controls/base/live_window.h"
#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "app/file_and_comment_dlg.h"
#include "app/library_names.h"
#include "base/unicode_text.h"
#include "controls/base/user_folders.h"
#include "engine/chain/processor_descriptor.h"
#include "engine/settings/library_comments.h"
#include "engine/settings/parameter_catalog.h"
#include "grid/control_grid_messages.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/wait_cursor.h"
#include "registry/addon_registry.h"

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
    const wchar_t* commentRefusedText;
};

const LibrarySaveKind kStyleSave = {
    L"Save Style",
    L"NewStyle",
    L"Saves the current DSP Chain as a style: tone matching, dynamics, limiter, and all addons. "
    L"Does not include the reference profile.",
    L".mst",
    L"Style",
    L"Style save failed:\n%ls",
    L"The style was saved, but its comment was not: the folder's \"meta.json\" is not valid "
    L"JSON and was left as it is.",
};

const LibrarySaveKind kPresetSave = {
    L"Save Preset",
    L"NewPreset",
    L"Saves the complete session as a preset: DSP Chain with all addons and reference profile. "
    L"Loading it fully restores this session.",
    L".msp",
    L"Preset",
    L"Preset save failed:\n%ls",
    L"The preset was saved, but its comment was not: the folder's \"meta.json\" is not valid "
    L"JSON and was left as it is.",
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

int AddonScope(const ProcessorDescriptor& descriptor)
{
    return ChainPositionScope(descriptor.chainPosition);
}

} // namespace

bool SplitParameterId(const std::string& parameterId, std::string& section, std::string& key)
{
    const std::size_t dot = parameterId.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == parameterId.size())
    {
        return false;
    }
    section = parameterId.substr(0, dot);
    key = parameterId.substr(dot + 1);
    return true;
}

void CBrimvaleView::RequestRerender()
{
    if (!monitor.player.IsPlaying())
    {
        return;
    }
    if (RequestPreviewRender() == 2)
    {
        playWhenReady = false;
        renderAgain = true;
    }
    else
    {
        renderAgain = false;
    }
}

LRESULT CBrimvaleView::OnModeMenuChanged(WPARAM, LPARAM lParam)
{
    const auto* control = reinterpret_cast<const CBaseControlWnd*>(lParam);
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
    default:
        return 0;
    }
    if (!IsLiveWindow(*page))
    {
        return 0;
    }
    library.pageWindow = page;
    layout.ShowWindowInSlot(kPageSlot, page->GetSafeHwnd());
    PageShown(*page);
    return 0;
}

LRESULT CBrimvaleView::OnControlCommit(WPARAM, LPARAM lParam)
{
    const auto* event = reinterpret_cast<const ControlEvent*>(lParam);
    CBrimvaleDoc* doc = GetDocument();
    if (event == nullptr || doc == nullptr)
    {
        return 0;
    }
    // The event lives on the sender's stack; what follows may rebuild the panel.
    const std::string panelName = event->panelName;
    const std::string parameterId = event->parameterId;
    const double value = event->value;

    std::string section;
    std::string key;
    if (SplitParameterId(parameterId, section, key))
    {
        if (const ParameterDescriptor* parameter = FindParameterDescriptor(section, key))
        {
            if (doc->CommitCanonicalControl(section, key, value, parameter->previewScope))
            {
                SettingsCommitted(SettingsChange::OneControl);
            }
            return 0;
        }
    }

    const ProcessorDescriptor* addon = FindProcessorDescriptor(panelName);
    if (addon == nullptr)
    {
        return 0;
    }
    if (doc->CommitAddonControl(panelName, parameterId, value, AddonScope(*addon)))
    {
        // A bypassed add-on's settings do not reach the sound.
        const ChainEntry* entry = FindChainEntry(doc->settings.addons, panelName);
        if (entry == nullptr || entry->enabled)
        {
            SettingsCommitted(SettingsChange::OneControl);
        }
    }
    return 0;
}

LRESULT CBrimvaleView::OnStagePanelChanged(WPARAM, LPARAM)
{
    if (IsLiveWindow(maesterPage))
    {
        RefreshStagePanelValues();
    }
    return 0;
}

LRESULT CBrimvaleView::OnAddonChainRequest(WPARAM, LPARAM lParam)
{
    const auto* request = reinterpret_cast<const AddonChainRequest*>(lParam);
    CBrimvaleDoc* doc = GetDocument();
    if (request == nullptr || request->addonId.empty() || doc == nullptr)
    {
        return 0;
    }
    const std::string id = request->addonId;
    const ProcessorDescriptor* addon = FindProcessorDescriptor(id);
    if (addon == nullptr)
    {
        return 0;
    }
    const int scope = AddonScope(*addon);
    if (request->toggleEnabled)
    {
        MasteringSettings changed = doc->settings;
        ChainEntry* entry = FindChainEntry(changed.addons, id);
        if (entry == nullptr)
        {
            return 0;
        }
        entry->enabled = !entry->enabled;
        doc->settings = std::move(changed);
        doc->ClearOutput();
        doc->RaisePreviewScope(scope);
        doc->SetModifiedFlag(FALSE);
    }
    else if (request->add)
    {
        pendingPanelId = id;
        if (!doc->AddChainAddon(id, scope))
        {
            return 0;
        }
    }
    else
    {
        if (maesterPage.stagePanel.panel.name == id)
        {
            pendingPanelId = "stage2";
        }
        if (!doc->RemoveChainAddon(id, scope))
        {
            return 0;
        }
    }
    SettingsCommitted(SettingsChange::Chain);
    return 0;
}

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
    if (preset && IsTrialProfileName(Utf8ToWide(doc->settings.referenceProfileFileName)))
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
        const bool commentStored =
            dialog.comment.IsEmpty() || SetLibraryComment(path, dialog.comment.GetString());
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
        if (!commentStored)
        {
            AfxMessageBox(kind.commentRefusedText, MB_ICONWARNING);
        }
    }
    catch (const std::exception& error)
    {
        CString text;
        text.Format(kind.failureFormat, Utf8ToWide(error.what()).c_str());
        AfxMessageBox(text, MB_ICONERROR);
    }
}
