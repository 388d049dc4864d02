/*
 * Declares the dynamic upper-mid cut; m_cut is the band-cut state it keeps between process calls.
 */
#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/dynamic_band_cut.h"

class HarshnessTamer final : public AddonBase
{
public:
    HarshnessTamer();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        TargetHz
    };

    DynamicBandCutState m_cut;
};
