// The road of one track through the built program, as a user takes it: the
// program runs as its own process on the display with its own home, input
// comes only from xdotool, and what would be heard is written by the sound
// library's disk driver to a file that the test reads. Screen points come from
// the program's own layout code run here on a headless copy of the main
// window at the size the display reports; nothing looks inside the process.

#include "app/brimvale_view.h"
#include "base/unicode_text.h"
#include "engine/io/audio_file_reader.h"
#include "engine/io/wav_writer.h"
#include "engine/profiles/profile_creation.h"
#include "engine/settings/library_comments.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/wx/display_backend.h"
#include "platform/win32/message_loop.h"
#include "tests/support/program_process.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/e2e/program_window.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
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

const fs::path kShots = BRVL_TEST_OUTPUT_DIR;

// A picture with no more colours than this in the main window's area shows
// nothing of what the window draws.
constexpr int kBlankColours = 8;

using namespace program_window;

// A stereo track, 20 seconds unless told: a tone on each side, noise, then a
// quiet passage.
void WriteTrack(const fs::path& path, double toneHz, unsigned seed, int seconds = 20)
{
    AudioBuffer track;
    track.sampleRate = 48000;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const int frames = seconds * track.sampleRate;
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / track.sampleRate;
        const double level = t < 14.0 ? 0.3 : 0.01;
        // Noise throughout, so that no stretch repeats by chance.
        const double hiss = (t > 6.0 && t < 10.0 ? 0.1 : 0.02) * noise(random);
        track.samples.push_back(level * std::sin(2.0 * M_PI * toneHz * t) + hiss);
        track.samples.push_back(level * std::sin(2.0 * M_PI * toneHz * 1.5 * t) + hiss);
    }
    WriteWavFile(FsPathToWide(path), track, 16);
}

