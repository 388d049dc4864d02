/*
 * Declares the true peak guard add-on; CeilingDbtp, Strength and Mix follow its parameter table's
 * row order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class TruePeakGuard final : public AddonBase
{
public:
    TruePeakGuard();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        CeilingDbtp,
        Strength,
        Mix
    };
};
