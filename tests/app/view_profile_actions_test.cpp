// The view's side of the profile creator, the profile editor and the mixer:
// what lands on disk, which profile is active afterwards, and what the user
// is told.

#include "app/library_names.h"
#include "app/profile_folders.h"
#include "engine/io/wav_writer.h"
#include "engine/profiles/profile_merge.h"
#include "engine/settings/library_comments.h"
#include "tests/app/view_test_kit.h"
#include "tests/support/meta_file_fault.h"
#include "tests/support/write_failure.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>

namespace
{

using namespace view_test;

// Drives the view's profile creator, profile editor and mixer through window messages and direct
// calls, then checks what is on disk, which profile the document has active, which page fills each
// slot and which message boxes appear. ProfileActionsTest builds on the ViewTest kit: its helpers
// write profiles and tracks into the temporary folders, queue answers for the save dialog in
// `drives` and for message boxes in `answers`, and send creator or editor action records to the
// view. Most tests turn on the trial file "Unsaved_Profile.prs", which each tool writes and
// activates before a save, and on the restore paths that Cancel goes back to. FailingDisk and
// MetaFileFault hold a write failure for the life of a scope, so the save under test runs inside
// one.
constexpr int kNameField = 1015;
// With kNameField, these are the save dialog's control ids that AnswerSaveDialog fills:
// kCommentField gets the comment text and kIncludeAudioNameBox is checked or cleared with
// BM_SETCHECK.
constexpr int kCommentField = 1016;
constexpr int kIncludeAudioNameBox = 1005;

// Reads the whole file as raw bytes so a test can compare a file before and after an action byte
// for byte; a file that cannot be opened yields an empty string, because the stream's iterator
// range is then empty.
std::string FileBytes(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The fixture for the creator, editor and mixer tests; SetUp opens the view with the kit's Open()
// before each test, so every test starts from the view's own start-up profile.
class ProfileActionsTest : public ViewTest
{
protected:
    void SetUp() override { Open(); }

    // Every save in these tests lands in this folder under the temporary documents folder; Trial()
    // is the preview file in it that the creator, the editor and the mixer each write before a
    // save.
    fs::path UserProfiles() const { return folders.temp / "docs" / "Brimhold" / "profiles"; }
    fs::path Trial() const { return UserProfiles() / "Unsaved_Profile.prs"; }
    // Gives the UTF-8 path of a profile shipped in the program folder, in the same form as
    // doc->loadedProfilePath and the restore fields, so EXPECT_EQ compares strings built the same
    // way.
    std::string FactoryPath(const std::string& file) const
    {
        return WideToUtf8(FsPathToWide(folders.program / "profiles" / file));
    }

    // A profile in the user's folder; `lift` raises its spectra so that a
    // mix of two such files shows the weights.
    fs::path WriteUserProfile(const std::string& file, double lift = 0.0) const
    {
        // The folder is created on every call because one test removes it with fs::remove_all
        // between cases, and the write would otherwise have nowhere to go.
        fs::create_directories(UserProfiles());
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        // The profile's name is the file's stem, so "Taken.prs" yields a profile named "Taken".
        profile.name = fs::path(file).stem().string();
        // The same lift goes onto the mid spectrum and onto each spectrum set's mid values; with A
        // at 0.0 and B at 6.0, a 50/50 mix differs from both inputs.
        for (double& v : profile.midSpectrum)
        {
            v += lift;
        }
        for (SpectrumSet& set : profile.spectrumSets)
        {
            for (double& v : set.mid)
            {
                v += lift;
            }
        }
        const fs::path path = UserProfiles() / file;
        WriteReferenceProfile(FsPathToWide(path), profile);
        return path;
    }

    // Writes `audio` as a 16-bit WAV into the temporary folder rather than the profiles folder, so
    // the track never appears in the profile listings that some tests compare.
    fs::path WriteTrack(const std::string& file, const AudioBuffer& audio) const
    {
        const fs::path path = folders.temp / file;
        WriteWavFile(FsPathToWide(path), audio, 16);
        return path;
    }

    // Makes `path` the document's active profile; because ASSERT_TRUE only leaves this void helper
    // on failure, the error text from SetReferenceProfile is streamed into the failure message for
    // the log.
    void Activate(const fs::path& path)
    {
        CString error;
        ASSERT_TRUE(doc->SetReferenceProfile(WideToUtf8(FsPathToWide(path)), error))
            << error.GetString();
    }

    // SendMessage returns only after the view has handled the action, so the record on this stack
    // frame stays valid throughout and a test can check the results on its next line.
    void Creator(int action)
    {
        ProfileCreatorActionRecord record;
        record.action = action;
        view->SendMessage(WMU_PROFILE_CREATOR_ACTION, 0, reinterpret_cast<LPARAM>(&record));
    }
    // The same pattern for the editor; the tests below show action 0 as a live edit, 1 as Apply, 2
    // as Save and 3 as Cancel.
    void Editor(int action)
    {
        ProfileEditorAction record;
        record.action = action;
        view->SendMessage(WMU_PROFILE_EDITOR_ACTION, 0, reinterpret_cast<LPARAM>(&record));
    }
    // Sets the creator page's target path, then runs Analyze; an empty path is used below to show
    // that nothing happens without a target.
    void Analyze(const fs::path& target)
    {
        view->profileCreatorPage.targetPath = FsPathToWide(target).c_str();
        Creator(kProfileCreatorAnalyze);
    }

    // Answers the next file-and-comment dialog; `proposed` receives the name
    // it offered.
    void AnswerSaveDialog(const std::wstring& name, const std::wstring& comment, bool includeAudio,
                          std::wstring* proposed = nullptr, bool ok = true)
    {
        // The lambda waits in `drives` and runs against the next dialog the view opens. It
        // captures by value so the strings outlive this call, but `proposed` is a copied pointer,
        // so the string it points at must live until the dialog appears. It reads the offered name
        // before overwriting it, then presses OK or Cancel.
        drives.push_back(
            [=](HWND h)
            {
                if (proposed != nullptr)
                {
                    *proposed = TextOf(h, kNameField);
                }
                ::SetDlgItemTextW(h, kNameField, name.c_str());
                ::SetDlgItemTextW(h, kCommentField, comment.c_str());
                ::SendMessageW(::GetDlgItem(h, kIncludeAudioNameBox), BM_SETCHECK,
                               includeAudio ? BST_CHECKED : BST_UNCHECKED, 0);
                Command(h, ok ? IDOK : IDCANCEL);
            });
    }

    // Only the two input paths are set; mixPosition, nameText and commentText keep whatever the
    // CMixProfileDlg constructor gave them unless a test sets them.
    static void ChooseMixInputs(CMixProfileDlg& mixer, const fs::path& a, const fs::path& b)
    {
        mixer.profilePathA = FsPathToWide(a).c_str();
        mixer.profilePathB = FsPathToWide(b).c_str();
    }

    std::string ActiveProfile() const { return doc->loadedProfilePath; }
    // Both conditions are needed because the path string alone does not say whether a profile is
    // loaded; a trial-named path with profileLoaded false counts as not active.
    bool TrialIsActive() const
    {
        return IsTrialProfileName(Utf8ToWide(doc->loadedProfilePath)) && doc->profileLoaded;
    }
};

// ---------------------------------------------------------------- creator

TEST_F(ProfileActionsTest, AnalyzeWritesTheTrialRepaintingTheProcessingPageAsItGoes)
{
    // A longer track than the other tests use, so the analysis asks its cancel question often
    // enough for the per-report checks below.
    const fs::path track = WriteTrack("reference.wav", GeneratedTrack(44100, 20.0));
    const std::string before = ActiveProfile();

    // The analysis copies the document's request, so its cancel question is
    // asked before every report: it sees the page as the last report left it.
    struct Seen
    {
        std::wstring title;
        std::wstring status;
        double progress;
        bool cancelShown;
        bool painted;
        bool inSlot;
    };
    std::vector<Seen> seen;
    // The cancel callback is used as a probe. Each time the analysis asks it, it records the
    // processing page's title, status text, progress, cancel-button state, whether the window has
    // nothing left to paint (GetUpdateRect returns zero for an empty update region), and whether
    // the page sits in the transport slot. It returns false so the analysis carries on.
    doc->request.cancel = [&]
    {
        CProcessingViewportWnd& page = view->processingPage;
        RECT dirty{};
        seen.push_back({page.title, page.statusText, page.progress, page.cancelShown,
                        !::GetUpdateRect(page.GetSafeHwnd(), &dirty, FALSE),
                        Shows(kTransportSlot, page)});
        return false;
    };
    Analyze(track);

    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : WideToUtf8(boxes[0].text));
    // At least four samples, so the progress and stage checks compare more than a start and an
    // end.
    ASSERT_GE(seen.size(), 4u);
    std::set<std::wstring> stages;
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].title, L"Analyzing Profile");
        EXPECT_FALSE(seen[i].cancelShown);
        EXPECT_TRUE(seen[i].painted) << "the page waits for a paint the busy thread never does";
        EXPECT_TRUE(seen[i].inSlot);
        if (i > 0)
        {
            // Progress may stay level from one report to the next but never moves back.
            EXPECT_GE(seen[i].progress, seen[i - 1].progress);
        }
        stages.insert(seen[i].status);
    }
    // The first report reads "Preparing", and at least three different stage texts are seen over
    // the run.
    EXPECT_EQ(seen.front().status, L"Preparing");
    EXPECT_GE(stages.size(), 3u) << "the stage texts reach the page";

    // On success the trial exists and is active, the restore path names the profile from before,
    // and the creator's inspector holds the new profile.
    EXPECT_TRUE(fs::exists(Trial()));
    EXPECT_TRUE(TrialIsActive());
    EXPECT_EQ(view->creatorRestoreProfile, before);
    EXPECT_TRUE(view->profileCreatorPage.analyzed);
    EXPECT_TRUE(view->profileCreatorPage.GetInspector().hasProfile);
    EXPECT_TRUE(Shows(kTransportSlot, view->transportPage)) << "the transport returns";
    // The cancel button was hidden for the whole analysis (see the cancelShown checks above) and
    // is shown again once it ends.
    EXPECT_TRUE(view->processingPage.cancelShown) << "the next export can be cancelled again";

    // Renders the whole view with the creator page showing into the test output folder so a person
    // can look at it; nothing compares the picture.
    view->library.ShowProfileCreator();
    const fs::path png = fs::path(BRVL_TEST_OUTPUT_DIR) / "profile_creator_analysed.png";
    ASSERT_TRUE(RenderWindowToPng(view->GetSafeHwnd(), png));
    std::cout << "picture: " << png << "\n";
}

