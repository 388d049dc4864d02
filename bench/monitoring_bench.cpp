// How long the user waits for sound: the main view on the headless display
// with the SDL "disk" sound driver, which writes what would be heard to a file
// in real time (one pull of 1024 frames about every 21 ms), and a 4-minute
// track, once at 48 kHz and once at 44.1 kHz (whose preview, at the engine's
// 48 kHz, has another rate than the track). Each step is driven through the
// view's own commands and timed against the driver's file:
//
// - Play on a cached preview, and Play after one committed change (one
//   render): from the transport's Play message to the first non-silent frame
//   the driver wrote to its file. The file is polled every 0.25 ms, so the
//   figure is the moment the device played the sound, not when it was queued.
// - Out -> In and In -> Out while playing: the silence the driver wrote
//   between the last frame of the old source and the first of the new one,
//   how long after the press the new one was first heard, and where it
//   resumed against where the old one stopped. The track and its stand-in
//   preview carry the track's frame number in every sample (the preview the
//   one of the track frame at its own time, which survives conversion to
//   within a frame), so each written frame says which source and which track
//   frame it is.
// - Import of a 4-minute 24-bit WAV through the import dialog: from the
//   dialog's answer to the waveform strip holding the new track's peaks with
//   its paint done; then Play on the track just imported (a render of a track
//   no render has read yet), timed as the Play after a change.
//
//   taskset -c 7 monitoring_bench [rounds]
//
// Prints each step's median and worst over the rounds beside its aim, and
// whether the worst meets it.
#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "base/unicode_text.h"
#include "engine/io/audio_file_writer.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/runs/preview_cache.h"
#include "pages/transport_surface_viewport_wnd.h"
#include "platform/backend/headless_backend.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/doc_template.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/shell_folders.h"
#include "platform/win32/window_api.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Clock = std::chrono::steady_clock;

// The engine's internal rate: the preview's, and the device's in the switches,
// which start on the preview.
constexpr int kPreviewRate = 48000;
constexpr double kTrackSeconds = 240.0;
// Frame numbers are written as (frame % span + 1) on the left and the block
// (frame / span + 1) on the right, negative for the preview: no sample is 0,
// so silence tells itself apart.
constexpr std::int64_t kCodeSpan = 30000;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// `frame` is a track frame, whole or (in the preview at another rate) between two.
double CodeLeft(double frame)
{
    return (std::fmod(frame, static_cast<double>(kCodeSpan)) + 1.0) / 32767.0;
}

double CodeRight(double frame, bool preview)
{
    const double block = std::floor(frame / static_cast<double>(kCodeSpan)) + 1.0;
    return (preview ? -block : block) / 32767.0;
}

// `frames` frames at `rate` from `startSeconds` of a track at `trackRate`.
AudioBuffer CodedAudio(double startSeconds, std::int64_t frames, int rate, int trackRate,
                       bool preview)
{
    AudioBuffer audio;
    audio.sampleRate = rate;
    audio.samples.resize(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t i = 0; i < frames; ++i)
    {
        const double seconds = startSeconds + static_cast<double>(i) / rate;
        const double frame =
            rate == trackRate ? std::round(seconds * trackRate) : seconds * trackRate;
        audio.samples[2 * static_cast<std::size_t>(i)] = CodeLeft(frame);
        audio.samples[2 * static_cast<std::size_t>(i) + 1] = CodeRight(frame, preview);
    }
    return audio;
}

AudioBuffer CodedTrack(int trackRate)
{
    return CodedAudio(0.0, static_cast<std::int64_t>(kTrackSeconds * trackRate), trackRate,
                      trackRate, false);
}

struct Heard
{
    bool silent = true;
    bool preview = false;
    std::int64_t frame = 0; // of the track
};

Heard Decode(std::int16_t left, std::int16_t right)
{
    Heard heard;
    if (left == 0 && right == 0)
    {
        return heard;
    }
    heard.silent = false;
    heard.preview = right < 0;
    heard.frame = (std::abs(right) - 1) * kCodeSpan + (left - 1);
    return heard;
}

