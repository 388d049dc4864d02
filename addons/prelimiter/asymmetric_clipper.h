/*
 * Declares a pre-limiter add-on; Param indexes its four parameters in its table's order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class AsymmetricClipper final : public AddonBase
{
public:
    AsymmetricClipper();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        DriveDb,
        Asymmetry,
        Mix
    };
};
