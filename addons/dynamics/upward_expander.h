/*
 * Declares UpwardExpander; its Param enum order, threshold first, matches the six rows of the
 * parameter table.
 */
#pragma once

#include "addons/kit/addon_base.h"

class UpwardExpander final : public AddonBase
{
public:
    UpwardExpander();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        ThresholdDb,
        Amount,
        AttackMs,
        ReleaseMs,
        MaxLiftDb,
        Mix
    };
};
