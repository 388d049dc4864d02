// The main view's helpers: slices and peak levels of a stereo buffer, the
// next free profile name, and the two questions asked before an MP3 import
// and before overwriting a file.

#include "app/view_free_functions.h"

#include "base/unicode_text.h"
#include "tests/platform/scripted_modal_test.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Silence with `value` at one frame of the chosen channel.
AudioBuffer Spike(int rate, std::size_t frames, std::size_t at, int channel, double value)
{
    // Samples are interleaved stereo, two per frame, with channel 0 left and channel 1 right, so
    // the spike goes to index 2 × at + channel.
    AudioBuffer audio;
    audio.sampleRate = rate;
    audio.samples.assign(frames * 2, 0.0);
    audio.samples[2 * at + static_cast<std::size_t>(channel)] = value;
    return audio;
}

// Frame i holds i on the left and -i on the right.
AudioBuffer Counting(int rate, std::size_t frames)
{
    AudioBuffer audio;
    audio.sampleRate = rate;
    for (std::size_t i = 0; i < frames; ++i)
    {
        audio.samples.push_back(static_cast<double>(i));
        audio.samples.push_back(-static_cast<double>(i));
    }
    // One meter series and one stage metric, so the range test can show that they are not carried
    // into the slice.
    audio.meterSeries.resize(1);
    audio.stageMetrics.resize(1);
    return audio;
}

} // namespace

TEST(PeakDbAtTime, TheWindowIsASixtiethOfASecondButAtLeast64Frames)
{
    // At t = 1 s the window starts half a window before the frame of t.
    struct Case
    {
        int rate;
        std::size_t spikeFrame;
        bool seen;
    };
    // At 48000 Hz a sixtieth of a second is 800 frames, so the window runs from frame 47600 up to
    // but not including 48400. At 3000 Hz it would be 50 frames, below the 64-frame minimum, so 64
    // frames run from 2968 to just before 3032.
    const Case cases[] = {
        {48000, 48000 - 400, true},  {48000, 48000 + 399, true}, {48000, 48000 - 401, false},
        {48000, 48000 + 400, false}, {3000, 3000 - 32, true},    {3000, 3000 + 31, true},
        {3000, 3000 - 33, false},    {3000, 3000 + 32, false},
    };
    for (const Case& c : cases)
    {
        const AudioBuffer audio =
            Spike(c.rate, static_cast<std::size_t>(c.rate) * 2, c.spikeFrame, 0, 1.0);
        // A full-scale spike in the window reads 0 dB; a window of silence reads the -60 dB floor.
        EXPECT_DOUBLE_EQ(PeakDbAtTime(audio, 1.0, 0), c.seen ? 0.0 : -60.0)
            << c.rate << " Hz, spike at frame " << c.spikeFrame;
    }
}

TEST(PeakDbAtTime, LevelsAreDecibelsHeldBetweenMinus60AndPlus3)
{
    struct Case
    {
        double sample;
        double db;
    };
    // 1e-6 and 1e-4 would be -120 and -80 dB and are held at -60; 2.0 would be about +6 dB and
    // infinity higher still, both held at +3; 0.5 stays at about -6.02 dB.
    const Case cases[] = {
        {0.0, -60.0},
        {1e-6, -60.0},
        {1.0, 0.0},
        {-1.0, 0.0},
        {0.5, 20.0 * std::log10(0.5)},
        {2.0, 3.0},
        {1e-4, -60.0},
        {std::numeric_limits<double>::infinity(), 3.0},
    };
    for (const Case& c : cases)
    {
        // Frame 2400 at 48000 Hz is t = 0.05 s, the time read below.
        const AudioBuffer audio = Spike(48000, 4800, 2400, 1, c.sample);
        EXPECT_NEAR(PeakDbAtTime(audio, 0.05, 1), c.db, 1e-9) << "right sample " << c.sample;
        EXPECT_DOUBLE_EQ(PeakDbAtTime(audio, 0.05, 0), -60.0) << "the left channel is silent";
    }
}

