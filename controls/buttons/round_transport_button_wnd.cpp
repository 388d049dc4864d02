/*
 * A circular push button whose glyph (play, pause or stop) follows its text value. ApplyItem and
 * SetTextValue both end in FollowText, which parses the text with ParseTransportGlyph and repaints
 * only when the glyph changes. Draw hands the stored glyph to DrawRoundTransportButton. That
 * function stacks a halo, shadow, rim, body and accent core, then draws the glyph into the core.
 */
#include "controls/buttons/round_transport_button_wnd.h"

#include "controls/base/accent_shade.h"
#include "controls/base/client_state.h"
#include "controls/base/painting_helpers.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CRoundTransportButtonWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CRoundTransportButtonWnd, CPushButtonControl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

constexpr BackdropLook kTransportBackdrop{0xFF0D0F12, 0xFF12151A, 0x16FFFFFF};
constexpr Gdiplus::ARGB kTransportShadow = 0x36000000;
constexpr Gdiplus::ARGB kRim = 0x4EFFFFFF;
constexpr Gdiplus::ARGB kTransportBodyTop = 0xFF3E4248;
constexpr Gdiplus::ARGB kTransportBodyBottom = 0xFF181B20;
constexpr Gdiplus::ARGB kPressedBodyTop = 0xFF1E2228;
constexpr Gdiplus::ARGB kPressedBodyBottom = 0xFF0C0E12;
constexpr Gdiplus::ARGB kTransportGloss = 0x22FFFAF4;
constexpr Gdiplus::ARGB kRimLine = 0x44FFFFFF;
constexpr Gdiplus::ARGB kPressedGlyph = 0xF5FFF7EC;
constexpr Gdiplus::ARGB kGlyph = 0xF5FAF3E8;

} // namespace

CRoundTransportButtonWnd::CRoundTransportButtonWnd()
{
    kindName = "round transport";
    gridSpanX = 2;
    gridSpanY = 2;
    // The default text parses to play, which matches the initial glyph.
    textValue = L"play";
    displaySuffix = L"";
    displayMax = 1.0;
}

CRoundTransportButtonWnd::State CRoundTransportButtonWnd::GetState() const
{
    State state = ClientStateOf<State>(*this);
    state.glyph = glyph;
    return state;
}

void CRoundTransportButtonWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawRoundTransportButton(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot,
                             state.glyph);
}

BOOL CRoundTransportButtonWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_HAND, false);
}

bool CRoundTransportButtonWnd::ApplyItem(const ControlItem& item)
{
    // When the base class rejects the item, the glyph is left as it was.
    if (!CBaseControlWnd::ApplyItem(item))
    {
        return false;
    }
    FollowText();
    return true;
}

void CRoundTransportButtonWnd::SetTextValue(const CString& text)
{
    CBaseControlWnd::SetTextValue(text);
    FollowText();
}

void CRoundTransportButtonWnd::FollowText()
{
    const int parsed = ParseTransportGlyph(GetTextValue());
    if (parsed != glyph)
    {
        glyph = parsed;
        Repaint();
    }
}

bool CRoundTransportButtonWnd::InHitArea(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    // The whole client rectangle takes clicks, including the corners outside the circle.
    return client.PtInRect(point) != FALSE;
}

void CRoundTransportButtonWnd::OnPaint()
{
    PaintControl(*this, &PaintRoundTransportBackground);
}

int ParseTransportGlyph(const CString& text)
{
    // Works on a copy: " Pause " trims and lowers to "pause", and an empty or unknown word falls
    // through to play.
    CString word = text;
    word.Trim();
    word.MakeLower();
    if (word == L"pause" || word == L"ii")
    {
        return CRoundTransportButtonWnd::kPause;
    }
    if (word == L"stop" || word == L"square")
    {
        return CRoundTransportButtonWnd::kStop;
    }
    return CRoundTransportButtonWnd::kPlay;
}

void PaintRoundTransportBackground(Gdiplus::Graphics& graphics, const RECT& rect,
                                   const ControlDrawState& state)
{
    PaintBackdrop(graphics, rect, state, kTransportBackdrop);
}

