// One paint of the profile inspector through its window, as the window system
// does it: invalidate, then the whole WM_PAINT (memory bitmap, GDI+, BitBlt).
#include "engine/profiles/synthetic_profile.h"
#include "platform/backend/headless_backend.h"
#include "profiles/reference_profile_viewport_wnd.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

ReferenceProfile LargeProfile()
{
    ReferenceProfile profile = BuildSyntheticDefaultProfile();
    const SpectrumSet spectra = BuildSyntheticSpectrumSet(16384, 0.1);
    profile.fftSize = 16384;
    profile.midSpectrum = spectra.mid;
    profile.sideSpectrum = spectra.side;
    return profile;
}

// A full-screen inspector page showing a profile with 8193-bin spectra (FFT
// size 16384).
struct FullScreenInspector
{
    brvl::backend::HeadlessSession session;
    CWnd parent;
    CReferenceProfileViewportWnd page;

    FullScreenInspector()
    {
        parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080,
                        nullptr, nullptr);
        page.Create(CRect(0, 0, 1920, 1080), &parent, 8713);
        page.SetProfile(LargeProfile(), L"bench.prs");
    }

    void Paint() { page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
};

// The same profile painted again, in each of the width panel's three views.
void InspectorPaint(benchmark::State& state)
{
    FullScreenInspector inspector;
    inspector.page.widthViewMode = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        inspector.Paint();
    }
    state.SetLabel("1920 x 1080, 8193 bins");
}

// The first paint of each profile shown: two profiles one bin apart take
// turns, so nothing of the last paint can be kept.
void InspectorPaintOfANewProfile(benchmark::State& state)
{
    FullScreenInspector inspector;
    inspector.page.widthViewMode = static_cast<int>(state.range(0));
    ReferenceProfile profiles[2] = {LargeProfile(), LargeProfile()};
    profiles[1].midSpectrum[4000] -= 1.0;
    int turn = 0;
    for (auto _ : state)
    {
        inspector.page.SetProfile(profiles[turn], L"bench.prs");
        turn = 1 - turn;
        inspector.Paint();
    }
    state.SetLabel("1920 x 1080, 8193 bins");
}

// The first paint of each of four profiles whose side spectra, and so every
// band's width, differ: no glow of the stereo bloom is one painted before.
void InspectorPaintOfAnUnrelatedProfile(benchmark::State& state)
{
    FullScreenInspector inspector;
    inspector.page.widthViewMode = static_cast<int>(state.range(0));
    std::vector<ReferenceProfile> profiles(4, LargeProfile());
    for (size_t p = 0; p < profiles.size(); ++p)
    {
        std::vector<double>& side = profiles[p].sideSpectrum;
        for (size_t bin = 0; bin < side.size(); ++bin)
        {
            side[bin] += 3.0 * double(p) * double(bin) / double(side.size()) - 2.0 * double(p);
        }
    }
    size_t turn = 0;
    for (auto _ : state)
    {
        inspector.page.SetProfile(profiles[turn], L"bench.prs");
        turn = (turn + 1) % profiles.size();
        inspector.Paint();
    }
    state.SetLabel("1920 x 1080, 8193 bins");
}

// The pointer entering and leaving the width panel: each paint shows the
// panel in its other look.
void InspectorPaintOfAHoverChange(benchmark::State& state)
{
    FullScreenInspector inspector;
    inspector.page.widthViewMode = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        inspector.page.widthPanelHover = !inspector.page.widthPanelHover;
        inspector.Paint();
    }
    state.SetLabel("1920 x 1080, 8193 bins");
}

} // namespace

BENCHMARK(InspectorPaint)
    ->Name("Paint/profile inspector")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InspectorPaintOfANewProfile)
    ->Name("Paint/profile inspector, new profile")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InspectorPaintOfAnUnrelatedProfile)
    ->Name("Paint/profile inspector, unrelated profile")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InspectorPaintOfAHoverChange)
    ->Name("Paint/profile inspector, hover change")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
