// The view's named changes: after each, every page that shows the changed
// fact shows the new value, whichever handler published it.

#include "app/export_options.h"
#include "app/view_sync_terms.h"
#include "controls/waveform/waveform_notify.h"
#include "engine/settings/parameter_catalog.h"
#include "registry/addon_registry.h"
#include "tests/app/view_test_kit.h"

#include <functional>
#include <stdexcept>
#include <utility>

using namespace view_test;

namespace
{

class ViewChangesTest : public ViewTest
{
protected:
    void SetUp() override
    {
        // The Apprentice page: the strength knob and a light bound to the
        // limiter's reduction, which reaches 1 dB two seconds into the preview.
        fs::create_directories(folders.program / "plugins");
        WriteFileBytes(folders.program / "plugins" / "apprentice.json",
                       monitoring_test::kApprenticeKnobAndLimiterLight);
        Open();
        LoadTrack(GeneratedTrack(44100, 4.0));
        view->waveformStrip.SetViewRange(0.0, 4.0, false);
        view->waveformStrip.viewStart = 0.0;
        view->waveformStrip.viewEnd = 4.0;
        preview = GeneratedTrack(44100, 4.0);
        std::vector<float> reduction(40, 0.5f);
        std::fill(reduction.begin() + 20, reduction.end(), 1.0f);
        MeterSeries series;
        series.key = "stage4.gain_reduction_db";
        series.rate = 10.0;
        series.values = reduction;
        preview.meterSeries.push_back(series);
        view->processing.previewBuffer = preview;
        view->processing.previewValid = true;
        view->processing.previewRangeStart = 0.0;
        view->processing.previewRangeEnd = 4.0;
    }

    // The unprocessed sound plays, so that a seek does not stop it.
    void Play()
    {
        view->monitor.monitorUnprocessed = true;
        std::wstring error;
        ASSERT_TRUE(view->monitor.player.Start(preview, 0.0, 1.0, 0.0, &preview, error, true))
            << WideToUtf8(error);
    }

    CBaseControlWnd& Control(const std::string& id) const
    {
        for (const ControlGridEntry& entry : view->apprenticePage.panel.entries)
        {
            if (entry.item.parameterId == id && entry.control != nullptr)
            {
                return *entry.control;
            }
        }
        throw std::runtime_error("the layout file's " + id);
    }

    double Light() const { return Control("stage4_led").GetValue(); }

