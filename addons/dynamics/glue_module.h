/*
 * Declares the glue add-on; Param's five entries follow its table order, Amount through Mix.
 */
#pragma once

#include "addons/kit/addon_base.h"

class GlueModule final : public AddonBase
{
public:
    GlueModule();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        AttackMs,
        ReleaseMs,
        Warmth,
        Mix
    };
};
