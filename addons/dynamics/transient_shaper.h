/*
 * Declares TransientShaper, whose Param enum lists its four controls in the table's order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class TransientShaper final : public AddonBase
{
public:
    TransientShaper();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        Attack,
        Sustain,
        Mix
    };
};
