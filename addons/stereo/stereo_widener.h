/*
 * Declares the stereo widener add-on and its two parameters, Amount and LowHz.
 */
#pragma once

#include "addons/kit/addon_base.h"

class StereoWidener final : public AddonBase
{
public:
    StereoWidener();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        LowHz
    };
};
