/*
 * Declares UpwardDetail, whose process reads Amount, LiftDb and Mix through these indexes.
 */
#pragma once

#include "addons/kit/addon_base.h"

class UpwardDetail final : public AddonBase
{
public:
    UpwardDetail();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        LiftDb,
        Mix
    };
};
