// Start-up, the application's commands and the program's shut-down, without
// a display: the program's own application object, frame and document, with
// a plain view where the main view goes.

#include "tests/app/main_window_kit.h"
#include "tests/app/monitoring_test_kit.h"

#include "app/benchmark.h"
#include "app/preview_player.h"
#include "platform/winmm/wave_test_hooks.h"
#include "platform/gdiplus/gdiplus_startup.h"
#include "platform/win32/window_picture.h"
#include "platform/win32/profile_store.h"
#include "platform/win32/shell_folders.h"
#include "tests/support/exited_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

#include "base/unicode_text.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"

#include <filesystem>
#include <string>

namespace
{

using brvl::backend::ModalAnswer;
using brvl::backend::ModalKind;
using brvl::backend::ModalRequest;

// Records every benchmark report line written while the application starts, so a test can check
// that start-up reports its timer exactly once.
class Startup_ : public MainWindowTest
{
protected:
    Startup_()
    {
        SetBenchmarkReportSink([this](const std::string& l) { reports.push_back(l); });
    }
    ~Startup_() override { SetBenchmarkReportSink(nullptr); }

    std::vector<std::string> reports;
};

TEST_F(Startup_, FileNewBuildsDocumentFrameAndViewInTheFrameworksOrder)
{
    ASSERT_NE(Start(), nullptr);
    const StartupTrace& t = Startup();
    // Each Find searches from the previous event's position, so the check below holds only if all
    // nine events occur in this order after one another.
    const int doc = t.Find("doc constructed");
    const int preCreate = t.Find("frame PreCreateWindow", doc);
    const int create = t.Find("frame OnCreate", preCreate);
    const int view = t.Find("view created before the bars", create);
    const int created = t.Find("frame created", view);
    const int newDoc = t.Find("doc OnNewDocument", created);
    const int update = t.Find("view initial update", newDoc);
    const int activated = t.Find("frame activated", update);
    const int title = t.Find("frame title", activated);
    EXPECT_TRUE(doc >= 0 && preCreate > doc && create > preCreate && view > create &&
                created > view && newDoc > created && update > newDoc && activated > update &&
                title > activated)
        << ::testing::PrintToString(t.events);
    EXPECT_EQ(t.Count("doc constructed"), 1);

    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(Caption(), L"BRVL");
    EXPECT_NE(Document(), nullptr);
    EXPECT_TRUE(CBrimvaleApp::GdiplusStarted());
    // A key never written returns the given default, so the settings store starts empty.
    EXPECT_EQ(app->GetProfileString(L"Import", L"nothing", L"default"), CString(L"default"));
    EXPECT_NE(app->ProfileFilePath().find(L"BRVL"), std::wstring::npos)
        << "the settings live under the program's key";

    // The view stops the timer that start-up began, giving exactly one line in the report form.
    ASSERT_EQ(reports.size(), 1u) << "the view stops the start-up timer";
    EXPECT_EQ(reports[0].rfind("Benchmark [Startup.InitToViewLoaded] elapsed: ", 0), 0u)
        << reports[0];

    // A second File New renews the document and updates the view again, but
    // the start-up is over: the timer is neither started nor stopped again.
    session->Key('N', 0, MK_CONTROL);
    EXPECT_EQ(t.Count("doc OnNewDocument"), 2);
    EXPECT_EQ(t.Count("view initial update"), 2);
    EXPECT_EQ(t.Count("doc constructed"), 1) << "the one document is renewed, not replaced";
    EXPECT_EQ(reports.size(), 1u);
    // A false stop shows that no timer under the start-up name is running, so File New did not
    // start it again.
    EXPECT_FALSE(StopBenchmark(CBrimvaleApp::kStartupTimer)) << "File New started the timer";
}

TEST_F(Startup_, AFailedGraphicsStartEndsStartUpWithoutAWindowOrMessage)
{
    // The graphics start is made to fail once, and the whole program entry then runs with just the
    // program's name as its argument.
    brvl::gdiplus::FailNextStartup();
    char name[] = "brvl";
    char* argv[] = {name, nullptr};
    const int result = AfxWinMain(1, argv);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(Startup().Find("doc constructed"), -1) << "no document, frame or view was made";
    // Even after a failed start, the exit runs exactly once and leaves no graphics start active.
    EXPECT_EQ(Startup().exitInstanceCalls, 1) << "the exit still runs";
    EXPECT_FALSE(CBrimvaleApp::GdiplusStarted());
    EXPECT_EQ(brvl::gdiplus::ActiveStarts(), 0);
    EXPECT_TRUE(session->ModalLog().empty()) << "nothing is shown";
}

TEST_F(Startup_, TheExitShutsGraphicsDownOnceAndAllowsAFreshStart)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(brvl::gdiplus::ActiveStarts(), 1);
    frame->DestroyWindow();
    app->ExitInstance();
    EXPECT_FALSE(CBrimvaleApp::GdiplusStarted());
    EXPECT_EQ(brvl::gdiplus::ActiveStarts(), 0);
    // The start count stays at 0 instead of going below it.
    app->ExitInstance(); // a second exit finds nothing left to shut down
    EXPECT_EQ(brvl::gdiplus::ActiveStarts(), 0);
}

