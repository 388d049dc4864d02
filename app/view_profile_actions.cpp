// The main view's part in making, editing and mixing reference profiles: the
// creator and editor pages and the mix dialog only ask; the view writes the
// trial file, activates it and brings back the profile from before.

#include "app/brimvale_doc.h"
#include "controls/base/live_window.h"
#include "app/brimvale_view.h"
#include "app/file_and_comment_dlg.h"
#include "app/library_names.h"
#include "app/message_box.h"
#include "app/profile_folders.h"
#include "app/saved_item_comment.h"
#include "base/path_parts.h"
#include "base/unicode_text.h"
#include "engine/profiles/profile_creation.h"
#include "engine/profiles/profile_merge.h"
#include "engine/profiles/reference_profile.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/wait_cursor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Every trial of the creator, the editor and the mixer goes through this one
// file in the user's profiles folder; the library never lists it.
constexpr const wchar_t* kTrialProfileFile = L"Unsaved_Profile.prs";

constexpr const wchar_t* kTrialNameRefusal =
    L"\"Unsaved_Profile\" is the name of the preview profile. Enter another name.";
constexpr const wchar_t* kMixChangedText =
    L"The preview profile changed since the last Mix. Press Mix again before saving.";

void ShowFailure(const wchar_t* sentence, const std::exception& error)
{
    // The message is the sentence, a colon and a line break, then the exception's text converted
    // from UTF-8.
    ShowMessage(std::wstring(sentence) + L":\n" + Utf8ToWide(error.what()), MB_ICONERROR);
}

// Told at once, before the saved profile is activated: whatever follows, the
// library must not show an old comment, or none, under it without a word.
void StoreProfileComment(const std::wstring& target, const std::wstring& comment)
{
    // A non-empty result is a warning that is shown to the user. The caller carries on with the
    // save either way.
    const std::wstring warning = StoreSavedItemComment(target, comment, L"profile");
    if (!warning.empty())
    {
        ShowMessage(warning, MB_ICONWARNING);
    }
}

// The user's profiles folder, created with its parents when missing; a
// failure shows later, when the file in it cannot be written.
std::wstring PreparedProfilesFolder()
{
    const std::wstring folder = DocumentsProfilesFolder();
    std::error_code ignored;
    // Errors are dropped here on purpose, as the comment above says; the following write reports
    // them.
    fs::create_directories(WidePathToFs(folder), ignored);
    return folder;
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name)
{
    return FsPathToWide(WidePathToFs(folder) / WidePathToFs(name));
}

std::wstring TrialProfilePath()
{
    // Each call makes sure the folder exists before the trial path is built in it.
    return InFolder(PreparedProfilesFolder(), kTrialProfileFile);
}

// Throws for a file-system error other than "not found", so the action
// reports it with its own failure text.
bool FileExists(const std::wstring& path)
{
    return fs::exists(WidePathToFs(path));
}

std::string ReadFileBytes(const std::wstring& path)
{
    // The whole file is read in binary. A failed open and a read error throw the same text, and an
    // empty file gives an empty string.
    std::ifstream stream(WidePathToFs(path), std::ios::binary);
    if (!stream.is_open())
    {
        throw std::runtime_error("Cannot open profile for reading");
    }
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
    {
        throw std::runtime_error("Cannot open profile for reading");
    }
    return bytes;
}

// The typed name as a ".prs" file name, or nothing after telling the user why
// it cannot be used: no folder parts, no reserved characters, and never the
// trial file, which the next trial would overwrite.
std::optional<std::wstring> ProfileFileName(const std::wstring& typed)
{
    // A name that CheckLibraryName refuses gets the general refusal text, not the trial-name one.
    const std::optional<std::wstring> checked = CheckLibraryName(typed);
    if (!checked)
    {
        ShowMessage(kLibraryNameRefusal, MB_ICONINFORMATION);
        return std::nullopt;
    }
    std::wstring name = *checked;
    // The extension test is case-sensitive: "Bright" becomes "Bright.prs" and "Bright.prs" stays
    // as it is, but "Bright.PRS" becomes "Bright.PRS.prs".
    if (WidePathToFs(name).extension() != ".prs")
    {
        name += L".prs";
    }
    // Both the typed form and the form with ".prs" are tested, so the trial name is refused with
    // or without its extension.
    if (IsTrialProfileName(*checked) || IsTrialProfileName(name))
    {
        ShowMessage(kTrialNameRefusal, MB_ICONINFORMATION);
        return std::nullopt;
    }
    return name;
}

