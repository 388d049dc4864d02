/*
 * Runs the view's two background renders, the export and the preview, each on its own worker
 * thread started through startThread. An export goes through StartExport, then PrepareExport (the
 * checks, the remembered settings and the dialog), then a job the worker owns. The view hands the
 * worker's progress and result records to OnExportProgress and OnExportFinished, which join the
 * thread and restore the pages. A preview goes through StartPreview, which may answer from the
 * cached buffer or else starts one render at a time. OnPreviewFinished joins that render and keeps
 * its result unless ClearPreviewCache has raised the generation since. The jobs carry pointers to
 * cancel and closing, so the controller must outlive both threads, and Shutdown ensures this by
 * joining them.
 */
#include "app/processing_controller.h"

#include "controls/base/live_window.h"
#include "app/brimvale_doc.h"
#include "app/export_dialog.h"
#include "app/message_box.h"
#include "app/monitor_controller.h"
#include "app/profile_folders.h"
#include "base/unicode_text.h"
#include "controls/layout_tree.h"
#include "controls/waveform/waveform_strip_wnd.h"
#include "engine/runs/preview_cache.h"
#include "engine/runs/preview_run.h"
#include "pages/processing_viewport_wnd.h"
#include "pages/transport_surface_viewport_wnd.h"
#include "platform/win32/posted_payload.h"
#include "registry/addon_registry.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace
{

// Section and entry names in the application profile under which the last export's format and
// overwrite choice are kept between runs.
constexpr const wchar_t* kExportSection = L"Export";
constexpr const wchar_t* kFormatEntry = L"Format";
constexpr const wchar_t* kOverwriteEntry = L"Overwrite";
constexpr const wchar_t* kCancellingText = L"Cancelling...";
// Shown by StartPreview when the source or the chosen span has no frames to render.
constexpr const wchar_t* kEmptyPreviewRangeText =
    L"Select a non-empty preview range before monitoring output.";
constexpr const wchar_t* kPreviewOverlayText = L"Processing";

// Sets registryRead before anything else, so the read is attempted once per LastExportSettings
// object even when there is no application object to read from.
void ReadRememberedFromSettingsFile(LastExportSettings& last)
{
    last.registryRead = true;
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
    {
        return;
    }
    // The values already held are passed as defaults, so an entry missing from the profile leaves
    // the in-memory choice unchanged.
    last.options.format =
        int(app->GetProfileInt(kExportSection, kFormatEntry, last.options.format));
    last.overwrite =
        app->GetProfileInt(kExportSection, kOverwriteEntry, last.overwrite ? 1 : 0) != 0;
}

// Writes only the format and the overwrite flag; outputPath is not written here.
void WriteRememberedToSettingsFile(const LastExportSettings& last)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
    {
        return;
    }
    app->WriteProfileInt(kExportSection, kFormatEntry, last.options.format);
    app->WriteProfileInt(kExportSection, kOverwriteEntry, last.overwrite ? 1 : 0);
}

// The leading decimal digits of "%d%%"; 0 for none.
int LeadingPercent(const std::wstring& text)
{
    int percent = 0;
    for (wchar_t c : text)
    {
        // The percent > 1000 test stops accumulation before it can overflow int. For example,
        // "45%" gives 45 and "100%" gives 100. "12345" stops after 1, 12, 123, 1234, because 1234
        // exceeds 1000 when the '5' arrives, so it gives 1234, which the caller later clamps.
        if (c < L'0' || c > L'9' || percent > 1000)
        {
            break;
        }
        percent = percent * 10 + int(c - L'0');
    }
    return percent;
}

} // namespace

// By default startThread launches a plain std::thread. The deleters for the export and preview
// payload records are registered once, here.
ProcessingController::ProcessingController()
    : startThread([](std::function<void()> body) { return std::thread(std::move(body)); })
{
    RegisterExportPayloadDeleters();
    RegisterPreviewPayloadDeleters();
}

ProcessingController::~ProcessingController()
{
    // Joining both workers here matters because their jobs hold pointers to this object's cancel
    // and closing flags.
    Shutdown();
}

// Fails in three ways, each reported to the user. The profile name resolves to no path or to no
// file (fs::exists may throw, and callers catch that). The document's preparation returns an
// error. Or it succeeds but still leaves profileLoaded false.
bool ProcessingController::PrepareProfileForRun()
{
    const std::wstring profilePath = ResolveProfilePath(
        document->settings.referenceProfileFileName, document->settings.referenceProfileIsFactory);
    if (profilePath.empty() || !fs::exists(WidePathToFs(profilePath)))
    {
        ShowMessage(L"Reference profile is not configured or could not be found.");
        return false;
    }
    CString error;
    if (!document->PrepareReferenceProfile(error))
    {
        ShowMessage(error.GetString(), MB_ICONERROR);
        return false;
    }
    if (!document->profileLoaded)
    {
        ShowMessage(L"Reference profile could not be prepared.", MB_ICONERROR);
        return false;
    }
    return true;
}

