/*
 * Declares StandardCompressor, whose Param enum names, in table order, the six controls that
 * process reads.
 */
#pragma once

#include "addons/kit/addon_base.h"

class StandardCompressor final : public AddonBase
{
public:
    StandardCompressor();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        ThresholdDb,
        Ratio,
        AttackMs,
        ReleaseMs,
        MakeupDb,
        Mix
    };
};
