// The terms the main view pushes its pages' state with: when the cached
// preview is the preview of the view range, where the play position lies in
// a buffer, the meter scale, the chain strip model and the layout bounds.

#include "app/view_sync_terms.h"

#include "engine/chain/audio_processor.h"
#include "engine/settings/parameter_catalog.h"
#include "pages/chain_position_color.h"
#include "registry/addon_registry.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Builds an interleaved stereo buffer, so the sample count is twice the frame count and every
// sample holds the same level; a rate of 0 gives a buffer that the functions under check treat as
// unusable.
AudioBuffer Stereo(int rate, std::size_t frames, double level = 0.0)
{
    AudioBuffer buffer;
    buffer.sampleRate = rate;
    buffer.samples.assign(2 * frames, level);
    return buffer;
}

// The cached range is 10..15 s, and the view must sit within 0.1 ms of it at both ends. A start
// moved by 0.05 ms passes. A shift of 0.2 ms or 1 ms at either end fails. NaN fails.
TEST(ViewSyncTerms, PreviewMatchesTheViewWithinATenthOfAMillisecondAtBothEnds)
{
    const AudioBuffer preview = Stereo(48000, 5 * 48000);
    struct Case
    {
        const char* what;
        bool valid;
        const AudioBuffer& buffer;
        ViewRange view;
        bool matches;
    };
    // A single sample is half a stereo frame, so this buffer holds no whole frame and cannot
    // match.
    const AudioBuffer oneSample = []
    {
        AudioBuffer b;
        b.sampleRate = 48000;
        b.samples = {0.5};
        return b;
    }();
    // One frame is enough to match the 10..15 range, so the buffer's length is not compared with
    // the range length; only a rate and at least one whole frame are needed.
    const AudioBuffer oneFrame = Stereo(48000, 1);
    const AudioBuffer noRate = Stereo(0, 100);
    const Case cases[] = {
        {"same range", true, preview, {10.0, 15.0}, true},
        {"start moved by 0.05 ms", true, preview, {10.00005, 15.0}, true},
        {"both ends moved by 0.05 ms", true, preview, {9.99995, 15.00005}, true},
        {"start moved by 1 ms", true, preview, {10.001, 15.0}, false},
        {"end moved by 1 ms", true, preview, {10.0, 14.999}, false},
        {"moved by 0.2 ms", true, preview, {10.0002, 15.0002}, false},
        {"cache not valid", false, preview, {10.0, 15.0}, false},
        {"one sample", true, oneSample, {10.0, 15.0}, false},
        {"one stereo frame", true, oneFrame, {10.0, 15.0}, true},
        {"no rate", true, noRate, {10.0, 15.0}, false},
        {"view not a number", true, preview, {kNaN, 15.0}, false},
    };
    for (const Case& c : cases)
    {
        // The cached range is passed as 10.0 and 15.0 for every case; only the view, the validity
        // flag and the buffer vary.
        EXPECT_EQ(PreviewMatchesView(c.valid, c.buffer, 10.0, 15.0, c.view), c.matches) << c.what;
    }
}

