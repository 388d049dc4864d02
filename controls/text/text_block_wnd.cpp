/*
 * Paints a text block as a single-line title over a wrapped body. The two texts come from
 * TextBlockTexts applied to the draw-state snapshot. The window class only seeds defaults and
 * routes WM_PAINT through PaintControl with the standard background.
 */
#include "controls/text/text_block_wnd.h"

#include "controls/base/painting_helpers.h"
#include "controls/text/text_painting.h"
#include "controls/text/shown_texts.h"
#include "controls/base/client_state.h"

IMPLEMENT_DYNAMIC(CTextBlockWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CTextBlockWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

constexpr Gdiplus::ARGB kTitleText = 0xECF2EEE8;
constexpr Gdiplus::ARGB kBodyText = 0xE0E6E2DC;

} // namespace

void DrawTextBlock(Gdiplus::Graphics& graphics, const RECT& rect, const ControlDrawState& state)
{
    const Gdiplus::REAL width = Gdiplus::REAL(rect.right - rect.left);
    const Gdiplus::REAL height = Gdiplus::REAL(rect.bottom - rect.top);
    const ShownTexts texts = TextBlockTexts(state);
    // The title is clipped to one line in a 20-pixel band 8 pixels from the top, with 10-pixel
    // side margins. For a 200 x 60 block it spans x 10..190 and y 8..28.
    DrawBoxedText(graphics, texts.first, {13.0f, true, kTitleText},
                  BoxIn(rect, 10, 8, width - 20, 20), Gdiplus::StringAlignmentNear,
                  Gdiplus::StringAlignmentNear, TextFlow::OneLine);
    // The body starts at 32 pixels and ends 8 pixels above the bottom, wrapping within the same
    // margins. At 60 pixels tall it gets only 20 pixels.
    DrawBoxedText(graphics, texts.second, {13.0f, false, kBodyText},
                  BoxIn(rect, 10, 32, width - 20, height - 40), Gdiplus::StringAlignmentNear,
                  Gdiplus::StringAlignmentNear, TextFlow::Wrapped);
}

CTextBlockWnd::CTextBlockWnd()
{
    // The block spans 4 x 2 grid cells and starts with a two-line tooltip, with border and
    // background flags off.
    kindName = "text block";
    SetGridSpan(CSize(4, 2));
    label = L"Title";
    toolTip = L"Wrapped text block.\r\nSecond line.";
    drawBorder = false;
    drawBackground = false;
}

void CTextBlockWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawTextBlock(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot);
}

CTextBlockWnd::State CTextBlockWnd::GetState() const
{
    return ClientStateOf<State>(*this);
}

BOOL CTextBlockWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_ARROW, false);
}

void CTextBlockWnd::OnPaint()
{
    PaintControl(*this, &PaintControlBackground);
}
