/*
 * Declares the channel-timing aligner with amount and maximum-delay parameters, in table order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class PhaseAlign final : public AddonBase
{
public:
    PhaseAlign();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        MaxDelayMs
    };
};