TEST(ViewSyncTerms, BufferTimeAndRelativeCursorHoldThePlayPositionInside)
{
    // A 2.5-s buffer that begins at the view start, 10 s.
    const AudioBuffer buffer = Stereo(48000, 120000);
    struct Case
    {
        const char* what;
        double position;
        double bufferTime;
        double cursor; // in the view 10..14
    };
    // Buffer time is the position minus the view start, clamped to the buffer's 120000 / 48000 =
    // 2.5 s. At 13 s this gives 3.0, clamped to 2.5. The cursor is clamped to the 4 s view length
    // instead, so 13 s gives 3.0 and 20 s gives 4.0. A NaN or infinite position gives 0 for both,
    // not either end.
    const Case cases[] = {
        {"before the view start", 7.0, 0.0, 0.0},
        {"at the view start", 10.0, 0.0, 0.0},
        {"inside", 11.25, 1.25, 1.25},
        {"past the buffer's end", 13.0, 2.5, 3.0},
        {"past the view's end", 20.0, 2.5, 4.0},
        {"negative", -3.0, 0.0, 0.0},
        {"not a number", kNaN, 0.0, 0.0},
        {"infinite", kInf, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(BufferTime(c.position, 10.0, buffer), c.bufferTime) << c.what;
        EXPECT_DOUBLE_EQ(RelativeCursor(c.position, MakeViewRange(10.0, 14.0)), c.cursor) << c.what;
    }

    // A zero rate or an empty buffer has no duration to clamp against, so the result is 0 rather
    // than a division by zero.
    EXPECT_EQ(BufferTime(11.0, 10.0, Stereo(0, 100)), 0.0) << "a buffer without a rate";
    EXPECT_EQ(BufferTime(11.0, 10.0, AudioBuffer{}), 0.0) << "the empty buffer";
    // A view whose end lies before its start has no length, so every position maps to 0.
    EXPECT_EQ(RelativeCursor(12.0, MakeViewRange(14.0, 10.0)), 0.0) << "an inverted view";
    EXPECT_EQ(RelativeCursor(12.0, MakeViewRange(kNaN, -1.0)), 0.0) << "a view of bad numbers";
    // Here the start becomes 0 while the finite end of 5 still bounds the cursor, so 3.0 passes
    // through unchanged.
    EXPECT_DOUBLE_EQ(RelativeCursor(3.0, MakeViewRange(kNaN, 5.0)), 3.0)
        << "a start that is not a number counts as 0";
}

TEST(ViewSyncTerms, LevelMeterValueMapsMinusSixtyToPlusThreeDecibels)
{
    struct Case
    {
        double peakDb;
        double value;
    };
    // The scale is linear from -60 to +3 dB, that is (dB + 60) / 63, clamped to 0..1. For example,
    // -30 dB gives 30/63 and 0 dBFS gives 60/63. NaN reads as the bottom of the scale.
    const Case cases[] = {
        {-60.0, 0.0}, {-90.0, 0.0},         {-kInf, 0.0},       {3.0, 1.0},  {12.0, 1.0},
        {kInf, 1.0},  {-30.0, 30.0 / 63.0}, {0.0, 60.0 / 63.0}, {kNaN, 0.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(LevelMeterValue(c.peakDb), c.value) << c.peakDb << " dBFS";
    }
}

// What the view's source meter is specified to read: a copy of the view range
// of the track, then the peak around the buffer time in that copy.
AudioBuffer CopyOfRange(const AudioBuffer& track, double start, double end)
{
    // The copy keeps the track's rate, so the copy's times are seconds from the range start.
    AudioBuffer copy;
    copy.sampleRate = track.sampleRate;
    const FrameSpan span = ExtractFrameSpan(track, start, end);
    // Samples are interleaved, so frame indices are doubled to get sample offsets; the copy covers
    // frames first up to, but not including, last.
    copy.samples.assign(track.samples.begin() + std::ptrdiff_t(2 * span.first),
                        track.samples.begin() + std::ptrdiff_t(2 * span.last));
    return copy;
}

TEST(ViewSyncTerms, ExtractSpanFollowsTheViewRangeInWholeFrames)
{
    const AudioBuffer track = Stereo(48000, 48000 * 20);
    struct Case
    {
        const char* what;
        double start;
        double end;
        std::size_t first;
        std::size_t last;
    };
    // Frame indices are the time times the rate, truncated and clamped to 0..frame count. For
    // example, 1.00001 s is 48000.48 and gives 48000, while 1.00003 s is 48001.44 and gives 48001.
    // An end before the start collapses onto the start (240000, not 192000). An infinite end
    // reaches the last frame, 960000.
    const Case cases[] = {
        {"inside", 10.0, 15.0, 480000, 720000},
        {"fractional frames truncate", 1.00001, 1.00003, 48000, 48001},
        {"end before start", 5.0, 4.0, 240000, 240000},
        {"past the end", 18.0, 25.0, 864000, 960000},
        {"negative start", -2.0, 1.0, 0, 48000},
        {"not a number", kNaN, kNaN, 0, 0},
        {"infinite end", 19.5, kInf, 936000, 960000},
    };
    for (const Case& c : cases)
    {
        const FrameSpan span = ExtractFrameSpan(track, c.start, c.end);
        EXPECT_EQ(span.first, c.first) << c.what;
        EXPECT_EQ(span.last, c.last) << c.what;
    }
    // With no rate or no samples the span is empty whatever the times.
    EXPECT_EQ(ExtractFrameSpan(Stereo(0, 100), 0.0, 1.0).Frames(), 0u) << "no rate";
    EXPECT_EQ(ExtractFrameSpan(AudioBuffer{}, 0.0, 1.0).Frames(), 0u) << "no samples";
}

// The peak of a 0.25 full-scale track with bursts just outside both ends of
// the view range and inside it: read straight from the track it must equal
// the peak in the copy of the range, the copy's own ends cutting the window.
TEST(ViewSyncTerms, PeakInTheTrackSpanEqualsThePeakInACopyOfTheRange)
{
    AudioBuffer track = Stereo(48000, 48000 * 4, 0.25);
    const auto burst = [&track](std::size_t frame, double left, double right)
    {
        track.samples[2 * frame] = left;
        track.samples[2 * frame + 1] = right;
    };
    burst(47990, 1.0, -1.0);         // 10 frames before the view start (1 s)
    burst(48000 + 24000, 0.5, 0.0);  // inside
    burst(48000 * 3 + 5, -2.0, 2.0); // just past the view end (3 s)
    const double start = 1.0;
    const double end = 3.0;
    // The span read straight from the track and the whole of the copy must give the same peaks. So
    // the track's frames outside the span must never enter the window, even when the window would
    // reach past the span's ends.
    const FrameSpan span = ExtractFrameSpan(track, start, end);
    const AudioBuffer copy = CopyOfRange(track, start, end);
    const FrameSpan whole{0, copy.FrameCount()};

    // The times probe both edges of the range, where the window would otherwise take in the bursts
    // 10 frames before the start and 5 frames past the end. They also include the inside burst at
    // 0.5 s, a negative time and NaN.
    const double times[] = {-1.0,   0.0,  0.001, 0.004, 0.0083, 0.4999, 0.5,
                            0.5042, 1.99, 1.996, 2.0,   2.5,    kNaN};
    for (const double t : times)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ(PeakDbInSpan(track, span, t, channel), PeakDbInSpan(copy, whole, t, channel))
                << "t " << t << " channel " << channel;
        }
    }
    // At 0.5 s the window holds the 0.5 burst, about -6.02 dB. At 0 s only the 0.25 base level is
    // seen, about -12.04 dB.
    EXPECT_NEAR(PeakDbInSpan(copy, whole, 0.5, 0), 20.0 * std::log10(0.5), 1e-12);
    EXPECT_NEAR(PeakDbInSpan(copy, whole, 0.0, 0), 20.0 * std::log10(0.25), 1e-12)
        << "the burst before the view start is not in the range";
}

