/*
 * Draws a round panel lamp whose glow follows the value, hosted in a window that takes no input.
 * The window is created with an arrow cursor and paints through PaintControl with
 * PaintPanelLightBackground as the backdrop, while Draw renders the same picture from a State
 * snapshot alone. DrawPanelLight clamps the value to 0 to 1 and stacks its layers back to front:
 * halo, drop shadow, bezel, dark well, lens, bloom, hot core, then rim, gloss and glint. Most of
 * their alphas scale with the value, so the lamp brightens smoothly.
 */
#include "controls/displays/panel_light_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/painting_helpers.h"
#include "controls/displays/display_text.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CPanelLightWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CPanelLightWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

constexpr BackdropLook kLightBackdrop{0xFF0E1013, 0xFF13161B, 0x14FFFFFF};
constexpr Gdiplus::ARGB kLightShadow = 0x56000000;
constexpr Gdiplus::ARGB kShadowEdge = 0x00000000;
constexpr Gdiplus::ARGB kBezelTop = 0xFF3A3E46;
constexpr Gdiplus::ARGB kBezelBottom = 0xFF14161A;
constexpr Gdiplus::ARGB kBezelHighlight = 0x46FFFFFF;
constexpr Gdiplus::ARGB kBezelInner = 0x64000000;
constexpr Gdiplus::ARGB kWellTop = 0xFF07080A;
constexpr Gdiplus::ARGB kWellBottom = 0xFF030405;
// The lens's rim, gloss and glint brighten with the light.
constexpr RgbBytes kLensRim{255, 255, 255};
constexpr RgbBytes kLightGloss{0xFF, 0xFC, 0xF4};
constexpr RgbBytes kGlint{0xFF, 0xFD, 0xF8};

Gdiplus::Color LightColour(int alpha, const RgbBytes& rgb)
{
    // The alpha is clamped before it is narrowed to BYTE, so an out-of-range alpha saturates
    // instead of wrapping round.
    return Gdiplus::Color(BYTE(std::clamp(alpha, 0, 255)), rgb.red, rgb.green, rgb.blue);
}

} // namespace

CPanelLightWnd::CPanelLightWnd()
{
    kindName = "panel light";
    label = L"";
    displaySuffix = L"";
    // The display range is 0 to 1, matching the clamp DrawPanelLight applies to the value.
    displayMin = 0.0;
    displayMax = 1.0;
}

CPanelLightWnd::State CPanelLightWnd::GetState() const
{
    State state = ClientStateOf<State>(*this);
    return state;
}

void CPanelLightWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawPanelLight(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot);
}

BOOL CPanelLightWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_ARROW, false);
}

void CPanelLightWnd::OnPaint()
{
    PaintControl(*this, &PaintPanelLightBackground);
}

void PaintPanelLightBackground(Gdiplus::Graphics& graphics, const RECT& rect,
                               const ControlDrawState& state)
{
    PaintBackdrop(graphics, rect, state, kLightBackdrop);
}

void FillRadialEllipse(Gdiplus::Graphics& graphics, REAL cx, REAL cy, REAL radius,
                       const Gdiplus::Color& centre, const Gdiplus::Color& rim)
{
    // Written as a negated comparison so a NaN radius is skipped along with zero and negative
    // ones.
    if (!(radius > 0))
    {
        return;
    }
    Gdiplus::GraphicsPath circle;
    circle.AddEllipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
    Gdiplus::PathGradientBrush brush(&circle);
    brush.SetCenterPoint(Gdiplus::PointF(cx, cy));
    brush.SetCenterColor(centre);
    Gdiplus::Color surround = rim;
    int one = 1;
    // A single surround colour covers the whole ellipse, so the fill runs evenly from the centre
    // out to the rim.
    brush.SetSurroundColors(&surround, &one);
    graphics.FillPath(&brush, &circle);
}

