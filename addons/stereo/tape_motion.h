/*
 * Declares the tape motion add-on with four parameters: Amount, RateHz, Drift and Mix.
 */
#pragma once

#include "addons/kit/addon_base.h"

class TapeMotion final : public AddonBase
{
public:
    TapeMotion();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        RateHz,
        Drift,
        Mix
    };
};