TEST_F(ProfileActionsTest, AFailedAnalysisSaysWhyAndBringsTheTransportBack)
{
    // Three targets that cannot be analysed: five seconds of silence at 44100 Hz, a text file with
    // a .wav name, and a path that does not exist.
    const fs::path silent =
        WriteTrack("silent.wav", monitoring_test::MakeAudio(
                                     44100, 44100 * 5, [](std::size_t) { return 0.0; },
                                     [](std::size_t) { return 0.0; }));
    const fs::path text = folders.temp / "notes.wav";
    std::ofstream(text) << "not audio at all";
    const std::string before = ActiveProfile();

    for (const fs::path& target : {silent, text, folders.temp / "missing.wav"})
    {
        SCOPED_TRACE(target.filename().string());
        boxes.clear();
        Analyze(target);
        // Each failure raises exactly one error box; rfind(prefix, 0) == 0 checks that its text
        // starts with the prefix.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(L"Profile analysis failed:\n", 0), 0u);
        EXPECT_TRUE(boxes[0].flags & MB_ICONERROR);
        EXPECT_TRUE(Shows(kTransportSlot, view->transportPage));
        EXPECT_EQ(ActiveProfile(), before);
        EXPECT_FALSE(view->profileCreatorPage.analyzed);
        // A failed analysis activates nothing, so there is no profile to go back to and the
        // restore field stays empty.
        EXPECT_TRUE(view->creatorRestoreProfile.empty());
    }

    boxes.clear();
    // With an empty target the action ends before showing any box.
    Analyze(fs::path());
    EXPECT_TRUE(boxes.empty()) << "no target, no action";
}

TEST_F(ProfileActionsTest, CancelAfterTwoAnalysesReturnsToTheProfileBeforeTheFirst)
{
    const fs::path track = WriteTrack("reference.wav", GeneratedTrack(44100, 3.0));
    // Bright is activated first so the remembered profile is distinct from the Balanced profile
    // the view starts with.
    Activate(folders.program / "profiles" / "Bright.prs");
    Analyze(track);
    ASSERT_TRUE(TrialIsActive());
    // The second analysis starts while the first one's trial is active; the restore path must
    // still name Bright.
    Analyze(track);
    ASSERT_TRUE(boxes.empty());
    EXPECT_EQ(view->creatorRestoreProfile, FactoryPath("Bright.prs"))
        << "the trial itself is never the profile to go back to";

    view->library.ShowProfileCreator();
    Creator(kProfileCreatorCancel);
    EXPECT_EQ(ActiveProfile(), FactoryPath("Bright.prs"));
    EXPECT_TRUE(view->creatorRestoreProfile.empty());
    EXPECT_TRUE(Shows(kPageSlot, *view->library.pageWindow));
    EXPECT_TRUE(fs::exists(Trial())) << "the trial stays on disk";

    // Analysing while the editor's trial is active remembers nothing: the
    // trial is no profile to go back to.
    ASSERT_TRUE(view->profileEditorPage.LoadProfile(
        FsPathToWide(folders.program / "profiles" / "Balanced.prs")));
    // Editor(0) writes and activates the editor's trial, so the analysis that follows starts from
    // a trial and records no restore path.
    Editor(0);
    ASSERT_TRUE(TrialIsActive());
    Analyze(track);
    EXPECT_TRUE(view->creatorRestoreProfile.empty());
}

// The creator's analysis, its save and its cancel each change the active
// profile: the profile pill names it, the profile page the creator goes back
// to shows it, and the preview rendered through the profile before is gone
// from every page that showed it.
TEST_F(ProfileActionsTest, EveryPageFollowsTheProfileTheCreatorMakesActive)
{
    const fs::path reference = WriteTrack("reference.wav", GeneratedTrack(44100, 3.0));
    // Loads a 3-second track with the waveform view spanning all of it, and makes the profile page
    // the one the creator returns to.
    LoadTrack(GeneratedTrack(44100, 3.0));
    view->waveformStrip.viewStart = 0.0;
    view->waveformStrip.viewEnd = 3.0;
    view->library.pageWindow = &view->profilePage;
    const fs::path saved = UserProfiles() / "Mine.prs";
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::wstring pill;
    };
    // Pill texts: the trial's stem after each analysis, the saved name after the save, and "Mine"
    // again after Cancel, because the save made Mine the profile active before the second
    // analysis.
    const Step steps[] = {
        {"analysed", [&] { Analyze(reference); }, L"Unsaved_Profile"},
        {"saved",
         [&]
         {
             AnswerSaveDialog(L"Mine", L"", false);
             Creator(kProfileCreatorSave);
         },
         L"Mine"},
        {"analysed again", [&] { Analyze(reference); }, L"Unsaved_Profile"},
        {"cancelled", [&] { Creator(kProfileCreatorCancel); }, L"Mine"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // A valid preview covering all 3 seconds is installed and published with PreviewChanged
        // before each step, so the empty checks after the step show that the step itself dropped
        // it.
        view->processing.previewBuffer = GeneratedTrack(44100, 3.0);
        view->processing.previewValid = true;
        view->processing.previewRangeStart = 0.0;
        view->processing.previewRangeEnd = 3.0;
        view->PreviewChanged();
        // Confirms that the preview reached the codex page, so the later empty check on that page
        // means something.
        ASSERT_FALSE(view->codexPage.processedAudio->samples.empty());
        view->library.ShowProfileCreator();

        step.act();

        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(view->realmBar.profilePill.valueText, step.pill);
        EXPECT_TRUE(view->codexPage.processedAudio->samples.empty());
        EXPECT_TRUE(view->maesterPage.previewResult.samples.empty());
    }
    // After the final Cancel the creator hands back to the profile page, which shows Mine.prs, the
    // profile it went back to.
    EXPECT_TRUE(Shows(kPageSlot, view->profilePage));
    EXPECT_EQ(view->profilePage.profilePath.Str(), FsPathToWide(saved));
}