void DrawPanelLight(Gdiplus::Graphics& graphics, const RECT& rect, const ControlDrawState& state)
{
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintSystemDefault);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The clip is the control's own size at the origin, because the bloom radius of 1.55m reaches
    // past the bezel; it is reset at the end so later painting is not cut.
    graphics.SetClip(Gdiplus::RectF(0, 0, REAL(width), REAL(height)));

    const double v = std::isnan(state.value) ? 0.0 : std::clamp(state.value, 0.0, 1.0);
    const REAL cx = REAL(width / 2);
    const REAL cy = REAL(height / 2);
    const REAL shorter = REAL(std::min(width, height));
    // m is the bezel radius, u the lens radius and well the radius of the dark well between them.
    // For an 80 by 60 control, shorter is 60, m is 20.4, u is about 13.9 and well is about 16.7.
    const REAL m = 0.34f * shorter;
    const REAL u = 0.68f * m;
    const REAL well = 0.82f * m;
    const PanelLightColors colours = PanelLightColorsOf(state.accentColor, v);
    // scaled truncates k times the value, so at v = 0.5 scaled(28) is 14, and at v = 0 every
    // scaled alpha is 0.
    const auto scaled = [v](double k) { return int(std::trunc(k * v)); };

    // The halo is skipped while it would be nearly invisible: scaled(28) first exceeds 2 at v =
    // 3/28, about 0.11.
    if (scaled(28) > 2)
    {
        FillRadialEllipse(graphics, cx, cy, 0.47f * shorter,
                          LightColour(scaled(28), colours.bright), LightColour(0, colours.bright));
    }
    // The drop shadow is centred 0.22m below the lamp, so it shows mostly under the bezel.
    FillRadialEllipse(graphics, cx, cy + 0.22f * m, 1.08f * m, Gdiplus::Color(kLightShadow),
                      Gdiplus::Color(kShadowEdge));
    // The two rings inset 0.6 and 1.2 px give the bezel a light outer edge and a dark inner edge.
    if (m > 0)
    {
        const Gdiplus::LinearGradientBrush bezel(
            Gdiplus::PointF(cx - m, cy - m), Gdiplus::PointF(cx + m, cy + m),
            Gdiplus::Color(kBezelTop), Gdiplus::Color(kBezelBottom));
        graphics.FillEllipse(&bezel, cx - m, cy - m, 2 * m, 2 * m);
        const Gdiplus::Pen highlight(Gdiplus::Color(kBezelHighlight), 1.1f);
        graphics.DrawEllipse(&highlight, cx - m + 0.6f, cy - m + 0.6f, 2 * m - 1.2f, 2 * m - 1.2f);
        const Gdiplus::Pen inner(Gdiplus::Color(kBezelInner), 1.0f);
        graphics.DrawEllipse(&inner, cx - m + 1.2f, cy - m + 1.2f, 2 * m - 2.4f, 2 * m - 2.4f);
        const Gdiplus::LinearGradientBrush wellFill(
            Gdiplus::PointF(cx, cy - well), Gdiplus::PointF(cx, cy + well),
            Gdiplus::Color(kWellTop), Gdiplus::Color(kWellBottom));
        graphics.FillEllipse(&wellFill, cx - well, cy - well, 2 * well, 2 * well);
    }

    const RgbBytes& dark = colours.dark;
    const RgbBytes& bright = colours.bright;
    // Each lens channel moves linearly from dark at v = 0 to bright at v = 1, with truncation, so
    // it always stays between the two.
    const RgbBytes lens{BYTE(dark.red + std::trunc((bright.red - dark.red) * v)),
                        BYTE(dark.green + std::trunc((bright.green - dark.green) * v)),
                        BYTE(dark.blue + std::trunc((bright.blue - dark.blue) * v))};
    // The lens is pushed down by 0.1u. The alpha of its edge rises from 48 when off to 208 when
    // fully lit.
    FillRadialEllipse(graphics, cx, cy + 0.1f * u, u, LightColour(255, lens),
                      LightColour(48 + scaled(160), dark));
    // Bloom and hot core are drawn only once their alpha exceeds 4.
    if (scaled(190) > 4)
    {
        FillRadialEllipse(graphics, cx, cy, 1.55f * m, LightColour(scaled(190), bright),
                          LightColour(0, bright));
    }
    if (scaled(255) > 4)
    {
        FillRadialEllipse(graphics, cx, cy, 0.52f * u, LightColour(scaled(255), colours.hot),
                          LightColour(0, colours.hot));
    }
    // Rim, gloss and glint keep a base alpha of 38, 52 and 60 even at v = 0, so an unlit lens
    // still reads as glass.
    if (u > 0)
    {
        const Gdiplus::Pen rim(LightColour(38 + scaled(52), kLensRim), 0.8f);
        graphics.DrawEllipse(&rim, cx - u, cy - u, 2 * u, 2 * u);
        FillRadialEllipse(graphics, cx - 0.28f * u, cy - 0.44f * u, 0.23f * u,
                          LightColour(52 + scaled(72), kLightGloss), LightColour(0, kLightGloss));
        const Gdiplus::SolidBrush glint(LightColour(60 + scaled(80), kGlint));
        graphics.FillEllipse(&glint, cx - 0.43f * u, cy - 0.536f * u, 0.3f * u, 0.16f * u);
    }
    graphics.ResetClip();
}
