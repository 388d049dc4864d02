/*
 * Implements the waveOut calls on top of a pluggable WaveDriver, with at most one device open at a
 * time. Each Device keeps a queue of written headers. The driver's thread pulls bytes from that
 * queue, and every finished buffer becomes a WOM_DONE event that the device's own completion
 * thread passes to the caller's callback. m_mutex guards the queue, events, counters and flags;
 * m_streamMutex guards only the driver stream and is never taken while m_mutex is held. Open
 * reserves the single table slot before opening a stream and publishing the handle. Close needs an
 * empty queue, and only the caller that removes the device releases the slot.
 */
#include "platform/winmm/mmsystem.h"
#include "platform/winmm/wave_driver.h"
#include "platform/winmm/wave_test_hooks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace brvl::winmm
{

namespace
{

// Decision: a new open waits this long for the previous device (still closing
// on its own thread) to go, so that two devices never play at once.
constexpr std::chrono::seconds kPreviousCloseWait{2};

// Rates from 1 Hz up to this one pass IsSupportedFormat; any higher rate gets WAVERR_BADFORMAT. At
// four bytes a frame the highest rate needs 3,072,000 average bytes a second, which still fits a
// DWORD.
constexpr DWORD kMaxSampleRate = 768000;

// Null selects SystemWaveDriver. It is read once per open, so a device keeps the driver it was
// opened with even if another one is installed later.
std::atomic<WaveDriver*> g_driver{nullptr};

// One-shot error: the next waveOutWrite that passes its handle and header checks returns this
// instead of queuing, and the value is swapped back to MMSYSERR_NOERROR.
std::atomic<MMRESULT> g_failNextWrite{MMSYSERR_NOERROR};

std::mutex g_resetHookMutex;
std::function<void(HWAVEOUT)> g_resetHook;

// Copies the hook under its lock and calls the copy outside it. The hook may therefore replace
// itself through SetWaveOutResetHookForTests, and a replacement on another thread cannot destroy
// the function while it runs.
void RunResetHook(HWAVEOUT device)
{
    std::function<void(HWAVEOUT)> hook;
    {
        std::lock_guard lock(g_resetHookMutex);
        hook = g_resetHook;
    }
    if (hook)
    {
        hook(device);
    }
}

// One open device: its queue, its completion thread and its driver stream.
class Device final : public WaveFeed, public std::enable_shared_from_this<Device>
{
public:
    // The callback is null when the device was opened with CALLBACK_NULL; Deliver then drops every
    // event.
    Device(HWAVEOUT handle, WAVEOUTPROC callback, DWORD_PTR instance)
        : m_handle(handle), m_callback(callback), m_instance(instance)
    {
    }

    ~Device() override
    {
        if (m_completion.joinable())
        {
            // Only when the last owner is the completion thread itself (the
            // device was closed from its own callback).
            m_completion.detach();
        }
    }

    // The device itself is the driver's feed, so the driver's thread may call Pull before this
    // returns. Pull takes only m_mutex, which is not held here.
    MMRESULT OpenStream(WaveDriver& driver, DWORD sampleRate)
    {
        std::lock_guard streamLock(m_streamMutex);
        return driver.Open(sampleRate, *this, m_stream);
    }

    void StartCompletionThread()
    {
        // The thread owns the device too, so that a close from inside the
        // callback cannot free it under the loop.
        m_completion = std::thread([self = shared_from_this()] { self->CompletionLoop(); });
        // Kept so that Reset and Close can tell they run inside the callback, where waiting on or
        // joining this thread would never end.
        m_completionId = m_completion.get_id();
        // Queued before the handle reaches the table, and so before any Write is possible;
        // WOM_OPEN is therefore the first event delivered.
        Enqueue(Event{WOM_OPEN, nullptr});
    }

    // Only sets the flag; preparing twice changes nothing. A header still in the queue is refused.
    MMRESULT Prepare(WAVEHDR* header)
    {
        std::lock_guard lock(m_mutex);
        if ((header->dwFlags & WHDR_INQUEUE) != 0)
        {
            return WAVERR_STILLPLAYING;
        }
        header->dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    // Without WHDR_PREPARED a later Write fails with WAVERR_UNPREPARED. A queued header is
    // refused, so the flag cannot drop off a buffer the driver may still be copying from.
    MMRESULT Unprepare(WAVEHDR* header)
    {
        std::lock_guard lock(m_mutex);
        if ((header->dwFlags & WHDR_INQUEUE) != 0)
        {
            return WAVERR_STILLPLAYING;
        }
        header->dwFlags &= ~WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    MMRESULT Write(WAVEHDR* header)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_closing)
            {
                return MMSYSERR_INVALHANDLE;
            }
            if ((header->dwFlags & WHDR_PREPARED) == 0)
            {
                return WAVERR_UNPREPARED;
            }
            if ((header->dwFlags & WHDR_INQUEUE) != 0)
            {
                return WAVERR_STILLPLAYING;
            }
            // Clears WHDR_DONE left over from an earlier round, so the caller sees the buffer as
            // unfinished until its WOM_DONE is taken.
            header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
            m_queue.push_back(header);
        }
        // Wakes a driver thread that is waiting in Pull for something to play.
        m_playable.notify_all();
        // The driver's own lock is taken by its thread before ours, so the
        // stream is told outside our lock.
        std::lock_guard streamLock(m_streamMutex);
        // Null once Close has reset the stream.
        if (m_stream)
        {
            m_stream->BufferQueued(*header);
        }
        return MMSYSERR_NOERROR;
    }

    // The driver takes nothing more until Restart; the position stays where
    // it is, and buffers written meanwhile wait in the queue.
    void Pause()
    {
        std::lock_guard lock(m_mutex);
        m_paused = true;
    }

    void Restart()
    {
        {
            std::lock_guard lock(m_mutex);
            m_paused = false;
        }
        // Pull waits on m_playable for the pause to end. Without this notify, a driver thread
        // already waiting would stay asleep after the restart.
        m_playable.notify_all();
    }

    // Bytes the driver took since the open or the last reset.
    std::uint64_t PlayedBytes()
    {
        std::lock_guard lock(m_mutex);
        return m_playedBytes;
    }

    // Every queued buffer is handed off as a WOM_DONE, including a partly played front one, and
    // the position goes back to zero. The stream is then told, and Reset waits until the callback
    // has run for every buffer handed off so far. m_paused is left as it is.
    void Reset()
    {
        std::unique_lock lock(m_mutex);
        m_frontOffset = 0;
        m_playedBytes = 0;
        while (!m_queue.empty())
        {
            HandOff(m_queue.front());
            m_queue.pop_front();
        }
        // Counts every hand-off up to now, including buffers that Pull finished earlier whose
        // WOM_DONE is still pending, so those are delivered before Reset returns as well. For
        // example, 3 earlier hand-offs plus 2 now give a target of 5.
        const std::uint64_t target = m_handedOff;
        // Released before m_streamMutex is taken, which keeps the rule that m_streamMutex is never
        // taken while m_mutex is held.
        lock.unlock();
        {
            std::lock_guard streamLock(m_streamMutex);
            if (m_stream)
            {
                m_stream->QueueCleared();
            }
        }
        lock.lock();
        m_wake.notify_all();
        if (std::this_thread::get_id() == m_completionId)
        {
            // Called from a callback: this thread is the one that delivers.
            lock.unlock();
            DeliverPendingHere();
            return;
        }
        // Delivered raises m_deliveredCount after each WOM_DONE callback returns. The count only
        // grows, so this wait ends even if later buffers are handed off meanwhile.
        m_delivered.wait(lock, [&] { return m_deliveredCount >= target; });
    }

    // Refuses while buffers are queued; otherwise stops the stream, sends
    // WOM_CLOSE after every outstanding WOM_DONE and ends the completion thread.
    MMRESULT Close()
    {
        {
            std::lock_guard lock(m_mutex);
            // A second Close, for example from a thread that found the device before it was
            // removed, gets MMSYSERR_INVALHANDLE.
            if (m_closing)
            {
                return MMSYSERR_INVALHANDLE;
            }
            // Buffers already played but whose WOM_DONE is still on its way
            // do not hold the close up: they are delivered before WOM_CLOSE.
            if (!m_queue.empty())
            {
                return WAVERR_STILLPLAYING;
            }
            m_closing = true; // later writes are refused: the stream is going
        }
        // A driver thread waiting for frames would hold the stream's close up.
        m_playable.notify_all();
        {
            std::lock_guard streamLock(m_streamMutex);
            // Destroying the stream stops every pull before it returns. Pull already returns at
            // once because m_closing is set, so this cannot hang on a waiting driver thread.
            m_stream.reset();
        }
        // Lands behind every WOM_DONE already handed off, so the callback hears WOM_CLOSE last.
        Enqueue(Event{WOM_CLOSE, nullptr});
        {
            std::lock_guard lock(m_mutex);
            // Set only after WOM_CLOSE is queued. CompletionLoop ends only when m_stopping is set
            // and no event is left, so WOM_CLOSE is still delivered.
            m_stopping = true;
        }
        m_wake.notify_all();
        // A thread cannot join itself, so the rest of the events, WOM_CLOSE included, are
        // delivered here. The thread then finds m_stopping set and nothing left once this callback
        // returns.
        if (std::this_thread::get_id() == m_completionId)
        {
            DeliverPendingHere();
        }
        else if (m_completion.joinable())
        {
            m_completion.join();
        }
        return MMSYSERR_NOERROR;
    }

    // WaveFeed
    std::size_t Pull(std::uint8_t* out, std::size_t bytes) override
    {
        std::size_t copied = 0;
        bool handedOff = false;
        {
            // The wait and the copy under one hold of the lock: a pause read
            // with the position stops every frame after it.
            std::unique_lock lock(m_mutex);
            m_playable.wait(lock, [this] { return m_closing || (!m_paused && !m_queue.empty()); });
            while (!m_closing && copied < bytes && !m_queue.empty())
            {
                WAVEHDR* front = m_queue.front();
                // m_frontOffset is how far earlier pulls got into the front buffer. Example: a
                // 4096-byte buffer with 1024 taken and 8192 asked gives left 3072 and n 3072; the
                // buffer is handed off and the loop moves on to the next one.
                const std::size_t left = front->dwBufferLength - m_frontOffset;
                const std::size_t n = std::min(left, bytes - copied);
                // A zero-length buffer gives n 0: nothing is copied and it is handed off at once.
                if (n > 0)
                {
                    std::memcpy(out + copied, front->lpData + m_frontOffset, n);
                }
                copied += n;
                m_frontOffset += n;
                m_playedBytes += n;
                if (m_frontOffset >= front->dwBufferLength)
                {
                    m_queue.pop_front();
                    m_frontOffset = 0;
                    HandOff(front);
                    handedOff = true;
                }
            }
        }
        // Notified only when a WOM_DONE was added, and outside the lock.
        if (handedOff)
        {
            m_wake.notify_all();
        }
        return copied;
    }

    bool Complete(WAVEHDR* header) override
    {
        {
            std::lock_guard lock(m_mutex);
            const auto it = std::find(m_queue.begin(), m_queue.end(), header);
            if (it == m_queue.end())
            {
                return false;
            }
            // A buffer marked played counts as played in full.
            m_playedBytes += header->dwBufferLength;
            if (it == m_queue.begin())
            {
                m_playedBytes -= m_frontOffset;
                m_frontOffset = 0;
            }
            m_queue.erase(it);
            HandOff(header);
        }
        m_wake.notify_all();
        return true;
    }

private:
    // header is null for WOM_OPEN and WOM_CLOSE; for WOM_DONE it is the finished buffer.
    struct Event
    {
        UINT message;
        WAVEHDR* header;
    };

    // Lock held: the buffer is finished and waits for its WOM_DONE.
    void HandOff(WAVEHDR* header)
    {
        m_events.push_back(Event{WOM_DONE, header});
        // Only WOM_DONE events are counted here and in m_deliveredCount, so Reset can compare the
        // two counts.
        ++m_handedOff;
    }

    void Enqueue(Event event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(event);
        }
        m_wake.notify_all();
    }

    // Lock held: takes the next event and marks a finished buffer done.
    bool TakeEvent(Event& event)
    {
        if (m_events.empty())
        {
            return false;
        }
        event = m_events.front();
        m_events.pop_front();
        if (event.header != nullptr)
        {
            // Flags change only when the event is taken, just before its callback. Until then the
            // header stays WHDR_INQUEUE, and Prepare, Unprepare and Write keep refusing it.
            event.header->dwFlags = (event.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        }
        return true;
    }

    void Deliver(const Event& event)
    {
        if (m_callback == nullptr)
        {
            return;
        }
        // Caught here because an exception escaping the completion thread's function would end the
        // program through std::terminate. On the Reset or Close path it would reach the waveOut
        // caller instead.
        try
        {
            m_callback(m_handle, event.message, m_instance,
                       reinterpret_cast<DWORD_PTR>(event.header), 0);
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "BRVL: exception in the sound callback: %s\n", e.what());
        }
        catch (...)
        {
            std::fprintf(stderr, "BRVL: unknown exception in the sound callback\n");
        }
    }

    void Delivered(const Event& event)
    {
        // Counted after the callback returns, so a Reset waiting on the count knows the callback
        // has finished with the buffer.
        if (event.message == WOM_DONE)
        {
            std::lock_guard lock(m_mutex);
            ++m_deliveredCount;
        }
        m_delivered.notify_all();
    }

    // Used when Reset or Close runs on the completion thread. It delivers all remaining events in
    // order and holds the lock only while taking each one, so the callback may call back into the
    // device.
    void DeliverPendingHere()
    {
        for (;;)
        {
            Event event{};
            {
                std::lock_guard lock(m_mutex);
                if (!TakeEvent(event))
                {
                    return;
                }
            }
            Deliver(event);
            Delivered(event);
        }
    }

    // The lock is dropped around each callback so that the callback may write to, reset or close
    // this device. The loop ends only when stopping is set and no event is left. The lambda's
    // shared_ptr keeps the device alive until the loop returns.
    void CompletionLoop()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_wake.wait(lock, [this] { return m_stopping || !m_events.empty(); });
            Event event{};
            if (!TakeEvent(event))
            {
                return; // stopping and nothing left
            }
            lock.unlock();
            Deliver(event);
            Delivered(event);
            lock.lock();
        }
    }

    const HWAVEOUT m_handle;
    const WAVEOUTPROC m_callback;
    const DWORD_PTR m_instance;

    std::mutex m_streamMutex; // never taken while m_mutex is held
    std::unique_ptr<WaveStream> m_stream;

    // Taken by the driver's thread, the completion thread and every waveOut caller. It guards the
    // queue, offset, counters, events and the three flags.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_delivered;
    std::condition_variable m_playable; // a buffer queued, a restart or the close
    std::deque<WAVEHDR*> m_queue;
    // Bytes of m_queue.front() already copied; it goes back to 0 whenever the front buffer leaves
    // the queue.
    std::size_t m_frontOffset = 0;
    // Counts up from 0 after the open or a Reset; waveOutGetPosition reports it.
    std::uint64_t m_playedBytes = 0;
    std::deque<Event> m_events;
    std::uint64_t m_handedOff = 0;
    std::uint64_t m_deliveredCount = 0;
    bool m_paused = false;
    bool m_closing = false;
    // m_closing refuses writes and releases Pull. m_stopping, set after WOM_CLOSE is queued, lets
    // the completion thread end once its events are out.
    bool m_stopping = false;
    std::thread m_completion;
    // Kept apart from the thread object, which a join changes while other
    // threads may ask whether they are the completion thread.
    std::thread::id m_completionId;
};

