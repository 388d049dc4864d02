/*
 * Declares the soft clipper add-on; Amount, DriveDb and Mix follow the order of its parameter
 * table's rows.
 */
#pragma once

#include "addons/kit/addon_base.h"

class SoftClipper final : public AddonBase
{
public:
    SoftClipper();
    void process(AudioBuffer& buffer, const ProcessContext& context) override;

private:
    enum Param
    {
        Amount,
        DriveDb,
        Mix
    };
};
