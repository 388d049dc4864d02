/*
 * Paints a caption block: a bold title line with wrapped caption text under it, on an optional
 * accent wash. The texts come from CaptionBlockTexts applied to the snapshot. PaintControl calls
 * the background painter before DrawTextCaptionBlock lays the two texts over it.
 */
#include "controls/text/text_caption_block_wnd.h"

#include "controls/text/text_painting.h"
#include "controls/text/shown_texts.h"
#include "controls/base/client_state.h"

IMPLEMENT_DYNAMIC(CTextCaptionBlockWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CTextCaptionBlockWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

constexpr Gdiplus::ARGB kBlockTitleText = 0xE0E8ECF2;
constexpr Gdiplus::ARGB kBlockCaptionText = 0xC0CED4DC;

} // namespace

void PaintCaptionBlockBackground(Gdiplus::Graphics& graphics, const RECT& rect,
                                 const ControlDrawState& state)
{
    // The clear always happens, so a blank block or one without a background still shows its
    // background colour.
    graphics.Clear(Gdiplus::ColorFromRef(state.backgroundColor));
    if (state.blank || !state.drawBackground)
    {
        return;
    }
    // The wash is the accent colour at alpha 0x2A over the whole client, with no border. The
    // constructor turns the background flag off, so the wash shows only once that flag is set.
    const Gdiplus::SolidBrush wash(Gdiplus::ColorFromRef(state.accentColor, 0x2A));
    graphics.FillRectangle(&wash, BoxIn(rect, 0, 0, Gdiplus::REAL(rect.right - rect.left),
                                        Gdiplus::REAL(rect.bottom - rect.top)));
}

void DrawTextCaptionBlock(Gdiplus::Graphics& graphics, const RECT& rect,
                          const ControlDrawState& state)
{
    const Gdiplus::REAL width = Gdiplus::REAL(rect.right - rect.left);
    const Gdiplus::REAL height = Gdiplus::REAL(rect.bottom - rect.top);
    const ShownTexts texts = CaptionBlockTexts(state);
    // The title is 12-point bold in an 18-pixel band 3 pixels down, with 2-pixel side margins.
    DrawBoxedText(graphics, texts.first, {12.0f, true, kBlockTitleText},
                  BoxIn(rect, 2, 3, width - 4, 18), Gdiplus::StringAlignmentNear,
                  Gdiplus::StringAlignmentNear, TextFlow::OneLine);
    // The caption starts at 21 pixels and runs to 1 pixel above the bottom, since 21 + (height -
    // 22) = height - 1.
    DrawBoxedText(graphics, texts.second, {11.0f, false, kBlockCaptionText},
                  BoxIn(rect, 2, 21, width - 4, height - 22), Gdiplus::StringAlignmentNear,
                  Gdiplus::StringAlignmentNear, TextFlow::Wrapped);
}

CTextCaptionBlockWnd::CTextCaptionBlockWnd()
{
    kindName = "text caption block";
    // The block spans 6 x 1 grid cells, with "Caption" and "Body" as its default texts.
    SetGridSpan(CSize(6, 1));
    label = L"Caption";
    textValue = L"Body";
    drawBorder = false;
    drawBackground = false;
}

void CTextCaptionBlockWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawTextCaptionBlock(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot);
}

CTextCaptionBlockWnd::State CTextCaptionBlockWnd::GetState() const
{
    return ClientStateOf<State>(*this);
}

BOOL CTextCaptionBlockWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_ARROW, false);
}

void CTextCaptionBlockWnd::OnPaint()
{
    PaintControl(*this, &PaintCaptionBlockBackground);
}
