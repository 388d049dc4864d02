/*
 * A final add-on with one process override; its parameter indices run Amount, DriveDb, Mix.
 */
#pragma once

#include "addons/kit/addon_base.h"

class LoudnessDriver final : public AddonBase
{
public:
    LoudnessDriver();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        DriveDb,
        Mix
    };
};
