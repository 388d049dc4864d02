/*
 * Declares the level-driven tilt; m_memory holds its follower and per-channel low-passes between
 * process calls.
 */
#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/split_follower_memory.h"

class DynamicTilt final : public AddonBase
{
public:
    DynamicTilt();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        PivotHz
    };

    SplitFollowerMemory m_memory;
};
