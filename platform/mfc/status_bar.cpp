/*
 * Draws a status bar with an optional message pane on the left and fixed-width indicator panes
 * against the right edge. SetIndicators builds the panes from command ids, and ID_SEPARATOR gives
 * a pane that loads no text. On each idle command-UI pass, the frame's update handlers decide
 * which indicators are lit, and the message pane is reset to the idle text while no menu is open.
 * Painting first gathers the panes, size and DPI into a State through GetState; Draw then renders
 * from that State and the Graphics alone.
 */
#include "platform/mfc/status_bar.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/bar_theme.h"
#include "platform/mfc/cmd_ui.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/mfc/menu_bar.h"
#include "platform/ui_base/dpi_scale.h"
#include "platform/ui_base/palette.h"

IMPLEMENT_DYNAMIC(CMFCStatusBar, CBasePane)

BEGIN_MESSAGE_MAP(CMFCStatusBar, CBasePane)
ON_WM_PAINT()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMFCStatusBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace
{

// Lengths at 96 DPI, scaled to the window's DPI.
constexpr int kStatusBarHeight96 = 22;
constexpr int kIndicatorWidth96 = 52;
constexpr int kTextInset96 = 8;
constexpr int kEdge = 1;       // the line along the top, 1 px at any DPI
constexpr int kDividerGap = 3; // between an indicator's divider and the bar's edges

} // namespace

BOOL CMFCStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreatePane(nullptr, style, CRect(0, 0, 0, 0), parent, id);
}

BOOL CMFCStatusBar::SetIndicators(const UINT* ids, int count)
{
    // A null array or a negative count is rejected and the panes are left unchanged; a count of 0
    // removes every pane.
    if (ids == nullptr || count < 0)
    {
        return FALSE;
    }
    m_panes.clear();
    for (int i = 0; i < count; ++i)
    {
        Pane pane;
        pane.id = ids[i];
        CString text;
        // Other panes take their text from the string resource with the same id.
        if (pane.id != ID_SEPARATOR)
        {
            text.LoadString(pane.id);
            pane.lit = false; // until an update handler lights it
        }
        pane.text = text.Str();
        m_panes.push_back(std::move(pane));
    }
    // Before the window exists there is nothing to repaint; the first paint shows the panes.
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
    return TRUE;
}

UINT CMFCStatusBar::GetItemID(int index) const
{
    // An index out of range gives 0.
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

BOOL CMFCStatusBar::SetPaneText(int index, LPCTSTR text, BOOL update)
{
    if (index < 0 || index >= GetCount())
    {
        return FALSE;
    }
    std::wstring& current = m_panes[static_cast<size_t>(index)].text;
    // Null text is stored as empty text. A repaint happens only when the text really changes and
    // `update` is set; TRUE is returned either way.
    const std::wstring wanted = text != nullptr ? text : L"";
    if (current != wanted)
    {
        current = wanted;
        if (update && m_hWnd != nullptr)
        {
            Invalidate();
        }
    }
    return TRUE;
}

CString CMFCStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? CString(m_panes[static_cast<size_t>(index)].text)
                                            : CString();
}

BOOL CMFCStatusBar::IsPaneLit(int index) const
{
    return index >= 0 && index < GetCount() && m_panes[static_cast<size_t>(index)].lit;
}

CSize CMFCStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    if (!IsVisible())
    {
        // A hidden bar takes no space in the frame's layout.
        return CSize(0, 0);
    }
    return CSize(32767, brvl::mfc::ScaleForWindow(kStatusBarHeight96, m_hWnd));
}

LRESULT CMFCStatusBar::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    CFrameWnd* frame = GetParentFrame();
    if (frame == nullptr)
    {
        return 0;
    }
    bool changed = false;
    for (Pane& pane : m_panes)
    {
        if (pane.id == ID_SEPARATOR)
        {
            continue;
        }
        CCmdUIState state;
        state.m_nID = pane.id;
        // Starts disabled, so a pane is lit only if some update handler enables it during
        // DoUpdate.
        state.m_bEnabled = FALSE; // an indicator nobody lights stays dark
        state.DoUpdate(frame, FALSE);
        // Compared before the assignment below, so `changed` records whether any pane flipped and
        // one repaint covers them all.
        changed = changed || pane.lit != (state.m_bEnabled != FALSE);
        pane.lit = state.m_bEnabled != FALSE;
    }
    // The message pane goes back to the idle text once no menu is open.
    CMFCMenuBar* menuBar = frame->MenuBar();
    // Applies only when the first pane is the message pane.
    if (!m_panes.empty() && m_panes.front().id == ID_SEPARATOR &&
        (menuBar == nullptr || !menuBar->IsInMenuMode()))
    {
        CString idle;
        idle.LoadString(AFX_IDS_IDLEMESSAGE);
        SetPaneText(0, idle);
    }
    if (changed)
    {
        Invalidate();
    }
    return 0;
}

