#pragma once

#include "app/export_job.h"
#include "app/preview_job.h"
#include "engine/audio_buffer.h"
#include "engine/settings/mastering_settings.h"

#include <atomic>
#include <memory>
#include <cstdint>
#include <functional>
#include <thread>

class CBrimvaleDoc;
class CProcessingViewportWnd;
class CTransportSurfaceViewportWnd;
class CWaveformStripWnd;
class LayoutTree;
class MonitorController;

// What the view learns from a preview result: on success it plays the cached
// preview, otherwise it shows the text when there is one.
struct PreviewFinishOutcome
{
    bool success = false;
    // Rendered for a state dropped meanwhile (an import, a reset): not kept.
    bool dropped = false;
    std::wstring errorText;
};

// The view's renderer: "Process and Save" on a worker thread (the export) and
// the preview renders. While an export runs the processing page takes the
// transport page's slot and offers Cancel. The view wires the pointers when it
// builds its pages. Interface thread only, except the worker's body.
class ProcessingController
{
public:
    ProcessingController();
    ~ProcessingController();
    ProcessingController(const ProcessingController&) = delete;
    ProcessingController& operator=(const ProcessingController&) = delete;

    // The whole start: checks, the export dialog, the worker. Callers call it
    // only while no export runs, after stopping monitoring playback.
    void StartExport();
    // Asks a running export to stop at its next progress point.
    void CancelExport();
    // The view's handlers of the two posted messages hand the records here;
    // each call frees its record (which may be null).
    void OnExportProgress(ExportProgress* progress);
    void OnExportFinished(ExportResult* result, CBrimvaleDoc* doc);
    // From the view's destruction: stops and joins both workers.
    void Shutdown();

    // Pressing play: 0 refused (the user was told why), 1 the cached preview
    // is current (play it), 2 a render was started or one is running.
    int StartPreview(const AudioBuffer& source, double rangeStart, double rangeEnd);
    // False only when the cache holds this range rendered from the document's
    // current state.
    bool NeedsPreviewRender(double rangeStart, double rangeEnd);
    // Drops the cached preview; a render running meanwhile is not kept.
    void ClearPreviewCache();
    // The track as the preview renders read it: the document's own shared
    // buffer when the source is the document's track (no copy), else a copy.
    std::shared_ptr<const AudioBuffer> PreviewTrack(const AudioBuffer& source);
    // The view's handlers of the two preview messages; each call frees its
    // record (which may be null). A result ends the render state in any case.
    PreviewFinishOutcome OnPreviewFinished(PreviewResult* result, CBrimvaleDoc* document);
    void OnPreviewProgress(PreviewProgress* progress);

    void ShowBusyState();
    void ShowIdleState();

    bool IsBusy() const { return busy.load(); }
    bool IsPreviewRunning() const { return previewRunning.load(); }

    CBrimvaleDoc* document = nullptr;
    CProcessingViewportWnd* processingPage = nullptr;
    CTransportSurfaceViewportWnd* transportPage = nullptr;
    CWaveformStripWnd* waveformStrip = nullptr;
    LayoutTree* layout = nullptr;
    int transportSlot = 3;
    HWND viewWindow = nullptr;
    MonitorController* monitor = nullptr;

    std::thread exportWorker;
    std::atomic<bool> busy{false};
    std::atomic<bool> cancel{false};

    // The preview half's state; rendered by the preview worker.
    std::thread previewWorker;
    std::atomic<bool> previewRunning{false};
    AudioBuffer previewBuffer;
    MasteringSettings previewSettings;
    bool previewValid = false;
    std::uint64_t previewProfileRevision = 0;
    double previewRangeStart = 0.0;
    double previewRangeEnd = 0.0;
    // Raised by every ClearPreviewCache: a result of an older generation was
    // rendered for a state that is gone and is dropped.
    std::uint64_t previewGeneration = 0;
    // Raised only by Shutdown: closing the window ends a render, and an
    // export's result, which nothing will take, is not finished.
    std::atomic<bool> closing{false};

    // Starts a worker thread; tests replace it to make the start fail.
    std::function<std::thread(std::function<void()>)> startThread;

private:
    // The checks and the dialog; false when the export must not start (the
    // user was told why, or cancelled).
    bool PrepareExport(ExportJob& job);
    void ResetProcessingPage();
    // Back to idle after a start that got past ShowBusyState but not further.
    void AbandonStart(const std::wstring& errorText);
    // The profile the settings name, loaded and prepared; false when it is not
    // (the user was told why). Throws when its existence cannot be tested.
    bool PrepareProfileForRun();
    // The transport readout and the strip's overlay on while a preview
    // renders, off otherwise.
    void ShowPreviewState(bool rendering);

    // The document's load count when the running export started: a track
    // imported meanwhile must not receive the old track's result.
    std::uint64_t m_exportTrackLoad = 0;
};
