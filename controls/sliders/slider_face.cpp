/*
 * Paints a slider face, horizontal or vertical, from a ControlDrawState. Geometry comes from
 * MakeSliderLayout, which CLinearSlider also uses for its hit testing. The per-axis differences
 * are reduced to four segments (groove, lit edge, centre tick and fill), which shared code then
 * draws. Drawing order sets what covers what: groove, edge, the bipolar tick, the accent fill, the
 * glow while hovered or dragged, and the thumb on top. The label and value texts come last.
 */
#include "controls/sliders/slider_face.h"

#include "controls/base/accent_shade.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"

using Gdiplus::Color;
using Gdiplus::REAL;

namespace
{

constexpr Gdiplus::ARGB kGroove = 0x606E7680;
constexpr Gdiplus::ARGB kGrooveHighlight = 0x2AFFFFFF;
constexpr Gdiplus::ARGB kSliderTick = 0x58BAC0C8;
constexpr REAL kTickWidth = 1.2f;
constexpr Gdiplus::ARGB kThumbShadow = 0x28000000;
constexpr Gdiplus::ARGB kThumbFill = 0xEBE4E0DA;
constexpr Gdiplus::ARGB kThumbRim = 0x48FFFFFF;
constexpr BYTE kThumbDotAlpha = 0xDC;
constexpr Gdiplus::ARGB kSliderValueText = 0xEAF2EEE8;
constexpr Gdiplus::ARGB kSliderLabelText = 0xD6DEDCD6;
constexpr Gdiplus::ARGB kVerticalLabelText = 0xD6B2B6BC;
constexpr REAL kTrackThickness = 8;

// Alpha of the accent fill: strongest while dragging, then hovered, then idle.
BYTE FillAlpha(const ControlDrawState& state)
{
    if (state.dragging)
    {
        return 0xF0;
    }
    return state.hover ? 0xE2 : 0xD2;
}

// A segment along the track's axis, in drawing coordinates.
struct SliderSegment
{
    Gdiplus::PointF from;
    Gdiplus::PointF to;
};

void DrawSegment(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen, const SliderSegment& s)
{
    graphics.DrawLine(&pen, s.from, s.to);
}

void DrawThumb(Gdiplus::Graphics& graphics, const SliderLayout& layout, COLORREF accent)
{
    const REAL x = REAL(layout.thumbX);
    const REAL y = REAL(layout.thumbY);
    const REAL r = REAL(layout.thumbRadius);
    const Gdiplus::SolidBrush shadow{Color(kThumbShadow)};
    // The shadow ellipse is 1 px larger in radius and centred 4 px below the thumb, giving a drop
    // shadow.
    graphics.FillEllipse(&shadow, x - r - 1, y - r + 3, 2 * r + 2, 2 * r + 2);
    const Gdiplus::SolidBrush fill{Color(kThumbFill)};
    graphics.FillEllipse(&fill, x - r, y - r, 2 * r, 2 * r);
    const Gdiplus::Pen rim(Color(kThumbRim), 1.0f);
    graphics.DrawEllipse(&rim, x - r, y - r, 2 * r, 2 * r);
    const Gdiplus::SolidBrush dot(Gdiplus::ColorFromRef(accent, kThumbDotAlpha));
    graphics.FillEllipse(&dot, x - 2, y - 2, REAL(4), REAL(4));
}

Gdiplus::RectF Box(const RECT& r)
{
    return Gdiplus::RectF(REAL(r.left), REAL(r.top), REAL(r.right - r.left),
                          REAL(r.bottom - r.top));
}

} // namespace

void DrawSliderFace(Gdiplus::Graphics& graphics, const RECT& rect, const ControlDrawState& state,
                    bool bipolar, SliderAxis axis)
{
    const bool horizontal = axis == SliderAxis::Horizontal;
    const SliderLayout layout = MakeSliderLayout(rect, axis, state.value, bipolar);
    const RECT& t = layout.track;
    // The coordinate along the track where a bipolar fill starts and the centre tick sits.
    const REAL middle = REAL(SliderTrackMiddle(layout, axis));

    // Along the track's centre line, then its lit edge, in the axis's terms.
    SliderSegment groove;
    SliderSegment edge;
    SliderSegment tick;
    SliderSegment fill;
    if (horizontal)
    {
        const REAL cy = REAL(layout.thumbY);
        groove = {{REAL(t.left), cy}, {REAL(t.right), cy}};
        // The lit edge runs along the groove's upper rim, half the track thickness above its
        // centre line.
        edge = {{REAL(t.left), cy - kTrackThickness / 2},
                {REAL(t.right), cy - kTrackThickness / 2}};
        tick = {{middle, REAL(t.top - 2)}, {middle, REAL(t.bottom + 2)}};
        // A unipolar fill starts at the left end. A bipolar one starts at the middle and may run
        // either way to the thumb.
        fill = {{bipolar ? middle : REAL(t.left), cy}, {REAL(layout.thumbX), cy}};
    }
    else
    {
        const REAL cx = REAL(layout.thumbX);
        groove = {{cx, REAL(t.top)}, {cx, REAL(t.bottom)}};
        edge = {{REAL(t.left), REAL(t.top)}, {REAL(t.left), REAL(t.bottom)}};
        tick = {{cx - 6, middle}, {cx + 6, middle}};
        // A vertical fill starts at the bottom, so larger values grow upward.
        fill = {{cx, bipolar ? middle : REAL(t.bottom)}, {cx, REAL(layout.thumbY)}};
    }

    DrawSegment(graphics, RoundCapPen(Color(kGroove), kTrackThickness), groove);
    DrawSegment(graphics, Gdiplus::Pen(Color(kGrooveHighlight), 1.0f), edge);
    if (bipolar)
    {
        DrawSegment(graphics, Gdiplus::Pen(Color(kSliderTick), kTickWidth), tick);
    }

    const COLORREF accent = state.accentColor;
    // The fill pen is 1 px thinner than the groove, so the groove's rim stays visible around it.
    DrawSegment(graphics,
                RoundCapPen(Gdiplus::ColorFromRef(accent, FillAlpha(state)), kTrackThickness - 1),
                fill);
    if (state.hover || state.dragging)
    {
        // The glow is 5 px wider than the track and faint, a little stronger while dragging.
        const Color glow = AccentShade(accent, state.dragging ? 0x38 : 0x2C, 1.06, 1.12, 1.18);
        DrawSegment(graphics, RoundCapPen(glow, kTrackThickness + 5), fill);
    }

    DrawThumb(graphics, layout, accent);

    const ControlFont caption{10, Gdiplus::FontStyleBold};
    const ControlFont valueFont{14, Gdiplus::FontStyleBold};
    if (horizontal)
    {
        // Horizontal sliders put the label at the near end and the value at the far end. Vertical
        // ones use DrawControlText's default alignment and a dimmer label colour.
        DrawControlText(graphics, state.label.GetString(), caption, kSliderLabelText,
                        Box(layout.labelBox), Gdiplus::StringAlignmentNear);
        DrawControlText(graphics, state.valueText.GetString(), valueFont, kSliderValueText,
                        Box(layout.valueBox), Gdiplus::StringAlignmentFar);
    }
    else
    {
        DrawControlText(graphics, state.label.GetString(), caption, kVerticalLabelText,
                        Box(layout.labelBox));
        DrawControlText(graphics, state.valueText.GetString(), valueFont, kSliderValueText,
                        Box(layout.valueBox));
    }
}