// The frames the sound driver appends to its file, read as they come; a new
// device starts the file over.
class DriverFile
{
public:
    explicit DriverFile(const fs::path& path) : m_path(path) {}
    ~DriverFile()
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
        }
    }

    // Appends what was written since the last call to `frames`.
    void Poll(std::vector<std::int16_t>& frames)
    {
        if (m_fd < 0)
        {
            m_fd = ::open(m_path.c_str(), O_RDONLY);
            if (m_fd < 0)
            {
                return;
            }
        }
        struct stat info
        {
        };
        if (::fstat(m_fd, &info) != 0)
        {
            return;
        }
        const auto size = static_cast<std::uint64_t>(info.st_size);
        if (size < m_offset)
        {
            m_offset = 0;
        }
        const std::uint64_t whole = (size - m_offset) / 4 * 4;
        if (whole == 0)
        {
            return;
        }
        const std::size_t at = frames.size();
        frames.resize(at + whole / 2);
        const ssize_t got = ::pread(m_fd, frames.data() + at, whole, static_cast<off_t>(m_offset));
        const std::uint64_t used = got > 0 ? static_cast<std::uint64_t>(got) / 4 * 4 : 0;
        frames.resize(at + used / 2);
        m_offset += used;
    }

private:
    fs::path m_path;
    int m_fd = -1;
    std::uint64_t m_offset = 0;
};

struct Figures
{
    std::vector<double> values;

    void Add(double v) { values.push_back(v); }
    double Median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }
    double Worst() const
    {
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    }
};

struct SwitchFigures
{
    Figures silenceMs;
    Figures heardAfterMs;
    Figures jumpMs; // resumed frame minus the frame after the last old one
};