// Every byte of the file at `path`; empty when there is none.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::int16_t> ReadSamples(const fs::path& path)
{
    const std::string bytes = ReadBytes(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The stereo samples of a sound driver's file apart from its silent frames:
// the driver writes silence before the first buffer and, on a machine too
// loaded to queue the next buffer in time, between buffers. The tracks played
// carry noise throughout, so no frame of theirs is silent.
std::vector<std::int16_t> ReadSoundedSamples(const fs::path& path)
{
    std::vector<std::int16_t> samples = ReadSamples(path);
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
    {
        if (samples[i] != 0 || samples[i + 1] != 0)
        {
            samples[kept++] = samples[i];
            samples[kept++] = samples[i + 1];
        }
    }
    samples.resize(kept);
    return samples;
}

// The loop length in frames: the distance to the next exact repeat of a
// 0.2-second block taken after `skip` frames; 0 when it never repeats.
std::size_t LoopFrames(const std::vector<std::int16_t>& samples, std::size_t skip)
{
    const std::size_t block = 9600 * 2;
    const std::size_t from = skip * 2;
    if (samples.size() < from + 2 * block)
    {
        return 0;
    }
    for (std::size_t at = from + 2; at + block <= samples.size(); at += 2)
    {
        if (std::equal(samples.begin() + static_cast<std::ptrdiff_t>(from),
                       samples.begin() + static_cast<std::ptrdiff_t>(from + block),
                       samples.begin() + static_cast<std::ptrdiff_t>(at)))
        {
            return (at - from) / 2;
        }
    }
    return 0;
}

class ProgramRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
        {
            GTEST_SKIP() << "no display";
        }
        fs::create_directories(kShots);
        home = root.Path() / "home";
        documents = home / "Documents";
        tracks = root.Path() / "tracks";
        fs::create_directories(documents);
        fs::create_directories(tracks);
        soundFile = root.Path() / "heard.raw";
        // This process's own copy of the window reads and writes settings too.
        ::setenv("HOME", (root.Path() / "test-home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root.Path() / "test-home/.config").c_str(), 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        WriteTrack(tracks / "First Take.wav", 220.0, 1);
        WriteTrack(tracks / "Second Take.wav", 330.0, 2);
        // A reference profile analysed from a third track, with a comment, in
        // the user's profiles folder.
        const fs::path profiles = documents / "Brimhold" / "profiles";
        fs::create_directories(profiles);
        WriteTrack(root.Path() / "Reference.wav", 440.0, 3);
        CreateReferenceProfile(EngineRequest{}, FsPathToWide(root.Path() / "Reference.wav"),
                               FsPathToWide(profiles / "Road Reference.prs"), "Road Reference",
                               "made by the road test");
        ASSERT_TRUE(SetLibraryComment(FsPathToWide(profiles / "Road Reference.prs"),
                                      L"Analysed from a generated track"));
    }

    void TearDown() override
    {
        if (toolkitUp && HasFailure())
        {
            // The screen as the failing step left it, whatever it shows.
            brvl::backend::wx_testing::SaveScreenPng(kShots / "failed.png");
        }
        if (child > 0)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (toolkitUp)
        {
            brvl::backend::ShutDownDisplayBackend();
        }
    }

    void Start(const char* soundDriver = "disk")
    {
        std::remove(soundFile.c_str());
        child = StartProgramProcess(BRVL_PROGRAM_PATH, home,
                                    {{"SDL_AUDIODRIVER", soundDriver},
                                     {"SDL_DISKAUDIOFILE", soundFile.string()},
                                     {"SDL_DISKAUDIODELAY", "5"}});
        mainWindow = WaitForWindow("BRVL");
        ASSERT_FALSE(mainWindow.empty()) << "start: the main window did not show";
        const Geometry g = GeometryOf(mainWindow);
        origin = POINT{g.x, g.y};
        mainSize = SIZE{g.width, g.height};
        if (!layout.measured)
        {
            layout = MeasureLayout(g.width, g.height);
            ASSERT_TRUE(layout.measured) << "start: the layout could not be measured";
        }
        if (!toolkitUp)
        {
            ASSERT_EQ(brvl::backend::InstallBackendForDisplay(), brvl::backend::BackendKind::Wx);
            toolkitUp = true;
        }
        // Without a window manager keys go to the window under the pointer.
        PointAt(layout.middle);
    }

    std::string At(POINT client) const
    {
        return std::to_string(origin.x + client.x) + " " + std::to_string(origin.y + client.y);
    }
    void PointAt(POINT client) { ASSERT_TRUE(Xdo("mousemove " + At(client) + " sleep 0.3")); }
    // Keys go to the window under the pointer: the middle of `windowId`.
    static void PointAtWindow(const std::string& windowId)
    {
        const Geometry g = GeometryOf(windowId);
        ASSERT_TRUE(Xdo("mousemove " + std::to_string(g.x + g.width / 2) + " " +
                        std::to_string(g.y + g.height / 2) + " sleep 0.3"));
    }
    // A click lands on what it is meant for once nothing is over the main
    // window (a box, a menu, a dialog going).
    void Click(POINT client)
    {
        std::string other;
        ASSERT_TRUE(WaitUntilShown(
            [&]
            {
                other = OtherWindow();
                return other.empty();
            },
            kGenerousWait))
            << "click: \"" << TitleOf(other) << "\" stays over the main window";
        ASSERT_TRUE(Xdo("mousemove " + At(client) + " sleep 0.2 click 1 sleep 0.2"));
    }

    // The screen's pixels in the 32-pixel square around the main window's
    // client point `client`.
    std::vector<std::uint32_t> PixelsAround(POINT client) const
    {
        const POINT at{origin.x + client.x, origin.y + client.y};
        return brvl::backend::wx_testing::ScreenPixelsIn(
            RECT{at.x - 16, at.y - 16, at.x + 16, at.y + 16});
    }

    // Clicks `client` and waits until the screen around `changes` shows
    // something else than before the click: the page or panel the click
    // brings has taken the place of the one there.
    void ClickAndWaitForChange(POINT client, POINT changes, const std::string& step)
    {
        const std::vector<std::uint32_t> before = PixelsAround(changes);
        Click(client);
        ASSERT_TRUE(WaitUntilShown([&] { return PixelsAround(changes) != before; }, kGenerousWait))
            << step << ": the click changed nothing on the screen";
    }

    // A key that opens a menu of the menu bar (alt+f), then the keys for its
    // items once the menu shows.
    void MenuKeys(const std::string& opener, const std::string& keys)
    {
        PointAt(layout.middle);
        ASSERT_TRUE(WaitUntilShown([&] { return OtherWindow().empty(); }, kGenerousWait))
            << "menu: a window stays over the main window";
        ASSERT_TRUE(Xdo("key " + opener));
        ASSERT_TRUE(WaitUntilShown([&] { return !OtherWindow().empty(); }, kGenerousWait))
            << "menu: " << opener << " opened no menu";
        ASSERT_TRUE(Xdo(keys));
    }

    // The screen as it is now, named by step.
    // A picture of the screen once the main window shows what it draws; a
    // blank window fails the step.
    void Shot(const std::string& step)
    {
        const Geometry g = GeometryOf(mainWindow);
        EXPECT_GT(brvl::backend::wx_testing::SaveScreenPngOnceDrawn(
                      kShots / (step + ".png"), RECT{g.x, g.y, g.x + g.width, g.y + g.height},
                      kBlankColours, kGenerousWait),
                  kBlankColours)
            << step << ": the main window shows next to nothing";
    }

    // A visible window other than the main window; empty when there is none.
    std::string OtherWindow() const
    {
        std::string other;
        for (const std::string& id : VisibleWindows(""))
        {
            // Not the toolkit's 1 x 1 helpers, not the root window.
            const Geometry g = GeometryOf(id);
            if (id != mainWindow && g.width > 50 && g.height > 50 && g.width < mainSize.cx &&
                g.height < mainSize.cy)
            {
                other = id;
            }
        }
        return other;
    }

    // The first window other than the main window to show within `limit`;
    // empty when none does.
    std::string WaitForOtherWindow(std::chrono::milliseconds limit) const
    {
        std::string other;
        WaitUntilShown(
            [&]
            {
                other = OtherWindow();
                return !other.empty();
            },
            limit);
        return other;
    }

    std::string Caption() const { return TitleOf(mainWindow); }

    bool CaptionBecomes(const std::string& expected)
    {
        return WaitUntilShown([&] { return Caption() == expected; }, kGenerousWait);
    }

    // How the import dialog is left: Enter takes the typed path; Escape
    // cancels; Enter on a path to no file is refused with a box, which is
    // answered, and the dialog then left with Escape.
    enum class ImportEnd
    {
        Open,
        Cancel,
        Refused,
    };

    // File > Import Audio.. by the keyboard, `typed` into the native dialog.
    void ImportByMenu(const std::string& typed, ImportEnd end = ImportEnd::Open)
    {
        const bool cancel = end == ImportEnd::Cancel;
        MenuKeys("alt+f", "key Down sleep 0.2 key Return");
        const std::string dialog = WaitForWindow("Import Audio");
        ASSERT_FALSE(dialog.empty()) << "import: the file dialog did not open";
        PointAtWindow(dialog);
        if (typed.empty())
        {
            ASSERT_TRUE(Xdo(cancel ? "sleep 0.8 key Escape" : "sleep 0.8 key Return"));
            ASSERT_TRUE(WaitUntilShown([] { return !WindowShown("Import Audio"); }, kGenerousWait))
                << "import: the file dialog stayed";
            return;
        }
        ASSERT_TRUE(PastePathIntoFileDialog(typed));
        if (end == ImportEnd::Open)
        {
            // A key lost on a loaded machine can leave a path to no file,
            // which the dialog refuses with a box, or lose the Return itself:
            // the box answered, the path is put in again, as a user would.
            constexpr int kTries = 3;
            for (int attempt = 1; attempt <= kTries; ++attempt)
            {
                ASSERT_TRUE(Xdo("sleep 0.3 key Return"));
                if (WaitUntilShown([] { return !WindowShown("Import Audio"); },
                                   std::chrono::seconds(5)) ||
                    attempt == kTries)
                {
                    break;
                }
                const std::string box = WaitForWindow("Error", std::chrono::seconds(2));
                if (box.empty() && !WindowShown("Import Audio"))
                {
                    break; // slow to take the path, but taken
                }
                if (box.empty())
                {
                    std::fprintf(stderr, "import: the dialog took no path; pasting it again\n");
                }
                else
                {
                    std::fprintf(stderr,
                                 "import: the dialog refused a mistyped path; pasting it again\n");
                    PointAtWindow(box);
                    ASSERT_TRUE(Xdo("key Return"));
                    ASSERT_TRUE(WaitUntilShown([] { return !WindowShown("Error"); }, kGenerousWait))
                        << "import: the box stayed";
                }
                PointAtWindow(dialog);
                ASSERT_TRUE(PastePathIntoFileDialog(typed));
            }
        }
        else
        {
            ASSERT_TRUE(Xdo(cancel ? "sleep 0.3 key Escape" : "sleep 0.3 key Return"));
        }
        if (end == ImportEnd::Refused)
        {
            const std::string box = WaitForWindow("Error");
            ASSERT_FALSE(box.empty()) << "import: no box refused the path";
            Shot("import_refused");
            PointAtWindow(box);
            ASSERT_TRUE(Xdo("key Return"));
            EXPECT_TRUE(WaitUntilShown([] { return !WindowShown("Error"); }, kGenerousWait))
                << "import: the box stayed";
            // The first Escape may only close the dialog's location field.
            PointAtWindow(dialog);
            for (int escape = 0; escape < 3 && WindowShown("Import Audio"); ++escape)
            {
                ASSERT_TRUE(Xdo("key Escape"));
                WaitUntilShown([] { return !WindowShown("Import Audio"); },
                               std::chrono::seconds(1));
            }
        }
        ASSERT_TRUE(WaitUntilShown([] { return !WindowShown("Import Audio"); }, kGenerousWait))
            << "import: the file dialog stayed";
    }

    // `file` dragged from a native drag source at the screen's top left onto
    // the middle of the view and dropped, as from a file manager.
    void DragOntoView(const fs::path& file)
    {
        ASSERT_TRUE(
            brvl::backend::wx_testing::ShowNativeDragSource(POINT{8, 8}, 60, {FsPathToWide(file)}));
        std::atomic<bool> dragged{false};
        std::thread hand(
            [&]
            {
                std::string moves = "mousemove 38 38 sleep 0.5 mousedown 1 sleep 0.3";
                for (int step = 1; step <= 8; ++step)
                {
                    const POINT on{38 + (origin.x + layout.middle.x - 38) * step / 8,
                                   38 + (origin.y + layout.middle.y - 38) * step / 8};
                    moves += " mousemove " + std::to_string(on.x) + " " + std::to_string(on.y) +
                             " sleep 0.1";
                }
                Xdo(moves + " sleep 0.4 mouseup 1 sleep 0.3");
                dragged = true;
            });
        const auto dragStart = Clock::now();
        RunMessageLoopUntil(
            [&]
            {
                return (dragged && brvl::backend::wx_testing::NativeDragEnded()) ||
                       Clock::now() - dragStart > kGenerousWait;
            });
        hand.join();
        EXPECT_TRUE(brvl::backend::wx_testing::NativeDragEnded()) << "drop: the drag did not end";
        brvl::backend::wx_testing::CloseNativeDragSource();
        const auto closing = Clock::now();
        RunMessageLoopUntil(
            [&]
            { return !WindowShown("BRVL drag source") || Clock::now() - closing > kGenerousWait; });
    }

    // Process on the transport page, the export dialog answered by `keys` and
    // Enter; returns while the processing page shows.
    void StartExportByTransport(const std::string& step, const std::string& keys)
    {
        Click(layout.process);
        const std::string dialog = WaitForWindow("Export");
        ASSERT_FALSE(dialog.empty())
            << step << ": the export dialog did not open; shown instead: \""
            << TitleOf(OtherWindow()) << "\", caption \"" << Caption() << "\"";
        const Geometry g = GeometryOf(dialog);
        ASSERT_TRUE(Xdo("mousemove " + std::to_string(g.x + g.width / 2) + " " +
                        std::to_string(g.y + 4) + " sleep 0.5"));
        // Apart from the pause: `type` would take it as text.
        ASSERT_TRUE(keys.empty() || Xdo(keys));
        ASSERT_TRUE(Xdo("sleep 0.3"));
        Shot(step + "_dialog");
        ASSERT_TRUE(Xdo("key Return"));
        ASSERT_TRUE(WaitUntilShown([] { return !WindowShown("Export"); }, kGenerousWait))
            << step << ": the export dialog stayed";
        Shot(step + "_processing");
    }

    // An export as StartExportByTransport, then the result box confirmed by
    // Enter; returns the box's title.
    std::string ExportByTransport(const std::string& step, const std::string& keys)
    {
        StartExportByTransport(step, keys);
        if (HasFatalFailure())
        {
            return std::string();
        }
        // The result box: the one visible window beside the main window.
        const std::string box = WaitForOtherWindow(kGenerousWait);
        EXPECT_FALSE(box.empty()) << step << ": no result box";
        if (box.empty())
        {
            return std::string();
        }
        const std::string title = TitleOf(box);
        Shot(step + "_result");
        PointAtWindow(box);
        EXPECT_TRUE(Xdo("key Return"));
        EXPECT_TRUE(WaitUntilShown([&] { return OtherWindow().empty(); }, kGenerousWait))
            << step << ": the result box stayed";
        PointAt(layout.middle);
        return title;
    }

    std::optional<int> WaitForExit(std::chrono::milliseconds limit)
    {
        std::optional<int> status;
        WaitUntilShown(
            [&]
            {
                int raw = 0;
                if (::waitpid(child, &raw, WNOHANG) == child)
                {
                    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                    child = -1;
                    return true;
                }
                return false;
            },
            limit);
        return status;
    }

    void ExitByMenu(const std::string& step)
    {
        MenuKeys("alt+f", "key x");
        const std::optional<int> status = WaitForExit(kGenerousWait);
        ASSERT_TRUE(status.has_value()) << step << ": File > Exit did not end the program";
        EXPECT_EQ(*status, 0) << step;
    }

    // The names in the tracks folder, sorted.
    std::vector<std::string> FilesInTracks() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tracks))
        {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The main window's close box as a window manager reports it: the program
    // ends within a few seconds, with status 0, whatever it was doing.
    void CloseWindow(const std::string& step)
    {
        ASSERT_TRUE(brvl::backend::wx_testing::RequestNativeClose(std::stoul(mainWindow))) << step;
        // The window is going: the picture shows whatever is left of it.
        EXPECT_TRUE(brvl::backend::wx_testing::SaveScreenPng(kShots / (step + ".png"))) << step;
        // A few seconds on an idle machine; the bound is for a loaded one.
        const std::optional<int> status = WaitForExit(kGenerousWait);
        ASSERT_TRUE(status.has_value()) << step << ": the program did not end";
        EXPECT_EQ(*status, 0) << step;
    }

    TempDir root;
    fs::path home;
    fs::path documents;
    fs::path tracks;
    fs::path soundFile;
    pid_t child = -1;
    std::string mainWindow;
    POINT origin{};
    SIZE mainSize{};
    ProgramLayout layout;
    bool toolkitUp = false;
};

TEST_F(ProgramRoad, ImportPlayExportExitAndRestart)
{
    // 1. Start.
    Start();
    ASSERT_EQ(Caption(), "BRVL") << "start";
    Shot("01_start");

    // 2. Import by the menu, the full path typed.
    ImportByMenu((tracks / "Second Take.wav").string());
    ASSERT_TRUE(CaptionBecomes("BRVL - Second Take.wav")) << "import: caption " << Caption();
    Shot("02_import");

    // 3. The other file dragged from a native drag source onto the view.
    const fs::path first = tracks / "First Take.wav";
    DragOntoView(first);
    ASSERT_TRUE(CaptionBecomes("BRVL - First Take.wav")) << "drop: caption " << Caption();
    Shot("03_drop");

    // 4. The LORE pill opened and the generated profile picked from the
    // CUSTOM column: the profile page shows it.
    ClickAndWaitForChange(layout.profilePill, layout.firstCustomCard, "04_lore_panel");
    Shot("04_lore_panel");
    ClickAndWaitForChange(layout.firstCustomCard, layout.firstCustomCard, "04_lore_picked");
    Shot("04_lore_picked");

    // 5. Play from the transport page: the view range loops on the disk file.
    Click(layout.play);
    Shot("05_play_rendering");
    const auto heardEnough = [&]
    { return ReadSoundedSamples(soundFile).size() >= 48000u * 2u * 12u; };
    ASSERT_TRUE(WaitUntilShown(heardEnough, std::chrono::seconds(60)))
        << "play: too little was heard";
    Shot("05_play");
    // What was heard so far: the end of the file may be a buffer being written.
    std::vector<std::int16_t> heard = ReadSoundedSamples(soundFile);
    Click(layout.stop);
    {
        heard.resize(48000u * 2u * 12u);
        const auto loud = std::count_if(heard.begin(), heard.end(),
                                        [](std::int16_t s) { return std::abs(s) > 300; });
        EXPECT_GT(loud, static_cast<long>(heard.size() / 10)) << "play: the sound is silent";
        // The view range of a 20 s track is 5 s: one loop repeats exactly.
        const std::size_t skip = 48000;
        const std::size_t loop = LoopFrames(heard, skip);
        EXPECT_EQ(loop, 5u * 48000u) << "play: no 5 s loop repeats";
        if (loop > 0)
        {
            const auto begin = heard.begin() + static_cast<std::ptrdiff_t>(skip * 2);
            const auto repeatEnd = heard.end() - static_cast<std::ptrdiff_t>(loop * 2);
            EXPECT_TRUE(begin < repeatEnd &&
                        std::equal(begin, repeatEnd, begin + static_cast<std::ptrdiff_t>(loop * 2)))
                << "play: the loop does not repeat exactly";
        }
    }

    // 6. While it plays, "Tone Match" dragged to its minimum: a new render,
    // and what is heard afterwards is no part of the loop heard before.
    Click(layout.play);
    // The profile page gives way to the Apprentice page.
    ClickAndWaitForChange(layout.modeTabs[0], layout.toneMatch, "06_apprentice");
    ASSERT_TRUE(Xdo("mousemove " + At(layout.toneMatch) + " sleep 0.3 mousedown 1 sleep 0.2"));
    for (int step = 1; step <= 6; ++step)
    {
        const POINT down{layout.toneMatch.x, layout.toneMatch.y + step * 50};
        ASSERT_TRUE(Xdo("mousemove " + At(down) + " sleep 0.05"));
    }
    ASSERT_TRUE(Xdo("mouseup 1 sleep 0.3"));
    Shot("06_tone_match_minimum");
    {
        // Until the new render is heard: a 0.2 s block from a little before
        // the end of what is written that is no part of the old loop.
        std::vector<std::int16_t> piece;
        const auto oldLoop = heard.begin() + 48000 * 2;
        const bool changed = WaitUntilShown(
            [&]
            {
                const std::vector<std::int16_t> later = ReadSoundedSamples(soundFile);
                if (later.size() < 48000u * 2u)
                {
                    return false;
                }
                const auto block = later.end() - 48000 * 2;
                piece.assign(block, block + 9600 * 2);
                return std::search(oldLoop, heard.end(), piece.begin(), piece.end()) == heard.end();
            },
            std::chrono::seconds(40));
        EXPECT_TRUE(changed) << "tone match: the loop did not change";
        const auto loud = std::count_if(piece.begin(), piece.end(),
                                        [](std::int16_t v) { return std::abs(v) > 300; });
        EXPECT_GT(loud, static_cast<long>(piece.size() / 10)) << "tone match: silence";
    }
    // The modes chosen on the mode bar while playing, then Apprentice again.
    const char* const modeNames[] = {"apprentice", "maester", "codex"};
    for (const int mode : {1, 2, 0})
    {
        const std::string step = std::string("06_mode_") + modeNames[mode];
        ClickAndWaitForChange(layout.modeTabs[mode], layout.middle, step);
        Shot(step);
    }
    Click(layout.stop);

    // 7. Process and Save: the default name and format, Enter.
    ExportByTransport("07_export_wav", "");
    const fs::path wav = tracks / "First Take_processed.wav";
    ASSERT_TRUE(fs::exists(wav)) << "export: no " << wav;
    const AudioBuffer written = ReadAudioFile(FsPathToWide(wav));
    const AudioBuffer input = ReadAudioFile(FsPathToWide(first));
    EXPECT_EQ(written.FrameCount(), input.FrameCount()) << "export: length";

    // The next two in FLAC and MP3, the format chosen by the keyboard (the
    // dialog opens with the last one); the last time "Overwrite without
    // asking" is ticked.
    // From the name field: Tab Tab reaches the format, and going back wraps
    // round past Cancel and Export to the tick box.
    ExportByTransport("07_export_flac", "key Tab Tab Down");
    ExportByTransport("07_export_mp3",
                      "key Tab Tab Down shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space");
    for (const char* extension : {".flac", ".mp3"})
    {
        const fs::path out = tracks / ("First Take_processed" + std::string(extension));
        ASSERT_TRUE(fs::exists(out)) << "export: no " << out;
        const AudioBuffer back = ReadAudioFile(FsPathToWide(out));
        const long difference =
            static_cast<long>(back.FrameCount()) - static_cast<long>(input.FrameCount());
        // An MP3 carries its encoder's delay and padding: under 3 frames of 1152.
        EXPECT_LE(std::labs(difference), std::string(extension) == ".mp3" ? 3456L : 0L)
            << "export: length of " << out;
    }

    // 8. File > Exit: status 0, and no half-written file beside the outputs.
    ExitByMenu("08_exit");
    // The screen once the window has gone: nothing of the program is left to draw.
    EXPECT_TRUE(brvl::backend::wx_testing::SaveScreenPng(kShots / "08_exit.png"));
    const std::vector<std::string> expected = {"First Take.wav", "First Take_processed.flac",
                                               "First Take_processed.mp3",
                                               "First Take_processed.wav", "Second Take.wav"};
    EXPECT_EQ(FilesInTracks(), expected) << "exit";

    // 9. Restart: the import dialog opens in the last folder, so the bare
    // name imports; the export dialog comes with "Overwrite without asking"
    // ticked, so an export over the existing file asks nothing.
    Start();
    Shot("09_restart");
    ImportByMenu("First Take.wav");
    Shot("09_import");
    ASSERT_TRUE(CaptionBecomes("BRVL - First Take.wav")) << "restart: caption " << Caption();
    fs::last_write_time(wav, fs::last_write_time(wav) - std::chrono::hours(1));
    const auto before = fs::last_write_time(wav);
    ExportByTransport("09_export_again", "");
    EXPECT_GT(fs::last_write_time(wav), before) << "restart: the WAV was not written again";
    EXPECT_TRUE(OtherWindow().empty()) << "restart: a second box followed the result";
    EXPECT_EQ(FilesInTracks(), expected) << "restart";
    ExitByMenu("09_exit");
    bool settingsKept = false;
    for (const auto& entry : fs::recursive_directory_iterator(home))
    {
        if (entry.is_regular_file())
        {
            const std::string text = ReadBytes(entry.path());
            settingsKept = settingsKept || (text.find("LastAudioFolder") != std::string::npos &&
                                            text.find("Overwrite") != std::string::npos);
        }
    }
    EXPECT_TRUE(settingsKept) << "restart: the settings file does not hold the import folder "
                                 "and the overwrite choice";
}

} // namespace

