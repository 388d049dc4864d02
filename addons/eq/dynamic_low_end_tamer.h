/*
 * Declares the add-on that cuts the low band while it is loud; its follower and both channels'
 * low-pass states carry over between process calls.
 */
#pragma once

#include "addons/kit/addon_base.h"

#include <array>

class DynamicLowEndTamer final : public AddonBase
{
public:
    DynamicLowEndTamer();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        CrossoverHz
    };

    double m_envelope = 0.0;
    std::array<double, 2> m_lowPass{}; // left, right
};
