/*
 * Declares the narrow pre-match resonance cut; m_cut keeps its band-cut state between process
 * calls.
 */
#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/dynamic_band_cut.h"

class ResonanceSuppressor final : public AddonBase
{
public:
    ResonanceSuppressor();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        TargetHz
    };

    DynamicBandCutState m_cut;
};