// The profile page shows the active profile whenever it comes back: after
// the LORE list is opened and closed, after a pick of the profile already
// active, and after an analysis in the creator opened from the page.
TEST_F(ProfileActionsTest, TheProfilePageShowsTheActiveProfileWhenItComesBack)
{
    // Clicking the profile pill puts the realm panel in the page slot, and the cancel message
    // closes it; the slot should then hold the profile page again. An ASSERT here ends only this
    // lambda.
    const auto openAndCloseTheProfileList = [&]
    {
        RealmPillClick click;
        click.zone = 0;
        click.controlId = static_cast<int>(kProfilePillId);
        view->SendMessage(WMU_REALM_PILL_CLICKED, 0, reinterpret_cast<LPARAM>(&click));
        ASSERT_TRUE(Shows(kPageSlot, view->realmPanel));
        view->SendMessage(WMU_REALM_PANEL_CANCEL, 0, 0);
    };
    const auto pageShows = [&](const std::string& name, const std::wstring& path)
    {
        EXPECT_TRUE(Shows(kPageSlot, view->profilePage));
        EXPECT_TRUE(view->profilePage.hasProfile);
        EXPECT_EQ(view->profilePage.profile.name, name);
        EXPECT_EQ(view->profilePage.profilePath.Str(), path);
    };

    // The profile active from the start, picked again.
    const fs::path balanced = folders.program / "profiles" / "Balanced.prs";
    // Balanced is already active at start, so this picks the active profile again and the page
    // must still show it.
    Pick(kProfilePillId, balanced);
    pageShows("Balanced", FsPathToWide(balanced));

    const fs::path bright = folders.program / "profiles" / "Bright.prs";
    Pick(kProfilePillId, bright);
    pageShows("Bright", FsPathToWide(bright));

    const fs::path reference = WriteTrack("reference.wav", GeneratedTrack(44100, 3.0));
    view->library.ShowProfileCreator();
    Analyze(reference);
    ASSERT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
    openAndCloseTheProfileList();
    EXPECT_EQ(view->realmBar.profilePill.valueText, L"Unsaved_Profile");
    // The page shows the trial, whose profile is named "Preview", while the pill shows the file
    // stem "Unsaved_Profile".
    pageShows("Preview", FsPathToWide(Trial()));
}

TEST_F(ProfileActionsTest, SaveProfileStoresTheAnalysisWithOrWithoutTheTrackName)
{
    // A track name with a space shows that the dialog offers the stem "My Song" as it stands.
    const fs::path track = WriteTrack("My Song.wav", GeneratedTrack(44100, 3.0));
    Analyze(track);
    ASSERT_TRUE(boxes.empty());

    struct Case
    {
        std::wstring name;
        bool includeAudio;
        fs::path file;
    };
    // The second case types a name that already ends in ".prs", and the file written is still
    // "With.prs".
    for (const Case& c : {Case{L"Without", false, UserProfiles() / "Without.prs"},
                          Case{L"With.prs", true, UserProfiles() / "With.prs"}})
    {
        SCOPED_TRACE(c.file.filename().string());
        view->library.ShowProfileCreator();
        std::wstring proposed;
        // The comment contains CRLF, so the check below shows the line break is stored exactly as
        // typed.
        AnswerSaveDialog(c.name, L"warm\r\nand wide", c.includeAudio, &proposed);
        Creator(kProfileCreatorSave);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(proposed, L"My Song");
        ASSERT_TRUE(fs::exists(c.file));
        const ReferenceProfile saved = ReadReferenceProfile(FsPathToWide(c.file));
        if (c.includeAudio)
        {
            EXPECT_EQ(saved.sourceFileName, "My Song.wav");
            EXPECT_FALSE(saved.sourcePath.empty());
        }
        else
        {
            EXPECT_TRUE(saved.sourceFileName.empty());
            EXPECT_TRUE(saved.sourcePath.empty());
        }
        EXPECT_EQ(GetLibraryComment(FsPathToWide(c.file)), "warm\r\nand wide");
        EXPECT_EQ(ActiveProfile(), WideToUtf8(FsPathToWide(c.file)));
        // After a save there is nothing to go back to, so the restore path is empty; the creator
        // closes but keeps its analysis, and the trial stays on disk.
        EXPECT_TRUE(view->creatorRestoreProfile.empty());
        EXPECT_TRUE(view->profileCreatorPage.analyzed);
        EXPECT_FALSE(Shows(kPageSlot, view->profileCreatorPage)) << "the creator closes";
        EXPECT_TRUE(fs::exists(Trial()));
    }
}

TEST_F(ProfileActionsTest, SaveProfileOverAnExistingFileAsksAndNoWritesNothing)
{
    const fs::path track = WriteTrack("reference.wav", GeneratedTrack(44100, 3.0));
    Analyze(track);
    // Taken.prs is written after the analysis, so the creator's trial stays active and the
    // existing file is only a name in the way.
    const fs::path existing = WriteUserProfile("Taken.prs");
    const std::string bytes = FileBytes(existing);
    const std::string before = ActiveProfile();
    view->library.ShowProfileCreator();

    AnswerSaveDialog(L"Taken", L"", true);
    // `answers` supplies the replies to the next message boxes; IDNO declines the overwrite.
    answers = {IDNO};
    // As the page leaves itself when it asks.
    view->profileCreatorPage.GetInspector().ClearProfile();
    view->profileCreatorPage.SetAnalyzed(false);
    Creator(kProfileCreatorSave);
    ASSERT_EQ(boxes.size(), 1u);
    // The creator's question names the full path of the existing file.
    EXPECT_EQ(boxes[0].text, FsPathToWide(existing) + L" already exists.\nOverwrite it?");
    EXPECT_EQ(boxes[0].flags & (MB_YESNO | MB_ICONQUESTION), UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(FileBytes(existing), bytes);
    EXPECT_EQ(ActiveProfile(), before);
    EXPECT_TRUE(Shows(kPageSlot, view->profileCreatorPage)) << "the creator stays open";
    EXPECT_TRUE(view->profileCreatorPage.analyzed) << "and shows the analysis again";
    // A declined overwrite keeps the restore path, so Cancel can still go back.
    EXPECT_FALSE(view->creatorRestoreProfile.empty());

    // Cancel in the dialog: nothing written, nothing asked.
    boxes.clear();
    // The last argument false presses Cancel in the save dialog.
    AnswerSaveDialog(L"Other", L"", true, nullptr, false);
    Creator(kProfileCreatorSave);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists(UserProfiles() / "Other.prs"));
    EXPECT_EQ(ActiveProfile(), before);
}

