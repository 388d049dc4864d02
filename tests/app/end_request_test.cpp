// A request to end the process (SIGTERM) that arrives while a modal element
// opened from the Process button is shown: the element ends as cancelled, the
// handlers that opened it return, and only then does the frame close, once.
// One that arrives while the export checks the file it wrote closes the frame
// as promptly: the check stops at its next report, the result the closing
// program would throw away is not finished, and the file stays whole. The
// check is held at its first report until the close stops the export, so
// that only a signal honoured there lets the program end within its grace.

#include "tests/app/main_window_kit.h"
#include "tests/app/view_test_kit.h"

#include "app/export_job.h"
#include "app/export_options.h"
#include "base/unicode_text.h"
#include "engine/io/audio_file_reader.h"
#include "platform/backend/headless_backend.h"
#include "platform/mfc/end_signals.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

namespace
{

using brvl::backend::ModalAnswer;
using brvl::backend::ModalKind;
using brvl::backend::ModalRequest;

constexpr int kExportBrowseButton = 1017;

struct EndRequestCase
{
    const char* name;
    bool trackLoaded; // without a track, Process answers with a box
    ModalKind signalledIn;
    // Set: the export dialog is confirmed, and the signal comes when the
    // processing page shows this stage.
    const wchar_t* exportStage = nullptr;
};

// Holds the check of a written file at its first report until `stop` is
// raised, and counts the reports that follow the stop: a check that honours
// it makes none.
class CheckHold
{
public:
    explicit CheckHold(const std::atomic<bool>* stop)
    {
        SetCheckReportedHookForTests(
            [this, stop]
            {
                if (stop->load())
                {
                    ++reportsAfterStop;
                    return;
                }
                while (!stop->load())
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~CheckHold() { SetCheckReportedHookForTests(nullptr); }
    CheckHold(const CheckHold&) = delete;
    CheckHold& operator=(const CheckHold&) = delete;

    std::atomic<int> reportsAfterStop{0};
};

class EndRequestInModal : public MainWindowTest,
                          public ::testing::WithParamInterface<EndRequestCase>
{
protected:
    // A press and release on the Process button, queued for the loop.
    void QueueProcessClick()
    {
        CTransportSurfaceViewportWnd& page = View()->transportPage;
        RECT client{};
        page.GetClientRect(&client);
        const TransportLayout layout = ComputeTransportLayout(client);
        const POINT centre{(layout.process.left + layout.process.right) / 2,
                           (layout.process.top + layout.process.bottom) / 2};
        ASSERT_EQ(HitTestTransport(layout, centre), kTransportProcess);
        const LPARAM at = MAKELPARAM(centre.x, centre.y);
        page.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        page.PostMessage(WM_LBUTTONUP, 0, at);
    }

    view_test::ProgramFolders folders;
    TempDir music;
};

TEST_P(EndRequestInModal, EndsTheModalThenClosesOnceItsHandlersReturned)
{
    const EndRequestCase c = GetParam();
    ASSERT_NE(Start(), nullptr);
    const HWND frameWindow = frame->GetSafeHwnd();
    if (c.exportStage != nullptr)
    {
        // An MP3 to a loudness target: its check decodes the file it wrote.
        LastExportSettings& last = LastExportSettings::Current();
        last = LastExportSettings{};
        last.registryRead = true;
        last.outputPath = FsPathToWide(music / "Mix_processed.mp3");
        last.options.format = ExportMp3;
        last.options.loudnessPreset = 21;
        last.overwrite = true;
    }
    if (c.trackLoaded)
    {
        Document()->SetTrack(
            view_test::GeneratedTrack(44100, c.exportStage != nullptr ? 60.0 : 1.0));
        Document()->trackPath = FsPathToWide(music / "Mix.wav");
        ++Document()->trackLoadCount;
        Document()->UpdateAllViews(nullptr);
    }
    session->SetResponder(
        [c](const ModalRequest& request)
        {
            if (request.kind == ModalKind::Dialog && c.signalledIn == ModalKind::FileDialog)
            {
                ::SendMessageW(
                    request.window, WM_COMMAND, MAKEWPARAM(kExportBrowseButton, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(request.window, kExportBrowseButton)));
                return ModalAnswer::KeepRunning();
            }
            if (request.kind == ModalKind::Dialog && c.exportStage != nullptr)
            {
                ::SendMessageW(request.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(request.window, IDOK)));
                return ModalAnswer::KeepRunning();
            }
            if (request.kind == c.signalledIn)
            {
                ::raise(SIGTERM);
                return ModalAnswer::KeepRunning();
            }
            return ModalAnswer::Unanswered();
        });

    std::optional<CheckHold> checkHold;
    if (c.exportStage != nullptr)
    {
        checkHold.emplace(&View()->processing.cancel);
    }
    {
        // Left as soon as the frame has gone: the signal's grace time runs
        // meanwhile, and a loaded machine must not reach its end.
        const brvl::mfc::CloseOnEndSignals endRequests(frameWindow);
        QueueProcessClick();
        bool signalled = false;
        ASSERT_TRUE(session->PumpUntil(
            [&]
            {
                if (c.exportStage != nullptr && !signalled && ::IsWindow(frameWindow) &&
                    View()->processingPage.statusText == c.exportStage)
                {
                    signalled = true;
                    ::raise(SIGTERM);
                }
                return !::IsWindow(frameWindow);
            },
            std::chrono::seconds(120)));
        EXPECT_EQ(signalled, c.exportStage != nullptr);
    }
    EXPECT_EQ(app->Run(), 0) << "the close did not end the main loop";
    if (checkHold.has_value())
    {
        EXPECT_EQ(checkHold->reportsAfterStop.load(), 0) << "the check went on after the signal";
        const AudioBuffer written = ReadAudioFile(FsPathToWide(music / "Mix_processed.mp3"));
        ASSERT_GT(written.sampleRate, 0);
        EXPECT_NEAR(double(written.FrameCount()) / written.sampleRate, 60.0, 0.05)
            << "the file is whole";
    }
    EXPECT_EQ(Startup().exitInstanceCalls, 1);
    const StartupTrace& trace = Startup();
    EXPECT_EQ(trace.Count("frame close"), 1);
    const int handled = trace.Find("view transport handled");
    ASSERT_GE(handled, 0) << "the Process button's handler never returned";
    EXPECT_GT(trace.Find("frame close"), handled)
        << "the frame closed under the handler that opened the modal element";
    const auto shown = session->ModalLog();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&c](const auto& record)
                            { return record.request.kind == c.signalledIn; }))
        << "the signal came before the modal element was shown";
}

INSTANTIATE_TEST_SUITE_P(FromTheProcessButton, EndRequestInModal,
                         ::testing::Values(EndRequestCase{"ExportDialog", true, ModalKind::Dialog},
                                           EndRequestCase{"ExportSaveDialog", true,
                                                          ModalKind::FileDialog},
                                           EndRequestCase{"Box", false, ModalKind::Message},
                                           EndRequestCase{"ExportCheck", true, ModalKind::Dialog,
                                                          L"Checking the written file"}),
                         [](const ::testing::TestParamInfo<EndRequestCase>& info)
                         { return info.param.name; });

} // namespace
