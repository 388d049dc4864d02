/*
 * Declares a final add-on with amount, attack, release and mix parameters that overrides the
 * process step.
 */
#pragma once

#include "addons/kit/addon_base.h"

class VintageCompressor final : public AddonBase
{
public:
    VintageCompressor();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        AttackMs,
        ReleaseMs,
        Mix
    };
};