// Replacing a saved profile goes through a new file renamed over it: a disk
// that fills up or cannot flush the bytes leaves the old profile readable,
// and the box says why.
struct DiskFailure
{
    // A label for SCOPED_TRACE.
    const char* what;
    bool full; // else the file cannot be flushed
    // Only the message() text of this code is compared with the box, inside WriteFailureText.
    std::error_code cause;
};

// One full-disk case and one flush case; FailingDisk turns each into an injected fault.
const DiskFailure kDiskFailures[] = {
    {"a full disk", true, std::make_error_code(std::errc::file_too_large)},
    {"a failed flush", false, std::make_error_code(std::errc::io_error)},
};

// The failure for the lifetime of the object.
class FailingDisk
{
public:
    // Only one injector is armed, a FileSizeLimit built with 1024 for a full disk or a
    // FileFlushFailure otherwise, and it is kept in its optional member.
    explicit FailingDisk(const DiskFailure& failure)
    {
        if (failure.full)
        {
            m_full.emplace(1024);
        }
        else
        {
            m_flush.emplace();
        }
    }

private:
    std::optional<FileSizeLimit> m_full;
    std::optional<FileFlushFailure> m_flush;
};

// The expected error text for a failed profile write: the fixed prefix, the target path, ": ",
// then cause.message().
std::wstring WriteFailureText(const fs::path& target, const std::error_code& cause)
{
    return L"Failed while writing profile: " + FsPathToWide(target) + L": " +
           Utf8ToWide(cause.message());
}

TEST_F(ProfileActionsTest, AFailedSaveProfileOverAnExistingOneKeepsItAndSaysWhy)
{
    Analyze(WriteTrack("reference.wav", GeneratedTrack(44100, 3.0)));
    ASSERT_TRUE(boxes.empty());
    const fs::path existing = WriteUserProfile("Taken.prs");
    // A comment on the existing file, so the test can show that a failed replacement also leaves
    // the comment alone.
    SetLibraryComment(FsPathToWide(existing), L"the old one");
    const std::string bytes = FileBytes(existing);
    const std::string before = ActiveProfile();

    for (const DiskFailure& failure : kDiskFailures)
    {
        for (const bool includeAudio : {true, false})
        {
            SCOPED_TRACE(std::string(failure.what) + (includeAudio ? " with" : " without"));
            view->library.ShowProfileCreator();
            boxes.clear();
            AnswerSaveDialog(L"Taken", L"new comment", includeAudio);
            // IDYES answers the overwrite question, so the write is attempted and runs into the
            // fault; the two boxes expected are that question and then the error.
            answers = {IDYES};
            {
                // The inner block limits the fault to this one save, so the checks after it run on
                // a working disk.
                const FailingDisk failing(failure);
                Creator(kProfileCreatorSave);
            }
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].text,
                      L"Saving profile failed:\n" + WriteFailureText(existing, failure.cause));
            EXPECT_TRUE(boxes[1].flags & MB_ICONERROR);
            EXPECT_EQ(FileBytes(existing), bytes);
            EXPECT_NO_THROW(ReadReferenceProfile(FsPathToWide(existing)));
            EXPECT_EQ(GetLibraryComment(FsPathToWide(existing)), "the old one");
            EXPECT_EQ(ActiveProfile(), before);
            EXPECT_TRUE(Shows(kPageSlot, view->profileCreatorPage)) << "the creator stays open";
            EXPECT_FALSE(view->creatorRestoreProfile.empty());
        }
    }
    // After four failed replacements, the folder listing shows that no extra file was left: only
    // the existing profile, the trial, and meta.json, which SetLibraryComment uses.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(UserProfiles()))
    {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"Taken.prs", "Unsaved_Profile.prs", "meta.json"}))
        << "no temporary file is left behind";
}

TEST_F(ProfileActionsTest, SaveProfileBeforeAnyAnalysisAsksForOne)
{
    // No analysis has run in this test, so the save stops at an information box.
    Creator(kProfileCreatorSave);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Analyze a target audio file first.");
    EXPECT_TRUE(boxes[0].flags & MB_ICONINFORMATION);
}

// A name that would leave the folder, hide in it, or land on the trial file
// is refused in all three saves, and nothing is written.
TEST_F(ProfileActionsTest, UnusableProfileNamesAreRefusedInEverySave)
{
    // B is lifted by 3.0 so that mixing A and B writes a trial unlike either input.
    const fs::path track = WriteTrack("reference.wav", GeneratedTrack(44100, 3.0));
    Analyze(track);
    const fs::path a = WriteUserProfile("A.prs");
    const fs::path b = WriteUserProfile("B.prs", 3.0);
    // Every path under the documents folder is collected recursively, so a name that escapes into
    // a parent folder or a subfolder still shows up as a change.
    const auto listing = [this]
    {
        std::set<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folders.temp / "docs"))
        {
            files.insert(entry.path());
        }
        return files;
    };

    struct Case
    {
        std::wstring name;
        const wchar_t* refusal;
    };
    const std::wstring trialRefusal =
        L"\"Unsaved_Profile\" is the name of the preview profile. Enter another name.";
    // The first five break the library naming rule: leaving the folder, naming a subfolder, blank,
    // the parent name, and a colon. The last two name the trial, in any case and with or without
    // the extension.
    const std::vector<Case> cases = {{L"../Escaped", kLibraryNameRefusal},
                                     {L"sub/Name", kLibraryNameRefusal},
                                     {L"  ", kLibraryNameRefusal},
                                     {L"..", kLibraryNameRefusal},
                                     {L"Bad:Name", kLibraryNameRefusal},
                                     {L"Unsaved_Profile", trialRefusal.c_str()},
                                     {L"unsaved_profile.PRS", trialRefusal.c_str()}};

    for (const Case& c : cases)
    {
        SCOPED_TRACE(WideToUtf8(c.name));
        // The creator.
        Analyze(track);
        const std::string before = ActiveProfile();
        // The trial's bytes are kept too, because a refused save must not rewrite the trial
        // either.
        std::string trialBytes = FileBytes(Trial());
        auto files = listing();
        boxes.clear();
        AnswerSaveDialog(c.name, L"comment", true);
        Creator(kProfileCreatorSave);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.refusal);
        EXPECT_EQ(listing(), files);
        EXPECT_EQ(FileBytes(Trial()), trialBytes);
        EXPECT_EQ(ActiveProfile(), before);

        // The editor.
        ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(a)));
        // Editor(0) writes the editor's trial first, so the bytes taken next are what a refused
        // editor save must leave unchanged.
        Editor(0);
        trialBytes = FileBytes(Trial());
        files = listing();
        boxes.clear();
        AnswerSaveDialog(c.name, L"comment", true);
        Editor(2);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.refusal);
        EXPECT_EQ(listing(), files);
        EXPECT_EQ(FileBytes(Trial()), trialBytes);

        // The mixer.
        CMixProfileDlg mixer(view);
        ChooseMixInputs(mixer, a, b);
        // The mixer has no dialog: its save takes the name from nameText and needs a Mix to have
        // run first.
        ASSERT_TRUE(view->MixProfilesForPreview(mixer));
        trialBytes = FileBytes(Trial());
        files = listing();
        boxes.clear();
        mixer.nameText = c.name.c_str();
        EXPECT_FALSE(view->SaveMergedProfile(mixer));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.refusal);
        EXPECT_EQ(listing(), files);
        // Brings back the profile from before the mix and empties the mixer's restore path for the
        // next round.
        view->RestoreProfileAfterMix();
    }

    // nameText is never set on this mixer, so its save is refused for an empty name rather than by
    // the naming rule.
    CMixProfileDlg mixer(view);
    ChooseMixInputs(mixer, a, b);
    ASSERT_TRUE(view->MixProfilesForPreview(mixer));
    boxes.clear();
    EXPECT_FALSE(view->SaveMergedProfile(mixer));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Enter a file name for the merged profile.");
}

