// What the window costs a user, measured from outside the built program: it
// runs as its own process on the display with the sound library's "disk"
// driver, which writes what would be heard to a file in real time, and is
// driven as a user drives it (the File menu and the real import dialog by
// keys, the transport by pointer clicks through XTest, each press
// time-stamped as it is sent). Each round starts the program afresh and:
//
// 1. imports a 4-minute 24-bit 48 kHz track through the dialog, timed from
//    the dialog leaving the screen (and from its Enter) to the waveform
//    strip's last change on the screen (bands of the strip polled with
//    XGetImage until they hold still);
// 2. presses Play, timed to the first non-silent frame's arrival in the
//    driver's file, which a thread started before any press polls every
//    0.25 ms; the silence the device played before it (one pull of silence is
//    21.3 ms at 48 kHz) and whether the first frames are the track's at the
//    play-head (where Play begins: after an import, the middle of the 5 s view
//    range it loops) are reported;
// 3. reads the interface thread's processor time (the thread whose id is the
//    process's) over a few seconds of playing, as a share of one core;
// 4. switches In/Out while playing: each click timed to the moment the heard
//    sound changes source, and the frames after the change held against where
//    the frames before it were in the track (a replay or a skip), and any
//    silence the device played between them;
// 5. stops, turns the Apprentice page's "Tone Match" knob, and times Play
//    after the change;
// 6. imports a 4-minute 44.1 kHz track (device at 48 kHz) and repeats 2 to 4.
//
// The tracks are sums of steady partials below 4.5 kHz under a beat envelope:
// music-like, never silent, and known at every instant, so that the heard
// frames at 48 kHz can be located in the track whatever its rate.
//
//   taskset -c 2-7 xvfb-run -a -s "-screen 0 1600x1000x24" window_timing [--rounds N] [--load[=N]]
//
// --load (or BRVL_TIMING_LOAD=N) keeps N spinning processes (20 unless told)
// busy for the whole run. Prints each event, then each step's median and worst beside its aim.

#include "base/unicode_text.h"
#include "engine/audio_buffer.h"
#include "engine/io/wav_writer.h"
#include "tests/e2e/program_window.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_dir.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace program_window;

constexpr int kDeviceRate = 48000;
// Positions in the track are found in frames of this rate.
constexpr int kSubframes = 4;
constexpr int kReferenceRate = kSubframes * kDeviceRate;
constexpr double kTrackSeconds = 240.0;
// The view range a fresh import gets: 5 s about the track's middle, the
// play-head at its centre.
constexpr double kRegionStart = 117.5;
constexpr double kRegionEnd = 122.5;
constexpr double kPlayhead = 120.0;
constexpr double kReferenceMargin = 0.5;
constexpr double kReferenceStart = kRegionStart - kReferenceMargin;
// Even, so that each track's switches end on the processed sound they began with.
constexpr int kSwitchesPerTrack = 6;
constexpr int kLoadDefault = 20;
// How long a switch may take to be heard before it counts as never heard.
constexpr auto kSwitchBound = std::chrono::seconds(20);
// What the issue asks of each step.
constexpr double kFirstPlayAim = 150.0;
constexpr double kImportAim = 300.0;
constexpr double kInterfaceAim = 5.0;
constexpr double kClickAim = 100.0;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// ---------------------------------------------------------------------------
// The tracks.

struct Partial
{
    double hz;
    double amplitude[2];
    double phase[2];
};

// One track's partials and envelope: `variant` 0 beats every 0.5 s with
// sections of 40 s, 1 every 0.75 s with sections of 60 s, so that their
// waveforms differ on the screen.
struct TrackRecipe
{
    int variant = 0;
    std::vector<Partial> partials;

    explicit TrackRecipe(int which) : variant(which)
    {
        std::mt19937 random(static_cast<unsigned>(17 + which));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double notes[2][6] = {{110.0, 164.8, 220.0, 277.2, 329.6, 440.0},
                                    {98.0, 146.8, 196.0, 246.9, 293.7, 392.0}};
        const double harmonic[4] = {0.05, 0.03, 0.02, 0.01};
        for (const double note : notes[which])
        {
            for (int h = 0; h < 4; ++h)
            {
                const double pan = unit(random);
                partials.push_back({note * (h + 1),
                                    {harmonic[h] * (0.5 + pan), harmonic[h] * (1.5 - pan)},
                                    {2 * M_PI * unit(random), 2 * M_PI * unit(random)}});
            }
        }
        // The noise: partials at random frequencies, so that no stretch of the
        // track repeats and a short block has one place in it.
        for (int k = 0; k < 24; ++k)
        {
            partials.push_back({200.0 + 4300.0 * unit(random),
                                {0.012 * (0.5 + unit(random)), 0.012 * (0.5 + unit(random))},
                                {2 * M_PI * unit(random), 2 * M_PI * unit(random)}});
        }
    }

    double Envelope(double t) const
    {
        const double beat = variant == 0 ? 0.5 : 0.75;
        const double phase = std::fmod(t, beat);
        const double hit = 0.35 + 0.65 * std::exp(-phase / 0.15) * (1.0 - std::exp(-phase / 0.005));
        const double section = variant == 0 ? 0.6 + 0.4 * std::sin(2 * M_PI * t / 40.0)
                                            : 0.25 + 0.75 * std::fabs(std::sin(M_PI * t / 60.0));
        return hit * section;
    }

