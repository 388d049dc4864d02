/*
 * Declares an add-on whose process rewrites an audio buffer, with one parameter, SwapChannels.
 */
#pragma once

#include "addons/kit/addon_base.h"

class StereoSwapper final : public AddonBase
{
public:
    StereoSwapper();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        SwapChannels
    };
};
