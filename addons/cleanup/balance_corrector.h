/*
 * Declares a stereo addon whose parameter enumerators follow the order of its parameter table.
 */
#pragma once

#include "addons/kit/addon_base.h"

class BalanceCorrector final : public AddonBase
{
public:
    BalanceCorrector();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        LoudSectionsOnly,
        Amount,
        MaxCorrectionDb
    };
};