    // `seconds` of the track from `startSeconds` at `rate`, interleaved stereo.
    template <typename Sample>
    std::vector<Sample> Render(int rate, double startSeconds, double seconds) const
    {
        const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
        std::vector<Sample> out(frames * 2);
        // Each partial a rotating phasor per channel, renormalised now and then.
        struct Rotor
        {
            double c[2], s[2], stepC, stepS, amplitude[2];
        };
        std::vector<Rotor> rotors;
        for (const Partial& p : partials)
        {
            const double w = 2 * M_PI * p.hz / rate;
            const double advance = std::fmod(2 * M_PI * p.hz * startSeconds, 2 * M_PI);
            const double phase[2] = {p.phase[0] + advance, p.phase[1] + advance};
            rotors.push_back({{std::cos(phase[0]), std::cos(phase[1])},
                              {std::sin(phase[0]), std::sin(phase[1])},
                              std::cos(w),
                              std::sin(w),
                              {p.amplitude[0], p.amplitude[1]}});
        }
        for (std::size_t i = 0; i < frames; ++i)
        {
            double left = 0.0;
            double right = 0.0;
            for (Rotor& r : rotors)
            {
                left += r.amplitude[0] * r.s[0];
                right += r.amplitude[1] * r.s[1];
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double c = r.c[ch] * r.stepC - r.s[ch] * r.stepS;
                    r.s[ch] = r.s[ch] * r.stepC + r.c[ch] * r.stepS;
                    r.c[ch] = c;
                }
            }
            if (i % 4096 == 4095)
            {
                for (Rotor& r : rotors)
                {
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const double n = std::hypot(r.c[ch], r.s[ch]);
                        r.c[ch] /= n;
                        r.s[ch] /= n;
                    }
                }
            }
            const double e = Envelope(startSeconds + static_cast<double>(i) / rate);
            out[2 * i] = static_cast<Sample>(e * left);
            out[2 * i + 1] = static_cast<Sample>(e * right);
        }
        return out;
    }
};

struct Track
{
    fs::path path;
    int rate = 0;
    // What the device should play of the loop and half a second either side,
    // at kReferenceRate: a 44.1 kHz track's frames converted to 48 kHz fall
    // between the device's frames, so a fit is sought to a quarter of one.
    std::vector<float> loop;
};

Track MakeTrack(const fs::path& folder, int variant, int rate)
{
    const TrackRecipe recipe(variant);
    Track track;
    track.rate = rate;
    track.path = folder / (rate == 48000 ? "Timing Take 48k.wav" : "Timing Take 44k1.wav");
    {
        AudioBuffer audio;
        audio.sampleRate = rate;
        audio.samples = recipe.Render<double>(rate, 0.0, kTrackSeconds);
        WriteWavFile(FsPathToWide(track.path), audio, 24);
    }
    track.loop = recipe.Render<float>(kReferenceRate, kReferenceStart,
                                      kRegionEnd - kRegionStart + 2 * kReferenceMargin);
    return track;
}

// ---------------------------------------------------------------------------
// What is heard: the driver's file, polled by a thread of its own.

class HeardFile
{
public:
    explicit HeardFile(fs::path path) : m_path(std::move(path))
    {
        m_thread = std::thread([this] { Poll(); });
    }
    ~HeardFile()
    {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
        {
            ::close(m_fd);
        }
    }
    HeardFile(const HeardFile&) = delete;
    HeardFile& operator=(const HeardFile&) = delete;

    std::size_t Frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_samples.size() / 2;
    }

    // Frames [from, to) as floats, to clamped to what was heard.
    std::vector<float> Frames(std::size_t from, std::size_t to) const
    {
        std::lock_guard lock(m_mutex);
        to = std::min(to, m_samples.size() / 2);
        std::vector<float> out;
        for (std::size_t i = 2 * from; i < 2 * to; ++i)
        {
            out.push_back(static_cast<float>(m_samples[i]) / 32768.0f);
        }
        return out;
    }

    // When frame `frame` reached the file.
    Clock::time_point ArrivalOf(std::size_t frame) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::upper_bound(m_arrivals.begin(), m_arrivals.end(), frame,
                                         [](std::size_t f, const Arrival& a) { return f < a.end; });
        return it == m_arrivals.end() ? Clock::time_point::max() : it->at;
    }

    // The first non-silent frame that reached the file after `after`, and the
    // silent frames the device played right before it since it opened or since
    // `after`; nothing when none has come yet.
    struct Sound
    {
        std::size_t frame = 0;
        Clock::time_point at;
        std::size_t leadingSilence = 0;
    };
    std::optional<Sound> FirstSoundAfter(Clock::time_point after) const
    {
        std::lock_guard lock(m_mutex);
        std::size_t begin = 0;
        for (const Arrival& a : m_arrivals)
        {
            if (a.at > after)
            {
                for (std::size_t f = begin; f < a.end; ++f)
                {
                    if (m_samples[2 * f] != 0 || m_samples[2 * f + 1] != 0)
                    {
                        Sound sound{f, a.at, 0};
                        std::size_t openedAt = 0;
                        for (const std::size_t start : m_sessions)
                        {
                            openedAt = start <= f ? start : openedAt;
                        }
                        std::size_t s = f;
                        while (s > openedAt && m_samples[2 * (s - 1)] == 0 &&
                               m_samples[2 * (s - 1) + 1] == 0 && FrameAfter(s - 1, after))
                        {
                            --s;
                        }
                        sound.leadingSilence = f - s;
                        return sound;
                    }
                }
            }
            begin = a.end;
        }
        return std::nullopt;
    }

