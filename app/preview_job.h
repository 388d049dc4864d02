#pragma once

#include "engine/audio_buffer.h"
#include "engine/chain/processor_chain.h"
#include "engine/engine_request.h"
#include "engine/profiles/reference_profile.h"
#include "engine/settings/mastering_settings.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Posted by the preview worker to the view: lParam a PreviewProgress or a
// PreviewResult on the heap, freed by the receiver.
constexpr UINT WMU_PREVIEW_PROGRESS = WM_APP + 866; // 0x8362
constexpr UINT WMU_PREVIEW_FINISHED = WM_APP + 867; // 0x8363

struct PreviewProgress
{
    double fraction = 0.0; // 0..1
};

// One finished preview render and the key it was rendered for.
struct PreviewResult
{
    bool success = false;
    AudioBuffer audio; // the region at the internal rate, with meter series and metrics
    MasteringSettings settings;
    std::uint64_t profileRevision = 0;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    std::wstring errorText;
    // The controller's preview generation when the render started: a result
    // of an older one was rendered for a state that has since been dropped.
    std::uint64_t generation = 0;
};

// Everything one preview render needs, copied on the interface thread; the
// worker owns it and shares nothing else but the window handle and the flag
// that stops it when the program closes.
struct PreviewJob
{
    // The whole track, shared by every render of it: never changed once made.
    std::shared_ptr<const AudioBuffer> source;
    EngineRequest request;
    ReferenceProfile profile;
    MasteringSettings settings;
    std::uint64_t profileRevision = 0;
    ProcessorChain chain;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    HWND viewWindow = nullptr;
    std::uint64_t generation = 0;
    // Raised only while the owner shuts down: a preview is never cancelled
    // otherwise, but closing the window must not wait for a whole render.
    const std::atomic<bool>* cancel = nullptr;
};

// Which progress fractions are worth a post: the first, one that moved by 0.01
// or more from the last one posted, and the first to reach 1. A bar cannot
// show finer steps; posting them only fills the queue.
class PreviewProgressGate
{
public:
    bool Admit(double fraction);

private:
    bool m_posted = false;
    double m_last = 0.0;
};

// The request a preview runs with: a lighter analysis than the export's
// (half the FFT size, at least 256, no lin-log or limiter oversampling).
EngineRequest PreviewRunRequest(const EngineRequest& request);

// The body of the preview thread: renders the job's range and posts the
// result. Progress is posted when the fraction moved by 0.01 or more or
// reached 1; a record whose post fails (the window is gone) is freed here.
void RunPreviewJob(PreviewJob& job);

// Frees the records of the two messages when the queue drops them. Call once
// on the interface thread before the first preview.
void RegisterPreviewPayloadDeleters();
