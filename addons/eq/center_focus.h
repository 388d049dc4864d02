/*
 * Declares the mid/side presence add-on, with amount and frequency parameters and a persistent
 * bell state each for mid and side.
 */
#pragma once

#include "addons/kit/addon_base.h"
#include "addons/kit/state_variable_filter.h"

class CenterFocus final : public AddonBase
{
public:
    CenterFocus();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        TargetHz
    };

    StateVariableState m_midState;
    StateVariableState m_sideState;
};