private:
    struct Arrival
    {
        std::size_t end; // frames heard, all sessions together, once this read was in
        Clock::time_point at;
    };

    bool FrameAfter(std::size_t frame, Clock::time_point after) const
    {
        const auto it = std::upper_bound(m_arrivals.begin(), m_arrivals.end(), frame,
                                         [](std::size_t f, const Arrival& a) { return f < a.end; });
        return it != m_arrivals.end() && it->at > after;
    }

    void Poll()
    {
        std::vector<char> bytes;
        while (!m_stop)
        {
            struct stat info
            {
            };
            if (::stat(m_path.c_str(), &info) == 0)
            {
                if (m_fd < 0 || info.st_ino != m_inode || info.st_size < m_offset)
                {
                    // The device opened again: the driver started the file anew.
                    if (m_fd >= 0)
                    {
                        ::close(m_fd);
                    }
                    m_fd = ::open(m_path.c_str(), O_RDONLY);
                    m_inode = info.st_ino;
                    m_offset = 0;
                    std::lock_guard lock(m_mutex);
                    m_sessions.push_back(m_samples.size() / 2);
                }
                const off_t whole = (info.st_size / 4) * 4;
                if (m_fd >= 0 && whole > m_offset)
                {
                    bytes.resize(static_cast<std::size_t>(whole - m_offset));
                    const ssize_t got = ::pread(m_fd, bytes.data(), bytes.size(), m_offset);
                    const auto now = Clock::now();
                    if (got > 0)
                    {
                        const std::size_t frames = static_cast<std::size_t>(got) / 4;
                        m_offset += static_cast<off_t>(frames * 4);
                        std::lock_guard lock(m_mutex);
                        const std::size_t old = m_samples.size();
                        m_samples.resize(old + frames * 2);
                        std::memcpy(m_samples.data() + old, bytes.data(), frames * 4);
                        m_arrivals.push_back({m_samples.size() / 2, now});
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    }

    fs::path m_path;
    std::atomic<bool> m_stop{false};
    int m_fd = -1;
    ino_t m_inode = 0;
    off_t m_offset = 0;
    mutable std::mutex m_mutex;
    std::vector<std::int16_t> m_samples;
    std::vector<Arrival> m_arrivals;
    std::vector<std::size_t> m_sessions; // the first frame of each opening of the device
    std::thread m_thread;
};

// ---------------------------------------------------------------------------
// Where heard frames lie in the track.

// The best fit of `heard` (n frames) in `reference` among starts
// [from, to): the start, and what is left of the heard frames once the
// reference at that start, scaled to fit, is taken away (0 for the same
// frames, 1 for nothing alike).
struct Fit
{
    long start = -1;
    double residual = 1.0;
};

// Heard frame i stands against reference frame start + kSubframes * i.
Fit Locate(const std::vector<float>& heard, const std::vector<float>& reference, long from, long to)
{
    const long n = static_cast<long>(heard.size() / 2);
    const long frames = static_cast<long>(reference.size() / 2);
    double heardEnergy = 0.0;
    for (const float v : heard)
    {
        heardEnergy += static_cast<double>(v) * v;
    }
    Fit best;
    if (heardEnergy <= 0.0 || n == 0)
    {
        return best;
    }
    double bestScore = -1.0;
    const auto tryStart = [&](long start)
    {
        if (start < 0 || start + kSubframes * (n - 1) >= frames)
        {
            return;
        }
        float cross = 0.0f;
        float energy = 0.0f;
        for (long i = 0; i < n; ++i)
        {
            const float* r = reference.data() + 2 * (start + kSubframes * i);
            cross += heard[static_cast<std::size_t>(2 * i)] * r[0] +
                     heard[static_cast<std::size_t>(2 * i + 1)] * r[1];
            energy += r[0] * r[0] + r[1] * r[1];
        }
        const double score = energy > 0.0f ? double(cross) * cross / energy : 0.0;
        if (cross > 0.0f && score > bestScore)
        {
            bestScore = score;
            best.start = start;
        }
    };
    // On the device's frames first, then the subframes about the best: the
    // tracks hold nothing above 4.5 kHz, so the fit's peak is broad.
    for (long start = from; start < to; start += kSubframes)
    {
        tryStart(start);
    }
    const long coarse = best.start;
    for (long start = coarse - kSubframes + 1; coarse >= 0 && start < coarse + kSubframes; ++start)
    {
        tryStart(start);
    }
    if (best.start >= 0)
    {
        best.residual = 1.0 - bestScore / heardEnergy;
    }
    return best;
}

// The loop [kRegionStart, kRegionEnd) in the reference's frames.
constexpr long kLoopStart = static_cast<long>(kReferenceMargin * kReferenceRate);
constexpr long kLoopEnd = static_cast<long>((kRegionEnd - kReferenceStart) * kReferenceRate);
constexpr long kLoopFrames = kLoopEnd - kLoopStart;

long Wrapped(long frame)
{
    long offset = (frame - kLoopStart) % kLoopFrames;
    offset += offset < 0 ? kLoopFrames : 0;
    return kLoopStart + offset;
}

// A frame distance within the loop, as the shortest signed way round.
long LoopDistance(long from, long to)
{
    long d = (to - from) % kLoopFrames;
    d += d < 0 ? kLoopFrames : 0;
    return d > kLoopFrames / 2 ? d - kLoopFrames : d;
}

// A block whose fit leaves less than this is the track itself (the In
// source); the processed sound leaves more.
constexpr double kSameSound = 3e-3;
constexpr long kBlock = 256;

// ---------------------------------------------------------------------------
// Input as a user gives it, through XTest.

class FakeInput
{
public:
    bool Open(Display* display)
    {
        m_display = display;
        void* library = ::dlopen("libXtst.so.6", RTLD_NOW);
        if (library == nullptr)
        {
            return false;
        }
        m_button = reinterpret_cast<ButtonFn>(::dlsym(library, "XTestFakeButtonEvent"));
        m_key = reinterpret_cast<KeyFn>(::dlsym(library, "XTestFakeKeyEvent"));
        m_motion = reinterpret_cast<MotionFn>(::dlsym(library, "XTestFakeMotionEvent"));
        return m_button != nullptr && m_key != nullptr && m_motion != nullptr;
    }

    void MoveTo(POINT at)
    {
        m_motion(m_display, -1, at.x, at.y, CurrentTime);
        XSync(m_display, False);
    }

    void Button(bool down)
    {
        m_button(m_display, 1, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    // A click at `at`; the moment the button went up, when the press takes effect.
    Clock::time_point Click(POINT at)
    {
        MoveTo(at);
        Sleep(0.15);
        Button(true);
        Sleep(0.06);
        const auto up = Clock::now();
        Button(false);
        return up;
    }

    // A key press and release; the moment it went down.
    Clock::time_point Key(KeySym symbol)
    {
        const unsigned code = XKeysymToKeycode(m_display, symbol);
        const auto down = Clock::now();
        m_key(m_display, code, True, CurrentTime);
        XSync(m_display, False);
        Sleep(0.03);
        m_key(m_display, code, False, CurrentTime);
        XSync(m_display, False);
        return down;
    }

private:
    using ButtonFn = int (*)(Display*, unsigned, int, unsigned long);
    using KeyFn = int (*)(Display*, unsigned, int, unsigned long);
    using MotionFn = int (*)(Display*, int, int, int, unsigned long);
    Display* m_display = nullptr;
    ButtonFn m_button = nullptr;
    KeyFn m_key = nullptr;
    MotionFn m_motion = nullptr;
};

// The screen's bytes in `area`; empty when it cannot be read.
std::string ScreenBytes(Display* display, const RECT& area)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                              static_cast<unsigned>(area.right - area.left),
                              static_cast<unsigned>(area.bottom - area.top), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        return std::string();
    }
    std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) *
                                       static_cast<std::size_t>(image->height));
    XDestroyImage(image);
    return bytes;
}

// ---------------------------------------------------------------------------
// Processes this program starts, ended whatever way it ends.

std::vector<pid_t> g_children;
std::vector<pid_t> g_spinners; // among the children

void EndChildren()
{
    for (const pid_t child : g_children)
    {
        ::kill(child, SIGKILL);
    }
    for (const pid_t child : g_children)
    {
        ::waitpid(child, nullptr, 0);
    }
    g_children.clear();
    g_spinners.clear();
}

void EndOnSignal(int signal)
{
    for (const pid_t child : g_children)
    {
        ::kill(child, SIGKILL);
    }
    ::_exit(128 + signal);
}

void StartLoad(int spinners)
{
    for (int i = 0; i < spinners; ++i)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spin = 0;
            for (;;)
            {
                spin = spin + 1;
            }
        }
        if (child > 0)
        {
            g_children.push_back(child);
            g_spinners.push_back(child);
        }
    }
}

