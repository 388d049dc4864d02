/*
 * Declares the full-mix de-esser; m_cut keeps its band-cut state from one process call to the
 * next.
 */
#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/dynamic_band_cut.h"

class MasterDeEsser final : public AddonBase
{
public:
    MasterDeEsser();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        FrequencyHz
    };

    DynamicBandCutState m_cut;
};