TEST(ViewSyncTerms, PeakWindowAndScale)
{
    struct Case
    {
        const char* what;
        int rate;
        std::size_t frames;
        std::size_t loudFrame;
        double loudLevel;
        double t;
        double peakDb;
    };
    // At 48000 Hz the window is 800 frames (400 either side of the time), at
    // 3000 Hz 64 frames (32 either side).
    const Case cases[] = {
        {"silence", 48000, 48000, 0, 0.0, 0.5, -60.0},
        {"full scale", 48000, 48000, 24000, 1.0, 0.5, 0.0},
        {"above full scale", 48000, 48000, 24000, 2.0, 0.5, 3.0},
        {"1e-6 is silence", 48000, 48000, 24000, 1e-6, 0.5, -60.0},
        {"edge of the 800-frame window", 48000, 48000, 24000 + 399, 1.0, 0.5, 0.0},
        {"just outside the window", 48000, 48000, 24000 + 400, 1.0, 0.5, -60.0},
        {"window start is inside", 48000, 48000, 24000 - 400, 1.0, 0.5, 0.0},
        {"64-frame window at 3000 Hz", 3000, 3000, 1500 + 31, 1.0, 0.5, 0.0},
        {"outside it", 3000, 3000, 1500 + 32, 1.0, 0.5, -60.0},
        {"a time past the end reads the last frames", 48000, 48000, 47999, 1.0, 9.0, 0.0},
    };
    for (const Case& c : cases)
    {
        AudioBuffer buffer = Stereo(c.rate, c.frames);
        // Only the left channel of one frame is made loud, and channel 0 is read.
        buffer.samples[2 * c.loudFrame] = c.loudLevel;
        // The window is half-open around the time. At 48000 Hz the loud frame is seen from 24000 -
        // 400 to 24000 + 399 but not at 24000 + 400. Levels are floored at -60 dB, so 1e-6 (-120
        // dB) reads as -60, and capped at +3 dB, so 2.0 (about +6 dB) reads as 3.0.
        EXPECT_DOUBLE_EQ(PeakDbInSpan(buffer, {0, c.frames}, c.t, 0), c.peakDb) << c.what;
    }
    const AudioBuffer one = Stereo(48000, 1, 1.0);
    EXPECT_EQ(PeakDbInSpan(one, {0, 1}, 0.0, 0), 0.0) << "a one-frame buffer";
    // Channel 2 does not exist in a stereo buffer and reads as the -60 dB floor.
    EXPECT_EQ(PeakDbInSpan(one, {0, 1}, 0.0, 2), -60.0) << "no third channel";
    // A span end past the buffer is cut to its frames, and a span starting past the end holds
    // nothing.
    EXPECT_EQ(PeakDbInSpan(one, {0, 5}, 0.0, 0), 0.0) << "a span past the end is cut";
    EXPECT_EQ(PeakDbInSpan(one, {3, 5}, 0.0, 0), -60.0) << "a span wholly past the end";
    EXPECT_EQ(PeakDbInSpan(Stereo(0, 10, 1.0), {0, 10}, 0.0, 0), -60.0) << "no rate";
}

