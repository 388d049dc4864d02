/*
 * Declares TransientSustainShaper; its Param enum gives the four controls, including the body
 * window in milliseconds, in table order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class TransientSustainShaper final : public AddonBase
{
public:
    TransientSustainShaper();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        Sustain,
        BodyMs,
        Mix
    };
};
