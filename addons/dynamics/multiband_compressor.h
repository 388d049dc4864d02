/*
 * Declares the three-band compressor add-on; Param's six entries, LowAmount through Mix, follow
 * its parameter table's order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class MultibandCompressor final : public AddonBase
{
public:
    MultibandCompressor();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        LowAmount,
        MidAmount,
        HighAmount,
        CrossoverLowHz,
        CrossoverHighHz,
        Mix
    };
};