// ---------------------------------------------------------------- editor

TEST_F(ProfileActionsTest, ALiveEditWritesAndActivatesTheTrialWithoutTouchingTheProfilePage)
{
    const fs::path warm = WriteUserProfile("Warm.prs");
    ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(warm)));
    // Changing one field makes the edited profile differ from the file; BuildEditedProfile yields
    // the profile a live edit should write.
    view->profileEditorPage.workingProfile.referenceMatchRms = 0.125;
    ReferenceProfile expected;
    ASSERT_TRUE(view->profileEditorPage.BuildEditedProfile(expected));
    // Kept so the test can show that a live edit leaves the profile page on its old path.
    const std::wstring pageBefore = std::wstring(view->profilePage.profilePath.GetString());

    Editor(0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(TrialIsActive());
    EXPECT_EQ(ReadReferenceProfile(FsPathToWide(Trial())), expected);
    EXPECT_EQ(std::wstring(view->profilePage.profilePath.GetString()), pageBefore);

    // Apply writes the working profile and shows it on the profile page.
    Editor(1);
    EXPECT_TRUE(boxes.empty());
    // Apply writes workingProfile itself, and after it the profile page names the trial.
    EXPECT_EQ(ReadReferenceProfile(FsPathToWide(Trial())), view->profileEditorPage.workingProfile);
    EXPECT_EQ(std::wstring(view->profilePage.profilePath.GetString()), FsPathToWide(Trial()));

    // Without a profile on the page, neither does anything.
    view->profileEditorPage.ClearProfile();
    fs::remove(Trial());
    Editor(0);
    Editor(1);
    EXPECT_FALSE(fs::exists(Trial()));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProfileActionsTest, EditorSaveProposesTheNextFreeNumberedName)
{
    struct Case
    {
        const char* file;
        std::vector<const char*> existing;
        const wchar_t* proposal;
    };
    // The offer is the stem with the first free two-digit number: Warm gives Warm_01; with Warm_01
    // taken it gives Warm_02; from Warm_07, with only Warm_02 present, it gives Warm_01, so an
    // existing numeric suffix is dropped before counting.
    for (const Case& c :
         {Case{"Warm.prs", {}, L"Warm_01"}, Case{"Warm.prs", {"Warm_01.prs"}, L"Warm_02"},
          Case{"Warm_07.prs", {"Warm_02.prs"}, L"Warm_01"}})
    {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.existing.size()));
        // The folder is emptied between cases so files from an earlier case cannot take numbers.
        fs::remove_all(UserProfiles());
        for (const char* name : c.existing)
        {
            WriteUserProfile(name);
        }
        const fs::path source = WriteUserProfile(c.file);
        ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(source)));
        std::wstring proposed;
        // Cancel is pressed after reading the offer, so nothing is saved.
        AnswerSaveDialog(L"", L"", true, &proposed, false);
        Editor(2);
        EXPECT_EQ(proposed, c.proposal);
        EXPECT_TRUE(fs::exists(Trial())) << "the trial is written before the question";
    }
}

TEST_F(ProfileActionsTest, EditorSaveAsksBeforeReplacingAndCancelReturnsToTheProfileBefore)
{
    Activate(folders.program / "profiles" / "Bright.prs");
    const fs::path warm = WriteUserProfile("Warm.prs");
    const fs::path existing = WriteUserProfile("Kept.prs", 5.0);
    // Request 1 is sent first to show that it does not open the editor.
    OpenProfileEditorRecord open;
    open.request = 1;
    view->SendMessage(WMU_OPEN_PROFILE_EDITOR, 0, reinterpret_cast<LPARAM>(&open));
    EXPECT_FALSE(Shows(kPageSlot, view->profileEditorPage)) << "only request 0 opens the editor";
    open.request = 0;
    view->SendMessage(WMU_OPEN_PROFILE_EDITOR, 0, reinterpret_cast<LPARAM>(&open));
    ASSERT_TRUE(Shows(kPageSlot, view->profileEditorPage));
    ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(warm)));
    view->profileEditorPage.workingProfile.referenceMatchRms = 0.125;
    Editor(0);
    ASSERT_TRUE(TrialIsActive());
    // A second live edit while the trial is active; the restore path recorded by the first must
    // still be Bright.
    Editor(0);

    // Cancel brings the profile from before back and shows it.
    Editor(3);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ActiveProfile(), FactoryPath("Bright.prs"));
    EXPECT_TRUE(view->editorRestoreProfile.empty());
    EXPECT_TRUE(Shows(kPageSlot, view->profilePage));
    EXPECT_EQ(std::wstring(view->profilePage.profilePath.GetString()),
              FsPathToWide(folders.program / "profiles" / "Bright.prs"));

    // Save over an existing file asks first, as every other save does; No
    // keeps the file and its library comment.
    ASSERT_TRUE(SetLibraryComment(FsPathToWide(existing), L"mastered for vinyl"));
    const std::string keptBytes = FileBytes(existing);
    // Cancel emptied the restore path; setting it again lets the later save show that a successful
    // save empties it.
    view->editorRestoreProfile = FactoryPath("Bright.prs");
    ReferenceProfile expected;
    ASSERT_TRUE(view->profileEditorPage.BuildEditedProfile(expected));
    AnswerSaveDialog(L"Kept", L"", false);
    answers = {IDNO};
    Editor(2);
    ASSERT_EQ(boxes.size(), 1u);
    // Unlike the creator's question, the editor's names only the file name, in quotes, followed by
    // a blank line.
    EXPECT_EQ(boxes[0].text, L"Profile \"Kept.prs\" already exists.\n\nOverwrite it?");
    EXPECT_EQ(boxes[0].flags & (MB_YESNO | MB_ICONQUESTION), UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(FileBytes(existing), keptBytes);
    EXPECT_EQ(GetLibraryComment(FsPathToWide(existing)), "mastered for vinyl");

    // Yes with no comment typed replaces the profile and keeps its comment.
    boxes.clear();
    // Yes with an empty comment field replaces the profile but keeps its stored comment.
    AnswerSaveDialog(L"Kept", L"", false);
    answers = {IDYES};
    Editor(2);
    ASSERT_EQ(boxes.size(), 1u);
    ReferenceProfile saved = ReadReferenceProfile(FsPathToWide(existing));
    // The dialog was answered with the include box cleared, so the expected profile drops its
    // source path and file name before comparing.
    expected.sourcePath.clear();
    expected.sourceFileName.clear();
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(GetLibraryComment(FsPathToWide(existing)), "mastered for vinyl");

    // A typed comment replaces the old one.
    boxes.clear();
    AnswerSaveDialog(L"Kept", L"edited", false);
    answers = {IDYES};
    Editor(2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(GetLibraryComment(FsPathToWide(existing)), "edited");
    // After a successful save the saved file is active, the restore path is empty, and the profile
    // page shows.
    EXPECT_EQ(ActiveProfile(), WideToUtf8(FsPathToWide(existing)));
    EXPECT_TRUE(view->editorRestoreProfile.empty());
    EXPECT_TRUE(Shows(kPageSlot, view->profilePage));

    // Without a profile on the page there is nothing to save.
    boxes.clear();
    view->profileEditorPage.ClearProfile();
    Editor(2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Load a reference profile before saving edited changes.");
}

TEST_F(ProfileActionsTest, EditorSaveWithEveryNumberTakenOffersTheStemAndAsks)
{
    const fs::path warm = WriteUserProfile("Warm.prs");
    // Fills every numbered name from Warm_01 to Warm_999 with one byte each; only the names
    // matter.
    for (int i = 1; i <= 999; ++i)
    {
        char name[32];
        // %02d pads to two digits, so 7 gives "Warm_07" and 100 gives "Warm_100".
        std::snprintf(name, sizeof(name), "Warm_%02d.prs", i);
        std::ofstream(UserProfiles() / name) << "x";
    }
    const std::string bytes = FileBytes(warm);
    ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(warm)));
    view->profileEditorPage.workingProfile.referenceMatchRms = 0.125;

    std::wstring proposed;
    AnswerSaveDialog(L"Warm", L"", true, &proposed);
    answers = {IDNO};
    Editor(2);
    // With no numbered name free, the offer falls back to the stem itself, which exists, so the
    // save asks about overwriting.
    EXPECT_EQ(proposed, L"Warm");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"Profile"), std::wstring::npos);
    EXPECT_TRUE(boxes[0].flags & MB_YESNO);
    EXPECT_EQ(FileBytes(warm), bytes) << "No keeps the file";

    boxes.clear();
    AnswerSaveDialog(L"Warm", L"", true);
    answers = {IDYES};
    Editor(2);
    // The single box is the overwrite question; after Yes the file's bytes change and Warm.prs
    // becomes active.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(FileBytes(warm), bytes);
    EXPECT_EQ(ActiveProfile(), WideToUtf8(FsPathToWide(warm)));
}

