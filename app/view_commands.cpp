// The view's commands: importing a track by the file dialog or by a drop,
// Process and Save, Reset, Create New Reference, Stop Processing and the
// profile editor dialog, with their command-update handlers.

#include "app/brimvale_doc.h"
#include "controls/base/live_window.h"
#include "app/brimvale_view.h"
#include "app/profile_folders.h"
#include "base/path_parts.h"
#include "base/unicode_text.h"
#include "controls/base/user_folders.h"
#include "engine/io/audio_file_extension.h"
#include "engine/io/rate_change_note.h"
#include "engine/io/short_source.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/cmd_ui.h"
#include "platform/mfc/common_dialogs.h"
#include "platform/mfc/wait_cursor.h"
#include "platform/mfc/win_app.h"
#include "profiles/profile_editor_dlg.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

constexpr const wchar_t* kImportSection = L"Import";
constexpr const wchar_t* kLastFolderEntry = L"LastAudioFolder";
constexpr const wchar_t* kImportTitle = L"Import Audio";
constexpr const wchar_t* kImportFilter =
    L"Audio Files (*.wav;*.flac;*.mp3;*.ogg)|*.wav;*.flac;*.mp3;*.ogg|Wave Audio (*.wav)|*.wav|"
    L"FLAC Audio (*.flac)|*.flac|MP3 Audio (*.mp3)|*.mp3|OGG Audio (*.ogg)|*.ogg|"
    L"All Files (*.*)|*.*||";
constexpr const wchar_t* kResetQuestion =
    L"Reset the current mastering setup back to its initial state?\n\nThis keeps the loaded "
    L"audio, but resets Lore, Protocol, Chronicle state, add-ons, and preview/output state.";
constexpr const wchar_t* kStyleFailedFormat =
    L"The session was reset, but the default style could not be loaded:\n%ls";
constexpr const wchar_t* kNoProfileText = L"No active reference profile is selected.";
constexpr const wchar_t* kEditorFailedFormat = L"Failed to load profile editor data:\n%ls";

// The folder that holds the file at `path`, without trailing separators; a
// file in a root keeps the root with its separator ("/").
std::wstring ContainingFolder(const std::wstring& path)
{
    std::wstring folder = FolderPart(path);
    while (folder.size() > 1 && folder.back() == L'/')
    {
        folder.pop_back();
    }
    if (folder.size() == 2 && folder[1] == L':')
    {
        folder += path[2];
    }
    return folder;
}

// The tracks a drop may bring, by extension in any letter case.
bool IsImportableAudio(const std::wstring& path)
{
    const std::string extension = LowerCaseExtension(path);
    return extension == ".wav" || extension == ".flac" || extension == ".mp3" ||
           extension == ".ogg";
}

// The first file of a drop at its full length; empty when there is none.
std::wstring FirstDroppedPath(HDROP drop)
{
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    if (length == 0)
    {
        return std::wstring();
    }
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    const UINT copied = ::DragQueryFileW(drop, 0, buffer.data(), static_cast<UINT>(buffer.size()));
    return std::wstring(buffer.data(), copied);
}

// The factory style counts as present only when it is known to exist: a
// folder that cannot be searched hides it as much as its absence does.
bool FactoryStyleExists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(WidePathToFs(path), error) && !error;
}

CString FormattedDetail(const wchar_t* format, const std::wstring& detail)
{
    CString text;
    text.Format(format, detail.c_str());
    return text;
}

} // namespace

void CBrimvaleView::OnSelectImportAudio()
{
    OnImportAudio();
}

void CBrimvaleView::OnImportAudio()
{
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return;
    }
    CWinApp* app = AfxGetApp();
    std::wstring initialFolder;
    if (app != nullptr)
    {
        initialFolder = app->GetProfileString(kImportSection, kLastFolderEntry, L"").Str();
    }
    if (initialFolder.empty() && !doc->trackPath.empty())
    {
        initialFolder = ContainingFolder(doc->trackPath);
    }

    CFileDialog dialog(TRUE, L"wav", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kImportFilter,
                       this);
    dialog.m_ofn.lpstrTitle = kImportTitle;
    dialog.m_ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    if (dialog.DoModal() != IDOK)
    {
        return;
    }
    const std::wstring path = dialog.GetPathName().Str();
    if (!ConfirmMp3Import(path))
    {
        return;
    }
    ImportTrack(path, true);
}

void CBrimvaleView::OnDropFiles(HDROP drop)
{
    const std::wstring path = GetDocument() != nullptr ? FirstDroppedPath(drop) : std::wstring();
    // The handle is released before anything can ask the user, on every path.
    ::DragFinish(drop);
    if (path.empty() || !IsImportableAudio(path) || !ConfirmMp3Import(path))
    {
        return;
    }
    ImportTrack(path, false);
}

