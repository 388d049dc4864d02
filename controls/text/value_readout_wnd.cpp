/*
 * Paints a value readout: a label on the left half and a large value text right-aligned on the
 * right half, over an inset panel and its own frame. Draw takes the value text from
 * ValueReadoutTexts for the snapshot. PaintControl runs PaintValueReadoutBackground first, and
 * that function reuses the standard background painting with the border turned off before adding
 * the readout's panel and frame.
 */
#include "controls/text/value_readout_wnd.h"

#include "controls/base/painting_helpers.h"
#include "controls/layout/control_item.h"
#include "controls/text/text_painting.h"
#include "controls/text/shown_texts.h"
#include "controls/base/client_state.h"

IMPLEMENT_DYNAMIC(CValueReadoutWnd, CBaseControlWnd)

BEGIN_MESSAGE_MAP(CValueReadoutWnd, CBaseControlWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{

constexpr Gdiplus::ARGB kReadoutPanel = 0x16241812;
constexpr Gdiplus::ARGB kReadoutFrame = 0x16FFFFFF;
constexpr Gdiplus::ARGB kReadoutLabelText = 0xD2E6E2DC;
constexpr Gdiplus::ARGB kReadoutValueText = 0xF4FFF7F0;

} // namespace

void PaintValueReadoutBackground(Gdiplus::Graphics& graphics, const RECT& rect,
                                 const ControlDrawState& state)
{
    // The standard clear and body; the frame is the readout's own.
    ControlDrawState body = state;
    // Turning off the copy's border flag keeps the standard painter from drawing its own border.
    // The original flag still decides, below, whether the readout's frame is drawn.
    body.drawBorder = false;
    PaintControlBackground(graphics, rect, body);
    const Gdiplus::REAL width = Gdiplus::REAL(rect.right - rect.left);
    const Gdiplus::REAL height = Gdiplus::REAL(rect.bottom - rect.top);
    if (state.drawBackground)
    {
        const Gdiplus::SolidBrush panel{Gdiplus::Color(kReadoutPanel)};
        graphics.FillRectangle(&panel, BoxIn(rect, 6, 6, width - 12, height - 12));
    }
    if (state.drawBorder)
    {
        const Gdiplus::Pen frame(Gdiplus::Color(kReadoutFrame), 1.0f);
        // Offsetting by half a pixel places the 1-pixel pen on pixel centres, so the frame covers
        // exactly the outermost row and column.
        graphics.DrawRectangle(&frame, BoxIn(rect, 0.5f, 0.5f, width - 1, height - 1));
    }
}

void DrawValueReadout(Gdiplus::Graphics& graphics, const RECT& rect, const ControlDrawState& state,
                      const CString& valueText)
{
    const LONG width = rect.right - rect.left;
    const Gdiplus::REAL height = Gdiplus::REAL(rect.bottom - rect.top);
    // For a width of 160, half is 80. The label box runs 10..80 and the value box 80..150, each 70
    // pixels wide.
    const LONG half = width / 2;
    DrawBoxedText(graphics, ValueReadoutTexts(state).first, {10.0f, true, kReadoutLabelText},
                  BoxIn(rect, 10, 0, Gdiplus::REAL(half - 10), height),
                  Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter, TextFlow::OneLine);
    // The value is 18-point bold, right-aligned so its end sits 10 pixels from the right edge.
    DrawBoxedText(graphics, valueText, {18.0f, true, kReadoutValueText},
                  BoxIn(rect, Gdiplus::REAL(half), 0, Gdiplus::REAL(width - half - 10), height),
                  Gdiplus::StringAlignmentFar, Gdiplus::StringAlignmentCenter, TextFlow::OneLine);
}

CValueReadoutWnd::CValueReadoutWnd()
{
    kindName = "value readout";
    SetGridSpan(CSize(4, 1));
    label = L"Readout";
    // The readout spans 4 x 1 grid cells and starts showing "Readout" and "12.3 dB".
    textValue = L"12.3 dB";
}

void CValueReadoutWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    DrawValueReadout(graphics, RECT{0, 0, state.size.cx, state.size.cy}, state.snapshot,
                     ValueReadoutTexts(state.snapshot).second);
}

CValueReadoutWnd::State CValueReadoutWnd::GetState() const
{
    return ClientStateOf<State>(*this);
}

BOOL CValueReadoutWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControlWindow(rect, parent, id, IDC_ARROW, false);
}

void CValueReadoutWnd::OnPaint()
{
    PaintControl(*this, &PaintValueReadoutBackground);
}

bool CValueReadoutWnd::ApplyItem(const ControlItem& item)
{
    // Forwards to the base unchanged, so an item configures nothing readout-specific.
    return CBaseControlWnd::ApplyItem(item);
}