TEST(ViewSyncTerms, AddonCardColourIsTwoThirdsTowardWhite)
{
    struct Case
    {
        COLORREF group;
        COLORREF card;
    };
    // Each channel moves two thirds of the way to 255 and is truncated: 200 gives 200 + 55 * 2 / 3
    // = 236.67, so 236, and 0 gives 170. The top byte of the input is ignored.
    const Case cases[] = {
        {RGB(200, 116, 72), RGB(236, 208, 194)},          {RGB(0, 0, 0), RGB(170, 170, 170)},
        {RGB(255, 255, 255), RGB(255, 255, 255)},         {RGB(1, 2, 4), RGB(170, 170, 171)},
        {0xFF000000u | RGB(0, 0, 0), RGB(170, 170, 170)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AddonCardColor(c.group), c.card) << std::hex << c.group;
    }
}

// The registry's ids at one chain position, in its order.
std::vector<std::string> IdsAt(int position)
{
    // Walks the registry descriptors in their stored order and keeps the ids whose chain position
    // matches.
    std::vector<std::string> ids;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        if (descriptor.chainPosition == position)
        {
            ids.push_back(descriptor.id);
        }
    }
    return ids;
}

const ChainStripGroup* GroupWithKey(const std::vector<ChainStripGroup>& groups,
                                    const std::string& key)
{
    for (const ChainStripGroup& group : groups)
    {
        if (group.key == key)
        {
            return &group;
        }
    }
    // Null when no group has the key, so callers must check before dereferencing.
    return nullptr;
}

