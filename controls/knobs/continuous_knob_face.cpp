/*
 * Paints a continuous knob back to front: body, track up to the zone start, a tinted zone arc for
 * the rest, optional scale marks, the lit value arc, an over-zone arc, the pointer, the cap and
 * the texts. Size picks one of two style records for marks, glow and centre dot. Every arc shares
 * the geometry's ring box.
 */
#include "controls/knobs/continuous_knob_face.h"

#include "controls/knobs/knob_colors.h"
#include "controls/knobs/knob_painting.h"
#include "controls/knobs/knob_scale.h"

#include <algorithm>
#include <cmath>

using Gdiplus::Color;

namespace
{

constexpr Gdiplus::ARGB kContinuousTrack = 0x507A8088;
constexpr BYTE kZoneAlpha = 0x1E;
constexpr BYTE kOverZoneGlowAlpha = 0x30;
constexpr BYTE kOverZoneAlpha = 0x50;
// 19 marks give 18 equal intervals, and the odd count puts mark 9 on the scale's middle.
constexpr int kScaleMarks = 19;

// The parts whose look depends on the knob's size.
struct ContinuousSizeStyle
{
    double markFrom; // beyond the body's edge
    double markTo;
    Gdiplus::ARGB mark;
    bool highlightsMiddle; // the bipolar knob's middle mark stands out
    // Glow alpha at rest and while dragged; glowExtraWidth widens the glow pen beyond the ring
    // width.
    BYTE glowAlpha;
    BYTE draggedGlowAlpha;
    double glowExtraWidth;
    bool centreDot;
};

constexpr ContinuousSizeStyle kLargeContinuous{5, 13, 0x3AB6BCC4, true, 0x2A, 0x40, 3.5, true};
constexpr ContinuousSizeStyle kSmallContinuous{4, 10, 0x34B6BCC4, false, 0x26, 0x38, 3, false};
constexpr Gdiplus::ARGB kMiddleMark = 0x6CE4E8EE;
constexpr double kMiddleMarkWidth = 2.2;

void DrawScaleMarks(Gdiplus::Graphics& graphics, const KnobGeometry& g,
                    const ContinuousSizeStyle& style, bool bipolar)
{
    const KnobPen mark{Color(style.mark), 1};
    const KnobPen middle{Color(kMiddleMark), kMiddleMarkWidth};
    const int middleIndex = (kScaleMarks - 1) / 2;
    for (int i = 0; i < kScaleMarks; ++i)
    {
        const bool highlighted = bipolar && style.highlightsMiddle && i == middleIndex;
        // Mark i sits i eighteenths of the way along the sweep, so marks 0 and 18 fall on its two
        // ends.
        DrawKnobRadial(graphics, g, kScaleStart + kScaleSweep * i / (kScaleMarks - 1),
                       g.radius + style.markFrom, g.radius + style.markTo,
                       highlighted ? middle : mark);
    }
}

// A glow under the arc, then the arc itself.
void DrawLitArc(Gdiplus::Graphics& graphics, const KnobGeometry& g, const ArcSpan& arc,
                COLORREF color, BYTE glowAlpha, double glowExtraWidth, BYTE alpha)
{
    // The wider glow goes first, so the arc on top leaves it showing only along the edges.
    DrawKnobArc(graphics, g, arc, KnobPen(GlowOf(color, glowAlpha), g.ringWidth + glowExtraWidth));
    DrawKnobArc(graphics, g, arc, KnobPen(Gdiplus::ColorFromRef(color, alpha), g.ringWidth));
}

void DrawContinuousPointer(Gdiplus::Graphics& graphics, const KnobGeometry& g, KnobSize size,
                           double value)
{
    const double angle = ScaleAngle(value);
    if (size == KnobSize::Large)
    {
        // Six percent of the radius, held to 3..5.5 pixels: a radius of 60 gives 3.6.
        const KnobPen pen(Color(kKnobPointer), std::clamp(0.06 * g.radius, 3.0, 5.5));
        DrawKnobRadial(graphics, g, angle, 0.85 * g.capRadius, 0.94 * g.faceRadius, pen);
        return;
    }
    const KnobPen pen(Color(kKnobPointer), 3.2);
    // The small pointer ends 0.7 ring widths inside the ring's inset.
    DrawKnobRadial(graphics, g, angle, 0.82 * g.capRadius,
                   g.radius - g.ringInset - 0.7 * g.ringWidth, pen);
}

} // namespace

// Drag outranks hover, and a disabled knob under the pointer keeps the resting alpha.
BYTE ValueArcAlpha(const ControlDrawState& state)
{
    if (state.dragging)
    {
        return 0xF0;
    }
    return state.hover && !state.disabled ? 0xD6 : 0xBE;
}

void DrawContinuousKnob(Gdiplus::Graphics& graphics, const RECT& rect,
                        const ControlDrawState& state, const ContinuousKnobFace& face)
{
    const KnobGeometry g = MakeKnobGeometry(rect, face.size);
    const ContinuousSizeStyle& style =
        face.size == KnobSize::Large ? kLargeContinuous : kSmallContinuous;
    // A control's value is always in range; a preview's snapshot may not be.
    const double value = std::isnan(state.value) ? 0.0 : std::clamp(state.value, 0.0, 1.0);
    const COLORREF accent = state.accentColor;
    const double zoneStart = ZoneStart(face.zoneStart);

    DrawKnobBody(graphics, g, face.size);

    // With zoneStart 1 the track fills the whole sweep and no zone arc follows.
    DrawKnobArc(graphics, g, {kScaleStart, kScaleSweep * zoneStart},
                KnobPen(Color(kContinuousTrack), g.ringWidth));
    if (zoneStart < 1)
    {
        // Starts where the track ends: a zoneStart of 0.75 covers the last quarter of the sweep.
        const ArcSpan zone{kScaleStart + kScaleSweep * zoneStart, kScaleSweep * (1 - zoneStart)};
        const COLORREF zoneColor = HueTurned(accent, kZoneHueTurn);
        DrawKnobArc(graphics, g, zone,
                    KnobPen(Gdiplus::ColorFromRef(zoneColor, kZoneAlpha), g.ringWidth));
    }

    if (face.showTicks)
    {
        DrawScaleMarks(graphics, g, style, face.bipolar);
    }

    DrawLitArc(graphics, g, ValueArc(value, face.bipolar), accent,
               state.dragging ? style.draggedGlowAlpha : style.glowAlpha, style.glowExtraWidth,
               ValueArcAlpha(state));
    // A bipolar face never gets the over-zone arc. At both sizes this arc takes the large style's
    // glow width.
    if (!face.bipolar && value > zoneStart)
    {
        DrawLitArc(graphics, g, OverZoneArc(value, zoneStart),
                   HueTurned(accent, OverZoneHueTurn(value, zoneStart)), kOverZoneGlowAlpha,
                   kLargeContinuous.glowExtraWidth, kOverZoneAlpha);
    }

    if (face.showPointer)
    {
        DrawContinuousPointer(graphics, g, face.size, value);
    }
    // Both pointers start inside capRadius, so the cap painted after them hides their inner ends.
    DrawKnobCap(graphics, g, accent, style.centreDot);
    DrawKnobTexts(graphics, rect, g, face.size, state, state.valueText);
}