// The file name of `path` up to its last '.', cut at a ':' first.
std::wstring StemOf(const std::wstring& path)
{
    // With a file-name part of "take.final.wav", there is no ':' and the stem is "take.final".
    // With "take.wav:extra", the cut at ':' leaves "take.wav" and the stem is "take".
    std::wstring name = FileNamePart(path);
    name = name.substr(0, name.find(L':'));
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// Asks for the name and comment of a profile about to be saved; false for
// anything but OK.
bool AskProfileNameAndComment(CFileAndCommentDlg& dialog, const std::wstring& proposal,
                              const wchar_t* note)
{
    // The proposal is copied into the dialog's file name, so the user edits it rather than typing
    // a new one. The dialog also offers the option to keep the analysed track's name.
    dialog.caption = L"Save Profile";
    dialog.fileName = proposal.c_str();
    dialog.offerIncludeAudioName = true;
    dialog.note = note;
    return dialog.DoModal() == IDOK;
}

// Without the option the stored profile keeps no trace of the analysed track.
void ForgetSourceAudio(ReferenceProfile& profile)
{
    profile.sourcePath.clear();
    profile.sourceFileName.clear();
}

} // namespace

LRESULT CBrimvaleView::OnProfileCreatorAction(WPARAM, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const ProfileCreatorActionRecord*>(lParam);
    if (record == nullptr || GetDocument() == nullptr)
    {
        return 0;
    }
    // An unknown action is ignored; each known one runs at most one handler.
    switch (record->action)
    {
    case kProfileCreatorAnalyze:
        AnalyzeReferenceTrack();
        break;
    case kProfileCreatorSave:
        SaveAnalyzedProfile();
        break;
    case kProfileCreatorCancel:
        CancelProfileCreator();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CBrimvaleView::OnProfileEditorAction(WPARAM, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const ProfileEditorAction*>(lParam);
    if (record == nullptr || GetDocument() == nullptr)
    {
        return 0;
    }
    switch (record->action)
    {
    // Action 0 tries what the page builds right now; it is skipped when the page cannot build a
    // profile. Action 1 applies the page's working profile, action 2 saves and action 3 cancels.
    case 0:
    {
        ReferenceProfile edited;
        if (IsLiveWindow(profileEditorPage) && profileEditorPage.BuildEditedProfile(edited))
        {
            TryEditedProfile(edited, false);
        }
        break;
    }
    case 1:
        if (IsLiveWindow(profileEditorPage) && profileEditorPage.hasProfile)
        {
            TryEditedProfile(profileEditorPage.workingProfile, true);
        }
        break;
    case 2:
        SaveEditedProfile();
        break;
    case 3:
        CancelProfileEditor();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CBrimvaleView::OnOpenProfileEditor(WPARAM, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const OpenProfileEditorRecord*>(lParam);
    // Only request 0 opens the editor; any other request is ignored.
    if (record != nullptr && record->request == 0)
    {
        OnReferenceProfileEditor();
    }
    return 0;
}

void CBrimvaleView::AnalysisProgressCallback(double fraction, const char* stageText)
{
    if (!IsLiveWindow(processingPage))
    {
        return;
    }
    // NaN is shown as 0, and other values are clamped to 0 to 1, so 1.3 is shown as 1.0. The page
    // is then repainted at once rather than waiting for the message loop.
    processingPage.SetProgress(std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0));
    const std::wstring text = Utf8ToWide(stageText != nullptr ? stageText : "");
    if (processingPage.statusText != text)
    {
        processingPage.SetStatusText(text);
    }
    processingPage.Invalidate(FALSE);
    processingPage.UpdateWindow();
}

void CBrimvaleView::AnalyzeReferenceTrack()
{
    CBrimvaleDoc* doc = GetDocument();
    // Playback stops before the analysis starts, and it stops even when no target is set.
    monitor.Stop();
    const std::wstring target = profileCreatorPage.GetTargetPath().GetString();
    if (target.empty())
    {
        return;
    }
    CWaitCursor wait;
    try
    {
        if (IsLiveWindow(processingPage))
        {
            processingPage.SetTitle(L"Analyzing Profile");
            if (processingPage.cancelShown)
            {
                processingPage.HideCancel();
            }
            if (processingPage.statusText != L"Preparing")
            {
                processingPage.SetStatusText(L"Preparing");
            }
            processingPage.SetProgress(0.0);
            // The processing page takes the transport slot so that progress shows. Both the
            // success and the failure path end in ShowIdleState.
            layout.ShowWindowInSlot(kTransportSlot, processingPage.GetSafeHwnd());
            processingPage.UpdateWindow();
        }
        const std::wstring out = TrialProfilePath();
        // The progress callback goes on a copy of the document's request, so the document's own
        // request never gets it.
        EngineRequest request = doc->request;
        request.progress = [this](double fraction, const char* text)
        { AnalysisProgressCallback(fraction, text); };
        // The analysis goes only to the trial file; a named profile is made only by a later save.
        CreateReferenceProfile(request, target, out, "Preview", "");
        if (IsLiveWindow(profileCreatorPage))
        {
            profileCreatorPage.GetInspector().LoadProfile(out);
            profileCreatorPage.SetAnalyzed(true);
            profileCreatorPage.Invalidate(FALSE);
        }
        // The active profile is remembered before the trial replaces it. A field that is already
        // filled is kept, so repeated analyses still cancel back to the profile from before the
        // first one.
        RememberActiveProfile(creatorRestoreProfile);
        CString ignored;
        // The activation error is ignored, and the profile change is announced anyway.
        doc->SetReferenceProfile(WideToUtf8(out), ignored);
        ProfileChanged(ProfileSwitch::DiscardPreview);
        processing.ShowIdleState();
    }
    catch (const std::exception& error)
    {
        ShowFailure(L"Profile analysis failed", error);
        processing.ShowIdleState();
    }
}

void CBrimvaleView::SaveAnalyzedProfile()
{
    CBrimvaleDoc* doc = GetDocument();
    monitor.Stop();
    const std::wstring folder = DocumentsProfilesFolder();
    const std::wstring source = InFolder(folder, kTrialProfileFile);
    bool saved = false;
    try
    {
        if (!FileExists(source))
        {
            ShowMessage(L"Analyze a target audio file first.", MB_ICONINFORMATION);
            return;
        }
    }
    catch (const std::exception& error)
    {
        // Because of the throwing check, a file-system error is reported as a failed save instead
        // of as "analyze first".
        ShowFailure(L"Saving profile failed", error);
        return;
    }
    // The page emptied its inspector when it asked; unless the save goes
    // through, it shows the analysis again so that the user can retry.
    struct KeepAnalysis
    {
        // The guard holds references to locals declared before it, and its destructor runs on
        // every exit after this point, by return or by exception. It is declared after the
        // existence check, so there is always a trial to reload.
        CProfileCreatorViewportWnd& page;
        const std::wstring& trial;
        const bool& saved;
        ~KeepAnalysis()
        {
            if (!saved && IsLiveWindow(page) && page.GetInspector().LoadProfile(trial))
            {
                page.SetAnalyzed(true);
                page.Invalidate(FALSE);
            }
        }
    } keep{profileCreatorPage, source, saved};

    const std::wstring stem = StemOf(profileCreatorPage.GetTargetPath().GetString());
    CFileAndCommentDlg dialog(this);
    // Without a target path, the proposal falls back to "NewProfile"; a target "take.wav" proposes
    // "take".
    if (!AskProfileNameAndComment(
            dialog, stem.empty() ? L"NewProfile" : stem,
            L"Saves a reference profile of the analyzed audio. The profile captures the "
            L"spectral and loudness fingerprint used to master other tracks."))
    {
        return;
    }
    CWaitCursor wait;
    try
    {
        const std::optional<std::wstring> name = ProfileFileName(dialog.fileName.GetString());
        if (!name)
        {
            return;
        }
        const std::wstring target = InFolder(PreparedProfilesFolder(), *name);
        if (FileExists(target) &&
            AfxMessageBox((target + L" already exists.\nOverwrite it?").c_str(),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        {
            return;
        }
        // Written whole beside the existing profile and renamed over it: a
        // full disk or a failed write leaves that profile as it was.
        if (dialog.includeAudioName == 0)
        {
            // Without the option, the trial is parsed and written again without its source fields.
            // With the option, the trial's bytes are copied unchanged.
            ReferenceProfile stored = ReadReferenceProfile(source);
            ForgetSourceAudio(stored);
            WriteReferenceProfile(target, stored);
        }
        else
        {
            WriteReferenceProfileBytes(target, ReadFileBytes(source));
        }
        StoreProfileComment(target, dialog.comment.GetString());
        CString error;
        // If activation fails, saved stays false, so the guard shows the analysis again even
        // though the target file has already been written.
        if (!doc->SetReferenceProfile(WideToUtf8(target), error))
        {
            ShowMessage(error.GetString(), MB_ICONERROR);
            return;
        }
        if (IsLiveWindow(profileCreatorPage))
        {
            profileCreatorPage.GetInspector().LoadProfile(target);
            profileCreatorPage.SetAnalyzed(true);
            profileCreatorPage.Invalidate(FALSE);
        }
        saved = true;
        // Once the save succeeds, the remembered profile is forgotten, so a later cancel does not
        // switch away from the saved profile.
        creatorRestoreProfile.clear();
        ShowLibraryPageWindow();
        ProfileChanged(ProfileSwitch::DiscardPreview);
    }
    catch (const std::exception& error)
    {
        ShowFailure(L"Saving profile failed", error);
    }
}

void CBrimvaleView::CancelProfileCreator()
{
    CBrimvaleDoc* doc = GetDocument();
    monitor.Stop();
    // With nothing remembered, no analysis changed the profile, so the view only goes back to the
    // library's page and announces no change.
    if (creatorRestoreProfile.empty())
    {
        ShowLibraryPageWindow();
        return;
    }
    CString ignored;
    // A failed restore is not reported; the remembered path is cleared all the same.
    doc->SetReferenceProfile(creatorRestoreProfile, ignored);
    creatorRestoreProfile.clear();
    ShowLibraryPageWindow();
    ProfileChanged(ProfileSwitch::DiscardPreview);
}

void CBrimvaleView::TryEditedProfile(const ReferenceProfile& edited, bool applied)
{
    CBrimvaleDoc* doc = GetDocument();
    try
    {
        // Every trial rewrites the one trial file and activates it again, whether it is a live
        // edit or an applied one.
        const std::wstring out = TrialProfilePath();
        WriteReferenceProfile(out, edited);
        CString error;
        if (!doc->SetReferenceProfile(WideToUtf8(out), error))
        {
            ShowMessage(error.GetString(), MB_ICONERROR);
            return;
        }
        // A live edit is still being shaped; only an applied one reaches the
        // profile page, which stays where it is.
        ProfileChanged(applied ? ProfileSwitch::Rerender : ProfileSwitch::RerenderLiveEdit);
    }
    catch (const std::exception& error)
    {
        ShowFailure(applied ? L"Applying profile edits failed" : L"Preview profile update failed",
                    error);
    }
}

void CBrimvaleView::SaveEditedProfile()
{
    CBrimvaleDoc* doc = GetDocument();
    monitor.Stop();
    ReferenceProfile edited;
    if (!IsLiveWindow(profileEditorPage) || !profileEditorPage.BuildEditedProfile(edited))
    {
        ShowMessage(L"Load a reference profile before saving edited changes.", MB_ICONINFORMATION);
        return;
    }
    std::wstring folder;
    std::wstring trial;
    try
    {
        folder = PreparedProfilesFolder();
        trial = InFolder(folder, kTrialProfileFile);
        // The edited profile is written to the trial first, and the save later reads it back from
        // there. A failure at this step ends the save before any dialog appears.
        WriteReferenceProfile(trial, edited);
    }
    catch (const std::exception& error)
    {
        ShowFailure(L"Preparing the unsaved profile failed", error);
        return;
    }
    const std::wstring stem = StemOf(profileEditorPage.profilePath);
    std::wstring proposal;
    try
    {
        // NextFreeProfileName proposes a name that is not yet taken in the folder; an empty result
        // falls back as shown below.
        proposal = NextFreeProfileName(folder, stem);
    }
    catch (const std::exception& error)
    {
        ShowFailure(L"Saving edited profile failed", error);
        return;
    }
    // Every numbered name is taken: the stem itself is offered.
    if (proposal.empty())
    {
        proposal = stem.empty() ? L"NewProfile" : stem;
    }
    CFileAndCommentDlg dialog(this);
    if (!AskProfileNameAndComment(
            dialog, proposal,
            L"Saves the edited reference profile. The profile captures the spectral and "
            L"loudness fingerprint used to master other tracks."))
    {
        return;
    }
    CWaitCursor wait;
    try
    {
        const std::optional<std::wstring> name = ProfileFileName(dialog.fileName.GetString());
        if (!name)
        {
            return;
        }
        const std::wstring target = InFolder(folder, *name);
        // An existing profile is replaced only when the user agrees, and its
        // library comment survives unless a new one was typed.
        const bool replacing = FileExists(target);
        if (replacing && !PromptOverwrite(target, L"Profile"))
        {
            return;
        }
        // The stored copy comes from the trial file written above, so the option to forget the
        // source applies to exactly what was prepared.
        ReferenceProfile stored = ReadReferenceProfile(trial);
        if (dialog.includeAudioName == 0)
        {
            ForgetSourceAudio(stored);
        }
        WriteReferenceProfile(target, stored);
        // A new file always gets a comment record, even an empty one. A replaced file gets one
        // only when a comment was typed.
        if (!replacing || !dialog.comment.IsEmpty())
        {
            StoreProfileComment(target, dialog.comment.GetString());
        }
        CString error;
        if (!doc->SetReferenceProfile(WideToUtf8(target), error))
        {
            ShowMessage(error.GetString(), MB_ICONERROR);
            return;
        }
        // The remembered profile is cleared only after a successful activation. On any earlier
        // return it stays, so Cancel can still go back.
        ShowProfilePage();
        ProfileChanged(ProfileSwitch::DiscardPreview);
        editorRestoreProfile.clear();
    }
    catch (const std::exception& error)
    {
        ShowFailure(L"Saving edited profile failed", error);
    }
}

void CBrimvaleView::CancelProfileEditor()
{
    CBrimvaleDoc* doc = GetDocument();
    monitor.Stop();
    if (!editorRestoreProfile.empty())
    {
        CString error;
        // If the restore fails, the editor stays open and the remembered path is kept, so Cancel
        // can be tried again.
        if (!doc->SetReferenceProfile(editorRestoreProfile, error))
        {
            ShowMessage(error.GetString(), MB_ICONERROR);
            return;
        }
    }
    ShowProfilePage();
    ProfileChanged(ProfileSwitch::DiscardPreview);
    editorRestoreProfile.clear();
}

bool CBrimvaleView::MixProfilesForPreview(CMixProfileDlg& dialog)
{
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return false;
    }
    const std::wstring pathA = dialog.profilePathA.GetString();
    const std::wstring pathB = dialog.profilePathB.GetString();
    if (pathA.empty() || pathB.empty())
    {
        ShowMessage(L"Load both Profile A and Profile B before mixing.", MB_ICONINFORMATION);
        return false;
    }
    try
    {
        if (!FileExists(pathA) || !FileExists(pathB))
        {
            ShowMessage(L"One or both selected profiles could not be found.", MB_ICONERROR);
            return false;
        }
        // The slider runs from A to B: a position of 30 gives B 0.3 and A 0.7. A position of 0
        // gives A alone, and 100 gives B alone.
        const double weightB = static_cast<double>(dialog.mixPosition) / 100.0;
        std::vector<ProfileMergeFile> inputs;
        if (1.0 - weightB > 0.0)
        {
            inputs.push_back({pathA, 1.0 - weightB});
        }
        if (weightB > 0.0)
        {
            inputs.push_back({pathB, weightB});
        }
        if (inputs.empty())
        {
            ShowMessage(L"Set a valid mix before mixing.", MB_ICONINFORMATION);
            return false;
        }
        CWaitCursor wait;
        const std::wstring out = TrialProfilePath();
        const ReferenceProfile merged = MergeReferenceProfileFiles(inputs, "Preview", "");
        // Forgotten first: a failed write leaves no trial the save would take
        // for this mix.
        mixTrialBytes.clear();
        WriteReferenceProfile(out, merged);
        // The exact bytes written are kept, so SaveMergedProfile can tell whether the trial file
        // still holds this mix.
        mixTrialBytes = ReadFileBytes(out);
        // The profile to restore is remembered before activation and only when none is remembered
        // yet, so repeated mixes keep the one from before the first mix.
        RememberActiveProfile(mixRestoreProfile);
        monitor.Stop();
        CString error;
        // On a failed activation, the kept bytes and the remembered profile stay, so a save or a
        // restore can still follow.
        if (!doc->SetReferenceProfile(WideToUtf8(out), error))
        {
            ShowMessage(error.GetString(), MB_ICONERROR);
            return false;
        }
        ShowProfilePage();
        ProfileChanged(ProfileSwitch::DiscardPreview);
        return true;
    }
    catch (const std::exception& error)
    {
        ShowFailure(L"Failed to mix profiles", error);
        return false;
    }
}

bool CBrimvaleView::SaveMergedProfile(CMixProfileDlg& dialog)
{
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return false;
    }
    try
    {
        const std::wstring folder = DocumentsProfilesFolder();
        const std::wstring source = InFolder(folder, kTrialProfileFile);
        if (!FileExists(source))
        {
            ShowMessage(L"Mix the profiles first so there is a preview profile to save.",
                        MB_ICONINFORMATION);
            return false;
        }
        const std::wstring typed = dialog.nameText.GetString();
        if (typed.empty())
        {
            ShowMessage(L"Enter a file name for the merged profile.", MB_ICONINFORMATION);
            return false;
        }
        const std::optional<std::wstring> name = ProfileFileName(typed);
        if (!name)
        {
            return false;
        }
        // An analysis or an editor trial may have replaced the mix since.
        if (mixTrialBytes.empty() || ReadFileBytes(source) != mixTrialBytes)
        {
            ShowMessage(kMixChangedText, MB_ICONINFORMATION);
            return false;
        }
        const std::wstring target = InFolder(PreparedProfilesFolder(), *name);
        // The saved profile comes from the kept bytes, which were just shown to equal the trial
        // file.
        WriteReferenceProfileBytes(target, mixTrialBytes);
        StoreProfileComment(target, dialog.commentText.GetString());
        monitor.Stop();
        CString error;
        if (!doc->SetReferenceProfile(WideToUtf8(target), error))
        {
            ShowMessage(error.GetString(), MB_ICONERROR);
            return false;
        }
        ShowProfilePage();
        ProfileChanged(ProfileSwitch::DiscardPreview);
        // Only the profile to restore is cleared. The kept bytes stay, so the same mix can be
        // saved again under another name.
        mixRestoreProfile.clear();
        ShowMessage(L"Merged profile saved to:\n" + target, MB_ICONINFORMATION);
        return true;
    }
    catch (const std::exception& error)
    {
        ShowFailure(L"Failed to save mixed profile", error);
        return false;
    }
}

void CBrimvaleView::RestoreProfileAfterMix()
{
    CBrimvaleDoc* doc = GetDocument();
    // The profile is switched back only when one was remembered. Both fields are cleared in every
    // case.
    if (doc != nullptr && !mixRestoreProfile.empty())
    {
        monitor.Stop();
        CString ignored;
        doc->SetReferenceProfile(mixRestoreProfile, ignored);
        ShowProfilePage();
        ProfileChanged(ProfileSwitch::DiscardPreview);
    }
    mixRestoreProfile.clear();
    mixTrialBytes.clear();
}

void CBrimvaleView::RememberActiveProfile(std::string& field) const
{
    const CBrimvaleDoc* doc = GetDocument();
    // A field that is already filled is never overwritten, so the first remembered profile
    // survives every later trial.
    if (!field.empty() || doc == nullptr)
    {
        return;
    }
    const std::wstring active = ResolveProfilePath(doc->settings.referenceProfileFileName,
                                                   doc->settings.referenceProfileIsFactory);
    // The resolved path is stored as UTF-8, unless it is empty or names the trial file.
    if (!active.empty() && !IsTrialProfileName(active))
    {
        field = WideToUtf8(active);
    }
}

void CBrimvaleView::ShowProfilePage()
{
    // The profile page becomes the library's page only when it is live; otherwise the current page
    // is shown again.
    if (IsLiveWindow(profilePage))
    {
        library.pageWindow = &profilePage;
    }
    ShowLibraryPageWindow();
}

void CBrimvaleView::OnReferenceProfileEditor()
{
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return;
    }
    if (IsLiveWindow(profileEditorPage))
    {
        const std::wstring path = ResolveProfilePath(doc->settings.referenceProfileFileName,
                                                     doc->settings.referenceProfileIsFactory);
        // Cancel goes back to the profile that was active when editing began,
        // however often the page is opened meanwhile, and never to the trial
        // file, which the next edit rewrites.
        RememberActiveProfile(editorRestoreProfile);
        // The page takes the document's loaded profile from memory. Without one it reads the
        // resolved path, and with neither it is emptied.
        if (doc->profileLoaded)
        {
            profileEditorPage.SetProfile(doc->referenceProfile, path);
        }
        else if (!path.empty())
        {
            profileEditorPage.LoadProfile(path);
        }
        else
        {
            profileEditorPage.ClearProfile();
        }
        library.pageWindow = &profileEditorPage;
    }
    // When the editor page is not live, the library's current page is shown again instead.
    if (library.pageWindow != nullptr)
    {
        layout.ShowWindowInSlot(kPageSlot, library.pageWindow->GetSafeHwnd());
    }
    SyncModeMenuToPage();
    library.RefreshLibraryLists(doc);
    // Opening the editor stops processed playback and drops the cached preview.
    ResetPreviewState(true);
}
