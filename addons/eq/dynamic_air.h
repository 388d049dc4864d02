/*
 * Declares the dynamic air add-on, with amount and frequency parameters and follower memory kept
 * between calls.
 */
#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/split_follower_memory.h"

class DynamicAir final : public AddonBase
{
public:
    DynamicAir();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        FrequencyHz
    };

    SplitFollowerMemory m_memory;
};
