/*
 * Declares the phase rotator add-on; Amount, FrequencyHz and Mix follow the order of its parameter
 * table's rows.
 */
#pragma once

#include "addons/kit/addon_base.h"

class PhaseRotator final : public AddonBase
{
public:
    PhaseRotator();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        FrequencyHz,
        Mix
    };
};