TEST_F(ProfileActionsTest, EditorSaveReportsANameTheFileSystemCannotTest)
{
    const fs::path warm = WriteUserProfile("Warm.prs");
    ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(warm)));
    // A stem too long for any file name: the test for a free name fails.
    view->profileEditorPage.profilePath = L"/elsewhere/" + std::wstring(300, L'w') + L".prs";
    Editor(2);
    ASSERT_EQ(boxes.size(), 1u);
    // The error box carries the editor's save-failure prefix.
    EXPECT_EQ(boxes[0].text.rfind(L"Saving edited profile failed:\n", 0), 0u);
    EXPECT_TRUE(boxes[0].flags & MB_ICONERROR);
}

TEST_F(ProfileActionsTest, AProfilesFolderThatIsAFileFailsEveryWriteCleanly)
{
    const fs::path warm = folders.program / "profiles" / "Balanced.prs";
    // Only the parent folder is created, then a plain file is written where the profiles folder
    // belongs, so every write into it fails.
    fs::create_directories(UserProfiles().parent_path());
    std::ofstream(UserProfiles()) << "a file, not a folder";
    const std::string before = ActiveProfile();
    ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(warm)));

    // Live edit, Apply and Save each raise one error box, in that order, each with its own prefix;
    // Save fails while writing the trial it prepares before asking.
    Editor(0);
    Editor(1);
    Editor(2);
    const std::vector<std::wstring> starts = {L"Preview profile update failed:\n",
                                              L"Applying profile edits failed:\n",
                                              L"Preparing the unsaved profile failed:\n"};
    ASSERT_EQ(boxes.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i)
    {
        EXPECT_EQ(boxes[i].text.rfind(starts[i], 0), 0u) << WideToUtf8(boxes[i].text);
    }
    EXPECT_EQ(ActiveProfile(), before);

    boxes.clear();
    // The creator's analysis fails the same way, and the transport comes back.
    Analyze(WriteTrack("reference.wav", GeneratedTrack(44100, 3.0)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(L"Profile analysis failed:\n", 0), 0u);
    EXPECT_TRUE(Shows(kTransportSlot, view->transportPage));
    EXPECT_EQ(ActiveProfile(), before);

    CMixProfileDlg mixer(view);
    mixer.profilePathA = FsPathToWide(folders.program / "profiles" / "Balanced.prs").c_str();
    mixer.profilePathB = FsPathToWide(folders.program / "profiles" / "Bright.prs").c_str();
    mixer.nameText = L"Blend";
    boxes.clear();
    // The mix fails, so the save after it finds no preview to save and says so; no restore path is
    // recorded.
    EXPECT_FALSE(view->MixProfilesForPreview(mixer));
    EXPECT_FALSE(view->SaveMergedProfile(mixer));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind(L"Failed to mix profiles:\n", 0), 0u);
    EXPECT_EQ(boxes[1].text, L"Mix the profiles first so there is a preview profile to save.");
    EXPECT_TRUE(view->mixRestoreProfile.empty());
    EXPECT_EQ(ActiveProfile(), before);
}

// The same view with its player running, from the kit's PlayingViewTest.
class PlayingProfileActionsTest : public PlayingViewTest
{
};