class Bench
{
public:
    explicit Bench(int trackRate) : m_trackRate(trackRate)
    {
        fs::create_directories(m_folder / "program" / "profiles");
        fs::create_directories(m_folder / "config");
        ::setenv("HOME", (m_folder / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", m_heardPath.c_str(), 1);
        brvl::win32::SetModuleFolderForTests(m_folder / "program");
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        profile.name = "Balanced";
        WriteReferenceProfile(FsPathToWide(m_folder / "program" / "profiles" / "Balanced.prs"),
                              profile);

        m_template = std::make_unique<CSingleDocTemplate>(128, RUNTIME_CLASS(CBrimvaleDoc),
                                                          RUNTIME_CLASS(CFrameWnd),
                                                          RUNTIME_CLASS(CBrimvaleView));
        m_doc = dynamic_cast<CBrimvaleDoc*>(m_template->OpenDocumentFile(nullptr, TRUE));
        POSITION pos = m_doc->GetFirstViewPosition();
        m_view = dynamic_cast<CBrimvaleView*>(m_doc->GetNextView(pos));
        CFrameWnd* frame = m_view->GetParentFrame();
        frame->SetWindowPos(nullptr, 0, 0, 1300, 860, SWP_NOZORDER | SWP_NOACTIVATE);
        PumpFor(std::chrono::milliseconds(50));

        m_doc->SetTrack(CodedTrack(m_trackRate));
        m_doc->trackPath = L"/music/coded.wav";
        ++m_doc->trackLoadCount;
        m_doc->UpdateAllViews(nullptr);
        PumpFor(std::chrono::milliseconds(50));
    }

    ~Bench()
    {
        m_view->monitor.Stop();
        m_view->GetParentFrame()->DestroyWindow();
        PumpPendingMessages();
        m_template.reset();
        PreviewPlayer::JoinPendingCloses(std::chrono::seconds(10));
        brvl::win32::SetModuleFolderForTests({});
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    void Transport(int button)
    {
        TransportButtonNotify notify;
        notify.button = button;
        m_view->SendMessage(WMU_TRANSPORT_BUTTON, 0, reinterpret_cast<LPARAM>(&notify));
    }

    // Real time passes for the view: posts, paints and its timers.
    void Pump()
    {
        const auto now = Clock::now();
        const auto ms = static_cast<std::uint64_t>(Ms(now - m_clock));
        if (ms > 0)
        {
            m_clock += std::chrono::milliseconds(ms);
            m_session->AdvanceTime(ms);
        }
        PumpPendingMessages();
    }

    void PumpFor(Clock::duration span)
    {
        const auto until = Clock::now() + span;
        while (Clock::now() < until)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    }

    // Pumps and reads the driver's file until `done` says so (or 20 s pass).
    template <typename Done> bool Listen(Done done)
    {
        const auto limit = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < limit)
        {
            Pump();
            const std::size_t had = m_heard.size() / 2;
            m_file.Poll(m_heard);
            if (m_heard.size() / 2 > had)
            {
                m_batches.push_back({had, Clock::now()});
            }
            if (done())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        return false;
    }

    void StopAndSettle()
    {
        Transport(kTransportStop);
        PreviewPlayer::JoinPendingCloses(std::chrono::seconds(5));
        PumpFor(std::chrono::milliseconds(100));
        m_file.Poll(m_heard);
        m_heard.clear();
        m_batches.clear();
    }

    // From the press to the first non-silent frame in the driver's file.
    std::optional<double> PlayToFirstSound()
    {
        m_file.Poll(m_heard);
        m_heard.clear();
        m_batches.clear();
        const auto pressed = Clock::now();
        Transport(kTransportPlay);
        const double handled = Ms(Clock::now() - pressed);
        std::optional<double> rendered;
        std::optional<double> heard;
        Listen(
            [&]
            {
                if (!rendered && !m_view->processing.previewRunning.load())
                {
                    rendered = Ms(Clock::now() - pressed);
                }
                for (std::size_t i = 0; i + 1 < m_heard.size(); i += 2)
                {
                    if (m_heard[i] != 0 || m_heard[i + 1] != 0)
                    {
                        heard = Ms(Clock::now() - pressed);
                        return true;
                    }
                }
                m_heard.clear();
                m_batches.clear();
                return false;
            });
        if (std::getenv("BRVL_BENCH_DEBUG") != nullptr)
        {
            std::printf("  play: handled after %.1f ms, no render running after %.1f ms, heard "
                        "after %.1f ms\n",
                        handled, rendered.value_or(-1.0), heard.value_or(-1.0));
        }
        return heard;
    }

    void CachedPlay(Figures& figures, int rounds)
    {
        for (int round = 0; round < rounds; ++round)
        {
            if (const auto ms = PlayToFirstSound())
            {
                figures.Add(*ms);
            }
            PumpFor(std::chrono::milliseconds(200));
            StopAndSettle();
        }
    }

    void PlayAfterChange(Figures& figures, int rounds)
    {
        for (int round = 0; round < rounds; ++round)
        {
            const double strength = round % 2 == 0 ? 0.3 : 0.4;
            m_doc->CommitCanonicalControl("stage3", "strength", strength, PreviewStage3);
            if (const auto ms = PlayToFirstSound())
            {
                figures.Add(*ms);
            }
            PumpFor(std::chrono::milliseconds(200));
            StopAndSettle();
        }
    }

    // Plays the stand-in preview of the view range (coded as preview frames),
    // then flips In and Out, `rounds` times each way.
    void Switches(SwitchFigures& outToIn, SwitchFigures& inToOut, int rounds)
    {
        const double start = m_view->waveformStrip.viewStart;
        const double end = m_view->waveformStrip.viewEnd;
        // The view's range, as the render cuts it, at the engine's rate.
        const double first = std::trunc(start * m_trackRate) / m_trackRate;
        const auto frames = static_cast<std::int64_t>((end - first) * kPreviewRate);
        m_view->monitor.processedBuffer =
            CodedAudio(first, frames, kPreviewRate, m_trackRate, true);
        Transport(kTransportOut);
        m_view->monitor.Play(true);
        Listen([&] { return m_heard.size() >= 2 * 24000; });
        for (int round = 0; round < 2 * rounds; ++round)
        {
            const bool toIn = round % 2 == 0;
            Flip(toIn ? kTransportIn : kTransportOut, toIn, toIn ? outToIn : inToOut);
        }
        StopAndSettle();
    }

    // Import through the dialog: from its answer to the strip painted.
    std::optional<double> Import(const fs::path& wav)
    {
        Clock::time_point answered;
        m_session->SetResponder(
            [&](const brvl::backend::ModalRequest&)
            {
                answered = Clock::now();
                return brvl::backend::ModalAnswer::WithPath(FsPathToWide(wav));
            });
        const std::uint64_t loads = m_doc->trackLoadCount;
        m_view->OnImportAudio();
        const auto imported = Clock::now();
        const HWND strip = m_view->waveformStrip.GetSafeHwnd();
        const auto limit = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < limit)
        {
            PumpPendingMessages();
            if (m_doc->trackLoadCount != loads && m_view->waveformStrip.GetPeaks().HasColumns() &&
                !::GetUpdateRect(strip, nullptr, FALSE))
            {
                const double ms = Ms(Clock::now() - answered);
                if (std::getenv("BRVL_BENCH_DEBUG") != nullptr)
                {
                    std::printf(
                        "  import: the command returned after %.1f ms, shown after %.1f ms\n",
                        Ms(imported - answered), ms);
                }
                m_session->SetResponder({});
                return ms;
            }
        }
        m_session->SetResponder({});
        return std::nullopt;
    }

    fs::path Folder() const { return m_folder; }

private:
    // Presses the switch while `fromPreview` plays and reads on until the
    // other source has played for half a second.
    void Flip(int button, bool fromPreview, SwitchFigures& figures)
    {
        Listen([&] { return m_heard.size() >= 2 * 24000; });
        m_file.Poll(m_heard);
        // The last half second of the old source stays, to find where it stopped.
        KeepLast(24000);
        const std::size_t before = m_heard.size() / 2;
        const auto pressed = Clock::now();
        Transport(button);
        std::optional<double> heardAfter;
        std::size_t newAt = 0;
        Listen(
            [&]
            {
                for (std::size_t i = std::max(before, newAt); i < m_heard.size() / 2; ++i)
                {
                    const Heard h = Decode(m_heard[2 * i], m_heard[2 * i + 1]);
                    if (!h.silent && h.preview != fromPreview)
                    {
                        if (!heardAfter)
                        {
                            heardAfter = Ms(Clock::now() - pressed);
                            newAt = i;
                        }
                        return m_heard.size() / 2 >= newAt + 24000;
                    }
                }
                newAt = m_heard.size() / 2;
                return false;
            });
        if (!heardAfter)
        {
            std::printf("  a switch was never heard\n");
            return;
        }
        // The last old frame before the new source, and the silence between.
        std::size_t firstNew = 0;
        for (std::size_t i = 0; i < m_heard.size() / 2; ++i)
        {
            const Heard h = Decode(m_heard[2 * i], m_heard[2 * i + 1]);
            if (!h.silent && h.preview != fromPreview)
            {
                firstNew = i;
                break;
            }
        }
        std::size_t lastOld = firstNew;
        while (lastOld > 0 &&
               Decode(m_heard[2 * (lastOld - 1)], m_heard[2 * (lastOld - 1) + 1]).silent)
        {
            --lastOld;
        }
        const std::size_t silent = firstNew - lastOld;
        // Silent frames in the file and the time a reopened device lost
        // between its files alike: the time from the end of the last old
        // frame to the start of the first new one.
        const double gap =
            lastOld > 0 ? Ms(HeardAt(firstNew) - HeardAt(lastOld - 1)) - 1000.0 / kPreviewRate
                        : 1000.0 * static_cast<double>(silent) / kPreviewRate;
        figures.silenceMs.Add(std::max(0.0, gap));
        figures.heardAfterMs.Add(*heardAfter);
        if (lastOld > 0)
        {
            const Heard old = Decode(m_heard[2 * (lastOld - 1)], m_heard[2 * (lastOld - 1) + 1]);
            const Heard now = Decode(m_heard[2 * firstNew], m_heard[2 * firstNew + 1]);
            // The track frame that would have followed the last old one.
            const double next =
                static_cast<double>(old.frame) + static_cast<double>(m_trackRate) / kPreviewRate;
            figures.jumpMs.Add(1000.0 * (static_cast<double>(now.frame) - next) / m_trackRate);
            if (std::getenv("BRVL_BENCH_DEBUG") != nullptr)
            {
                std::printf(
                    "  old %lld (%s) new %lld, silent %zu frames, lastOld at %zu firstNew at %zu\n",
                    static_cast<long long>(old.frame), old.preview ? "preview" : "track",
                    static_cast<long long>(now.frame), silent, lastOld, firstNew);
            }
        }
    }

    // Drops all but the last `frames` frames read, with their arrival times.
    void KeepLast(std::size_t frames)
    {
        const std::size_t drop = m_heard.size() / 2 - std::min(frames, m_heard.size() / 2);
        m_heard.erase(m_heard.begin(), m_heard.begin() + 2 * static_cast<std::ptrdiff_t>(drop));
        std::vector<Batch> kept;
        for (std::size_t b = 0; b < m_batches.size(); ++b)
        {
            const std::size_t end = b + 1 < m_batches.size() ? m_batches[b + 1].first : SIZE_MAX;
            if (end <= drop)
            {
                continue;
            }
            const std::size_t first = std::max(m_batches[b].first, drop);
            const double skipped = static_cast<double>(first - m_batches[b].first) / kPreviewRate;
            kept.push_back(
                {first - drop, m_batches[b].at + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(skipped))});
        }
        m_batches = std::move(kept);
    }

    // When frame `i` reached the driver's file, taking each batch read as
    // written at once and played from the moment it arrived.
    Clock::time_point HeardAt(std::size_t i) const
    {
        auto batch =
            std::upper_bound(m_batches.begin(), m_batches.end(), i,
                             [](std::size_t frame, const Batch& b) { return frame < b.first; });
        if (batch != m_batches.begin())
        {
            --batch;
        }
        const double offset = static_cast<double>(i - batch->first) / kPreviewRate;
        return batch->at +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(offset));
    }

