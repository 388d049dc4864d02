#pragma once

#include "engine/audio_buffer.h"
#include "engine/dsp/loop_resampler.h"
#include "platform/winmm/mmsystem.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One of the player's rotating device buffers: 16-bit stereo, interleaved.
struct PreviewBufferSlot
{
    std::vector<std::int16_t> samples;
    std::unique_ptr<WAVEHDR> header; // points at `samples`, prepared for the device
};

// Loops one region of a track through the sound card, three buffers in
// rotation refilled from the device's buffer-done notification, and publishes
// its read position for the view's timer. Start and Stop belong to the
// interface thread; Stop never blocks it: the device is reset and closed on a
// closing thread of its own. A start while playing keeps the device: it takes
// the queued buffers back and refills them from the new source, so that the
// new sound follows within one pull of the driver. A source at another rate
// than the device's (a 44.1 kHz track beside its preview at the engine's
// 48 kHz) is converted to the device's rate as it plays; its frames, rate and
// positions stay the source's own.
class PreviewPlayer
{
public:
    static constexpr int kFramesPerBuffer = 4096;
    static constexpr int kBufferCount = 3;

    PreviewPlayer();
    // Stops, then waits a bounded time for this player's closing threads.
    ~PreviewPlayer();
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    // Loops [loopStartSec, loopEndSec) of `source` (clamped to it) from
    // `cursorSec`. With `restart` false, a running playback of the same key,
    // rate, length and region is left as it is. Only the region is copied. On
    // false `errorText` says why.
    bool Start(const AudioBuffer& source, double loopStartSec, double loopEndSec, double cursorSec,
               const void* sourceKey, std::wstring& errorText, bool restart);
    void Stop() noexcept;
    // Holds the playing device where it is: nothing further is heard and the
    // heard frame stays put until the next Start, Resume or Stop. A switch of
    // source reads the frame to go on from while held, so that no frame is
    // heard between that reading and the new source's first frame.
    void Pause();
    void Resume();

    // Read without the player's lock, by the view's timer.
    bool IsPlaying() const;
    std::int64_t PublishedFrame() const;
    int SourceRate() const;
    // The source frame the device is playing now (the published frame runs up
    // to three buffers ahead of it); the published frame when not playing.
    // Interface thread.
    std::int64_t HeardFrame() const;

    // The device's callback; its instance data is the device's context, never
    // the player, so that a late notification cannot reach a freed player.
    static void WaveOutCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                DWORD_PTR param2);

    // For the application's exit: waits up to `limit` for the closing threads
    // of every player and joins those that ended. True when none is left.
    static bool JoinPendingCloses(std::chrono::milliseconds limit);

    // Tests only: how long a destroyed player waits for its closing threads.
    static void SetCloseWaitForTests(std::chrono::milliseconds limit);
    // Tests only: closing threads cannot be started, as when the system has
    // none left to give.
    static void RefuseClosingThreadsForTests(bool refuse);

    struct State;
    struct DeviceContext;

private:
    // A new device at `rate` with its buffers prepared; null, with `errorText`
    // set, when it cannot be had.
    std::shared_ptr<DeviceContext> OpenDevice(int rate, std::wstring& errorText);
    // The converter from `sourceRate` to `deviceRate`, made once for a pair of
    // rates (its kernel takes milliseconds to build) and shared by every start
    // between them.
    std::shared_ptr<const LoopResampler> ConverterFor(int sourceRate, int deviceRate);

    std::shared_ptr<State> m_state;
    // Interface thread: the latest converters, by source and device rate.
    std::vector<std::pair<std::pair<int, int>, std::shared_ptr<const LoopResampler>>> m_converters;
};

// Nearest 16-bit value of a sample, clamped to [-1, 1] first (ties to even;
// not a number is silence).
std::int16_t PreviewSampleToPcm16(double sample);
