/*
 * Declares the low-mid cleanup bell; m_bellStates holds each channel's filter state, so the bell
 * runs on across buffers.
 */
#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/state_variable_filter.h"

#include <array>

class LowMidCleanup final : public AddonBase
{
public:
    LowMidCleanup();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        TargetHz
    };

    std::array<StateVariableState, 2> m_bellStates{}; // left, right
};