    struct Batch
    {
        std::size_t first; // frame index in m_heard
        Clock::time_point at;
    };

    int m_trackRate;
    fs::path m_folder =
        fs::temp_directory_path() / ("brvl_monitoring_bench_" + std::to_string(::getpid()));
    fs::path m_heardPath = m_folder / "heard.raw";
    brvl::backend::HeadlessSession m_session;
    Clock::time_point m_clock = Clock::now();
    std::unique_ptr<CSingleDocTemplate> m_template;
    CBrimvaleDoc* m_doc = nullptr;
    CBrimvaleView* m_view = nullptr;
    DriverFile m_file{m_heardPath};
    std::vector<std::int16_t> m_heard; // interleaved frames read since the last clear
    std::vector<Batch> m_batches;      // of a switch, in m_heard's order
};

// The worst figure against its aim: at most `aimMs`, or within `aimMs` of 0
// either way for a place in the track; no aim when it is negative.
void Row(const char* step, const Figures& figures, const char* aim, double aimMs,
         bool eitherWay = false)
{
    const double worst =
        eitherWay && !figures.values.empty()
            ? std::max(std::abs(*std::min_element(figures.values.begin(), figures.values.end())),
                       std::abs(figures.Worst()))
            : figures.Worst();
    const char* verdict = aimMs < 0.0 ? "" : worst <= aimMs ? "meets" : "MISSES";
    std::printf("%-44s median %7.1f ms  worst %7.1f ms   aim %-14s %s\n", step, figures.Median(),
                figures.Worst(), aim, verdict);
}

