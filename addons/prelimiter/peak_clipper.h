/*
 * Declares the peak clipper add-on; Amount, DriveDb, Knee and Mix follow the order of its
 * parameter table's rows.
 */
#pragma once

#include "addons/kit/addon_base.h"

class PeakClipper final : public AddonBase
{
public:
    PeakClipper();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        DriveDb,
        Knee,
        Mix
    };
};
