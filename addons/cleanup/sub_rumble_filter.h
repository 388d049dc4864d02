/*
 * Declares the rumble high-pass, whose left and right state-variable filter states persist between
 * calls so consecutive buffers continue one stream.
 */
#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/state_variable_filter.h"

#include <array>

class SubRumbleFilter final : public AddonBase
{
public:
    SubRumbleFilter();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        CutoffHz
    };

    std::array<StateVariableState, 2> m_states{}; // left, right
};
