/*
 * Declares the resonance tracker; it has no state members, so its filters and followers restart at
 * rest on each call.
 */
#pragma once

#include "addons/kit/addon_base.h"

class ResonanceTracker final : public AddonBase
{
public:
    ResonanceTracker();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        FocusHz,
        Bandwidth,
        Sensitivity,
        MaxReductionDb
    };
};