// Clock ticks the thread `tid` of `pid` has run, user and system.
std::optional<double> ThreadTicks(pid_t pid, pid_t tid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
    {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    // After the name: state is field 3; utime and stime are 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        ticks += index >= 14 ? std::stod(field) : 0.0;
    }
    return ticks;
}

// ---------------------------------------------------------------------------
// The figures.

struct Figures
{
    std::map<std::string, std::vector<double>> values;
    std::vector<std::string> order;
    std::vector<std::string> faults;

    void Add(const std::string& step, double value)
    {
        if (values.find(step) == values.end())
        {
            order.push_back(step);
        }
        values[step].push_back(value);
    }

    void Fault(const std::string& what)
    {
        std::printf("  ! %s\n", what.c_str());
        faults.push_back(what);
    }
};

struct Aim
{
    const char* step;
    const char* unit;
    double limit; // negative: no aim, reported only
    bool onWorst;
};

const Aim kAims[] = {
    {"import, first of the session (ms)", "ms", kImportAim, false},
    {"  the same from Enter, the dialog's time with it (ms)", "ms", -1, false},
    {"import, 44.1 kHz after the first (ms)", "ms", -1, false},
    {"  the same from Enter (ms)", "ms", -1, false},
    {"first Play after an import (ms)", "ms", kFirstPlayAim, false},
    {"Play after a change (ms)", "ms", -1, false},
    {"silence before the first frame (ms)", "ms", 0.0, true},
    {"first frame from the play-head (ms)", "ms", 0.0, true},
    {"interface thread while playing (% of a core)", "%", kInterfaceAim, false},
    {"program while playing (% of a core)", "%", -1, false},
    {"In/Out click to the heard change, 48 kHz (ms)", "ms", kClickAim, true},
    {"In/Out click to the heard change, 44.1 kHz (ms)", "ms", kClickAim, true},
    {"In/Out replay (-) or skip (+), 48 kHz (ms)", "ms", 0.0, true},
    {"In/Out replay (-) or skip (+), 44.1 kHz (ms)", "ms", 0.0, true},
    {"In/Out silence at the change (ms)", "ms", 0.0, true},
};

// ---------------------------------------------------------------------------
// One session of the program.

class Session
{
public:
    Session(Display* display, FakeInput& input, const fs::path& root, Figures& figures)
        : m_display(display), m_input(input), m_root(root), m_figures(figures)
    {
    }

    ~Session() { End(); }