TEST_F(PlayingProfileActionsTest, ALiveEditWhilePlayingRendersAndHoldsTheEditorButtons)
{
    // Starts playback and waits for the first render, so the live edit below arrives while
    // playing.
    Transport(kTransportPlay);
    ASSERT_TRUE(WaitForRender());
    ASSERT_TRUE(view->monitor.player.IsPlaying());

    const fs::path balanced = folders.program / "profiles" / "Balanced.prs";
    ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(balanced)));
    // Puts the editor into the page slot directly instead of through the open-editor message.
    view->layout.ShowWindowInSlot(kPageSlot, view->profileEditorPage.GetSafeHwnd());
    view->profileEditorPage.workingProfile.referenceMatchRms = 0.125;

    ProfileEditorAction record;
    record.action = 0;
    view->SendMessage(WMU_PROFILE_EDITOR_ACTION, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_TRUE(boxes.empty());
    // While playing, the edit starts a preview render, marks renderAgain, clears playWhenReady,
    // and disables the editor's Apply and Save until the render ends.
    EXPECT_TRUE(view->processing.previewRunning.load()) << "the changed profile is rendered";
    EXPECT_TRUE(view->renderAgain);
    EXPECT_FALSE(view->playWhenReady);
    EXPECT_TRUE(view->profileEditorPage.actionsDisabled);
    EXPECT_TRUE(view->profileEditorPage.applyButton.IsDisabled());
    EXPECT_TRUE(view->profileEditorPage.saveButton.IsDisabled());

    ASSERT_TRUE(WaitForRender());
    // Pumps messages until the editor enables its actions again, giving up after 60 seconds.
    session.Backend().PumpUntil([this] { return !view->profileEditorPage.actionsDisabled; },
                                std::chrono::seconds(60));
    EXPECT_FALSE(view->profileEditorPage.actionsDisabled);
    EXPECT_FALSE(view->profileEditorPage.applyButton.IsDisabled());
    EXPECT_FALSE(view->profileEditorPage.saveButton.IsDisabled());

    // Stopped, an edit asks for no render.
    Transport(kTransportStop);
    view->SendMessage(WMU_PROFILE_EDITOR_ACTION, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_FALSE(view->processing.previewRunning.load());
}

// ---------------------------------------------------------------- mixer

TEST_F(ProfileActionsTest, MixingWeighsTheTwoProfilesByThePosition)
{
    const fs::path a = WriteUserProfile("A.prs");
    // B lifted by 6.0 gives each weight a distinct merge.
    const fs::path b = WriteUserProfile("B.prs", 6.0);
    struct Case
    {
        int position;
        std::vector<ProfileMergeFile> direct;
    };
    const std::wstring wa = FsPathToWide(a);
    const std::wstring wb = FsPathToWide(b);
    // The position runs from 0 to 100, from A to B, and B's weight is position/100: 0 is A alone,
    // 100 is B alone, 50 is half each, 25 gives A 0.75 and B 0.25. The expected result is
    // MergeReferenceProfileFiles over the same files and weights.
    for (const Case& c : {Case{0, {{wa, 1.0}}}, Case{100, {{wb, 1.0}}},
                          Case{50, {{wa, 0.5}, {wb, 0.5}}}, Case{25, {{wa, 0.75}, {wb, 0.25}}}})
    {
        SCOPED_TRACE(c.position);
        CMixProfileDlg mixer(view);
        mixer.profilePathA = wa.c_str();
        mixer.profilePathB = wb.c_str();
        mixer.mixPosition = c.position;
        ASSERT_TRUE(view->MixProfilesForPreview(mixer));
        EXPECT_TRUE(boxes.empty());
        ReferenceProfile expected = MergeReferenceProfileFiles(c.direct, "Preview", "");
        ReferenceProfile mixed = ReadReferenceProfile(FsPathToWide(Trial()));
        // createdAt is taken from the written trial because the two merges run at different
        // moments.
        expected.createdAt = mixed.createdAt;
        EXPECT_EQ(mixed, expected);
        EXPECT_TRUE(TrialIsActive());
        EXPECT_TRUE(Shows(kPageSlot, view->profilePage));
        EXPECT_EQ(std::wstring(view->profilePage.profilePath.GetString()), FsPathToWide(Trial()));
    }
}

TEST_F(ProfileActionsTest, ThreeMixesThenCancelReturnToTheProfileBeforeTheFirst)
{
    Activate(folders.program / "profiles" / "Bright.prs");
    const fs::path a = WriteUserProfile("A.prs");
    const fs::path b = WriteUserProfile("B.prs", 6.0);
    CMixProfileDlg mixer(view);
    ChooseMixInputs(mixer, a, b);
    // Three mixes in a row; the restore path still names Bright, the profile active before the
    // first.
    for (int position : {10, 60, 90})
    {
        mixer.mixPosition = position;
        ASSERT_TRUE(view->MixProfilesForPreview(mixer));
    }
    EXPECT_EQ(view->mixRestoreProfile, FactoryPath("Bright.prs"));
    view->RestoreProfileAfterMix();
    EXPECT_EQ(ActiveProfile(), FactoryPath("Bright.prs"));
    EXPECT_TRUE(view->mixRestoreProfile.empty());
    EXPECT_EQ(std::wstring(view->profilePage.profilePath.GetString()),
              FsPathToWide(folders.program / "profiles" / "Bright.prs"));
    EXPECT_TRUE(boxes.empty());

    // A mix started while another tool's trial is active remembers nothing.
    ASSERT_TRUE(view->MixProfilesForPreview(mixer));
    view->mixRestoreProfile.clear();
    ASSERT_TRUE(view->MixProfilesForPreview(mixer));
    EXPECT_TRUE(view->mixRestoreProfile.empty());
    view->RestoreProfileAfterMix();
    EXPECT_TRUE(TrialIsActive()) << "nothing to go back to";
}

TEST_F(ProfileActionsTest, AMergedSaveReplacesSilentlyAndReportsWhereItWent)
{
    const fs::path a = WriteUserProfile("A.prs");
    const fs::path b = WriteUserProfile("B.prs", 6.0);
    // The existing Blend.prs is lowered by 4.0, so its bytes differ from the mix it is replaced
    // by.
    const fs::path existing = WriteUserProfile("Blend.prs", -4.0);
    CMixProfileDlg mixer(view);
    ChooseMixInputs(mixer, a, b);
    mixer.nameText = L"Blend";
    mixer.commentText = L"half and half";
    ASSERT_TRUE(view->MixProfilesForPreview(mixer));
    const std::string mixed = FileBytes(Trial());

    // No overwrite question is asked; the only box is the information box naming where the profile
    // went.
    EXPECT_TRUE(view->SaveMergedProfile(mixer));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Merged profile saved to:\n" + FsPathToWide(existing));
    EXPECT_TRUE(boxes[0].flags & MB_ICONINFORMATION);
    // The saved file holds exactly the bytes of the trial the mix wrote.
    EXPECT_EQ(FileBytes(existing), mixed);
    EXPECT_EQ(GetLibraryComment(FsPathToWide(existing)), "half and half");
    EXPECT_EQ(ActiveProfile(), WideToUtf8(FsPathToWide(existing)));
    EXPECT_TRUE(view->mixRestoreProfile.empty());
    EXPECT_EQ(std::wstring(view->profilePage.profilePath.GetString()), FsPathToWide(existing));
}

TEST_F(ProfileActionsTest, AFailedMergedSaveKeepsTheProfileItWouldReplaceAndSaysWhy)
{
    const fs::path a = WriteUserProfile("A.prs");
    const fs::path b = WriteUserProfile("B.prs", 6.0);
    const fs::path existing = WriteUserProfile("Blend.prs", -4.0);
    const std::string bytes = FileBytes(existing);
    const std::string before = ActiveProfile();
    CMixProfileDlg mixer(view);
    ChooseMixInputs(mixer, a, b);
    mixer.nameText = L"Blend";
    ASSERT_TRUE(view->MixProfilesForPreview(mixer));
    // The restore path before any failed save; each failure must keep it.
    const std::string remembered = view->mixRestoreProfile;
    ASSERT_FALSE(remembered.empty());

    for (const DiskFailure& failure : kDiskFailures)
    {
        SCOPED_TRACE(failure.what);
        boxes.clear();
        {
            // The fault lasts only for this save.
            const FailingDisk failing(failure);
            EXPECT_FALSE(view->SaveMergedProfile(mixer));
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  L"Failed to save mixed profile:\n" + WriteFailureText(existing, failure.cause));
        EXPECT_EQ(FileBytes(existing), bytes);
        EXPECT_EQ(view->mixRestoreProfile, remembered) << "Cancel still goes back";
        // The mixer's trial stays active after a failed save.
        EXPECT_TRUE(TrialIsActive());
    }
    view->RestoreProfileAfterMix();
    EXPECT_EQ(ActiveProfile(), before);
}

TEST_F(ProfileActionsTest, MixInputsThatAreMissingOrBrokenAreReported)
{
    const fs::path a = WriteUserProfile("A.prs");
    const fs::path corrupt = UserProfiles() / "Corrupt.prs";
    std::ofstream(corrupt) << "not a profile";
    const std::wstring missing = FsPathToWide(UserProfiles() / "Missing.prs");
    const std::string before = ActiveProfile();

    struct Case
    {
        std::wstring pathA;
        std::wstring pathB;
        int position;
        std::wstring text;
        UINT icon;
    };
    // Empty A or B asks for both profiles. A missing A is reported even at position 100, where A
    // has no weight, so both files must exist before any weighing. A corrupt B fails the mix at
    // 50, while at 0 B has no weight, is never read, and the mix succeeds; an empty text marks
    // that case.
    const std::vector<Case> cases = {
        {L"", FsPathToWide(a), 50, L"Load both Profile A and Profile B before mixing.",
         MB_ICONINFORMATION},
        {FsPathToWide(a), L"", 50, L"Load both Profile A and Profile B before mixing.",
         MB_ICONINFORMATION},
        {missing, FsPathToWide(a), 100, L"One or both selected profiles could not be found.",
         MB_ICONERROR},
        {missing, FsPathToWide(a), 0, L"One or both selected profiles could not be found.",
         MB_ICONERROR},
        {FsPathToWide(a), FsPathToWide(corrupt), 50, L"Failed to mix profiles:\n", MB_ICONERROR},
        {FsPathToWide(a), FsPathToWide(corrupt), 0, L"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WideToUtf8(c.pathA + L" | " + c.pathB) + " " + std::to_string(c.position));
        boxes.clear();
        CMixProfileDlg mixer(view);
        mixer.profilePathA = c.pathA.c_str();
        mixer.profilePathB = c.pathB.c_str();
        mixer.mixPosition = c.position;
        const bool mixed = view->MixProfilesForPreview(mixer);
        // The one case expected to succeed; restoring lets the next case start from the profile
        // before.
        if (c.text.empty())
        {
            EXPECT_TRUE(mixed) << "B at weight 0 is not read";
            view->RestoreProfileAfterMix();
            continue;
        }
        EXPECT_FALSE(mixed);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(c.text, 0), 0u) << WideToUtf8(boxes[0].text);
        EXPECT_TRUE(boxes[0].flags & c.icon);
        EXPECT_EQ(ActiveProfile(), before);
        EXPECT_TRUE(view->mixRestoreProfile.empty());
    }
}

// The merged save stores the mix the user heard: a trial rewritten by
// another tool, corrupted or deleted since the Mix is not saved as it.
TEST_F(ProfileActionsTest, AMergedSaveRefusesATrialTheLastMixDidNotWrite)
{
    const fs::path a = WriteUserProfile("A.prs");
    const fs::path b = WriteUserProfile("B.prs", 6.0);
    CMixProfileDlg mixer(view);
    ChooseMixInputs(mixer, a, b);
    mixer.nameText = L"Blend";
    const fs::path target = UserProfiles() / "Blend.prs";

    // Three ways the trial can change after a Mix: the editor's live edit rewrites it, appended
    // bytes corrupt it, and deleting it removes it.
    const std::vector<std::function<void()>> meddling = {
        [&]
        {
            ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(a)));
            view->profileEditorPage.workingProfile.referenceMatchRms = 0.25;
            Editor(0);
        },
        [&] { std::ofstream(Trial(), std::ios::binary | std::ios::app) << "junk"; },
        [&] { fs::remove(Trial()); },
    };
    for (std::size_t i = 0; i < meddling.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Each round mixes again, so each change acts on a trial the last Mix wrote.
        ASSERT_TRUE(view->MixProfilesForPreview(mixer));
        meddling[i]();
        boxes.clear();
        EXPECT_FALSE(view->SaveMergedProfile(mixer));
        ASSERT_EQ(boxes.size(), 1u);
        // Either refusal text is accepted; the test does not tie each change to one of them.
        EXPECT_TRUE(boxes[0].text ==
                        L"The preview profile changed since the last Mix. Press Mix again "
                        L"before saving." ||
                    boxes[0].text == L"Mix the profiles first so there is a preview profile to "
                                     L"save.")
            << WideToUtf8(boxes[0].text);
        EXPECT_FALSE(fs::exists(target));
    }

    // Without any Mix by this view there is nothing to save either.
    view->RestoreProfileAfterMix();
    WriteUserProfile("Unsaved_Profile.prs");
    boxes.clear();
    EXPECT_FALSE(view->SaveMergedProfile(mixer));
    EXPECT_FALSE(fs::exists(target));
}