TEST(PeakDbAtTime, TimesOutsideTheBufferAndEmptyBuffersAreSafe)
{
    // At 1000 Hz the window is the 64-frame minimum, so a read at 0.99 s, frame 990, covers frames
    // 958 to 1021 and so the spike at frame 999.
    const AudioBuffer audio = Spike(1000, 1000, 999, 0, 1.0);
    EXPECT_DOUBLE_EQ(PeakDbAtTime(audio, 50.0, 0), 0.0)
        << "a time past the end reads at the end, whose last frame is in the window";
    EXPECT_DOUBLE_EQ(PeakDbAtTime(audio, 0.99, 0), 0.0);
    EXPECT_DOUBLE_EQ(PeakDbAtTime(Spike(1000, 1000, 0, 0, 1.0), -5.0, 0), 0.0)
        << "a negative time reads at the start";
    // A NaN time, an empty buffer and a zero sample rate all give the floor rather than a level.
    EXPECT_DOUBLE_EQ(PeakDbAtTime(audio, std::nan(""), 0), -60.0);
    EXPECT_DOUBLE_EQ(PeakDbAtTime(AudioBuffer(), 0.0, 0), -60.0);
    AudioBuffer noRate = audio;
    noRate.sampleRate = 0;
    EXPECT_DOUBLE_EQ(PeakDbAtTime(noRate, 0.99, 0), -60.0);
}

TEST(ExtractStereoRange, TakesTheWholeFramesOfTheRangeAtTheSourceRate)
{
    const AudioBuffer audio = Counting(10, 100); // 10 s
    struct Case
    {
        double start;
        double end;
        int firstFrame; // -1: empty
        int frames;
    };
    // The 10 Hz buffer turns seconds into frames: 1.0 to 2.5 s is frames 10 up to 25, 15 frames. A
    // negative start reads as 0 and an end past 10 s as the end. Reversed, empty and out-of-range
    // spans give nothing, 0.05 to 0.09 s is less than one frame, and a NaN start reads as 0,
    // giving frames 0 to 2.
    const Case cases[] = {
        {1.0, 2.5, 10, 15},  {0.0, 10.0, 0, 100}, {-3.0, 0.5, 0, 5},
        {9.5, 40.0, 95, 5},  {2.5, 1.0, -1, 0},   {3.0, 3.0, -1, 0},
        {12.0, 15.0, -1, 0}, {0.05, 0.09, -1, 0}, {std::nan(""), 0.3, 0, 3},
    };
    for (const Case& c : cases)
    {
        const AudioBuffer range = ExtractStereoRange(audio, c.start, c.end);
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        EXPECT_EQ(range.sampleRate, 10);
        ASSERT_EQ(range.FrameCount(), static_cast<std::size_t>(c.frames));
        EXPECT_TRUE(range.meterSeries.empty());
        EXPECT_TRUE(range.stageMetrics.empty());
        if (c.frames > 0)
        {
            // Counting stores i on the left and -i on the right, so the first two samples identify
            // the first frame taken.
            EXPECT_EQ(range.samples.front(), c.firstFrame);
            EXPECT_EQ(range.samples[1], -c.firstFrame);
        }
    }
    AudioBuffer noRate = audio;
    noRate.sampleRate = 0;
    // A zero rate gives no samples; an empty input keeps its rate of 0.
    EXPECT_TRUE(ExtractStereoRange(noRate, 0.0, 5.0).samples.empty());
    EXPECT_EQ(ExtractStereoRange(AudioBuffer(), 0.0, 5.0).sampleRate, 0);
}

TEST(NextFreeProfileName, CountsOnFromTheBaseWithoutItsNumber)
{
    TempDir folder;
    WriteFileBytes(folder / "Mix_01.prs", "x");
    WriteFileBytes(folder / "Bright_01.prs", "x");
    WriteFileBytes(folder / "Bright_02.txt", "x");
    const std::wstring where = FsPathToWide(folder.Path());
    struct Case
    {
        const wchar_t* base;
        const wchar_t* name;
    };
    // A trailing underscore and two digits are dropped before counting, so Mix_07 and Mix both
    // give Mix_02 after Mix_01.prs, and Bright_02.txt is not a .prs file, so Bright_02 is still
    // free. "_07", "Mix_7" and "Mix_0a" keep their whole text and gain _01, and an empty base
    // becomes NewProfile.
    const Case cases[] = {
        {L"Mix_07", L"Mix_02"},    {L"Mix", L"Mix_02"},
        {L"", L"NewProfile_01"},   {L"Bright_03", L"Bright_02"},
        {L"_07", L"_07_01"},       {L"Mix_7", L"Mix_7_01"},
        {L"Mix_0a", L"Mix_0a_01"}, {L"Tape \u00e9", L"Tape \u00e9_01"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NextFreeProfileName(where, c.base), c.name) << WideToUtf8(c.base);
    }
}