    bool Start(ProgramLayout& layout)
    {
        const fs::path home = m_root / "home";
        fs::create_directories(home);
        m_soundFile = m_root / "heard.raw";
        fs::remove(m_soundFile);
        m_heard = std::make_unique<HeardFile>(m_soundFile);
        // What the program says (the toolkit's and the sound driver's
        // warnings) goes to a log beside its home, not amid the figures.
        const int said =
            ::open((m_root / "program.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int ours = ::dup(STDERR_FILENO);
        if (said >= 0)
        {
            ::dup2(said, STDERR_FILENO);
        }
        m_pid = StartProgramProcess(BRVL_PROGRAM_PATH, home,
                                    {{"SDL_AUDIODRIVER", "disk"},
                                     {"SDL_DISKAUDIOFILE", m_soundFile.string()},
                                     {"NO_AT_BRIDGE", "1"},
                                     {"GSETTINGS_BACKEND", "memory"}});
        if (ours >= 0)
        {
            ::dup2(ours, STDERR_FILENO);
            ::close(ours);
        }
        if (said >= 0)
        {
            ::close(said);
        }
        if (m_pid <= 0)
        {
            m_figures.Fault("start: the program could not be started");
            return false;
        }
        g_children.push_back(m_pid);
        m_window = WaitForWindow("BRVL", std::chrono::seconds(60));
        if (m_window.empty())
        {
            m_figures.Fault("start: waited 60 s for the main window \"BRVL\"; it never showed");
            return false;
        }
        const Geometry g = GeometryOf(m_window);
        m_origin = POINT{g.x, g.y};
        if (!layout.measured)
        {
            layout = MeasureLayout(g.width, g.height);
            if (!layout.measured)
            {
                m_figures.Fault("start: the program's layout could not be measured");
                return false;
            }
        }
        m_layout = layout;
        // Start-up's own work (first paints, the view's first timers) is over.
        Sleep(2.0);
        return true;
    }

    void End()
    {
        if (m_pid <= 0)
        {
            return;
        }
        ::kill(m_pid, SIGTERM);
        const bool ended = WaitUntil([&] { return ::waitpid(m_pid, nullptr, WNOHANG) == m_pid; },
                                     std::chrono::seconds(20), std::chrono::milliseconds(20));
        if (!ended)
        {
            std::printf("  the program did not end within 20 s of SIGTERM; killed\n");
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        g_children.erase(std::remove(g_children.begin(), g_children.end(), m_pid),
                         g_children.end());
        m_pid = -1;
        m_heard.reset();
    }

    // False once the program has ended (reaped here, said once).
    bool Alive()
    {
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        {
            g_children.erase(std::remove(g_children.begin(), g_children.end(), m_pid),
                             g_children.end());
            m_pid = -1;
            m_figures.Fault("the program ended by itself");
        }
        return m_pid > 0;
    }

    POINT Screen(POINT client) const { return POINT{m_origin.x + client.x, m_origin.y + client.y}; }

    // Thin bands across the waveform strip at five heights: the peaks of a
    // new track change some of them, and reading so little each time keeps the
    // polling from slowing the display server the program paints through.
    std::string StripPixels() const
    {
        const RECT& s = m_layout.waveformStrip;
        std::string bytes;
        for (const int percent : {10, 25, 40, 60, 75})
        {
            const int y = m_origin.y + s.top + (s.bottom - s.top) * percent / 100;
            bytes +=
                ScreenBytes(m_display, RECT{m_origin.x + s.left, y, m_origin.x + s.right, y + 4});
        }
        return bytes;
    }

    bool NothingOverTheWindow()
    {
        const Geometry main = GeometryOf(m_window);
        for (const std::string& id : VisibleWindows(""))
        {
            const Geometry g = GeometryOf(id);
            if (id != m_window && g.width > 50 && g.height > 50 && g.width < main.width &&
                g.height < main.height)
            {
                return false;
            }
        }
        return true;
    }

    struct Imported
    {
        double fromEnter;      // Enter to the waveform
        double fromDialogGone; // the toolkit's dialog off the screen to the waveform
    };

    // File > Import Audio... by the keys, the path pasted into the real dialog,
    // and the waveform strip's last change timed from Enter and from the
    // dialog leaving the screen. The toolkit's dialog takes about half a
    // second between Enter and handing the path over, whatever the load and
    // however it is answered, before any of the program's code runs: the
    // import's aim is held against the program's part, from the dialog gone.
    std::optional<Imported> Import(const Track& track, const std::string& step)
    {
        if (!WaitUntil([&] { return NothingOverTheWindow(); }, std::chrono::seconds(30),
                       std::chrono::milliseconds(100)))
        {
            m_figures.Fault(step + ": waited 30 s for the windows over the main window to go");
            return std::nullopt;
        }
        m_input.MoveTo(Screen(m_layout.middle));
        Sleep(0.3);
        Xdo("key alt+f");
        if (!WaitUntil([&] { return !NothingOverTheWindow(); }, std::chrono::seconds(30),
                       std::chrono::milliseconds(50)))
        {
            m_figures.Fault(step + ": waited 30 s for the File menu to open");
            return std::nullopt;
        }
        Xdo("sleep 0.3 key Down sleep 0.2 key Return");
        const std::string dialog = WaitForWindow("Import Audio", std::chrono::seconds(30));
        if (dialog.empty())
        {
            m_figures.Fault(step + ": waited 30 s for the \"Import Audio\" dialog");
            return std::nullopt;
        }
        const Geometry g = GeometryOf(dialog);
        m_input.MoveTo(POINT{g.x + g.width / 2, g.y + g.height / 2});
        const Window dialogWindow = std::stoul(dialog);
        constexpr int kTries = 3;
        for (int attempt = 1; attempt <= kTries; ++attempt)
        {
            PastePathIntoFileDialog(track.path.string());
            Xdo("sleep 1.0");
            const std::string before = StripPixels();
            const auto pressed = m_input.Key(XK_Return);
            // The strip's last change before it holds still for 1.5 s.
            std::string last = before;
            Clock::time_point changed = pressed;
            std::optional<Clock::time_point> firstChange;
            std::optional<Clock::time_point> dialogGone;
            int changes = 0;
            bool moved = false;
            bool refused = false;
            const auto limit = pressed + std::chrono::seconds(60);
            while (Clock::now() < limit && Alive())
            {
                const std::string now = StripPixels();
                const auto seen = Clock::now();
                XWindowAttributes attributes{};
                if (!dialogGone &&
                    (XGetWindowAttributes(m_display, dialogWindow, &attributes) == 0 ||
                     attributes.map_state != IsViewable))
                {
                    dialogGone = seen;
                }
                // A key lost on a loaded machine makes a path to no file, or
                // loses the Enter: the dialog stays.
                if (!dialogGone && seen - pressed > std::chrono::seconds(10))
                {
                    refused = true;
                    break;
                }
                if (now != last)
                {
                    last = now;
                    changed = seen;
                    firstChange = firstChange.value_or(seen);
                    ++changes;
                    moved = moved || now != before;
                }
                if (moved && last != before && seen - changed > std::chrono::milliseconds(1500))
                {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (refused && attempt < kTries)
            {
                std::printf("  %-34s the dialog stayed 10 s after Enter (a key lost?); pasting "
                            "again\n",
                            step.c_str());
                // A path to no file is refused with a box, answered as a user would.
                const std::string box = WaitForWindow("Error", std::chrono::seconds(3));
                if (!box.empty())
                {
                    const Geometry b = GeometryOf(box);
                    m_input.MoveTo(POINT{b.x + b.width / 2, b.y + b.height / 2});
                    Xdo("sleep 0.3 key Return");
                    WaitUntil([] { return !WindowShown("Error"); }, std::chrono::seconds(30),
                              std::chrono::milliseconds(100));
                }
                m_input.MoveTo(POINT{g.x + g.width / 2, g.y + g.height / 2});
                continue;
            }
            if (!moved || last == before || !dialogGone)
            {
                m_figures.Fault(step + ": waited " + (refused ? "10" : "60") +
                                " s after Enter for the waveform strip to change" +
                                (dialogGone ? "" : " (the dialog is still open)"));
                return std::nullopt;
            }
            const Imported imported{Ms(changed - pressed), Ms(changed - *dialogGone)};
            std::printf("  %-34s %8.1f ms  (the dialog gone to the waveform; from Enter %.1f ms: "
                        "the dialog went at %.1f ms, the strip first changed at %.1f ms, %d "
                        "pictures)\n",
                        step.c_str(), imported.fromDialogGone, imported.fromEnter,
                        Ms(*dialogGone - pressed), Ms(*firstChange - pressed), changes);
            return imported;
        }
        return std::nullopt;
    }

    // Play, timed to the first sound heard; its silence before and, when
    // `from` is given, where in the track it began against it.
    std::optional<double> Play(const Track& track, const std::string& step,
                               std::optional<double> from)
    {
        const auto pressed = m_input.Click(Screen(m_layout.play));
        std::optional<HeardFile::Sound> sound;
        if (!WaitUntil(
                [&]
                {
                    sound = m_heard->FirstSoundAfter(pressed);
                    return sound.has_value() || !Alive();
                },
                std::chrono::seconds(60), std::chrono::milliseconds(1)) ||
            !sound)
        {
            m_figures.Fault(step + ": waited 60 s after Play for a non-silent frame in the "
                                   "driver's file");
            return std::nullopt;
        }
        const double ms = Ms(sound->at - pressed);
        const double silenceMs = 1000.0 * static_cast<double>(sound->leadingSilence) / kDeviceRate;
        m_figures.Add("silence before the first frame (ms)", silenceMs);
        std::printf("  %-34s %8.1f ms  (silence before it %.1f ms", step.c_str(), ms, silenceMs);
        if (from.has_value())
        {
            // The first 256 frames heard, held against the track about the play-head.
            WaitUntil([&] { return m_heard->Frames() >= sound->frame + kBlock; },
                      std::chrono::seconds(10), std::chrono::milliseconds(5));
            const std::vector<float> first = m_heard->Frames(sound->frame, sound->frame + kBlock);
            const long expected = std::lround((*from - kReferenceStart) * kReferenceRate);
            const Fit fit = Locate(first, track.loop, kLoopStart, kLoopEnd);
            const double offMs =
                1000.0 * static_cast<double>(fit.start - expected) / kReferenceRate;
            m_figures.Add("first frame from the play-head (ms)", offMs);
            std::printf(", began %+.2f ms from the play-head, fit %.1e", offMs, fit.residual);
            if (std::fabs(offMs) > 0.5)
            {
                std::printf(")\n");
                m_figures.Fault(step + ": the first frame heard is not the play-head's");
                return ms;
            }
        }
        std::printf(")\n");
        if (sound->leadingSilence > 0)
        {
            m_figures.Fault(step + ": the device played silence before the first frame");
        }
        return ms;
    }

    void Stop()
    {
        m_input.Click(Screen(m_layout.stop));
        Sleep(0.5);
    }

    // The interface thread's and the whole program's share of a core over
    // `seconds` of playing.
    void MeasureInterface(double seconds)
    {
        const long perSecond = ::sysconf(_SC_CLK_TCK);
        const auto before = ThreadTicks(m_pid, m_pid);
        const auto wholeBefore = ProcessTicks();
        const auto start = Clock::now();
        Sleep(seconds);
        const auto after = ThreadTicks(m_pid, m_pid);
        const auto wholeAfter = ProcessTicks();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        if (!before || !after)
        {
            m_figures.Fault(
                "interface: the thread's /proc/<pid>/task/<pid>/stat could not be read");
            return;
        }
        const double share = 100.0 * (*after - *before) / static_cast<double>(perSecond) / wall;
        const double whole =
            100.0 * (wholeAfter - wholeBefore) / static_cast<double>(perSecond) / wall;
        m_figures.Add("interface thread while playing (% of a core)", share);
        m_figures.Add("program while playing (% of a core)", whole);
        std::printf("  %-34s %8.1f %% of a core (the whole program %.1f %%) over %.1f s\n",
                    "interface thread while playing", share, whole, wall);
    }

    // Every thread's ticks together.
    double ProcessTicks() const
    {
        double ticks = 0.0;
        std::error_code error;
        for (const auto& entry :
             fs::directory_iterator("/proc/" + std::to_string(m_pid) + "/task", error))
        {
            ticks += ThreadTicks(m_pid, static_cast<pid_t>(std::stol(entry.path().filename())))
                         .value_or(0.0);
        }
        return ticks;
    }

    // The Apprentice page's "Tone Match" knob dragged by `pixels` (down turns it down).
    void TurnKnob(int pixels)
    {
        m_input.Click(Screen(m_layout.modeTabs[0]));
        Sleep(0.5);
        const POINT knob = Screen(m_layout.toneMatch);
        m_input.MoveTo(knob);
        Sleep(0.2);
        m_input.Button(true);
        Sleep(0.1);
        for (int step = 1; step <= 6; ++step)
        {
            m_input.MoveTo(POINT{knob.x, knob.y + pixels * step / 6});
            Sleep(0.05);
        }
        m_input.Button(false);
        Sleep(0.5);
    }

    // One click on the monitoring switch while playing, timed to the moment
    // the heard sound changes source, and the track position either side of
    // the change compared. Silent frames (a device buffer the player could not
    // fill in time) are left out of the blocks, as they hold no position.
    void Switch(bool toIn, const std::string& rateName, const Track& track)
    {
        const std::string step = std::string(toIn ? "Out -> In" : "In -> Out") + " at " + rateName;
        std::vector<float> sounded;
        std::vector<std::size_t> origin; // each sounded frame's frame in the file
        std::size_t scanned = m_heard->Frames() > 4096 ? m_heard->Frames() - 4096 : 0;
        const auto pull = [&]
        {
            const std::size_t end = m_heard->Frames();
            const std::vector<float> frames = m_heard->Frames(scanned, end);
            for (std::size_t i = 0; i + 1 < frames.size(); i += 2)
            {
                if (frames[i] != 0.0f || frames[i + 1] != 0.0f)
                {
                    sounded.insert(sounded.end(), {frames[i], frames[i + 1]});
                    origin.push_back(scanned + i / 2);
                }
            }
            scanned = end;
        };
        const auto blockAt = [&](std::size_t index)
        {
            return std::vector<float>(sounded.begin() + static_cast<std::ptrdiff_t>(2 * index),
                                      sounded.begin() +
                                          static_cast<std::ptrdiff_t>(2 * (index + kBlock)));
        };
        pull();
        if (!Alive() || origin.size() < 2 * kBlock)
        {
            m_figures.Fault(step + ": nothing sounding was heard before the click");
            return;
        }
        // Where the heard frames are now: a block of the last ones, found in the loop.
        const std::size_t anchor = origin.size() - kBlock;
        const Fit at = Locate(blockAt(anchor), track.loop, kLoopStart, kLoopEnd);
        const bool wasIn = at.residual < kSameSound;
        const auto pressed = m_input.Click(Screen(toIn ? m_layout.monitorIn : m_layout.monitorOut));
        if (wasIn == toIn)
        {
            std::printf("  %-34s the sound before the click was already %s (fit %.1e)\n",
                        step.c_str(), toIn ? "In" : "Out", at.residual);
        }
        // Block by block from the anchor, each sought near where the last one
        // leads; the first of the other source is the change.
        const long radius = kReferenceRate / 5; // 200 ms either way
        const auto seek = [&](std::size_t index, long predicted)
        {
            const std::vector<float> heard = blockAt(index);
            Fit fit = Locate(heard, track.loop, predicted - radius, predicted + radius + 1);
            if (predicted - radius < kLoopStart || predicted + radius > kLoopEnd)
            {
                // About the loop's seam: the other side of it too.
                const Fit other = Locate(heard, track.loop, Wrapped(predicted - radius),
                                         Wrapped(predicted - radius) + 2 * radius + 1);
                fit = other.residual < fit.residual ? other : fit;
            }
            return fit;
        };
        struct Located
        {
            std::size_t block;
            long start;
        };
        std::vector<Located> old{{anchor, at.start}};
        bool found = false;
        for (std::size_t next = anchor + kBlock;
             !found && Clock::now() - pressed < kSwitchBound && Alive();)
        {
            // This block and the one after it: the first block of the new
            // source may hold the old one's last frames.
            pull();
            if (origin.size() < next + 2 * kBlock)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const Located& last = old.back();
            const long predicted =
                Wrapped(last.start + kSubframes * static_cast<long>(next - last.block));
            if (predicted + kSubframes * kBlock > kLoopEnd)
            {
                // Across the loop's seam no one place fits the block.
                next += kBlock;
                continue;
            }
            const Fit fit = seek(next, predicted);
            const bool isIn = fit.residual < kSameSound;
            if (isIn == wasIn || m_heard->ArrivalOf(origin[next]) <= pressed)
            {
                old.push_back({next, fit.start});
                next += kBlock;
                continue;
            }
            // The track position after the change, from the block after the
            // first new one, held against the old source's run from a block
            // before the last old one (which may hold the new one's first frames).
            const Located& before = old.size() >= 2 ? old[old.size() - 2] : old.back();
            const std::size_t after = next + kBlock;
            const long expected =
                Wrapped(before.start + kSubframes * static_cast<long>(after - before.block));
            const Fit afterFit = seek(after, expected);
            const double jumpMs = 1000.0 *
                                  static_cast<double>(LoopDistance(expected, afterFit.start)) /
                                  kReferenceRate;
            // The silent frames played between those two blocks.
            const std::size_t spanned = origin[after] - origin[before.block + kBlock - 1] - 1;
            const std::size_t silent = spanned - (after - (before.block + kBlock));
            const double silenceMs = 1000.0 * static_cast<double>(silent) / kDeviceRate;
            const double ms = Ms(m_heard->ArrivalOf(origin[next]) - pressed);
            m_figures.Add("In/Out click to the heard change, " + rateName + " (ms)", ms);
            m_figures.Add("In/Out replay (-) or skip (+), " + rateName + " (ms)", jumpMs);
            m_figures.Add("In/Out silence at the change (ms)", silenceMs);
            std::printf("  %-34s %8.1f ms  (track position %+.2f ms across the change, silence "
                        "%.1f ms; fits %.1e -> %.1e)\n",
                        step.c_str(), ms, jumpMs, silenceMs, at.residual, afterFit.residual);
            if (std::fabs(jumpMs) > 1.0)
            {
                m_figures.Fault(step + (jumpMs < 0 ? ": replayed " : ": skipped ") +
                                std::to_string(std::fabs(jumpMs)) + " ms");
            }
            found = true;
        }
        if (!found)
        {
            m_figures.Fault(step + ": waited 20 s after the click for the heard sound to change "
                                   "source");
            // At least that long: the worst says so.
            m_figures.Add("In/Out click to the heard change, " + rateName + " (ms)",
                          Ms(kSwitchBound));
        }
        Sleep(1.0);
    }

private:
    Display* m_display;
    FakeInput& m_input;
    fs::path m_root;
    Figures& m_figures;
    pid_t m_pid = -1;
    std::string m_window;
    POINT m_origin{};
    ProgramLayout m_layout;
    fs::path m_soundFile;
    std::unique_ptr<HeardFile> m_heard;
};

void Round(int round, Display* display, FakeInput& input, const fs::path& root,
           const Track& track48, const Track& track44, ProgramLayout& layout, Figures& figures)
{
    std::printf("round %d\n", round);
    const fs::path folder = root / ("round" + std::to_string(round));
    fs::create_directories(folder);
    Session session(display, input, folder, figures);
    if (!session.Start(layout))
    {
        return;
    }
    // An import, the first Play after it, the interface's cost while that
    // plays, and the switches.
    const auto importPlayAndSwitch = [&](const Track& track, const char* step, const char* figure,
                                         const char* fromEnter, const char* rateName)
    {
        const auto imported = session.Import(track, step);
        if (!imported)
        {
            return false;
        }
        figures.Add(figure, imported->fromDialogGone);
        figures.Add(fromEnter, imported->fromEnter);
        const auto play = session.Play(track, "first Play after the import", kPlayhead);
        if (!play)
        {
            return false;
        }
        figures.Add("first Play after an import (ms)", *play);
        Sleep(1.0);
        session.MeasureInterface(4.0);
        for (int i = 0; i < kSwitchesPerTrack; ++i)
        {
            session.Switch(i % 2 == 0, rateName, track);
        }
        session.Stop();
        return true;
    };
    if (!importPlayAndSwitch(track48, "import 48 kHz (first)", "import, first of the session (ms)",
                             "  the same from Enter, the dialog's time with it (ms)", "48 kHz"))
    {
        return;
    }
    for (const int pixels : {60, -30})
    {
        session.TurnKnob(pixels);
        if (const auto play = session.Play(track48, "Play after a change", std::nullopt))
        {
            figures.Add("Play after a change (ms)", *play);
        }
        Sleep(1.0);
        session.Stop();
    }
    importPlayAndSwitch(track44, "import 44.1 kHz", "import, 44.1 kHz after the first (ms)",
                        "  the same from Enter (ms)", "44.1 kHz");
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : 0.5 * (values[half - 1] + values[half]);
}

void PrintSummary(const Figures& figures, int spinners)
{
    std::printf("\n%s\n",
                spinners > 0
                    ? ("loaded: " + std::to_string(spinners) + " spinning processes").c_str()
                    : "quiet");
    std::printf("%-50s %9s %9s %9s %4s  %s\n", "step", "aim", "median", "worst", "n", "");
    for (const Aim& aim : kAims)
    {
        const auto it = figures.values.find(aim.step);
        if (it == figures.values.end() || it->second.empty())
        {
            std::printf("%-50s %9s %9s %9s %4d  no figure\n", aim.step, "", "", "", 0);
            continue;
        }
        const std::vector<double>& v = it->second;
        const double median = Median(v);
        // The worst is the largest, or for a signed jump the farthest from 0.
        const double worst = *std::max_element(
            v.begin(), v.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        char aimText[32] = "";
        const char* verdict = "";
        if (aim.limit >= 0.0)
        {
            std::snprintf(aimText, sizeof aimText, "%s%g",
                          aim.limit == 0.0 ? "= " : "<= ", aim.limit);
            const double judged = aim.onWorst ? std::fabs(worst) : median;
            // Zero aims allow the measurement's own grain: half a millisecond.
            const double slack = aim.limit == 0.0 ? 0.5 : 0.0;
            verdict = judged <= aim.limit + slack
                          ? (aim.onWorst ? "meets (worst)" : "meets (median)")
                          : (aim.onWorst ? "MISSES (worst)" : "MISSES (median)");
        }
        std::printf("%-50s %9s %9.1f %9.1f %4zu  %s\n", aim.step, aimText, median, worst, v.size(),
                    verdict);
    }
    std::printf("%zu faults seen\n", figures.faults.size());
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 4;
    int spinners = 0;
    if (const char* load = std::getenv("BRVL_TIMING_LOAD"))
    {
        spinners = std::max(0, std::atoi(load));
    }
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc)
        {
            rounds = std::max(1, std::atoi(argv[++i]));
        }
        else if (argument == "--load")
        {
            spinners = kLoadDefault;
        }
        else if (argument.rfind("--load=", 0) == 0)
        {
            spinners = std::max(0, std::atoi(argument.c_str() + 7));
        }
        else
        {
            std::fprintf(stderr, "usage: window_timing [--rounds N] [--load[=N]]\n");
            return 2;
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fputs("A display is needed (run under xvfb-run).\n", stderr);
        return 1;
    }
    FakeInput input;
    if (!input.Open(display))
    {
        std::fputs("XTest (libXtst.so.6) is needed to press as a user does.\n", stderr);
        return 1;
    }
    if (RunCommand("xdotool version").status != 0)
    {
        std::fputs("xdotool is needed to find the program's windows.\n", stderr);
        return 1;
    }
    // A window that goes while it is looked at is no error here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ::signal(SIGINT, EndOnSignal);
    ::signal(SIGTERM, EndOnSignal);
    ::signal(SIGHUP, EndOnSignal);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TempDir root;
    std::printf("making the tracks...\n");
    const Track track48 = MakeTrack(root.Path(), 0, 48000);
    const Track track44 = MakeTrack(root.Path(), 1, 44100);
    double loads[3] = {0, 0, 0};
    ::getloadavg(loads, 3);
    std::printf("load average before the run: %.2f %.2f %.2f\n", loads[0], loads[1], loads[2]);
    StartLoad(spinners);
    Figures figures;
    ProgramLayout layout;
    for (int round = 1; round <= rounds; ++round)
    {
        Round(round, display, input, root.Path(), track48, track44, layout, figures);
    }
    ::getloadavg(loads, 3);
    EndChildren();
    std::printf("load average at the end: %.2f %.2f %.2f\n", loads[0], loads[1], loads[2]);
    PrintSummary(figures, spinners);
    XCloseDisplay(display);
    return figures.values.empty() ? 1 : 0;
}