// Open devices by handle; handles are never reused.
class DeviceTable
{
public:
    // Returns a shared owner, so the device stays alive for the whole call even if another thread
    // closes and removes it meanwhile.
    std::shared_ptr<Device> Find(HWAVEOUT handle)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_devices.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == m_devices.end() ? nullptr : it->second;
    }

    HWAVEOUT NextHandle()
    {
        std::lock_guard lock(m_mutex);
        // The first handle is 0x5010, then 0x5020 and so on; no handle is ever null.
        m_next += 0x10;
        return reinterpret_cast<HWAVEOUT>(m_next);
    }

    // Waits (bounded) until no device is open, then reserves the one slot.
    bool Reserve()
    {
        std::unique_lock lock(m_mutex);
        // wait_for with a predicate returns false when the slot is still taken after
        // kPreviousCloseWait; waveOutOpen then reports MMSYSERR_ALLOCATED.
        if (!m_closed.wait_for(lock, kPreviousCloseWait, [this] { return !m_reserved; }))
        {
            return false;
        }
        m_reserved = true;
        return true;
    }

    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_reserved = false;
        }
        // Wakes an open that is waiting in Reserve.
        m_closed.notify_all();
    }

    void Add(HWAVEOUT handle, std::shared_ptr<Device> device)
    {
        std::lock_guard lock(m_mutex);
        m_devices.emplace(reinterpret_cast<std::uintptr_t>(handle), std::move(device));
    }

    // Takes the device out of the table; false when another thread already did.
    bool Remove(HWAVEOUT handle)
    {
        std::lock_guard lock(m_mutex);
        return m_devices.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_closed;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Device>> m_devices;
    std::uintptr_t m_next = 0x5000;
    bool m_reserved = false;
};

