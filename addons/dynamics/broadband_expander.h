/*
 * Declares an add-on that overrides process on an audio buffer; Param names its six stored
 * settings, ThresholdDb through Mix.
 */
#pragma once

#include "addons/kit/addon_base.h"

class BroadbandExpander final : public AddonBase
{
public:
    BroadbandExpander();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        ThresholdDb,
        Ratio,
        AttackMs,
        ReleaseMs,
        RangeDb,
        Mix
    };
};