// Gathers the selected entries across all groups in group order, so a single result means exactly
// one card is selected.
std::vector<std::string> SelectedIds(const std::vector<ChainStripGroup>& groups)
{
    std::vector<std::string> ids;
    for (const ChainStripGroup& group : groups)
    {
        for (const ChainStripEntry& entry : group.entries)
        {
            if (entry.selected)
            {
                ids.push_back(entry.id);
            }
        }
    }
    return ids;
}

TEST(ViewSyncTerms, AnEmptyChainGivesTheSevenGroupsWithTheStagesCards)
{
    // With no chain and no requested selection, only the fixed stage cards appear, and the
    // selection falls back to stage2.
    const std::vector<ChainStripGroup> groups = BuildChainStripGroups({}, "");
    struct Row
    {
        const char* key;
        const char* shortCode;
        const char* title;
        bool editable;
        std::vector<std::pair<std::string, AddonGlyph>> cards;
    };
    // The seven groups come in this fixed order. The five add-on positions are editable and start
    // empty. The reference and final groups are not editable and carry the stage cards.
    const Row rows[] = {
        {"PREMATCH", "pre", "PREPARATION", true, {}},
        {"match", "ref", "REFERENCE", false, {{"stage2", 20}, {"stage3", 47}}},
        {"POSTMATCHTONE", "ton", "TONE", true, {}},
        {"POSTMATCHDYNAMICS", "dyn", "DYNAMICS", true, {}},
        {"STEREOIMAGE", "img", "IMAGE", true, {}},
        {"PRELIMITER", "plm", "PRELIMITER", true, {}},
        {"stage4", "FIN", "FINAL", false, {{"stage4", 4}}},
    };
    ASSERT_EQ(groups.size(), std::size(rows));
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        const ChainStripGroup& group = groups[i];
        EXPECT_EQ(group.key, rows[i].key);
        EXPECT_EQ(group.shortCode, rows[i].shortCode);
        EXPECT_EQ(group.title, rows[i].title);
        EXPECT_EQ(group.editable, rows[i].editable) << group.key;
        EXPECT_EQ(group.color, ChainPositionColor(group.key));
        ASSERT_EQ(group.entries.size(), rows[i].cards.size()) << group.key;
        for (std::size_t j = 0; j < group.entries.size(); ++j)
        {
            EXPECT_EQ(group.entries[j].id, rows[i].cards[j].first);
            EXPECT_EQ(group.entries[j].glyph, rows[i].cards[j].second);
            EXPECT_EQ(group.entries[j].color, COLORREF(0x767676));
            EXPECT_TRUE(group.entries[j].enabled);
        }
    }
    // Exactly one card is selected even though nothing was asked for.
    EXPECT_EQ(SelectedIds(groups), std::vector<std::string>{"stage2"});
}

TEST(ViewSyncTerms, ChainAddonsJoinTheirPositionsGroupInChainOrder)
{
    // Needs at least two tone add-ons and one image add-on in the registry; otherwise the asserts
    // stop the case.
    const std::vector<std::string> tone = IdsAt(ChainPostMatchTone);
    const std::vector<std::string> image = IdsAt(ChainStereoImage);
    ASSERT_GE(tone.size(), 2u);
    ASSERT_GE(image.size(), 1u);
    // The later registry entry first: chain order, not registry order.
    std::vector<ChainEntry> chain = {
        {tone[1], true, {}},
        {"no_such_addon", true, {}},
        {image[0], false, {}},
        {tone[0], true, {}},
    };
    // Selecting tone[0] shows that the selection follows the id rather than the first card of the
    // group.
    const std::vector<ChainStripGroup> groups = BuildChainStripGroups(chain, tone[0]);

    const ChainStripGroup* toneGroup = GroupWithKey(groups, "POSTMATCHTONE");
    ASSERT_NE(toneGroup, nullptr);
    // tone[1] comes first because entries follow the chain's order, not the registry's.
    ASSERT_EQ(toneGroup->entries.size(), 2u);
    EXPECT_EQ(toneGroup->entries[0].id, tone[1]);
    EXPECT_EQ(toneGroup->entries[1].id, tone[0]);
    const ProcessorDescriptor* first = FindProcessorDescriptor(tone[1]);
    EXPECT_EQ(toneGroup->entries[0].title, first->displayName);
    EXPECT_EQ(toneGroup->entries[0].color, AddonCardColor(ChainPositionColor("POSTMATCHTONE")));
    EXPECT_EQ(toneGroup->entries[0].glyph, AddonGlyphForId(tone[1]));

    const ChainStripGroup* imageGroup = GroupWithKey(groups, "STEREOIMAGE");
    ASSERT_EQ(imageGroup->entries.size(), 1u);
    // The chain entry's enabled flag, false here, becomes the card's enabled state.
    EXPECT_FALSE(imageGroup->entries[0].enabled) << "a bypassed add-on";
    EXPECT_TRUE(toneGroup->entries[0].enabled);

    std::size_t cards = 0;
    for (const ChainStripGroup& group : groups)
    {
        cards += group.entries.size();
        for (const ChainStripEntry& entry : group.entries)
        {
            EXPECT_NE(entry.id, "no_such_addon") << "an id the registry does not know";
        }
    }
    // Three known add-ons plus the three stage cards; the unknown id produces no card.
    EXPECT_EQ(cards, 3u + 3u);
    EXPECT_EQ(SelectedIds(groups), std::vector<std::string>{tone[0]});
}

