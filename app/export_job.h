#pragma once

#include "app/export_options.h"
#include "engine/audio_buffer.h"
#include "engine/chain/processor_chain.h"
#include "engine/engine_request.h"
#include "engine/profiles/reference_profile.h"
#include "engine/runs/full_run.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_types.h"

#include <atomic>
#include <functional>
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
};

// Everything one export run needs, copied on the interface thread; the worker
// owns it and shares nothing else but the cancel flag and the window handle.
struct ExportJob
{
    EngineRequest request;
    AudioBuffer audio;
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
};

// "%d%%" of the fraction, rounded half up: 0.999 reads "100%", 0.004 "0%".
std::wstring ExportPercentText(double fraction);

// A copy at the new rate with the meter series and stage metrics kept; a copy
// as it is when either rate is below 1 or both are equal.
AudioBuffer ResampleForExport(const AudioBuffer& buffer, int sampleRate);

// How the export phases announce themselves: a fraction of the whole export
// and the stage's text. It throws ("Processing cancelled") to stop the export.
using ExportReport = std::function<void(double fraction, const char* stageText)>;

// The run, the resampling, the normalisation and the write, each announced
// through report before it starts and the run and the write also as they go,
// so the fraction climbs to just under 1 only while the file is written. What
// report throws leaves no file (an existing one stays) and no temporary file.
// Returns the engine's result. A file written whose place on the disk the
// system could not confirm is no failure: unconfirmed gets the writer's text.
ProcessResult RunExportPhases(ExportJob& job, const ExportReport& report,
                              std::string* unconfirmed = nullptr);

// The body of the export thread: runs, resamples, normalises and writes, then
// posts the outcome. Progress is posted only when its text changes; a record
// whose post fails (the window is gone) is freed here.
void RunExportJob(ExportJob& job);

// Frees the records of the two messages when the queue drops them. Call once
// on the interface thread before the first export.
void RegisterExportPayloadDeleters();