DeviceTable& Devices()
{
    static DeviceTable table;
    return table;
}

// Only 16-bit stereo PCM whose fields agree: a block align of 4 and average bytes of exactly four
// per frame, so 44100 Hz needs 176400. cbSize is not checked.
bool IsSupportedFormat(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels == 2 && f.wBitsPerSample == 16 &&
           f.nBlockAlign == 4 && f.nSamplesPerSec > 0 && f.nSamplesPerSec <= kMaxSampleRate &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * 4;
}

// size may be larger than WAVEHDR, but not smaller.
bool IsHeaderArgument(const WAVEHDR* header, UINT size)
{
    return header != nullptr && size >= sizeof(WAVEHDR);
}

} // namespace

void InstallWaveDriver(WaveDriver* driver)
{
    g_driver.store(driver);
}

void FailNextWaveOutWriteForTests(MMRESULT error)
{
    g_failNextWrite.store(error);
}

void SetWaveOutResetHookForTests(std::function<void(HWAVEOUT)> hook)
{
    std::lock_guard lock(g_resetHookMutex);
    g_resetHook = std::move(hook);
}

} // namespace brvl::winmm

using namespace brvl::winmm;

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (device == nullptr || format == nullptr)
    {
        return MMSYSERR_INVALPARAM;
    }
    *device = nullptr;
    if (deviceId != WAVE_MAPPER && deviceId != 0)
    {
        return MMSYSERR_BADDEVICEID;
    }
    if (flags != CALLBACK_FUNCTION && flags != CALLBACK_NULL)
    {
        return MMSYSERR_INVALPARAM;
    }
    if (!IsSupportedFormat(*format))
    {
        return WAVERR_BADFORMAT;
    }
    DeviceTable& table = Devices();
    // Taken after all argument checks, so a bad call never waits for the slot.
    if (!table.Reserve())
    {
        return MMSYSERR_ALLOCATED;
    }
    WaveDriver* installed = g_driver.load();
    WaveDriver& driver = installed != nullptr ? *installed : SystemWaveDriver();
    const HWAVEOUT handle = table.NextHandle();
    // With CALLBACK_NULL the callback argument is ignored.
    const auto proc =
        flags == CALLBACK_FUNCTION ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr;
    auto opened = std::make_shared<Device>(handle, proc, instance);
    const MMRESULT result = opened->OpenStream(driver, format->nSamplesPerSec);
    if (result != MMSYSERR_NOERROR)
    {
        // A failed stream open gives the slot back at once, so the next open does not wait out
        // kPreviousCloseWait.
        table.Release();
        return result;
    }
    // The thread starts before the handle reaches the table, so WOM_OPEN is queued before any
    // caller can write.
    opened->StartCompletionThread();
    table.Add(handle, std::move(opened));
    *device = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    const auto d = Devices().Find(device);
    if (!d)
    {
        return MMSYSERR_INVALHANDLE;
    }
    return IsHeaderArgument(header, size) ? d->Prepare(header) : MMSYSERR_INVALPARAM;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    const auto d = Devices().Find(device);
    if (!d)
    {
        return MMSYSERR_INVALHANDLE;
    }
    return IsHeaderArgument(header, size) ? d->Unprepare(header) : MMSYSERR_INVALPARAM;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    const auto d = Devices().Find(device);
    if (!d)
    {
        return MMSYSERR_INVALHANDLE;
    }
    if (!IsHeaderArgument(header, size))
    {
        return MMSYSERR_INVALPARAM;
    }
    // Taken only after the handle and header checks pass, so an invalid call does not use up an
    // injected failure.
    const MMRESULT injected = g_failNextWrite.exchange(MMSYSERR_NOERROR);
    return injected != MMSYSERR_NOERROR ? injected : d->Write(header);
}