TEST(ViewSyncTerms, SelectionFallsBackToTheSpectralStage)
{
    const std::string tone = IdsAt(ChainPostMatchTone).at(0);
    const std::vector<ChainEntry> chain = {{tone, true, {}}};
    struct Case
    {
        const char* what;
        std::string selectedId;
        std::vector<std::string> selected;
    };
    // Only an exact, case-sensitive id of a stage or of an add-on in the chain is kept; anything
    // else falls back to stage2.
    const Case cases[] = {
        {"nothing asked", "", {"stage2"}},
        {"an add-on of the chain", tone, {tone}},
        {"a stage", "stage4", {"stage4"}},
        {"an add-on the chain no longer holds", IdsAt(ChainPreMatch).at(0), {"stage2"}},
        {"an unknown id", "no_such_addon", {"stage2"}},
        {"case differs", "Stage3", {"stage2"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SelectedIds(BuildChainStripGroups(chain, c.selectedId)), c.selected) << c.what;
    }
}

TEST(ViewSyncTerms, AChainOfEveryAddonAndARepeatedId)
{
    std::vector<ChainEntry> chain;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        chain.push_back({descriptor.id, true, {}});
    }
    // The chain holds every registry add-on exactly once before the repeat is added.
    ASSERT_EQ(chain.size(), std::size_t(kAddonCount));
    // A second entry of the first id, bypassed: both cards take the first
    // entry's flag.
    chain.push_back({chain.front().id, false, {}});
    // The repeated id adds a second card at the end of its group, and both cards show enabled.
    const std::vector<ChainStripGroup> groups = BuildChainStripGroups(chain, "");
    const std::pair<const char*, int> positions[] = {
        {"PREMATCH", ChainPreMatch},
        {"POSTMATCHTONE", ChainPostMatchTone},
        {"POSTMATCHDYNAMICS", ChainPostMatchDynamics},
        {"STEREOIMAGE", ChainStereoImage},
        {"PRELIMITER", ChainPreLimiter},
    };
    std::size_t cards = 0;
    for (const auto& [key, position] : positions)
    {
        const ChainStripGroup* group = GroupWithKey(groups, key);
        ASSERT_NE(group, nullptr) << key;
        std::vector<std::string> ids;
        for (const ChainStripEntry& entry : group->entries)
        {
            ids.push_back(entry.id);
            EXPECT_TRUE(entry.enabled) << entry.id;
        }
        std::vector<std::string> expected = IdsAt(position);
        // The repeat lands only in the group of the first id's chain position, after that group's
        // registry ids.
        if (position == FindProcessorDescriptor(chain.front().id)->chainPosition)
        {
            expected.push_back(chain.front().id);
        }
        EXPECT_EQ(ids, expected) << key;
        cards += ids.size();
    }
    // Each add-on once, plus the repeated one.
    EXPECT_EQ(cards, std::size_t(kAddonCount) + 1);
}

