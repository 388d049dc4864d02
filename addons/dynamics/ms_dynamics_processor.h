/*
 * Declares the mid/side compressor add-on; Param's six entries, ThresholdDb through Mix, index its
 * parameter table in the same order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class MsDynamicsProcessor final : public AddonBase
{
public:
    MsDynamicsProcessor();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        ThresholdDb,
        MidAmount,
        SideAmount,
        AttackMs,
        ReleaseMs,
        Mix
    };
};
