#pragma once

#include "app/export_options.h"
#include "engine/audio_buffer.h"
#include "engine/chain/processor_chain.h"
#include "engine/engine_request.h"
#include "engine/profiles/reference_profile.h"
#include "engine/runs/full_run.h"
#include "engine/work_progress.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// Posted by the export worker to the view: lParam an ExportProgress or an
// ExportResult on the heap, freed by the receiver.
constexpr UINT WMU_EXPORT_PROGRESS = WM_APP + 864; // 0x8360
constexpr UINT WMU_EXPORT_FINISHED = WM_APP + 865; // 0x8361

struct ExportProgress
{
    std::wstring stageText;
    std::wstring percentText; // "%d%%"
};

struct ExportResult
{
    bool success = false;
    bool cancelled = false;
    AudioBuffer audio; // the engine output at the internal rate
    std::wstring outputPath;
    std::wstring errorText;
    // Set when the track's file ended before its header said:
    // "read 15.0 s of 30.0 s".
    std::wstring shortSourceText;
    // Set when the file is in place but the system could not confirm it
    // reached the disk: the reason, as the writer gave it.
    std::wstring unconfirmedText;
    // Set when the file as written misses the loudness target or the ceiling
    // the user chose: what it reached, with figures.
    std::wstring deliveryText;
};

// The box that ends an export: its text and icon. A file written as asked is
// told with the information icon, one that falls short in any way with the
// warning icon and the reasons; a failure with the error icon. A cancelled
// export (or a failure without a text) gets an empty text: no box.
struct ExportBox
{
    std::wstring text;
    UINT icon = 0;
};
ExportBox ExportFinishedBox(const ExportResult& result);

// Everything one export run needs, made on the interface thread; the worker
// owns it. It shares the document's track (read only, see `audio`), the
// controller's cancel and closing flags and the window handle, and nothing
// else.
struct ExportJob
{
    EngineRequest request;
    // The document's own track, shared as the preview renders share it: the
    // document never changes it in place, and a copy of a long track would
    // hold the dialog back for seconds. Never null.
    std::shared_ptr<const AudioBuffer> audio = std::make_shared<const AudioBuffer>();
    ReferenceProfile profile;
    std::wstring outputPath;
    ProcessorChain chain;
    int sampleRate = 0; // resolved output rate; 0 or less keeps the run's rate
    int bitDepth = 24;
    int format = ExportWav; // the dialog's order
    int bitrateKbps = 192;
    int bitrateMode = 0;
    int quality = 80;
    int loudnessPreset = 0;
    int loudnessMode = 1;
    double targetLufs = -14.0;
    double ceilingDbtp = -1.0;
    HWND viewWindow = nullptr;
    const std::atomic<bool>* cancel = nullptr; // the controller's flag
    // The controller's flag raised when the program closes: nothing will
    // take the result.
    const std::atomic<bool>* closing = nullptr;
};

// "%d%%" of the fraction, rounded half up: 0.999 reads "100%", 0.004 "0%".
std::wstring ExportPercentText(double fraction);

// A copy at the new rate with the meter series and stage metrics kept; a copy
// as it is when either rate is below 1 or both are equal. The share of the
// conversion done goes to progress as SincResampler::Process hands it.
AudioBuffer ResampleForExport(const AudioBuffer& buffer, int sampleRate,
                              const WorkProgress& progress = {});

// How the export phases announce themselves: a fraction of the whole export
// and the stage's text. It throws ("Processing cancelled") to stop the export.
using ExportReport = std::function<void(double fraction, const char* stageText)>;

// What a finished export has to tell besides where its file is.
struct ExportNotes
{
    // The writer's text when the system could not confirm the file's place on the disk.
    std::string unconfirmed;
    // What the file as written misses of the job's delivery target (see
    // DeliveryShortfallText), or kUncheckedFileText when a Cancel stopped its
    // check; empty without a target or when it meets it.
    std::string delivery;
};

// Said of a file whose check a Cancel stopped: the file is whole.
inline constexpr const char* kUncheckedFileText =
    "Its levels were not checked: the check was cancelled.";

// The run, the resampling, the normalisation, the write and the check, each
// announced through report before it starts and the run, the write and the
// check also as they go, so the fraction climbs to just under 1 only while
// the file is written and checked. What report throws before the file is in
// place leaves no file (an existing one stays) and no temporary file.
// Returns the engine's result. With notes, a file written whose place on the
// disk the system could not confirm is no failure, and a job with a delivery
// target has its file measured ("Checking the written file"): a PCM file from
// the codes written, a lossy one decoded, a block at a time. What report
// throws there stops only the check (see kUncheckedFileText).
//
// A long track is held no more times over than in the run itself: the file is
// written from the result, or from the one buffer resampled or normalised in
// place; while that buffer takes the result's memory the result waits in
// single precision, and it comes back in double precision as it was, up to
// that rounding. Once the job's closing flag is raised it does not come
// back: the file stays whole, and the call throws as a Cancel does.
ProcessResult RunExportPhases(ExportJob& job, const ExportReport& report,
                              ExportNotes* notes = nullptr);

// The body of the export thread: runs, resamples, normalises and writes, then
// posts the outcome. Progress is posted only when its text changes; a record
// whose post fails (the window is gone) is freed here.
void RunExportJob(ExportJob& job);

// Tests only: `hook` is called on the worker after each report of the check
// of a written file, so that a test can hold the check there; none for none.
void SetCheckReportedHookForTests(std::function<void()> hook);

// Frees the records of the two messages when the queue drops them. Call once
// on the interface thread before the first export.
void RegisterExportPayloadDeleters();