// ---------------------------------------------------------------- comments

std::wstring CommentNotSavedText(const MetaFileFault& failing)
{
    // The expected warning: the fixed sentence, then failing.Why(), then a period.
    return L"The profile was saved, but its comment was not: " + Utf8ToWide(failing.Why()) + L".";
}

// A comment that cannot be stored loses nothing else in any of the three
// saves: the profile is written and active, the box says why (before the
// mixer says where the profile went), and "meta.json" is left as it was.
TEST_F(ProfileActionsTest, AProfileSavedWithoutItsCommentSaysWhy)
{
    Analyze(WriteTrack("reference.wav", GeneratedTrack(44100, 3.0)));
    const fs::path a = WriteUserProfile("A.prs");
    const fs::path b = WriteUserProfile("B.prs", 6.0);
    CMixProfileDlg mixer(view);
    ChooseMixInputs(mixer, a, b);
    mixer.commentText = L"new comment";

    struct Save
    {
        const char* what;
        std::function<void(const std::wstring& name)> run;
        const wchar_t* thenSaid; // the save's own word after the warning
    };
    // The creator and the editor show only the warning; the mixer's save shows the warning and
    // then its own box naming the saved path.
    const Save saves[] = {
        {"the creator's Save Profile",
         [&](const std::wstring& name)
         {
             view->library.ShowProfileCreator();
             AnswerSaveDialog(name, L"new comment", true);
             Creator(kProfileCreatorSave);
             EXPECT_FALSE(Shows(kPageSlot, view->profileCreatorPage)) << "the creator closed";
         },
         nullptr},
        {"the editor's save",
         [&](const std::wstring& name)
         {
             ASSERT_TRUE(view->profileEditorPage.LoadProfile(FsPathToWide(a)));
             AnswerSaveDialog(name, L"new comment", true);
             Editor(2);
             EXPECT_TRUE(Shows(kPageSlot, view->profilePage));
         },
         nullptr},
        {"the mixer's Save",
         [&](const std::wstring& name)
         {
             ASSERT_TRUE(view->MixProfilesForPreview(mixer));
             mixer.nameText = name.c_str();
             EXPECT_TRUE(view->SaveMergedProfile(mixer)) << "the dialog closes";
         },
         L"Merged profile saved to:\n"},
    };
    int saved = 0;
    for (const Save& save : saves)
    {
        // Each save runs under each fault in kMetaFaults with a fresh name, Saved1, Saved2 and so
        // on, so no save replaces an earlier one and no overwrite question is asked.
        for (const MetaFault fault : kMetaFaults)
        {
            const std::wstring name = L"Saved" + std::to_wstring(++saved);
            const fs::path target = UserProfiles() / (name + L".prs");
            // The fault is set for the profiles folder and the target's file name, and stays in
            // force until the end of this loop body.
            const MetaFileFault failing(fault, UserProfiles(), target.filename().string());
            SCOPED_TRACE(std::string(save.what) + ", " + failing.What());
            boxes.clear();
            save.run(name);
            EXPECT_NO_THROW(ReadReferenceProfile(FsPathToWide(target)));
            EXPECT_EQ(ActiveProfile(), WideToUtf8(FsPathToWide(target)));
            // The expected boxes in order: the warning, then the mixer's own report when the save
            // has one.
            std::vector<std::wstring> told = {CommentNotSavedText(failing)};
            if (save.thenSaid != nullptr)
            {
                told.push_back(save.thenSaid + FsPathToWide(target));
            }
            EXPECT_EQ(BoxTexts(), told);
            // The warning box carries the warning icon.
            EXPECT_EQ(boxes.at(0).flags & MB_ICONWARNING, UINT(MB_ICONWARNING));
            // Now() equal to Before() means the comment store ends exactly as it began.
            EXPECT_EQ(failing.Now(), failing.Before());
        }
    }
}

// An empty comment that cannot be stored changes nothing the library shows,
// unless the profile it replaced keeps its old comment that way.
TEST_F(ProfileActionsTest, AnEmptyCommentThatCannotBeStoredWarnsOnlyOfAnOldOneKept)
{
    Analyze(WriteTrack("reference.wav", GeneratedTrack(44100, 3.0)));
    {
        // The fault is armed, but a new file with an empty comment has nothing to store, so no box
        // appears.
        const MetaFileFault failing(MetaFault::kReadOnly, UserProfiles(), "Other.prs");
        view->library.ShowProfileCreator();
        AnswerSaveDialog(L"Fresh", L"", true);
        Creator(kProfileCreatorSave);
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
    }
    const fs::path fresh = UserProfiles() / "Fresh.prs";
    ASSERT_EQ(ActiveProfile(), WideToUtf8(FsPathToWide(fresh)));

    // Saving Fresh again replaces an existing file, and with an empty comment that file's old
    // comment is kept, which needs the comment store; under the read-only fault that fails, so the
    // warning follows the overwrite question.
    const MetaFileFault failing(MetaFault::kReadOnly, UserProfiles(), "Fresh.prs");
    view->library.ShowProfileCreator();
    AnswerSaveDialog(L"Fresh", L"", true);
    answers = {IDYES};
    Creator(kProfileCreatorSave);
    ASSERT_EQ(boxes.size(), 2u) << "the question to overwrite, then the warning";
    EXPECT_EQ(boxes[1].text, CommentNotSavedText(failing));
    EXPECT_EQ(failing.Now(), failing.Before());
}

} // namespace