bool ProcessingController::PrepareExport(ExportJob& job)
{
    // The remembered settings are read from the profile lazily, on the first export only.
    LastExportSettings& last = LastExportSettings::Current();
    if (!last.registryRead)
    {
        ReadRememberedFromSettingsFile(last);
    }
    // This check must come before PrepareProfileForRun, which dereferences document without
    // testing it.
    if (document == nullptr || document->Track().sampleRate <= 0 ||
        document->Track().samples.empty())
    {
        ShowMessage(L"Import a WAV file before processing.");
        return false;
    }
    job.request = document->request;
    if (!PrepareProfileForRun())
    {
        return false;
    }
    // Joins a thread that has already finished before exportWorker is reassigned below; assigning
    // to a joinable std::thread would call std::terminate.
    if (exportWorker.joinable())
    {
        exportWorker.join();
    }
    // The worker gets the document's shared track, so it keeps reading this buffer even if the
    // document replaces its track meanwhile.
    job.audio = document->SharedTrack();
    const std::wstring trackPath = document->trackPath;

    CExportDialog dialog(AfxGetMainWnd());
    // A path remembered from an earlier export wins. Otherwise the dialog proposes
    // DefaultExportPath beside the track, with the format chosen by ExportFormatForPath from the
    // track's name.
    if (!last.outputPath.empty())
    {
        dialog.outputPath = CString(last.outputPath.c_str());
        dialog.options = last.options;
    }
    else
    {
        dialog.outputPath = CString(DefaultExportPath(trackPath).c_str());
        dialog.options = last.options;
        dialog.options.format = ExportFormatForPath(trackPath);
    }
    dialog.internalRate = job.request.settings.internalSampleRate;
    dialog.sourceRate = job.audio->sampleRate;
    dialog.overwrite = last.overwrite ? 1 : 0;
    if (dialog.DoModal() != IDOK)
    {
        return false;
    }

    // EnsureExportExtension adds the extension that matches the chosen format; an empty result
    // means no file was named.
    const std::wstring path =
        EnsureExportExtension(dialog.outputPath.GetString(), dialog.options.format);
    if (path.empty())
    {
        ShowMessage(L"Choose an output file.");
        return false;
    }
    // Replacing the imported track would destroy the only copy of the source.
    if (IsSameAbsolutePath(path, trackPath))
    {
        ShowMessage(L"Choose an output file other than the imported track.");
        return false;
    }
    // The question is asked only when the overwrite box is unticked and the file exists;
    // MB_DEFBUTTON2 makes No the default answer.
    if (dialog.overwrite == 0 && fs::exists(WidePathToFs(path)) &&
        AfxMessageBox(L"That file already exists.\n\nOverwrite it?",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    {
        return false;
    }

    // The choices are remembered only after every check has passed, so a refused overwrite keeps
    // the previous choice.
    last.outputPath = path;
    last.options = dialog.options;
    last.overwrite = dialog.overwrite != 0;
    WriteRememberedToSettingsFile(last);

    const ExportOptions& options = dialog.options;
    job.outputPath = path;
    // The output rate comes from the dialog's rate choice together with the source rate, the
    // engine's internal rate and the format.
    job.sampleRate =
        ResolveExportSampleRate(options.sampleRateChoice, job.audio->sampleRate,
                                job.request.settings.internalSampleRate, options.format);
    job.bitDepth = options.bitDepth;
    job.format = options.format;
    job.bitrateKbps = options.bitrateKbps;
    job.bitrateMode = options.bitrateMode;
    job.quality = options.quality;
    job.loudnessPreset = options.loudnessPreset;
    job.loudnessMode = options.loudnessMode;
    job.targetLufs = options.targetLufs;
    job.ceilingDbtp = options.ceilingDbtp;
    return true;
}

void ProcessingController::StartExport()
{
    // The job is filled in place by PrepareExport. The try block catches the exceptions that
    // filesystem existence tests can throw.
    auto job = std::make_shared<ExportJob>();
    try
    {
        if (!PrepareExport(*job))
        {
            return;
        }
    }
    catch (const std::exception& error)
    {
        // An existence test that could not answer (a loop of links, a name
        // too long): nothing has started yet.
        ShowMessage(Utf8ToWide(error.what()), MB_ICONERROR);
        return;
    }

    // Monitoring playback is stopped before the busy state and the worker begin.
    if (monitor != nullptr)
    {
        monitor->Stop();
    }
    // Clears any cancel left over from an earlier export, so that cancel does not stop this export
    // at its first progress point.
    cancel.exchange(false);
    busy.exchange(true);
    ShowBusyState();

    try
    {
        job->profile = document->referenceProfile;
        job->chain = BuildProcessorChain(document->settings);
        job->viewWindow = viewWindow;
        job->cancel = &cancel;
        job->closing = &closing;
        // Recorded so that OnExportFinished can tell whether another track was imported while the
        // export ran.
        m_exportTrackLoad = document->trackLoadCount;
        // The thread holds the only reference once this one goes.
        exportWorker = startThread([job]() mutable { RunExportJob(*job); });
    }
    catch (const std::exception& error)
    {
        job.reset();
        // Building the chain or starting the thread failed after ShowBusyState, so busy falls and
        // the transport page comes back.
        AbandonStart(Utf8ToWide(error.what()));
    }
}

void ProcessingController::AbandonStart(const std::wstring& errorText)
{
    busy.exchange(false);
    ShowIdleState();
    ShowMessage(errorText, MB_ICONERROR);
}

// Does nothing when no export runs. Otherwise it raises the flag the worker polls and relabels the
// cancel controls on both pages.
void ProcessingController::CancelExport()
{
    if (!busy.load())
    {
        return;
    }
    cancel.exchange(true);
    if (IsLiveWindow(processingPage))
    {
        processingPage->SetCancelText(kCancellingText);
    }
    if (IsLiveWindow(transportPage))
    {
        transportPage->SetProcessLabel(kCancellingText);
    }
}

void ProcessingController::OnExportProgress(ExportProgress* progress)
{
    // Ownership is taken first, so the record is freed on every return path, including when the
    // page is gone.
    const std::unique_ptr<ExportProgress> owned(progress);
    if (owned == nullptr || !IsLiveWindow(processingPage))
    {
        return;
    }
    // Progress comes from the text's leading number: "37%" gives 37, which becomes 0.37; text
    // without leading digits gives 0.
    processingPage->SetProgress(std::clamp(LeadingPercent(owned->percentText) / 100.0, 0.0, 1.0));
    processingPage->SetStatusText(owned->stageText);
}

void ProcessingController::OnExportFinished(ExportResult* result, CBrimvaleDoc* doc)
{
    const std::unique_ptr<ExportResult> owned(result);
    // The worker posts its result as it ends, so this join waits at most briefly. busy falls
    // before the idle pages return.
    busy.exchange(false);
    if (exportWorker.joinable())
    {
        exportWorker.join();
    }
    ShowIdleState();
    if (owned == nullptr)
    {
        return;
    }
    if (owned->success)
    {
        // A track imported while the export ran is not the one this result
        // masters: the file stands, but the document and monitor keep the new track.
        const bool sameTrack = doc == nullptr || doc->trackLoadCount == m_exportTrackLoad;
        if (doc != nullptr && sameTrack)
        {
            // The output is reset first, so fields the result does not carry return to their
            // defaults rather than keeping old values.
            doc->output = AudioBuffer{};
            doc->output.sampleRate = owned->audio.sampleRate;
            doc->output.samples = std::move(owned->audio.samples);
            doc->output.meterSeries = std::move(owned->audio.meterSeries);
            doc->output.stageMetrics = std::move(owned->audio.stageMetrics);
            // An export stores no preview checkpoint: what changed since the
            // last preview still has to be computed, so the scope only ever rises.
            doc->RaisePreviewScope(PreviewClean);
            doc->SetModifiedFlag(FALSE);
            // The views are not renewed: no page shows the output, and the
            // track they show is the one they showed.
        }
        if (monitor != nullptr && sameTrack)
        {
            monitor->SetMonitorOriginal(false);
        }
    }
    // An empty box text means there is nothing to tell the user.
    const ExportBox box = ExportFinishedBox(*owned);
    if (!box.text.empty())
    {
        ShowMessage(box.text, box.icon);
    }
}

void ProcessingController::Shutdown()
{
    // Both flags rise before the joins. The preview job's cancel points at closing, so this is
    // what stops a running render instead of waiting for it to finish.
    closing.exchange(true);
    cancel.exchange(true);
    if (exportWorker.joinable())
    {
        exportWorker.join();
    }
    if (previewWorker.joinable())
    {
        previewWorker.join();
    }
    // No result will be handled after this, so the render state is cleared here.
    previewRunning.exchange(false);
}

// Puts the processing page back to its starting look: Cancel shown with its hover cleared,
// progress at zero and "Preparing" as the status.
void ProcessingController::ResetProcessingPage()
{
    if (!IsLiveWindow(processingPage))
    {
        return;
    }
    processingPage->SetTitle(L"Processing");
    if (!processingPage->cancelShown)
    {
        processingPage->hoverButton = false;
        processingPage->ShowCancel();
    }
    processingPage->SetCancelText(L"Cancel");
    processingPage->SetProgress(0.0);
    processingPage->SetStatusText(L"Preparing");
}

// Resets the processing page, puts it in the transport slot and paints it at once with
// UpdateWindow.
void ProcessingController::ShowBusyState()
{
    if (!IsLiveWindow(processingPage))
    {
        return;
    }
    ResetProcessingPage();
    if (layout != nullptr)
    {
        layout->ShowWindowInSlot(transportSlot, processingPage->GetSafeHwnd());
    }
    processingPage->UpdateWindow();
}

// The transport page returns to its slot. The processing page is reset so that the next export
// starts from a clean page.
void ProcessingController::ShowIdleState()
{
    if (IsLiveWindow(transportPage) && layout != nullptr)
    {
        layout->ShowWindowInSlot(transportSlot, transportPage->GetSafeHwnd());
    }
    ResetProcessingPage();
    if (IsLiveWindow(transportPage))
    {
        transportPage->SetProcessLabel(L"Process");
    }
}

int ProcessingController::StartPreview(const AudioBuffer& source, double rangeStart,
                                       double rangeEnd)
{
    const PreviewFrameSpan span = PreviewRangeFrames(source, rangeStart, rangeEnd);
    // A source with fewer than two samples or a span whose first frame is not before its last is
    // refused with a message, and the function returns 0.
    if (document == nullptr || source.sampleRate <= 0 || source.samples.size() < 2 ||
        span.first >= span.last)
    {
        ShowMessage(kEmptyPreviewRangeText);
        return 0;
    }
    EngineRequest request = document->request;
    // The cache already matches this range and the document's state, so the caller plays it
    // (return 1) and the profile is not prepared.
    if (!NeedsPreviewRender(rangeStart, rangeEnd))
    {
        return 1;
    }
    const int pending = document->pendingPreviewScope;
    // A pending scope outside PreviewClean..PreviewPreMatch falls back to PreviewFromStart, so an
    // unknown value renders in full.
    request.previewScope =
        pending >= PreviewClean && pending <= PreviewPreMatch ? pending : PreviewFromStart;
    try
    {
        // The profile is prepared before the running test, so a missing profile is reported even
        // while a render runs.
        if (!PrepareProfileForRun())
        {
            return 0;
        }
    }
    catch (const std::exception& error)
    {
        ShowMessage(Utf8ToWide(error.what()), MB_ICONERROR);
        return 0;
    }
    // The engine's checkpoint cache has no lock: one render at a time, and the
    // one running keeps the key it started with.
    if (previewRunning.load())
    {
        return 2;
    }
    // Joins a render that has already finished before previewWorker is reassigned.
    if (previewWorker.joinable())
    {
        previewWorker.join();
    }
    ShowPreviewState(true);

    try
    {
        auto job = std::make_shared<PreviewJob>();
        job->source = PreviewTrack(source);
        job->request = std::move(request);
        job->profile = document->referenceProfile;
        job->settings = document->settings;
        job->profileRevision = document->profileRevision;
        job->chain = BuildProcessorChain(job->settings);
        job->rangeStart = rangeStart;
        job->rangeEnd = rangeEnd;
        job->viewWindow = viewWindow;
        // The generation is captured at start. ClearPreviewCache raises previewGeneration, so this
        // result is dropped if the cache was cleared while the render ran.
        job->generation = previewGeneration;
        // The render's cancel is closing, not cancel, so CancelExport never stops a preview and
        // only Shutdown does.
        job->cancel = &closing;

        // Raised before the thread starts, so a second StartPreview made meanwhile returns 2 and
        // starts nothing.
        previewRunning.exchange(true);
        document->BeginPreviewRender();
        // The thread holds the only reference once this one goes; when it
        // cannot start, the job goes with the failed call.
        previewWorker = startThread([job]() mutable { RunPreviewJob(*job); });
    }
    catch (const std::exception& error)
    {
        // No thread runs: nothing will post a result that would end the render.
        previewRunning.exchange(false);
        ShowPreviewState(false);
        ShowMessage(Utf8ToWide(error.what()), MB_ICONERROR);
        return 0;
    }
    return 2;
}

// Checks in order whether a render is needed: a pending scope other than clean, no valid cached
// buffer, a range beyond the tolerance at either end, a different profile revision, and finally
// different settings.
bool ProcessingController::NeedsPreviewRender(double rangeStart, double rangeEnd)
{
    if (document == nullptr || document->pendingPreviewScope != PreviewClean)
    {
        return true;
    }
    if (previewBuffer.sampleRate <= 0 || previewBuffer.samples.size() < 2 || !previewValid)
    {
        return true;
    }
    // Written so that a NaN range never matches.
    const bool samePlace = std::fabs(rangeStart - previewRangeStart) <= kRangeToleranceSec &&
                           std::fabs(rangeEnd - previewRangeEnd) <= kRangeToleranceSec;
    if (!samePlace || previewProfileRevision != document->profileRevision)
    {
        return true;
    }
    return !(previewSettings == document->settings);
}

std::shared_ptr<const AudioBuffer> ProcessingController::PreviewTrack(const AudioBuffer& source)
{
    // The document's track is shared as it is: it is never changed in place,
    // so a render reads what it started with however the track is replaced.
    // Any other source may change once this returns and is copied.
    if (document != nullptr && &source == &document->Track())
    {
        return document->SharedTrack();
    }
    return std::make_shared<const AudioBuffer>(source);
}

// Empties every cached field. The generation increase makes a render still running deliver a
// result that OnPreviewFinished drops.
void ProcessingController::ClearPreviewCache()
{
    previewBuffer = AudioBuffer{};
    previewSettings = MasteringSettings{};
    previewValid = false;
    previewProfileRevision = 0;
    previewRangeStart = 0.0;
    previewRangeEnd = 0.0;
    ++previewGeneration;
}

PreviewFinishOutcome ProcessingController::OnPreviewFinished(PreviewResult* result,
                                                             CBrimvaleDoc* doc)
{
    const std::unique_ptr<PreviewResult> owned(result);
    // The worker posts its result just before it ends; the flag may only fall
    // once it has, so that no second render meets it in the engine's cache.
    if (previewWorker.joinable())
    {
        previewWorker.join();
    }
    previewRunning.exchange(false);
    ShowPreviewState(false);
    // A null record is treated like a stale one: it is dropped, and the render state still ends.
    if (owned == nullptr || owned->generation != previewGeneration)
    {
        // Rendered for a state that was dropped meanwhile (an import, a reset):
        // neither its sound nor its failure means anything now.
        PreviewFinishOutcome dropped;
        dropped.dropped = true;
        return dropped;
    }
    PreviewFinishOutcome outcome;
    outcome.success = owned->success;
    outcome.errorText = owned->errorText;
    // On failure the cache is left as it was, and the caller receives the error text.
    if (owned->success)
    {
        // The cached settings and revision are those the render started with. A change made during
        // the render therefore still makes NeedsPreviewRender answer true.
        previewBuffer = std::move(owned->audio);
        previewSettings = std::move(owned->settings);
        previewValid = true;
        previewProfileRevision = owned->profileRevision;
        previewRangeStart = owned->rangeStart;
        previewRangeEnd = owned->rangeEnd;
        if (doc != nullptr)
        {
            doc->MarkPreviewRendered();
        }
    }
    return outcome;
}

void ProcessingController::OnPreviewProgress(PreviewProgress* progress)
{
    const std::unique_ptr<PreviewProgress> owned(progress);
    // A progress record handled after OnPreviewFinished has cleared previewRunning does not bring
    // the overlay back.
    if (owned == nullptr || !previewRunning.load() || !IsLiveWindow(waveformStrip))
    {
        return;
    }
    waveformStrip->SetProgress(true, owned->fraction, kPreviewOverlayText);
    waveformStrip->UpdateWindow();
}

// Sets the transport readout and the strip's overlay together, with the overlay fraction starting
// at zero.
void ProcessingController::ShowPreviewState(bool rendering)
{
    if (IsLiveWindow(transportPage))
    {
        // Hidden, the readout's two texts are emptied.
        transportPage->SetStatus(rendering, L"BUFFER", L"Preview...");
        transportPage->UpdateWindow();
    }
    if (IsLiveWindow(waveformStrip))
    {
        waveformStrip->SetProgress(rendering, 0.0, kPreviewOverlayText);
        waveformStrip->UpdateWindow();
    }
}
