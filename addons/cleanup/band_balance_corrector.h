/*
 * Declares the per-band stereo balancer; its two parameter enumerators follow its table's entries
 * in order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class BandBalanceCorrector final : public AddonBase
{
public:
    BandBalanceCorrector();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        MidBalance,
        HighBalance
    };
};
