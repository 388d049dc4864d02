/*
 * Declares the centre halo add-on; its Param enum follows the parameter table's row order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class CenterHalo final : public AddonBase
{
public:
    CenterHalo();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        CrossoverHz,
        HaloMs,
        Mix
    };
};
