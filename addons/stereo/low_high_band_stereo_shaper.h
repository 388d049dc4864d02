/*
 * Declares the low/high stereo shaper add-on; its Param enum follows the parameter table's row
 * order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class LowHighBandStereoShaper final : public AddonBase
{
public:
    LowHighBandStereoShaper();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        LowWidth,
        HighWidth,
        CrossoverHz,
        Mix
    };
};