    monitoring_test::FakeSound sound;
    AudioBuffer preview;
};

// The strip's drag and the seek message, and the timer's tick: the transport
// time, the Codex cursor, the Apprentice bindings and (for a user's move) the
// Maester preview all follow; a seek reloads the Codex data too.
TEST_F(ViewChangesTest, EveryPageFollowsTheMovedPlayhead)
{
    Play();
    struct Case
    {
        const char* what;
        UINT message; // 0: the timer's tick
        bool maesterPreview;
        bool codexData;
    };
    const Case cases[] = {
        {"dragged", WMU_WAVEFORM_PLAYHEAD, true, false},
        {"seeked", WMU_WAVEFORM_SEEK, true, true},
        {"ticked", 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        view->PlayheadMoved(0.5, PlayheadMove::Jumped);
        ASSERT_EQ(Light(), 0.0);
        view->maesterPage.previewResult = AudioBuffer{};
        view->codexPage.SetProcessedData(AudioBuffer{});

        if (c.message != 0)
        {
            WaveformNotify notify;
            notify.messageId = static_cast<int>(c.message);
            notify.playhead = 3.0;
            notify.viewEnd = 4.0;
            view->SendMessage(c.message, 0, reinterpret_cast<LPARAM>(&notify));
        }
        else
        {
            view->PlayheadMoved(3.0, PlayheadMove::Tick);
            EXPECT_DOUBLE_EQ(view->waveformStrip.playhead, 3.0);
        }
        EXPECT_DOUBLE_EQ(view->monitor.playPosition, 3.0);
        EXPECT_DOUBLE_EQ(view->transportPage.position, 3.0);
        EXPECT_DOUBLE_EQ(view->codexPage.cursorSeconds, 3.0);
        EXPECT_TRUE(view->codexPage.playing);
        EXPECT_EQ(Light(), 1.0);
        EXPECT_EQ(view->maesterPage.previewResult.samples == preview.samples, c.maesterPreview);
        EXPECT_EQ(view->codexPage.processedAudio->samples == preview.samples, c.codexData);
    }
}

// A preview found, then discarded (as a style or preset load does): the
// meters, the Apprentice bindings, the Maester preview and the Codex data and
// cursor show the cached preview, then nothing.
TEST_F(ViewChangesTest, EveryPageShowsTheChangedPreview)
{
    Play();
    view->monitor.playPosition = 3.0;
    view->PreviewChanged();
    EXPECT_GT(view->vuMeterPage.outputMeter.GetValue(), 0.0);
    EXPECT_EQ(Light(), 1.0);
    EXPECT_EQ(view->maesterPage.previewResult.samples, preview.samples);
    EXPECT_EQ(view->codexPage.processedAudio->samples, preview.samples);
    EXPECT_DOUBLE_EQ(view->codexPage.cursorSeconds, 3.0);

    view->ResetPreviewState(false);
    EXPECT_EQ(view->vuMeterPage.outputMeter.GetValue(), 0.0);
    EXPECT_EQ(Light(), 0.0);
    EXPECT_TRUE(view->maesterPage.previewResult.samples.empty());
    EXPECT_TRUE(view->codexPage.processedAudio->samples.empty());
    EXPECT_DOUBLE_EQ(view->codexPage.cursorSeconds, 3.0);
}

// A mode page brought into the page slot catches up with the preview and the
// play-head it shows, whatever it held when it was hidden.
TEST_F(ViewChangesTest, AShownPageCatchesUp)
{
    Play();
    view->monitor.playPosition = 3.0;
    view->maesterPage.previewResult = AudioBuffer{};
    view->codexPage.SetProcessedData(AudioBuffer{});
    view->codexPage.SetCursor(0.0);
    ASSERT_EQ(Light(), 0.0);

    view->PageShown(view->apprenticePage);
    EXPECT_EQ(Light(), 1.0);
    view->PageShown(view->maesterPage);
    EXPECT_EQ(view->maesterPage.previewResult.samples, preview.samples);
    view->PageShown(view->codexPage);
    EXPECT_EQ(view->codexPage.processedAudio->samples, preview.samples);
    EXPECT_DOUBLE_EQ(view->codexPage.cursorSeconds, 3.0);
}

// Stop pressed while playing: the meters, the Apprentice bindings and the
// Codex page show playback stopped at once, not at the timer's next tick.
TEST_F(ViewChangesTest, EveryPageShowsPlaybackStopped)
{
    Play();
    view->PlayheadMoved(3.0, PlayheadMove::Jumped);
    ASSERT_GT(view->vuMeterPage.sourceMeter.GetValue(), 0.0);
    ASSERT_EQ(Light(), 1.0);
    ASSERT_TRUE(view->codexPage.playing);

    Transport(kTransportStop);
    EXPECT_EQ(view->vuMeterPage.sourceMeter.GetValue(), 0.0);
    EXPECT_EQ(Light(), 0.0);
    EXPECT_FALSE(view->codexPage.playing);
}

// Another profile chosen: the profile pill names it and every preview page
// drops the old profile's sound. A live edit keeps the sound it has until a
// new render lands (none runs while stopped), but the pill follows all the same.
TEST_F(ViewChangesTest, AChangedProfileIsNamedAndItsPreviewFollows)
{
    const auto choose = [this](const char* file)
    {
        CString error;
        ASSERT_TRUE(doc->SetReferenceProfile(
            WideToUtf8(FsPathToWide(folders.program / "profiles" / file)), error))
            << WideToUtf8(error.GetString());
    };
    view->PreviewChanged();
    choose("Bright.prs");
    view->ProfileChanged(ProfileSwitch::Rerender);
    EXPECT_EQ(view->realmBar.profilePill.valueText, L"Bright");
    EXPECT_EQ(view->codexPage.processedAudio->samples, preview.samples);
    EXPECT_EQ(view->maesterPage.previewResult.samples, preview.samples);

    folders.WriteProfile("Warm.prs", "Warm");
    choose("Warm.prs");
    view->ProfileChanged(ProfileSwitch::DiscardPreview);
    EXPECT_EQ(view->realmBar.profilePill.valueText, L"Warm");
    EXPECT_TRUE(view->codexPage.processedAudio->samples.empty());
    EXPECT_TRUE(view->maesterPage.previewResult.samples.empty());
}

// A whole new setup, as a style loads it: the Apprentice knob shows its
// strength, the style pill names it and the old preview is gone from every
// page. A changed chain is shown on the chain strip (and, stopped, renders
// nothing).
TEST_F(ViewChangesTest, CommittedSettingsReachEveryPageThatShowsThem)
{
    view->PreviewChanged();
    const ParameterDescriptor* strength = FindParameterDescriptor("stage2", "strength");
    ASSERT_NE(strength, nullptr);
    ASSERT_TRUE(doc->settings.SetCanonicalValue("stage2", "strength", 0.25));
    view->library.stylePath = "/style/Warm.mst";
    view->SettingsCommitted(SettingsChange::Whole);
    PumpPendingMessages();
    EXPECT_DOUBLE_EQ(Control("stage2.strength").GetValue(),
                     ParameterPositionFromValue(*strength, 0.25));
    EXPECT_EQ(view->realmBar.stylePill.valueText, L"Warm");
    EXPECT_TRUE(view->codexPage.processedAudio->samples.empty());
    EXPECT_TRUE(view->maesterPage.previewResult.samples.empty());

    const ProcessorDescriptor& addon = GetProcessorDescriptors().front();
    doc->settings.addons = {{addon.id, true, {}}};
    view->SettingsCommitted(SettingsChange::Chain);
    EXPECT_TRUE(ChainStripGroupsEqual(view->maesterPage.chainStrip.GetGroups(),
                                      BuildChainStripGroups(doc->settings.addons, "")));
    EXPECT_FALSE(view->processing.IsPreviewRunning());
}

// The track cleared: the strip, the transport and every page that showed the
// track or its preview show nothing; a new one loaded, they show it.
TEST_F(ViewChangesTest, EveryPageShowsTheChangedTrack)
{
    view->PreviewChanged();
    ASSERT_FALSE(view->codexPage.sourceAudio->samples.empty());
    doc->ClearAudio();
    view->TrackChanged();
    EXPECT_EQ(view->codexPage.sourceAudio->sampleRate, 0);
    EXPECT_TRUE(view->codexPage.processedAudio->samples.empty());
    EXPECT_TRUE(view->maesterPage.previewResult.samples.empty());
    EXPECT_EQ(view->transportPage.duration, 0.0);
    EXPECT_EQ(view->waveformStrip.duration, 1.0);

    LoadTrack(GeneratedTrack(48000, 2.0));
    EXPECT_DOUBLE_EQ(view->transportPage.duration, 2.0);
    EXPECT_EQ(view->codexPage.sourceAudio->sampleRate, 48000);
}

// A document renewed as a whole, told directly or by the document's update of
// its views: the pills name its style and profile, the Apprentice knob and the
// chain strip show its setup, and the strip, the transport and the Codex page
// show its track.
TEST_F(ViewChangesTest, EveryPageShowsTheRenewedDocument)
{
    const ParameterDescriptor* strength = FindParameterDescriptor("stage2", "strength");
    ASSERT_NE(strength, nullptr);
    const ProcessorDescriptor& addon = GetProcessorDescriptors().front();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"named change", [this] { view->DocumentRenewed(); }},
        {"update of the views", [this] { doc->UpdateAllViews(nullptr); }},
    };
    double seconds = 1.0;
    for (const auto& [what, renew] : ways)
    {
        SCOPED_TRACE(what);
        seconds += 1.0;
        const double value = seconds / 10.0;
        doc->SetTrack(GeneratedTrack(48000, seconds));
        ASSERT_TRUE(doc->settings.SetCanonicalValue("stage2", "strength", value));
        doc->settings.addons = {{addon.id, true, {}}};
        CString error;
        ASSERT_TRUE(doc->SetReferenceProfile(
            WideToUtf8(FsPathToWide(folders.program / "profiles" / "Bright.prs")), error))
            << WideToUtf8(error.GetString());
        view->library.stylePath = "/style/Warm.mst";

        renew();
        PumpPendingMessages();

        EXPECT_EQ(view->realmBar.profilePill.valueText, L"Bright");
        EXPECT_EQ(view->realmBar.stylePill.valueText, L"Warm");
        EXPECT_DOUBLE_EQ(Control("stage2.strength").GetValue(),
                         ParameterPositionFromValue(*strength, value));
        EXPECT_TRUE(ChainStripGroupsEqual(view->maesterPage.chainStrip.GetGroups(),
                                          BuildChainStripGroups(doc->settings.addons, "")));
        EXPECT_DOUBLE_EQ(view->transportPage.duration, seconds);
        EXPECT_DOUBLE_EQ(view->waveformStrip.duration, seconds);
        EXPECT_EQ(view->codexPage.sourceAudio->sampleRate, 48000);
        doc->ClearAudio();
        doc->settings = MasteringSettings{};
        view->DocumentRenewed();
        ASSERT_EQ(view->codexPage.sourceAudio->sampleRate, 0);
    }
}

