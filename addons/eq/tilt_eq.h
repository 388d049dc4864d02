/*
 * Declares the tilt add-on. Param indexes its four parameters in table order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class TiltEq final : public AddonBase
{
public:
    TiltEq();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        Tilt,
        PivotHz,
        MaxGainDb
    };
};