// A sound device stopped just before the exit closes on a thread of its own:
// the exit waits for it, so the process never ends under a closing device.
TEST_F(Startup_, TheExitWaitsForASoundDeviceStillClosing)
{
    monitoring_test::FakeSound sound;
    ASSERT_NE(Start(), nullptr);
    // The player is held in an optional so that reset() destroys it at a chosen moment, before the
    // window and the exit.
    std::optional<PreviewPlayer> player(std::in_place);
    const AudioBuffer source = monitoring_test::Ramp(1000, 10000);
    std::wstring error;
    ASSERT_TRUE(player->Start(source, 0.0, 10.0, 0.0, source.samples.data(), error, true));

    std::atomic<bool> closed{false};
    // The hook holds the closing device for 300 ms, and only then marks it closed, so closed is
    // still false unless something waits for it.
    brvl::winmm::SetWaveOutResetHookForTests(
        [&](HWAVEOUT)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            closed = true;
        });
    // With no wait in the player's own close, the destructor returns at once, and only the exit's
    // wait can see closed become true.
    PreviewPlayer::SetCloseWaitForTests(std::chrono::milliseconds(0));
    player.reset(); // its device closes on the closing thread, held in the hook
    frame->DestroyWindow();
    app->ExitInstance();
    EXPECT_TRUE(closed) << "the exit did not wait for the closing device";
    // A zero-length join that succeeds shows that no close was still pending after the exit.
    EXPECT_TRUE(PreviewPlayer::JoinPendingCloses(std::chrono::milliseconds(0)));
}

