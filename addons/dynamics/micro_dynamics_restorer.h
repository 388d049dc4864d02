/*
 * Declares the transient-restoring add-on; Param indexes its two table rows, Amount then Mix.
 */
#pragma once

#include "addons/kit/addon_base.h"

class MicroDynamicsRestorer final : public AddonBase
{
public:
    MicroDynamicsRestorer();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        Mix
    };
};
