/*
 * Paints a stepped knob: one ring segment per step centred on its angle, the selected one lit over
 * a glow and the rest drawn as track, then the pointer, a cap shadow, the cap and the step text.
 * Step count and selection are clamped before use. The large size takes its diameter from
 * SteppedKnobDiameter through the same MakeSteppedKnobGeometry that the control's hit tests use.
 */
#include "controls/knobs/stepped_knob_face.h"

#include "controls/base/step_index.h"
#include "controls/knobs/knob_colors.h"
#include "controls/knobs/knob_painting.h"
#include "controls/knobs/knob_scale.h"

#include <algorithm>

using Gdiplus::Color;
using Gdiplus::REAL;

namespace
{

constexpr Gdiplus::ARGB kSteppedTrack = 0x487A8088;
constexpr Gdiplus::ARGB kCapShadow = 0x2E000000;
// A lone step's segment, as wide as one of a 3.57-step scale would be.
constexpr double kLoneStepSweep = 75.6;

// The parts whose look depends on the knob's size.
struct SteppedSizeStyle
{
    double segmentGap; // degrees between neighbouring segments
    BYTE glowAlpha;
    double glowExtraWidth;
    bool centreDot;
};

// Only the large style draws a centre dot.
constexpr SteppedSizeStyle kLargeStepped{12, 0x2A, 3.5, true};
constexpr SteppedSizeStyle kSmallStepped{25, 0x28, 3, false};

// Hover and drag light the selected segment; the disabled flag plays no part.
BYTE SegmentAlpha(const ControlDrawState& state)
{
    if (state.dragging)
    {
        return 0xF0;
    }
    return state.hover ? 0xD6 : 0xBE;
}

double SegmentSweep(int count, double gap)
{
    // A single step has no pitch, since count - 1 would be zero.
    if (count < 2)
    {
        return kLoneStepSweep;
    }
    // Neighbouring steps sit one pitch apart, and a segment is the pitch less the gap. When the
    // gap is wider than the pitch, 72 percent of the pitch is kept instead, so a pitch of 20 under
    // the 25-degree gap gives 14.4.
    const double pitch = kScaleSweep / (count - 1);
    return pitch > gap ? pitch - gap : 0.72 * pitch;
}

double StepAngle(int index, int count)
{
    // The step's value, index over count - 1, mapped to its angle on the scale.
    return ScaleAngle(StepValueOf(index, count));
}

void DrawSteppedPointer(Gdiplus::Graphics& graphics, const KnobGeometry& g, KnobSize size,
                        double angle)
{
    if (size == KnobSize::Large)
    {
        const KnobPen pen(Color(kKnobPointer), std::clamp(0.06 * g.radius, 3.0, 5.5));
        DrawKnobRadial(graphics, g, angle, 0.85 * g.capRadius, 0.94 * g.faceRadius, pen);
        return;
    }
    const KnobPen pen(Color(kKnobPointer), 3);
    DrawKnobRadial(graphics, g, angle, 0.82 * g.capRadius,
                   g.radius - g.ringInset - 0.7 * g.ringWidth, pen);
}

} // namespace

KnobGeometry MakeSteppedKnobGeometry(const RECT& client, KnobSize size)
{
    return size == KnobSize::Large
               ? MakeKnobGeometry(client, KnobSize::Large, SteppedKnobDiameter(client))
               : MakeKnobGeometry(client, KnobSize::Small);
}

void DrawSteppedKnobFace(Gdiplus::Graphics& graphics, const RECT& rect,
                         const ControlDrawState& state, const SteppedKnobState& knob, KnobSize size)
{
    const KnobGeometry g = MakeSteppedKnobGeometry(rect, size);
    const SteppedSizeStyle& style = size == KnobSize::Large ? kLargeStepped : kSmallStepped;
    // A designer's record is not checked where it is filled.
    const int count = std::clamp(knob.stepCount, 1, kMaxSteps);
    // The count clamp keeps count - 1 at least 0, so this range stays valid.
    const int selected = std::clamp(knob.selectedIndex, 0, count - 1);
    const COLORREF accent = state.accentColor;

    DrawKnobBody(graphics, g, size);

    const double sweep = SegmentSweep(count, style.segmentGap);
    const KnobPen track(Color(kSteppedTrack), g.ringWidth);
    const KnobPen glow(GlowOf(accent, style.glowAlpha), g.ringWidth + style.glowExtraWidth);
    const KnobPen lit(Gdiplus::ColorFromRef(accent, SegmentAlpha(state)), g.ringWidth);
    for (int i = 0; i < count; ++i)
    {
        // Starts half a sweep before the step's angle, so the segment is centred on it.
        const ArcSpan segment{StepAngle(i, count) - sweep / 2, sweep};
        if (i == selected)
        {
            DrawKnobArc(graphics, g, segment, glow);
            DrawKnobArc(graphics, g, segment, lit);
        }
        else
        {
            DrawKnobArc(graphics, g, segment, track);
        }
    }

    // The large knob always shows its pointer; a small one shows it only when asked.
    if (size == KnobSize::Large || knob.showPointer)
    {
        DrawSteppedPointer(graphics, g, size, StepAngle(selected, count));
    }

    const Gdiplus::SolidBrush capShadow{Color(kCapShadow)};
    // The cap's circle grown by 2 pixels on each side and dropped by 5, so the shadow shows below
    // the cap.
    graphics.FillEllipse(&capShadow, REAL(g.centerX - g.capRadius - 2),
                         REAL(g.centerY - g.capRadius + 5), REAL(2 * g.capRadius + 4),
                         REAL(2 * g.capRadius + 4));
    DrawKnobCap(graphics, g, accent, style.centreDot);
    DrawKnobTexts(graphics, rect, g, size, state, knob.stepText);
}