// A renewed document repaints what shows it, not the view's own background,
// which no document changes: the window is not composed again as a whole.
TEST_F(ViewChangesTest, ARenewedDocumentRepaintsOnlyWhatChanged)
{
    PumpPendingMessages();
    doc->SetTrack(GeneratedTrack(48000, 3.0));
    doc->UpdateAllViews(nullptr);
    EXPECT_TRUE(::GetUpdateRect(view->waveformStrip.GetSafeHwnd(), nullptr, FALSE));
    EXPECT_FALSE(::GetUpdateRect(view->GetSafeHwnd(), nullptr, FALSE));
}

// The strip's columns are a pass over the whole track, most of a second of an
// hour's: a track gets them once, when it is imported, and neither a renewed
// document nor the end of an export takes that pass again.
TEST_F(ViewChangesTest, TheWaveformIsComputedOncePerImport)
{
    const int passes = view->waveformStrip.peakPasses;
    const std::vector<float> columns = view->waveformStrip.GetPeaks().peak;
    ASSERT_FALSE(columns.empty());
    doc->UpdateAllViews(nullptr);
    view->DocumentRenewed();
    EXPECT_EQ(view->waveformStrip.peakPasses, passes) << "a renewed document";

    LastExportSettings& last = LastExportSettings::Current();
    last = LastExportSettings{};
    last.registryRead = true;
    last.outputPath = FsPathToWide(folders.temp / "generated_processed.wav");
    drives.push_back([](HWND dialog) { Command(dialog, IDOK); });
    Transport(kTransportProcess);
    const bool ended =
        session->PumpUntil([this] { return !boxes.empty(); }, std::chrono::seconds(120));
    last = LastExportSettings{};
    ASSERT_TRUE(ended) << "the export never ended";
    EXPECT_EQ(boxes.front().text.rfind(L"Processed audio written to:", 0), 0u)
        << WideToUtf8(boxes.front().text);
    EXPECT_NEAR(double(doc->output.FrameCount()) / doc->output.sampleRate, 4.0, 1e-3)
        << "the master is kept";
    EXPECT_EQ(view->waveformStrip.peakPasses, passes) << "the end of an export";
    EXPECT_EQ(view->waveformStrip.GetPeaks().peak, columns);

    LoadTrack(GeneratedTrack(44100, 3.0));
    EXPECT_EQ(view->waveformStrip.peakPasses, passes + 1) << "an import";
    EXPECT_NE(view->waveformStrip.GetPeaks().peak, columns);
}

// Play pressed with the unprocessed sound while the preview is still to be
// rendered: the track plays at once, and the pages show it playing at once.
TEST_F(ViewChangesTest, PlayWhileARenderRunsShowsPlaybackAtOnce)
{
    view->processing.previewValid = false;
    view->monitor.monitorUnprocessed = true;
    view->monitor.playPosition = 1.0;
    Transport(kTransportPlay);
    EXPECT_TRUE(view->monitor.player.IsPlaying());
    EXPECT_GT(view->vuMeterPage.sourceMeter.GetValue(), 0.0);
    EXPECT_TRUE(view->codexPage.playing);
    EXPECT_TRUE(WaitForRender());
}

} // namespace
