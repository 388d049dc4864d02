#pragma once

#include "addons/kit/addon_base.h"

class WidthLimiter final : public AddonBase
{
public:
    WidthLimiter();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        Threshold,
        ReleaseMs
    };

    double m_sideGain = 1.0; // the running side gain
    double m_midPower = 0.0; // mean squares of the mid and the side
    double m_sidePower = 0.0;
};
