#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/biquad.h"
#include "addons/kit/stereo_lanes.h"

#include <array>

// Mains hum sits at 50 or 60 Hz, so the base frequency is stored as one of
// the two: below 55 Hz as 50, otherwise as 60.
class HumNotch final : public AddonBase
{
public:
    HumNotch();
    bool setParameter(const std::string& id, double value) override;
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        BaseFrequencyHz
    };

    // At the mains frequency and its next two multiples.
    static constexpr std::size_t kHarmonics = 3;

    // The notches' memories in order, the left channel's in the first lane
    // and the right's in the second.
    std::array<BiquadMemory<StereoLanes>, kHarmonics> m_notches{};
};