void DrawRoundTransportButton(Gdiplus::Graphics& graphics, const RECT& rect,
                              const ControlDrawState& state, const int& glyph)
{
    const double width = rect.right - rect.left;
    const double height = rect.bottom - rect.top;
    // The circle keeps 4 pixels free on each side of the shorter dimension: an 80 by 80 control
    // gives diameter 72 at x0 = y0 = 4 and a core of 56.
    const double diameter = std::min(width, height) - 8;
    const double x0 = rect.left + (width - diameter) * 0.5;
    const double y0 = rect.top + (height - diameter) * 0.5;
    const double core = diameter - 16;
    const COLORREF accent = state.accentColor;

    Gdiplus::GraphicsPath halo;
    // The halo reaches 8 pixels past the circle. It fades from the accent at its centre (alpha
    // 0x36 pressed, 0x22 hovered, 0x0C idle) to alpha 0 at its edge.
    halo.AddEllipse(REAL(x0 - 8), REAL(y0 - 8), REAL(diameter + 16), REAL(diameter + 16));
    Gdiplus::PathGradientBrush haloBrush(&halo);
    haloBrush.SetCenterPoint(Gdiplus::PointF(REAL(x0 + diameter / 2), REAL(y0 + diameter / 2)));
    haloBrush.SetCenterColor(AccentShade(accent,
                                         state.pressed ? 0x36
                                         : state.hover ? 0x22
                                                       : 0x0C,
                                         1.0, ChannelRounding::Round));
    Gdiplus::Color surround = AccentShade(accent, 0, 1.0, ChannelRounding::Round);
    int one = 1;
    haloBrush.SetSurroundColors(&surround, &one);
    graphics.FillPath(&haloBrush, &halo);

    const Gdiplus::SolidBrush shadow{Gdiplus::Color(kTransportShadow)};
    // The shadow sits 2 lower and the rim is a full circle on top of it. The body below is inset
    // 2, so the rim shows as a 2-pixel ring.
    graphics.FillEllipse(&shadow, REAL(x0), REAL(y0 + 2), REAL(diameter), REAL(diameter));
    const Gdiplus::SolidBrush rim{Gdiplus::Color(kRim)};
    graphics.FillEllipse(&rim, REAL(x0), REAL(y0), REAL(diameter), REAL(diameter));

    // The gradient's end points are truncated to whole pixels; the ellipse itself is not.
    const Gdiplus::LinearGradientBrush body(
        Gdiplus::PointF(REAL(std::trunc(x0 + 2)), REAL(std::trunc(y0 + 2))),
        Gdiplus::PointF(REAL(std::trunc(x0 + 2)), REAL(std::trunc(y0 + diameter - 2))),
        Gdiplus::Color(state.pressed ? kPressedBodyTop : kTransportBodyTop),
        Gdiplus::Color(state.pressed ? kPressedBodyBottom : kTransportBodyBottom));
    graphics.FillEllipse(&body, REAL(x0 + 2), REAL(y0 + 2), REAL(diameter - 4), REAL(diameter - 4));

    // Idle uses the lowest core factors (0.44, 0.22), hover the highest (1.02, 0.72), and pressed
    // sits between (0.72, 0.46).
    const double lit = state.pressed ? 0.72 : state.hover ? 1.02 : 0.44;
    const double shade = state.pressed ? 0.46 : state.hover ? 0.72 : 0.22;
    const Gdiplus::RectF coreBox(REAL(x0 + 8), REAL(y0 + 8), REAL(core), REAL(core));
    // The core is inset 8 on each side. With a diameter of 16 or less (a shorter side of 24 or
    // less) there is no core, gloss or glyph.
    if (core > 0)
    {
        const Gdiplus::LinearGradientBrush coreFill(
            Gdiplus::PointF(coreBox.X, coreBox.Y),
            Gdiplus::PointF(coreBox.X, coreBox.Y + coreBox.Height), AccentShade(accent, 0xFF, lit),
            AccentShade(accent, 0xFF, shade));
        graphics.FillEllipse(&coreFill, coreBox);
        const Gdiplus::SolidBrush gloss{Gdiplus::Color(kTransportGloss)};
        // The gloss is an oval 0.44 of the core wide and 0.22 high, near the core's top left: for
        // a core of 56 it is about 24.6 by 12.3, placed 10.1 and 5.6 into the core.
        graphics.FillEllipse(&gloss, REAL(x0 + 8 + 0.18 * core), REAL(y0 + 8 + 0.10 * core),
                             REAL(0.44 * core), REAL(0.22 * core));
    }
    // The rim line is drawn after the core, on the body's edge.
    const Gdiplus::Pen rimLine(Gdiplus::Color(kRimLine), 1.0f);
    graphics.DrawEllipse(&rimLine, REAL(x0 + 2), REAL(y0 + 2), REAL(diameter - 4),
                         REAL(diameter - 4));
    if (core > 0)
    {
        DrawTransportGlyph(graphics, coreBox, glyph, state.pressed ? kPressedGlyph : kGlyph);
    }
}

void DrawTransportGlyph(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box, int glyph,
                        Gdiplus::ARGB colour)
{
    const Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    const REAL x = box.X;
    const REAL y = box.Y;
    const REAL w = box.Width;
    const REAL h = box.Height;
    if (glyph == CRoundTransportButtonWnd::kPause)
    {
        // Each pause bar is 0.16 of the width, with 0.14 between them, so together they span 0.28
        // to 0.74 of the width. The bars are 0.46 of the height and centred.
        const REAL barWidth = 0.16f * w;
        const REAL barHeight = 0.46f * h;
        const REAL top = y + (h - barHeight) * 0.5f;
        const REAL first = x + 0.28f * w;
        graphics.FillRectangle(&brush, first, top, barWidth, barHeight);
        graphics.FillRectangle(&brush, first + barWidth + 0.14f * w, top, barWidth, barHeight);
        return;
    }
    if (glyph == CRoundTransportButtonWnd::kStop)
    {
        // The stop square takes 0.34 of the width on both sides and is centred; the core box
        // passed in is square.
        const REAL side = 0.34f * w;
        graphics.FillRectangle(&brush, x + (w - side) * 0.5f, y + (h - side) * 0.5f, side, side);
        return;
    }
    // Any other glyph value draws play: a right-pointing triangle from 0.35 to 0.73 of the width.
    const Gdiplus::PointF triangle[] = {{x + 0.35f * w, y + 0.25f * h},
                                        {x + 0.35f * w, y + 0.75f * h},
                                        {x + 0.73f * w, y + 0.5f * h}};
    graphics.FillPolygon(&brush, triangle, 3);
}