namespace
{

TEST_F(ProgramRoad, WithoutASoundDeviceImportsExportsAndSaysPlayCannotStart)
{
    Start("no_such_sound_driver");
    // Bad input first: the import dialog cancelled, Escape in the open realm
    // panel; nothing changes.
    ImportByMenu("", ImportEnd::Cancel);
    EXPECT_TRUE(OtherWindow().empty()) << "bad input: a box stayed";
    EXPECT_EQ(Caption(), "BRVL") << "bad input: the caption changed";
    const std::vector<std::uint32_t> page = PixelsAround(layout.firstCustomCard);
    ClickAndWaitForChange(layout.profilePill, layout.firstCustomCard, "bad_input_realm");
    ASSERT_TRUE(Xdo("key Escape"));
    EXPECT_TRUE(
        WaitUntilShown([&] { return PixelsAround(layout.firstCustomCard) == page; }, kGenerousWait))
        << "bad input: Escape did not close the realm panel";
    Shot("bad_input_realm_escape");
    EXPECT_EQ(Caption(), "BRVL");

    const fs::path first = tracks / "First Take.wav";
    ImportByMenu(first.string());
    ASSERT_TRUE(CaptionBecomes("BRVL - First Take.wav")) << "import: caption " << Caption();

    // Play renders, then finds no device: a box says so and the program goes on.
    Click(layout.play);
    const std::string box = WaitForOtherWindow(kGenerousWait);
    ASSERT_FALSE(box.empty()) << "play: no box";
    EXPECT_EQ(TitleOf(box), "BRVL");
    Shot("no_device_play");
    PointAtWindow(box);
    ASSERT_TRUE(Xdo("key Return"));
    EXPECT_TRUE(WaitUntilShown([&] { return OtherWindow().empty(); }, kGenerousWait))
        << "play: the box stayed";

    ExportByTransport("no_device_export", "");
    EXPECT_TRUE(fs::exists(tracks / "First Take_processed.wav")) << "export";
    ExitByMenu("no_device_exit");
}

} // namespace

