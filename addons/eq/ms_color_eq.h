/*
 * Declares the mid-side tilt; the mid and side low-pass states persist between process calls.
 */
#pragma once

#include "addons/kit/addon_base.h"

class MSColorEQ final : public AddonBase
{
public:
    MSColorEQ();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        PivotHz
    };

    double m_midLowState = 0.0;
    double m_sideLowState = 0.0;
};