TEST(ViewSyncTerms, LayoutBoundsKeepTheirMarginsAndNeverInvert)
{
    struct Case
    {
        const char* what;
        RECT client;
        RECT bounds;
    };
    // Margins are 24 px left and right and 20 px top and bottom. When the client is too small,
    // right is held at left and bottom at top. For example, 40 px wide gives right = max(24, 40 -
    // 24) = 24.
    const Case cases[] = {
        {"a window", {0, 0, 1280, 800}, {24, 20, 1256, 776}},
        {"40 px wide", {0, 0, 40, 300}, {24, 20, 24, 276}},
        {"30 px high", {0, 0, 300, 30}, {24, 20, 276, 20}},
        {"1 px", {0, 0, 1, 1}, {24, 20, 24, 20}},
    };
    for (const Case& c : cases)
    {
        const std::optional<RECT> bounds = LayoutBoundsForClient(c.client);
        ASSERT_TRUE(bounds.has_value()) << c.what;
        EXPECT_EQ(bounds->left, c.bounds.left) << c.what;
        EXPECT_EQ(bounds->top, c.bounds.top) << c.what;
        EXPECT_EQ(bounds->right, c.bounds.right) << c.what;
        EXPECT_EQ(bounds->bottom, c.bounds.bottom) << c.what;
    }
    // A zero width or zero height gives no bounds at all, while 1 px still gives a collapsed
    // rectangle.
    EXPECT_FALSE(LayoutBoundsForClient(RECT{0, 0, 0, 500}).has_value());
    EXPECT_FALSE(LayoutBoundsForClient(RECT{0, 0, 500, 0}).has_value());
}

// The engine value of a page control as its position, as the view posts it.
TEST(ViewSyncTerms, ControlPositionOfAnEngineValue)
{
    ParameterDescriptor choice;
    choice.kind = ParameterChoice;
    choice.choices = {"a", "b", "c"};
    // With no choice names, the choice count comes from maxValue, so 1 maps to 1 / 4 = 0.25.
    ParameterDescriptor rangeChoice;
    rangeChoice.kind = ParameterChoice;
    rangeChoice.maxValue = 4.0;
    // A single choice has no span to divide by and maps to 0.
    ParameterDescriptor oneChoice;
    oneChoice.kind = ParameterChoice;
    oneChoice.choices = {"only"};
    ParameterDescriptor toggle;
    toggle.kind = ParameterToggle;
    ParameterDescriptor number;
    number.minValue = -12.0;
    number.maxValue = 12.0;
    ParameterDescriptor flat;
    flat.minValue = 3.0;
    flat.maxValue = 3.0;
    struct Case
    {
        const char* what;
        const ParameterDescriptor& descriptor;
        double value;
        double position;
    };
    // Choices with names map the index over count - 1, so 1 of three gives 0.5 and 7 is clamped to
    // 1. A toggle turns on at 0.5. A number maps (value - min) / (max - min), so 6 in -12..12
    // gives 18 / 24 = 0.75, and -20 is clamped to 0. A range of zero width gives 0.
    const Case cases[] = {
        {"choice of three at 2", choice, 2.0, 1.0},
        {"choice of three at 1", choice, 1.0, 0.5},
        {"choice past its end", choice, 7.0, 1.0},
        {"choice by its range", rangeChoice, 1.0, 0.25},
        {"one choice", oneChoice, 0.0, 0.0},
        {"toggle at 0.5", toggle, 0.5, 1.0},
        {"toggle below", toggle, 0.49, 0.0},
        {"number", number, 6.0, 0.75},
        {"number below", number, -20.0, 0.0},
        {"number whose minimum is its maximum", flat, 3.0, 0.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(ParameterPositionFromValue(c.descriptor, c.value), c.position) << c.what;
    }
}

} // namespace