TEST(NextFreeProfileName, IsEmptyWhenEveryNumberIsTaken)
{
    TempDir folder;
    for (int i = 1; i <= 999; ++i)
    {
        char name[32];
        // %02d pads 1 to 9 to two digits and writes 100 to 999 with three, so the files run from
        // Full_01 to Full_999.
        std::snprintf(name, sizeof(name), "Full_%02d.prs", i);
        WriteFileBytes(folder / name, "");
    }
    EXPECT_EQ(NextFreeProfileName(FsPathToWide(folder.Path()), L"Full_07"), L"")
        << "no existing profile may be offered as free";
    fs::remove(folder / "Full_999.prs");
    // With Full_999.prs removed, that is the only free name.
    EXPECT_EQ(NextFreeProfileName(FsPathToWide(folder.Path()), L"Full"), L"Full_999");
}

TEST(NextFreeProfileName, AFailingExistenceTestReachesTheCaller)
{
    TempDir folder;
    // The test expects std::filesystem to throw for a 400-character name, and the error to reach
    // the caller rather than be read as a free or absent file.
    const std::wstring tooLong(400, L'n');
    EXPECT_THROW(NextFreeProfileName(FsPathToWide(folder.Path()), tooLong), fs::filesystem_error);
    EXPECT_THROW(PromptOverwrite(FsPathToWide(folder / std::string(400, 'n')), nullptr),
                 fs::filesystem_error);
}

class ViewQuestions : public ScriptedModalTest
{
protected:
    TempDir folder;
};

TEST_F(ViewQuestions, OnlyAnMp3AsksAndOnlyYesGoesAhead)
{
    // Only the two .mp3 paths use answers: the first gets No, the second Yes, and the extension is
    // matched regardless of case.
    answers = {IDNO, IDYES};
    EXPECT_FALSE(ConfirmMp3Import(L"/music/SONG.MP3"));
    EXPECT_TRUE(ConfirmMp3Import(L"/music/take.Mp3"));
    EXPECT_TRUE(ConfirmMp3Import(L"/music/song.mp3.wav"));
    EXPECT_TRUE(ConfirmMp3Import(L"/music/mp3"));
    ASSERT_EQ(boxes.size(), 2u) << "only the two MP3 paths ask";
    // MB_DEFBUTTON2 makes No the default button.
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    const std::wstring& text = boxes[0].text;
    EXPECT_EQ(text.rfind(L"Are you serious?\n\nYou want to master an MP3? Well..", 0), 0u);
    EXPECT_NE(text.find(L"like restoring a painting from a JPEG photo"), std::wstring::npos);
    EXPECT_NE(text.find(L"\n\nContinue anyway with:\nSONG.MP3"), std::wstring::npos)
        << "the box names the file, not its folder";
}

TEST_F(ViewQuestions, OverwriteAsksOnlyForAnExistingFileAndNamesItsKind)
{
    WriteFileBytes(folder / "Warm.mst", "x");
    const std::wstring existing = FsPathToWide(folder / "Warm.mst");
    answers = {IDNO, IDYES};
    // A file that does not exist is accepted without asking, so both answers go to the existing
    // file: No refuses, Yes allows.
    EXPECT_TRUE(PromptOverwrite(FsPathToWide(folder / "Cold.mst"), L"Style"));
    EXPECT_FALSE(PromptOverwrite(existing, L"Style"));
    EXPECT_TRUE(PromptOverwrite(existing, nullptr));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Style \"Warm.mst\" already exists.\n\nOverwrite it?");
    // A null kind is shown as "File".
    EXPECT_EQ(boxes[1].text, L"File \"Warm.mst\" already exists.\n\nOverwrite it?");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
}
