// Every add-on's output at its defaults, bit for bit, held as a hash: work done
// for the run's sake (reporting its share done, answering a Cancel) must leave
// the sound exactly as it was.

#include "registry/addon_registry.h"

#include "tests/engine/stages/limiter_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{

// Long enough for every loop to pass several report points, with a stretch
// of digital silence in which followers decay.
AudioBuffer HashTrack()
{
    constexpr int kRate = 48000;
    // Seven seconds at 48 kHz, so that every loop passes several report points; seed 67 keeps the
    // track identical from run to run, which the stored hashes depend on.
    AudioBuffer track = MusicLikeBursts(kRate, 7.0, 0.9, 67);
    // Samples are interleaved two per frame (the progress test indexes 2 * frame + 1), so frame
    // positions are doubled. The half second from 3.0 s to 3.5 s, 24000 frames at 48 kHz, becomes
    // exact zeros in both channels.
    std::fill(track.samples.begin() + 2 * FramesIn(3.0, kRate),
              track.samples.begin() + 2 * FramesIn(3.5, kRate), 0.0);
    return track;
}

// FNV-1a over the samples' bytes.
std::uint64_t HashOf(const std::vector<double>& samples)
{
    // The hash covers each double's stored bytes, not its value. A -0.0 where 0.0 was, or any
    // change in the last bit, alters it, and so does the machine's byte order.
    std::uint64_t hash = 14695981039346656037ull;
    for (const double sample : samples)
    {
        // memcpy reads the object's bytes without breaking aliasing rules.
        unsigned char bytes[sizeof sample];
        std::memcpy(bytes, &sample, sizeof sample);
        for (const unsigned char byte : bytes)
        {
            // The byte is XORed in before the multiply, and the multiply wraps modulo 2^64 as
            // unsigned arithmetic does.
            hash = (hash ^ byte) * 1099511628211ull;
        }
    }
    return hash;
}