namespace
{

TEST_F(ProgramRoad, BadInputsChangeNothingAndClosingEndsWorkPromptly)
{
    const fs::path first = tracks / "First Take.wav";
    // Long enough that an export is still running when the window is closed
    // right after it began.
    const fs::path longTake = tracks / "Long Take.wav";
    WriteTrack(longTake, 260.0, 4, 240);
    const fs::path notes = tracks / "notes.txt";
    std::ofstream(notes) << "not a track\n";
    const fs::path plain = tracks / "plain.file";
    const std::string plainText = "a plain file where a folder would be\n";
    std::ofstream(plain) << plainText;

    // Tracks come by drops, the quicker way; the import dialog then opens in
    // their folder.
    Start();
    DragOntoView(first);
    ASSERT_TRUE(CaptionBecomes("BRVL - First Take.wav")) << "drop: caption " << Caption();

    // 1. The name of no file typed into the import dialog: refused, no import.
    ImportByMenu("Missing Take.wav", ImportEnd::Refused);
    Shot("bad_missing_file");
    EXPECT_TRUE(OtherWindow().empty()) << "missing file: a box stayed";
    EXPECT_EQ(Caption(), "BRVL - First Take.wav") << "missing file";

    // 2. A text file dropped onto the view: nothing happens.
    DragOntoView(notes);
    Shot("bad_text_drop");
    EXPECT_TRUE(OtherWindow().empty()) << "text drop: a box showed";
    EXPECT_EQ(Caption(), "BRVL - First Take.wav") << "text drop";

    // 3. An export into a "folder" that is a plain file: an error box, and
    // the plain file untouched.
    const std::string boxTitle =
        ExportByTransport("bad_export_folder", "key ctrl+a sleep 0.2 type --delay 20 '" +
                                                   (plain / "out.wav").string() + "'");
    EXPECT_EQ(boxTitle, "BRVL") << "export into a file: no box";
    EXPECT_TRUE(OtherWindow().empty()) << "export into a file: the box stayed";
    EXPECT_EQ(ReadBytes(plain), plainText) << "export into a file";
    EXPECT_EQ(Caption(), "BRVL - First Take.wav") << "export into a file";

    // 4. The program goes on: another track imports. The window closed at
    // once after Play, while nothing rendered is heard yet: the preview range
    // renders in a fraction of a second.
    DragOntoView(longTake);
    ASSERT_TRUE(CaptionBecomes("BRVL - Long Take.wav")) << "after bad input: caption " << Caption();
    ASSERT_TRUE(Xdo("mousemove " + At(layout.play) + " sleep 0.2 click 1"));
    // A machine faster than this one may finish the render before the close
    // arrives; the close then meets the playing program, which must end just as
    // promptly, so that is said rather than failed.
    const std::vector<std::int16_t> heard = ReadSamples(soundFile);
    if (std::any_of(heard.begin(), heard.end(), [](std::int16_t s) { return std::abs(s) > 300; }))
    {
        std::printf("close in render: the render had ended before the close\n");
    }
    CloseWindow("close_while_rendering");

    // 5. An export over an older file, the window closed while it runs: the
    // older file keeps its bytes and nothing is left beside it.
    const fs::path output = tracks / "Long Take_processed.wav";
    const std::string older = "an older output\n";
    std::ofstream(output, std::ios::binary) << older;
    Start();
    DragOntoView(longTake);
    ASSERT_TRUE(CaptionBecomes("BRVL - Long Take.wav")) << "restart: caption " << Caption();
    // The tick box "Overwrite without asking" lies three back from the name.
    StartExportByTransport("close_while_exporting",
                           "key shift+Tab shift+Tab shift+Tab space Tab Tab Tab ctrl+a sleep 0.2 "
                           "type --delay 20 '" +
                               output.string() + "'");
    CloseWindow("close_while_exporting");
    EXPECT_EQ(ReadBytes(output), older) << "close in export: the older output changed";
    const std::vector<std::string> expected = {
        "First Take.wav",  "Long Take.wav", "Long Take_processed.wav",
        "Second Take.wav", "notes.txt",     "plain.file"};
    EXPECT_EQ(FilesInTracks(), expected) << "close in export";
}

} // namespace