// Every step on a track at `trackRate`.
void RunAt(int trackRate, int rounds)
{
    PreviewCache::Instance().Clear();
    Figures cached;
    Figures changed;
    SwitchFigures outToIn;
    SwitchFigures inToOut;
    Figures import;
    Figures afterImport;
    {
        Bench bench(trackRate);
        // The first play renders and opens the sound system; it is not counted.
        Figures first;
        bench.PlayAfterChange(first, 1);
        std::printf("first play of the session (render, sound system up): %.1f ms\n",
                    first.Median());
        bench.CachedPlay(cached, rounds);
        bench.PlayAfterChange(changed, rounds);
        bench.Switches(outToIn, inToOut, rounds);

        const fs::path wav = bench.Folder() / "four_minutes_24bit.wav";
        AudioWriteOptions options;
        options.bitDepth = 24;
        WriteAudioFile(FsPathToWide(wav), CodedTrack(trackRate), options);
        for (int round = 0; round < rounds; ++round)
        {
            if (const auto ms = bench.Import(wav))
            {
                import.Add(*ms);
            }
            bench.CachedPlay(afterImport, 1);
        }
    }
    std::printf("\n%d rounds, 4-min %.1f kHz track, SDL disk driver\n", rounds, trackRate / 1000.0);
    Row("Play on a cached preview -> first sound", cached, "<= 100 ms", 100.0);
    Row("Play after one change -> first sound", changed, "<= 300 ms", 300.0);
    Row("Out -> In while playing: silence", outToIn.silenceMs, "<= 30 ms", 30.0);
    Row("  press -> In heard", outToIn.heardAfterMs, "-", -1.0);
    Row("  resumed minus where Out stopped", outToIn.jumpMs, "0, same place", 1.0, true);
    Row("In -> Out while playing: silence", inToOut.silenceMs, "<= 30 ms", 30.0);
    Row("  press -> Out heard", inToOut.heardAfterMs, "-", -1.0);
    Row("  resumed minus where In stopped", inToOut.jumpMs, "0, same place", 1.0, true);
    Row("Import 4-min 24-bit WAV -> waveform shown", import, "<= 300 ms", 300.0);
    Row("Play after an import -> first sound", afterImport, "<= 150 ms", 150.0);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const int trackRate : {48000, 44100})
    {
        RunAt(trackRate, rounds);
    }
    return 0;
}