CMFCStatusBar::State CMFCStatusBar::GetState() const
{
    State state;
    CRect client;
    GetClientRect(&client);
    state.size = client.Size();
    state.dpi = ::GetDpiForWindow(m_hWnd);
    state.hasMessagePane = !m_panes.empty() && m_panes.front().id == ID_SEPARATOR;
    if (state.hasMessagePane)
    {
        state.message = m_panes.front().text;
    }
    for (const Pane& pane : m_panes)
    {
        if (pane.id != ID_SEPARATOR)
        {
            state.indicators.push_back({pane.text, pane.lit});
        }
    }
    return state;
}

void CMFCStatusBar::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    using brvl::ui::ScaleForDpi;
    using Gdiplus::ColorFromRef;
    using Gdiplus::REAL;
    const int width = state.size.cx;
    const int height = state.size.cy;
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf); // whole numbers are pixel edges
    const Gdiplus::SolidBrush background(ColorFromRef(brvl::palette::kBackground));
    const Gdiplus::SolidBrush line(ColorFromRef(brvl::palette::kSeparator));
    graphics.FillRectangle(&background, 0, 0, width, height);
    // The top line is kEdge pixels high across the full width.
    graphics.FillRectangle(&line, 0, 0, width, kEdge);

    const Gdiplus::Font font(brvl::mfc::kBarFontFace,
                             REAL(ScaleForDpi(brvl::mfc::kBarFontHeight96, state.dpi)),
                             Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const int indicatorWidth = ScaleForDpi(kIndicatorWidth96, state.dpi);
    Gdiplus::StringFormat centred(Gdiplus::StringFormatFlagsNoWrap);
    centred.SetAlignment(Gdiplus::StringAlignmentCenter);
    centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const Gdiplus::SolidBrush litText(ColorFromRef(brvl::palette::kAccent));
    // Indicators are laid out from the right edge, the last one first. At a 600-px width and 96
    // DPI, two indicators take 548–600 and 496–548, and `right` ends at 496 for the message pane.
    int right = width;
    for (auto indicator = state.indicators.rbegin(); indicator != state.indicators.rend();
         ++indicator)
    {
        const int left = right - indicatorWidth;
        // A one-pixel divider at each indicator's left side, kept kDividerGap clear of the top
        // line and the bottom: at a height of 22 it runs from y=4 for 15 px.
        graphics.FillRectangle(&line, left, kEdge + kDividerGap, 1,
                               height - kEdge - 2 * kDividerGap);
        // An unlit indicator shows only its divider.
        if (indicator->lit)
        {
            graphics.DrawString(
                indicator->text.c_str(), -1, &font,
                Gdiplus::RectF(REAL(left), REAL(kEdge), REAL(indicatorWidth), REAL(height - kEdge)),
                &centred, &litText);
        }
        right = left;
    }
    if (state.hasMessagePane)
    {
        // GDI+ sets a line in by a sixth of the em at each end: the box reaches
        // out by as much so that the text starts at the inset.
        const REAL lineInset = font.GetSize() / 6;
        // The text box runs from `inset` to `inset` short of the first divider, widened at both
        // ends by lineInset. With right = 496 and inset = 8, the text sits between 8 and 488, and
        // anything longer ends in an ellipsis.
        const int inset = ScaleForDpi(kTextInset96, state.dpi);
        Gdiplus::StringFormat shortened(Gdiplus::StringFormatFlagsNoWrap);
        shortened.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        shortened.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
        const Gdiplus::SolidBrush text(ColorFromRef(brvl::palette::kText));
        graphics.DrawString(state.message.c_str(), -1, &font,
                            Gdiplus::RectF(REAL(inset) - lineInset, REAL(kEdge),
                                           REAL(right - 2 * inset) + 2 * lineInset,
                                           REAL(height - kEdge)),
                            &shortened, &text);
    }
}

void CMFCStatusBar::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    // The state is gathered at paint time, so each paint shows the current panes.
    Draw(graphics, GetState());
}
