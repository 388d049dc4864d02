/*
 * Declares the crest-factor add-on; Param's order, Amount then Mix, matches the rows of its
 * parameter table.
 */
#pragma once

#include "addons/kit/addon_base.h"

class CrestFactorController final : public AddonBase
{
public:
    CrestFactorController();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        Mix
    };
};
