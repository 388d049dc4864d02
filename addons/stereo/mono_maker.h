#pragma once

#include "addons/kit/addon_base.h"

class MonoMaker final : public AddonBase
{
public:
    MonoMaker();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        CrossoverHz
    };

    double m_sideLow = 0.0; // the one-pole state of the side
};
