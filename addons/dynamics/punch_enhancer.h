/*
 * Declares the PunchEnhancer add-on: a process override over a mutable AudioBuffer, plus four
 * parameter indexes from Amount to Mix.
 */
#pragma once

#include "addons/kit/addon_base.h"

class PunchEnhancer final : public AddonBase
{
public:
    PunchEnhancer();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        Attack,
        Body,
        Mix
    };
};
