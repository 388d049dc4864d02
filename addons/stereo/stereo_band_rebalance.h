/*
 * Declares the stereo band rebalance add-on; its Param enum follows the parameter table's row
 * order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class StereoBandRebalance final : public AddonBase
{
public:
    StereoBandRebalance();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        BassToMono,
        MidBias,
        HighBias,
        Mix
    };
};