namespace
{

// A request to end the process (`kill`, a log-out, Ctrl+C in the terminal)
// ends it as its close box does, with status 0, also once something has
// played and the sound system has started.
TEST_F(ProgramRoad, AnEndRequestAfterPlayingEndsTheProgram)
{
    const fs::path first = tracks / "First Take.wav";
    for (const int signal : {SIGTERM, SIGINT})
    {
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        SCOPED_TRACE(name);
        Start();
        DragOntoView(first);
        ASSERT_TRUE(CaptionBecomes("BRVL - First Take.wav")) << "drop: caption " << Caption();
        Click(layout.play);
        ASSERT_TRUE(WaitUntilShown([&] { return ReadSoundedSamples(soundFile).size() >= 48000u; },
                                   std::chrono::seconds(60)))
            << "play: nothing was heard";
        Click(layout.stop);
        ASSERT_EQ(::kill(child, signal), 0);
        // A few seconds on an idle machine; the bound is for a loaded one.
        const std::optional<int> status = WaitForExit(std::chrono::seconds(15));
        ASSERT_TRUE(status.has_value()) << name << " did not end the program";
        EXPECT_EQ(*status, 0) << name;
    }
}

} // namespace

namespace
{

// A request to end the process while one of the program's file dialogs is
// open cancels the dialog and ends the program as its close box does, with
// status 0, rather than by the signal once the grace has run out.
TEST_F(ProgramRoad, AnEndRequestWhileAFileDialogIsOpenEndsTheProgram)
{
    const fs::path first = tracks / "First Take.wav";
    struct Case
    {
        const char* title;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Import Audio", [&] { MenuKeys("alt+f", "key Down sleep 0.2 key Return"); }},
        // The export dialog's "..." button, next after the name field.
        {"Export Processed Audio",
         [&]
         {
             DragOntoView(first);
             ASSERT_TRUE(CaptionBecomes("BRVL - First Take.wav")) << "drop: caption " << Caption();
             Click(layout.process);
             const std::string dialog = WaitForWindow("Export");
             ASSERT_FALSE(dialog.empty()) << "the export dialog did not open";
             PointAtWindow(dialog);
             ASSERT_TRUE(Xdo("key Tab sleep 0.2 key space"));
         }},
        {"Select Target Audio",
         [&]
         {
             ClickAndWaitForChange(layout.createReference, layout.creatorDropZone,
                                   "create reference");
             Click(layout.creatorDropZone);
         }},
    };
    for (const Case& c : cases)
    {
        for (const int signal : {SIGTERM, SIGINT})
        {
            const std::string name =
                std::string(signal == SIGTERM ? "SIGTERM" : "SIGINT") + " in " + c.title;
            SCOPED_TRACE(name);
            Start();
            c.open();
            if (HasFatalFailure())
            {
                return;
            }
            ASSERT_FALSE(WaitForWindow(c.title).empty()) << "the file dialog did not open";
            ASSERT_EQ(::kill(child, signal), 0);
            // A few seconds on an idle machine; the bound is for a loaded one.
            const std::optional<int> status = WaitForExit(std::chrono::seconds(15));
            ASSERT_TRUE(status.has_value()) << name << " did not end the program";
            EXPECT_EQ(*status, 0) << name << ": ended by the signal, not by the close";
        }
    }
}

} // namespace
