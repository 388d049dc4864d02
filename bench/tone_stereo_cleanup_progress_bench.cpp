// The tone, stereo and clean-up add-ons over a 4-minute 48 kHz track of
// music-like bursts, each a fresh instance, run as an export runs them: with a
// progress that listens. Set against addon_bench's runs with none, the
// difference is what reporting costs. The add-ons that hand the track back
// untouched at their defaults are timed at settings that switch their pass
// on: an hour's pass is 15 times the figure, and those that then take more
// than about a second report inside it too.
#include "registry/addon_registry.h"

#include "tests/engine/stages/limiter_fixtures.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace
{

constexpr int kListenedRate = 48000;

const AudioBuffer& ListenedTrack()
{
    static const AudioBuffer track = MusicLikeBursts(kListenedRate, 240.0, 1.0, 22);
    return track;
}

// One parameter set before the run; none when parameter is null.
struct Setting
{
    const char* parameter = nullptr;
    double value = 0.0;
};

// The copy of the track and the creation of the add-on stay outside the
// timing.
void BM_Listened(benchmark::State& state, const std::string& id, Setting setting)
{
    ProcessContext context;
    context.sampleRate = kListenedRate;
    std::size_t reports = 0;
    context.progress = [&reports](double) { ++reports; };
    for (auto _ : state)
    {
        state.PauseTiming();
        AudioBuffer work = ListenedTrack();
        const std::unique_ptr<IAudioProcessor> addon = CreateProcessor(id);
        if (setting.parameter != nullptr)
        {
            addon->setParameter(setting.parameter, setting.value);
        }
        state.ResumeTiming();
        addon->process(work, context);
        benchmark::DoNotOptimize(work.samples.data());
        benchmark::ClobberMemory();
    }
    state.counters["reports"] =
        benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kAvgIterations);
}

// At their defaults, and the quick ones with their whole pass switched on
// (balance_corrector and stereo_swapper are on at their defaults).
const std::pair<const char*, Setting> kListenedRuns[] = {
    {"air_shelf", {}},
    {"center_focus", {}},
    {"dynamic_air", {}},
    {"dynamic_eq", {}},
    {"dynamic_low_end_tamer", {}},
    {"dynamic_tilt", {}},
    {"harshness_tamer", {}},
    {"low_end_punch", {}},
    {"low_mid_cleanup", {}},
    {"master_deesser", {}},
    {"ms_color_eq", {}},
    {"presence_lift", {}},
    {"resonance_suppressor", {}},
    {"resonance_tracker", {}},
    {"ambient_widener", {}},
    {"center_halo", {}},
    {"center_lock", {}},
    {"low_high_band_stereo_shaper", {}},
    {"mono_maker", {}},
    {"stereo_band_rebalance", {}},
    {"stereo_widener", {}},
    {"tape_motion", {}},
    {"width_limiter", {}},
    {"dc_blocker", {}},
    {"hum_notch", {}},
    {"phase_align", {}},
    {"sub_rumble_filter", {}},
    {"three_band_eq", {"mid_gain_db", 6.0}},
    {"tilt_eq", {"tilt", 1.0}},
    {"band_balance_corrector", {"high_balance.amount", 1.0}},
    {"balance_corrector", {}},
    {"stereo_swapper", {}},
};

// Registered before main runs, as BENCHMARK() registers.
const bool kListenedRegistered = []
{
    for (const auto& [id, setting] : kListenedRuns)
    {
        const std::string name =
            "BM_Listened/" + std::string(id) +
            (setting.parameter != nullptr ? "/" + std::string(setting.parameter) : std::string());
        benchmark::RegisterBenchmark(name.c_str(), BM_Listened, std::string(id), setting)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