// Whatever the settings file and the factory folder beside the program hold,
// the program starts with the factory settings and says nothing.
TEST_F(Startup_, StartsWhateverTheSettingsAndFactoryFilesHold)
{
    namespace fs = std::filesystem;
    enum class Settings
    {
        Absent,
        Corrupt,
        Empty,
        Unwritable, // its folder cannot be made: a file stands in the way
    };
    enum class Factory
    {
        Good,
        Missing,
        CorruptProfile,
    };
    struct Case
    {
        const char* name;
        Settings settings;
        Factory factory;
        bool profileLoaded;
    };
    // The profile loads only when the factory folder holds a good Balanced.prs, yet the settings
    // name that file in every case, and no case shows a message.
    const Case cases[] = {
        {"factory profile", Settings::Absent, Factory::Good, true},
        {"corrupt settings", Settings::Corrupt, Factory::Good, true},
        {"empty settings", Settings::Empty, Factory::Good, true},
        {"unwritable settings", Settings::Unwritable, Factory::Good, true},
        {"no factory folders", Settings::Absent, Factory::Missing, false},
        {"corrupt Balanced.prs", Settings::Absent, Factory::CorruptProfile, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path program = temp / "program";
        fs::create_directories(program);
        if (c.factory != Factory::Missing)
        {
            fs::create_directories(program / "profiles");
            if (c.factory == Factory::CorruptProfile)
            {
                // Bytes that do not form a whole profile, so loading the factory profile fails.
                WriteFileBytes(program / "profiles" / "Balanced.prs", "AMRPROF1 and then nothing");
            }
            else
            {
                WriteReferenceProfile(FsPathToWide(program / "profiles" / "Balanced.prs"),
                                      BuildSyntheticDefaultProfile());
            }
        }
        // The program folder and the config home both point into this case's temporary folder, so
        // no case reads another's files.
        brvl::win32::SetModuleFolderForTests(program);
        fs::path config = temp / "config";
        if (c.settings == Settings::Unwritable)
        {
            WriteFileBytes(temp / "file", "not a folder");
            // The config folder would sit under a plain file, so it can never be created.
            config = temp / "file" / "config";
        }
        const ScopedEnvironment configHome("XDG_CONFIG_HOME", config.string());
        const fs::path settingsFile =
            brvl::win32::ProfileStore::PathFor(CBrimvaleApp::kRegistryKey, L"BRVL");
        if (c.settings == Settings::Corrupt || c.settings == Settings::Empty)
        {
            fs::create_directories(settingsFile.parent_path());
            // Corrupt writes bytes that do not parse as settings; Empty writes a file of no bytes.
            WriteFileBytes(settingsFile,
                           c.settings == Settings::Corrupt ? "[Import\n\x01\xff=\n[[[" : "");
        }

        ASSERT_NE(Start(), nullptr);
        EXPECT_EQ(Document()->profileLoaded, c.profileLoaded);
        EXPECT_EQ(Document()->settings.referenceProfileFileName, "Balanced.prs");
        EXPECT_EQ(app->GetProfileString(L"Import", L"Folder", L"none"), CString(L"none"));
        // Writing must stay silent even when the settings folder cannot be made.
        app->WriteProfileString(L"Import", L"Folder", L"/tmp");
        EXPECT_TRUE(session->ModalLog().empty()) << "start-up showed a message";

        // The window, the exit, the module folder, the application object, the trace and the frame
        // are all reset, so the next case's Start begins as fresh as the first.
        frame->DestroyWindow();
        app->ExitInstance();
        brvl::win32::SetModuleFolderForTests({});
        app = std::make_unique<TracingApp>();
        Startup() = StartupTrace{};
        frame = nullptr;
    }
}

TEST_F(Startup_, AStartRemovesWhatKilledSavesLeftInTheProgramsFolders)
{
    namespace fs = std::filesystem;
    TempDir temp;
    const fs::path program = temp / "program";
    const fs::path library = temp / "home" / "Documents" / "Brimhold";
    brvl::win32::SetModuleFolderForTests(program);
    const ScopedEnvironment home("HOME", (temp / "home").string());
    const ScopedEnvironment configHome("XDG_CONFIG_HOME", (temp / "config").string());
    const fs::path settingsFile =
        brvl::win32::ProfileStore::PathFor(CBrimvaleApp::kRegistryKey, L"BRVL");

    // Leftovers are named "." + target + ".tmp-" + writer pid + "-0"; by default the writer is a
    // process known to have exited, so its save can never finish.
    const pid_t child = ExitedProcessId();
    const auto leftover = [&](const fs::path& folder, const std::string& target, pid_t writer = 0)
    { return folder / ("." + target + ".tmp-" + std::to_string(writer ? writer : child) + "-0"); };
    const fs::path removed[] = {
        leftover(settingsFile.parent_path(), settingsFile.filename().string()),
        leftover(program / "profiles", "Balanced.prs"),
        leftover(program / "style", "Reference Master.mst"),
        leftover(program / "presets", "meta.json"),
        leftover(program / "plugins", "eq.json"),
        leftover(library / "profiles", "Unsaved_Profile.prs"),
        leftover(library / "style", "Mine.mst"),
        leftover(library / "presets", "Loud.mpr"),
    };
    // Files kept despite the leftover form: one whose target is not the program's own, and one
    // whose writer is this running process.
    const fs::path kept[] = {
        // The settings folder may hold other programs' files.
        leftover(settingsFile.parent_path(), "other.ini"),
        // A running copy of the program may be writing it.
        leftover(library / "style", "Mine.mst", ::getpid()),
    };
    for (const fs::path& file : removed)
    {
        fs::create_directories(file.parent_path());
        WriteFileBytes(file, "half a save");
    }
    for (const fs::path& file : kept)
    {
        WriteFileBytes(file, "half a save");
    }

    ASSERT_NE(Start(), nullptr);
    for (const fs::path& file : removed)
    {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    for (const fs::path& file : kept)
    {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    frame->DestroyWindow();
    app->ExitInstance();
    brvl::win32::SetModuleFolderForTests({});
}

class AppCommands : public MainWindowTest
{
protected:
    // Each command test starts on a running program whose document holds a track written into the
    // fixture's folder, so the caption and track path are set.
    void SetUp() override
    {
        ASSERT_NE(Start(), nullptr);
        session->SetResponder([this](const ModalRequest& r) { return Answer(r); });
        const std::filesystem::path track = temp / "Mix 1.wav";
        WriteTrack(track);
        CString error;
        ASSERT_TRUE(Document()->LoadAudioFile(FsPathToWide(track), error));
        Idle();
    }

    // Every request is logged. A dialog is run through dialogDrive when one is set, and
    // KeepRunning is returned once the drive has hidden it; otherwise the request goes unanswered.
    ModalAnswer Answer(const ModalRequest& r)
    {
        requests.push_back(r);
        if (r.kind == ModalKind::Dialog && dialogDrive)
        {
            dialogDrive(r.window);
            return ::IsWindowVisible(r.window) ? ModalAnswer::Unanswered()
                                               : ModalAnswer::KeepRunning();
        }
        return ModalAnswer::Unanswered();
    }

    TempDir temp;
    std::vector<ModalRequest> requests;
    std::function<void(HWND)> dialogDrive;
};

TEST_F(AppCommands, HelpAboutOpensTheAboutBoxWhichEnterCloses)
{
    bool closedByEnter = false;
    dialogDrive = [&](HWND dialog)
    {
        EXPECT_TRUE(RenderWindowToPng(dialog, std::filesystem::path(BRVL_TEST_OUTPUT_DIR) /
                                                  "about_box.png"));
        session->Key(VK_RETURN);
        // Enter alone should close the box, which the visibility right after the key shows.
        closedByEnter = !::IsWindowVisible(dialog);
    };
    ASSERT_TRUE(brvl::mfc::ChooseMenuCommand(frame, ID_APP_ABOUT));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, ModalKind::Dialog);
    EXPECT_EQ(requests[0].caption, L"About BRVL");
    EXPECT_TRUE(closedByEnter) << "Enter is the OK button's";
    // After it closes, the box's window is destroyed as well as hidden.
    EXPECT_FALSE(::IsWindow(requests[0].window));
}

TEST_F(AppCommands, CtrlNRenewsTheDocumentAndTheCaption)
{
    ASSERT_EQ(Caption(), L"BRVL - Mix 1.wav");
    session->Key('N', 0, MK_CONTROL);
    Idle();
    EXPECT_TRUE(Document()->trackPath.empty());
    EXPECT_TRUE(Document()->Track().samples.empty());
    EXPECT_EQ(Caption(), L"BRVL");
    EXPECT_TRUE(requests.empty()) << "a renewal asks nothing";
}

TEST_F(AppCommands, FileNewWhileAnExportRunsIsRefusedAndChangesNothing)
{
    // The busy flag stands for a running export; Idle lets the frame see it before the key.
    View()->processing.busy = true;
    Idle();
    session->Key('N', 0, MK_CONTROL);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, ModalKind::Message);
    EXPECT_EQ(requests[0].text, L"Processing is currently running.\n\nWait for it to finish or "
                                L"cancel it before resetting the session.");
    // Masking with 0xF0 keeps only the message box's icon bits.
    EXPECT_EQ(requests[0].flags & 0xF0u, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(requests[0].caption, L"BRVL");
    // The refused File New renewed nothing: the document still has one renewal and keeps its
    // track.
    EXPECT_EQ(Startup().Count("doc OnNewDocument"), 1);
    EXPECT_FALSE(Document()->trackPath.empty());

    View()->processing.busy = false;
    session->Key('N', 0, MK_CONTROL);
    EXPECT_EQ(Startup().Count("doc OnNewDocument"), 2) << "once the export ended File New works";
}

TEST_F(AppCommands, CtrlSCtrlOAndTheEditCommandsReachNothing)
{
    const std::filesystem::path cwd = std::filesystem::current_path();
    // With the folder as the working directory, any file a save writes to a relative path would
    // land beside the track and be counted below.
    std::filesystem::current_path(temp.Path());
    session->Key('S', 0, MK_CONTROL);
    session->Key('O', 0, MK_CONTROL);
    session->Key('Z', 0, MK_CONTROL);
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(requests.empty()) << "no save or open dialog, no message";
    EXPECT_FALSE(Document()->trackPath.empty());
    // Only the track itself may be in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing was written beside the track";
    // Each edit command must report itself disabled in the menu.
    for (UINT id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    {
        EXPECT_FALSE(brvl::mfc::ChooseMenuCommand(frame, id)) << id << " is shown enabled";
    }
}

} // namespace