std::string HexOf(std::uint64_t hash)
{
    // "%016llx" always writes exactly 16 hex digits for a 64-bit value. Those 16 digits plus the
    // terminator fit in 20.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The output of each add-on at its defaults over HashTrack, as the add-ons
// made it before they reported their progress.
const std::map<std::string, std::string> kOutputHashes = {
    {"air_shelf", "2d3a91972e93fa25"},
    {"ambient_widener", "8d959c89708099da"},
    {"asymmetric_clipper", "38b27b79915c588f"},
    {"band_balance_corrector", "1443eb7ed1961064"},
    {"balance_corrector", "ff6238e512400a18"},
    {"broadband_expander", "ba13d922810ff4de"},
    {"center_halo", "f614e10914865e72"},
    {"center_focus", "0b91f4628cd956e4"},
    {"center_lock", "570ab5a84fd4424b"},
    {"crest_factor_controller", "1443eb7ed1961064"},
    {"dc_blocker", "6525f392946773d7"},
    {"detail_extractor", "40367b5be0c6c2f0"},
    {"dynamic_eq", "c52154b7c3d0bef5"},
    {"dynamic_air", "970be0bf56db823f"},
    {"dynamic_tilt", "7ff54ab769a2dc46"},
    {"dynamic_low_end_tamer", "1443eb7ed1961064"},
    {"sonic_maximizer", "f42ae84ddf696f86"},
    {"tilt_eq", "1443eb7ed1961064"},
    {"transformer_saturation", "89c98f1495645ba3"},
    {"tape_saturation", "1585b844ed003d7a"},
    {"tape_motion", "7453b499e5b626fb"},
    {"tube_saturation", "4981dc2f23e995fa"},
    {"upward_expander", "cbec33e27d512f4f"},
    {"exciter", "7931cca1aab2bc57"},
    {"harmonic_enhancer", "44098c5cf335b69d"},
    {"harshness_tamer", "68c8638c3eb4847a"},
    {"hum_notch", "7ba4991e3f46c5c0"},
    {"low_end_punch", "99ea01ba17cec857"},
    {"low_high_band_stereo_shaper", "b71e5dfb2dd9ef73"},
    {"loudness_driver", "40e308e3435e55a5"},
    {"low_mid_cleanup", "10add62a7860ee4d"},
    {"master_deesser", "a4f9f4dee4f1811f"},
    {"multiband_compressor", "e48b37e183e40a3a"},
    {"mono_maker", "6efa9007eaa346cd"},
    {"ms_color_eq", "fa6f279f65dfd9dd"},
    {"ms_dynamics_processor", "880d9aec4856c741"},
    {"parallel_aggression", "72ebc4aafe4265f4"},
    {"phase_align", "1443eb7ed1961064"},
    {"phase_rotator", "56174cf00f37f088"},
    {"peak_clipper", "f3f1c73a40e0563c"},
    {"micro_dynamics_restorer", "f25419dbb6062f6b"},
    {"presence_lift", "afd9a99617f737fd"},
    {"punch_enhancer", "00314693e70b7395"},
    {"resonance_tracker", "cde0570ddd4b6859"},
    {"resonance_suppressor", "0aefe4ca1d738286"},
    {"soft_clipper", "7345424d0a45ae4c"},
    {"spectral_correlation_guard", "c37c1f140003bed9"},
    {"spectral_declip", "1443eb7ed1961064"},
    {"spectral_dereverb", "0f53a5fc4bc174e0"},
    {"spectral_dynamics", "165ad92bf9109972"},
    {"spectral_gate", "63d85e0b4c2f0ea6"},
    {"standard_compressor", "e924a13b9a0206f0"},
    {"stereo_band_rebalance", "0a9b686bea31dcb8"},
    {"stereo_swapper", "66e26d241ffbd974"},
    {"sub_rumble_filter", "077c88f5169c3e99"},
    {"three_band_eq", "1443eb7ed1961064"},
    {"transient_shaper", "9f18c0cfebd686ea"},
    {"transient_sustain_shaper", "d172b025572ba041"},
    {"glue_module", "550aec115fd98283"},
    {"vintage_compressor", "c12daa9018131ddb"},
    {"stereo_widener", "5460b28d97a6de08"},
    {"transparent_bus_compressor", "7f9e17d68d30119e"},
    {"transient_catcher", "1443eb7ed1961064"},
    {"true_peak_guard", "1443eb7ed1961064"},
    {"upward_detail", "10f7b13873ca715a"},
    {"width_limiter", "4287b54a0f1e555e"},
    {"vorlik_loc_compressor", "4f62964073f9ae82"},
};

} // namespace

// The hashes in the table must keep matching, so any change to an add-on's sound at its defaults
// shows up here.
TEST(AddonOutputHash, EveryAddonAtItsDefaultsKeepsItsOutputBitForBit)
{
    const AudioBuffer track = HashTrack();
    std::string table;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        // Each add-on gets its own copy of the track, so no add-on's output feeds the next one.
        AudioBuffer work = track;
        ProcessContext context;
        context.sampleRate = work.sampleRate;
        // A freshly created processor is used, so it starts from its default settings and empty
        // state. The context carries only the sample rate, so no progress is reported during the
        // run.
        CreateProcessor(descriptor.id)->process(work, context);
        const std::string hash = HexOf(HashOf(work.samples));
        // Each line is built in the map's own entry format, so the printout can be pasted over the
        // table once a change in output is meant.
        table += "    {\"" + descriptor.id + "\", \"" + hash + "\"},\n";
        const auto expected = kOutputHashes.find(descriptor.id);
        if (expected == kOutputHashes.end())
        {
            ADD_FAILURE() << descriptor.id << " has no hash";
            // With no expected hash there is nothing to compare, but the line above has already
            // added this add-on to the printout.
            continue;
        }
        EXPECT_EQ(hash, expected->second) << descriptor.id << "'s output changed";
    }
    // This catches table entries left for add-ons that are no longer registered. As long as the
    // registered ids are distinct and each one was found, equal sizes mean the two sets match.
    EXPECT_EQ(kOutputHashes.size(), GetProcessorDescriptors().size());
    // The printout appears only when something failed, whether a changed hash, a missing one or a
    // size mismatch.
    if (HasFailure())
    {
        std::printf("The hashes as they stand:\n%s", table.c_str());
    }
}