void CBrimvaleView::ImportTrack(const std::wstring& path, bool rememberFolder)
{
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return;
    }
    const CWaitCursor wait;
    // Read first: a file that cannot be read must leave the track, its
    // preview and the pages that show it as they were.
    CString error;
    if (!doc->LoadAudioFile(path, error))
    {
        AfxMessageBox(error, MB_ICONERROR);
        return;
    }
    ResetPreviewState(true);
    doc->ClearOutput();
    doc->RaisePreviewScope(PreviewFromStart);
    doc->SetModifiedFlag(FALSE);
    doc->UpdateAllViews(nullptr, 0, nullptr);
    if (rememberFolder)
    {
        if (CWinApp* app = AfxGetApp())
        {
            app->WriteProfileString(kImportSection, kLastFolderEntry,
                                    ContainingFolder(path).c_str());
        }
    }
    // The track is what the file holds; a recorder that stopped mid-write left
    // a header promising more, and a master of it will be as short.
    std::wstring warning;
    const std::string shortText = ShortSourceImportText(doc->Track());
    if (!shortText.empty())
    {
        warning = Utf8ToWide(shortText) + L"\n\nThe track holds only what was read.";
    }
    // A file that changes its rate part-way was brought to one rate.
    const std::string rateText = RateChangeImportText(doc->Track());
    if (!rateText.empty())
    {
        warning += (warning.empty() ? L"" : L"\n\n") + Utf8ToWide(rateText);
    }
    if (!warning.empty())
    {
        AfxMessageBox(warning.c_str(), MB_ICONWARNING);
    }
}

void CBrimvaleView::OnProcessAndSave()
{
    if (GetDocument() == nullptr)
    {
        return;
    }
    if (processing.IsBusy())
    {
        processing.CancelExport();
        return;
    }
    monitor.Stop();
    processing.StartExport();
}

void CBrimvaleView::OnStopProcessing()
{
    if (GetDocument() != nullptr && processing.IsBusy())
    {
        processing.CancelExport();
    }
}

void CBrimvaleView::OnUpdateStopProcessing(CCmdUI* cmdUI)
{
    if (cmdUI != nullptr)
    {
        cmdUI->Enable(processing.IsBusy() ? TRUE : FALSE);
    }
}

void CBrimvaleView::OnUpdateCreateNewReference(CCmdUI* cmdUI)
{
    if (cmdUI != nullptr)
    {
        cmdUI->Enable(TRUE);
    }
}

void CBrimvaleView::OnCreateNewReference()
{
    if (GetDocument() == nullptr)
    {
        return;
    }
    monitor.Stop();
    library.ShowProfileCreator();
    SyncModeMenuToPage();
    UpdateLayoutBounds();
}

void CBrimvaleView::OnReset()
{
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return;
    }
    if (processing.IsBusy())
    {
        AfxMessageBox(kSessionBusyText, MB_ICONINFORMATION);
        return;
    }
    if (AfxMessageBox(kResetQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    {
        return;
    }
    monitor.Stop();
    ResetPreviewState(true);
    // A later Cancel of the creator, the mixer or the editor must not bring
    // back a profile from before the reset.
    creatorRestoreProfile.clear();
    mixRestoreProfile.clear();
    editorRestoreProfile.clear();

    doc->ApplySettings(CBrimvaleDoc::FactorySettings());
    // The setup has left any preset; the pill must not go on naming one.
    library.presetPath.clear();
    const std::wstring style = InExeFolder(L"style/Reference Master.mst");
    if (FactoryStyleExists(style))
    {
        try
        {
            doc->ApplyStyle(style);
            library.stylePath = WideToUtf8(style);
        }
        catch (const std::exception& failure)
        {
            AfxMessageBox(FormattedDetail(kStyleFailedFormat, Utf8ToWide(failure.what())),
                          MB_ICONERROR);
        }
    }
    else
    {
        library.stylePath.clear();
    }

    if (IsLiveWindow(apprenticePage))
    {
        library.pageWindow = &apprenticePage;
        layout.ShowWindowInSlot(kPageSlot, apprenticePage.GetSafeHwnd());
    }
    SyncModeMenuToPage();
    DocumentRenewed();
}

void CBrimvaleView::OnProfileEditor()
{
    const CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return;
    }
    const std::wstring path = ResolveProfilePath(doc->settings.referenceProfileFileName,
                                                 doc->settings.referenceProfileIsFactory);
    if (path.empty())
    {
        AfxMessageBox(kNoProfileText, MB_ICONINFORMATION);
        return;
    }
    CProfileEditor editor(this);
    editor.profilePath = CString(path);
    editor.pathText = CString(path);
    CString error;
    if (!editor.LoadProfile(error))
    {
        AfxMessageBox(FormattedDetail(kEditorFailedFormat, error.Str()), MB_ICONERROR);
        return;
    }
    editor.DoModal();
}
