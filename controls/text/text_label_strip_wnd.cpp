/*
 * Paints a text label as an accent-coloured strip near the bottom of the client with bold text on
 * it. The strip's fill and the text both come from the snapshot. The window routes WM_PAINT
 * through PaintControl with the standard background first.
 */
#include "controls/text/text_label_strip_wnd.h"

#include "controls/base/painting_helpers.h"
#include "controls/text/text_painting.h"
#include "controls/text/shown_texts.h"
#include "controls/base/client_state.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTextLabelStripWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CTextLabelStripWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

constexpr Gdiplus::ARGB kStripEdge = 0x2AFFFFFF;
constexpr Gdiplus::ARGB kStripLabelText = 0xF5FFF7F0;

} // namespace

void DrawTextLabelStrip(Gdiplus::Graphics& graphics, const RECT& rect,
                        const ControlDrawState& state)
{
    const LONG width = rect.right - rect.left;
    // The strip is 24 pixels tall and its top is 30 pixels above the bottom, so it ends 6 pixels
    // above the bottom. In a 40-pixel client it spans y 10..34. In a client under 30 pixels tall
    // its top lies above the client.
    const Gdiplus::REAL top = Gdiplus::REAL(rect.bottom - rect.top - 30);
    Gdiplus::GraphicsPath strip;
    strip.AddRectangle(BoxIn(rect, 0, top, Gdiplus::REAL(width), 24));
    const Gdiplus::SolidBrush fill(Gdiplus::ColorFromRef(state.accentColor, 0xD6));
    const Gdiplus::Pen edge(Gdiplus::Color(kStripEdge), 1.0f);
    // The edge is drawn after the fill so its 1-pixel outline is not covered.
    graphics.FillPath(&fill, &strip);
    graphics.DrawPath(&edge, &strip);
    // The text is inset 8 pixels on each side, with its width held at 0 for clients under 16
    // pixels wide, and is centred vertically in the strip.
    DrawBoxedText(graphics, LabelStripTexts(state).first, {12.5f, true, kStripLabelText},
                  BoxIn(rect, 8, top, Gdiplus::REAL(std::max<LONG>(0, width - 16)), 24),
                  Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter, TextFlow::OneLine);
}

CTextLabelStripWnd::CTextLabelStripWnd()
{
    kindName = "text label";
    SetGridSpan(CSize(4, 1));
    label = L"Text Label";
    // Unlike the other text controls, the constructor explicitly starts the value at 0.
    value = 0.0;
    drawBorder = false;
    drawBackground = false;
}

void CTextLabelStripWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawTextLabelStrip(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot);
}

CTextLabelStripWnd::State CTextLabelStripWnd::GetState() const
{
    return ClientStateOf<State>(*this);
}

BOOL CTextLabelStripWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_ARROW, false);
}

void CTextLabelStripWnd::OnPaint()
{
    PaintControl(*this, &PaintControlBackground);
}