MMRESULT waveOutReset(HWAVEOUT device)
{
    const auto d = Devices().Find(device);
    if (!d)
    {
        return MMSYSERR_INVALHANDLE;
    }
    d->Reset();
    // Runs after Reset has returned, when the WOM_DONE for every cleared buffer has already been
    // delivered.
    RunResetHook(device);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device)
{
    const auto d = Devices().Find(device);
    if (!d)
    {
        return MMSYSERR_INVALHANDLE;
    }
    d->Pause();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device)
{
    const auto d = Devices().Find(device);
    if (!d)
    {
        return MMSYSERR_INVALHANDLE;
    }
    d->Restart();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size)
{
    const auto d = Devices().Find(device);
    if (!d)
    {
        return MMSYSERR_INVALHANDLE;
    }
    if (time == nullptr || size < sizeof(MMTIME))
    {
        return MMSYSERR_INVALPARAM;
    }
    // TIME_SAMPLES answers in 4-byte frames, so 19200 bytes give 4800. Any other asked type is
    // answered in bytes, and wType is rewritten to say so. The 64-bit count is cast to DWORD.
    const std::uint64_t bytes = d->PlayedBytes();
    if (time->wType == TIME_SAMPLES)
    {
        time->u.sample = static_cast<DWORD>(bytes / 4);
    }
    else
    {
        time->wType = TIME_BYTES;
        time->u.cb = static_cast<DWORD>(bytes);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device)
{
    DeviceTable& table = Devices();
    const auto d = table.Find(device);
    if (!d)
    {
        return MMSYSERR_INVALHANDLE;
    }
    const MMRESULT result = d->Close();
    // On WAVERR_STILLPLAYING the device stays open and in the table. Remove succeeds for only one
    // caller, so the slot is released once.
    if (result == MMSYSERR_NOERROR && table.Remove(device))
    {
        table.Release();
    }
    return result;
}

MMRESULT waveOutGetErrorTextW(MMRESULT error, LPWSTR text, UINT count)
{
    if (text == nullptr || count == 0)
    {
        return MMSYSERR_INVALPARAM;
    }
    const wchar_t* message = nullptr;
    switch (error)
    {
    case MMSYSERR_NOERROR:
        message = L"The command completed successfully.";
        break;
    case MMSYSERR_ERROR:
        message = L"An unspecified error occurred.";
        break;
    case MMSYSERR_BADDEVICEID:
        message = L"The specified audio device does not exist.";
        break;
    case MMSYSERR_ALLOCATED:
        message = L"The audio device is already in use.";
        break;
    case MMSYSERR_INVALHANDLE:
        message = L"The audio device handle is not valid.";
        break;
    case MMSYSERR_NODRIVER:
        message = L"No audio output device is available.";
        break;
    case MMSYSERR_NOMEM:
        message = L"Not enough memory is available for the audio device.";
        break;
    case MMSYSERR_INVALPARAM:
        message = L"An invalid parameter was passed to the audio device.";
        break;
    case WAVERR_BADFORMAT:
        message = L"The audio device does not support the requested format.";
        break;
    case WAVERR_STILLPLAYING:
        message = L"The audio device is still playing queued buffers.";
        break;
    case WAVERR_UNPREPARED:
        message = L"The audio buffer has not been prepared.";
        break;
    default:
        break;
    }
    if (message == nullptr)
    {
        text[0] = L'\0';
        return MMSYSERR_BADERRNUM;
    }
    // count includes the terminator: with count 10, at most 9 characters are copied, followed by a
    // null character.
    const std::size_t n = std::min<std::size_t>(count - 1, std::wcslen(message));
    std::wmemcpy(text, message, n);
    text[n] = L'\0';
    return MMSYSERR_NOERROR;
}
