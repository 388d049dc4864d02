/*
 * Declares the detail-lifting add-on; Param indexes its table in order: Amount, DetailLiftDb, Mix.
 */
#pragma once

#include "addons/kit/addon_base.h"

class DetailExtractor final : public AddonBase
{
public:
    DetailExtractor();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        DetailLiftDb,
        Mix
    };
};
