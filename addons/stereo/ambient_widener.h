/*
 * Declares the ambient widener add-on; its Param enum follows the parameter table's row order.
 */
#pragma once

#include "addons/kit/addon_base.h"

class AmbientWidener final : public AddonBase
{
public:
    AmbientWidener();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        CrossoverHz,
        DecorrelationMs,
        Mix
    };
};
