/*
 * Draws a progress strip: a bold title with the percentage appended, a status line, a rounded
 * progress bar and, when shown, a cancel button at the right, and tells the parent when that
 * button is clicked. ComputeProcessingLayout places every part from the client rectangle alone, so
 * Draw and HitTestCancel agree on where the button is without any stored geometry. The setters
 * store a field and repaint; GetState copies the fields into a State that the static Draw paints
 * from. A press on the button captures the mouse, a release over it sends WMU_PROCESSING_CANCEL,
 * and a lost capture clears the pressed look.
 */
#include "pages/processing_viewport_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/graphs/graph_window.h"
#include "pages/page_painting.h"
#include "pages/page_window.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/ui_base/palette.h"

#include <algorithm>
#include <cmath>

using Gdiplus::REAL;

namespace
{

constexpr Gdiplus::ARGB kTrough = 0x1CFFFFFF;
constexpr Gdiplus::ARGB kTroughOutline = 0x48E8E8E4;
// The filled part's gradient runs from the accent at alpha 0xC2 at its left end to kProgressEnd at
// its right end.
constexpr Gdiplus::ARGB kProgressStart =
    Gdiplus::ColorFromRef(brvl::palette::kAccent, 0xC2).GetValue();
constexpr Gdiplus::ARGB kProgressEnd = 0xD6F4AA7A;
constexpr Gdiplus::ARGB kCancelOutline = 0x54E8E8E4; // filled with the accent
constexpr Gdiplus::ARGB kTitleText = 0xEAF4EEE6;
constexpr Gdiplus::ARGB kStatusText = 0xAAD6D6D0;
constexpr Gdiplus::ARGB kCancelText = 0xECF4EEE6;

// Progress as the page shows it: NaN as 0, everything else within 0..1.
double ShownProgress(double progress)
{
    // NaN is mapped to 0 first because std::clamp would pass it through unchanged.
    return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
}

} // namespace

ProcessingLayout ComputeProcessingLayout(const RECT& client, bool cancelShown)
{
    const int L = client.left;
    const int T = client.top;
    const int R = client.right;
    const int B = client.bottom;
    ProcessingLayout layout;
    if (cancelShown)
    {
        // A quarter of the client width, held within 102..122: a 600-px client gives 122, a 300-px
        // one gives 102; the button is 32 tall, centred vertically, 14 px in from the right.
        const int width = std::max(102, std::min((R - L) / 4, 122));
        const int top = T + (B - T - 32) / 2;
        layout.cancel = {R - width - 14, top, R - 14, top + 32};
    }
    else
    {
        // Hidden, the button is an empty box on the right margin, so the text and bar still stop
        // at R - 26.
        layout.cancel = {R - 14, T, R - 14, T};
    }
    const int left = L + 14;
    // Held at left so a narrow client yields empty boxes instead of inverted ones; DrawProgressBar
    // then draws nothing.
    const int right = std::max(int(layout.cancel.left) - 12, left);
    // Centres the 48-px stack of title (18), status (11) and bar (10): a 100-px client gives e =
    // 26, so the title spans 26..44, the status 47..58 and the bar 64..74.
    const int e = T + (B - T - 48) / 2;
    layout.title = {left, e, right, e + 18};
    layout.status = {left, e + 21, right, e + 32};
    layout.bar = {left, e + 38, right, e + 48};
    return layout;
}

std::wstring ProcessingTitleText(const std::wstring& title, double progress)
{
    // Progress 0.456 shows as "46%"; NaN shows as "0%".
    return title + L" " + std::to_wstring(std::lround(ShownProgress(progress) * 100.0)) + L"%";
}

IMPLEMENT_DYNAMIC(CProcessingViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CProcessingViewportWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CProcessingViewportWnd::~CProcessingViewportWnd() = default;

BOOL CProcessingViewportWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CreatePageWindow(*this, parent, rect, id, L"BrimvaleProcessingViewportWnd");
}

void CProcessingViewportWnd::SetTitle(const std::wstring& text)
{
    StoreAndRepaint(*this, title, text);
}

void CProcessingViewportWnd::ShowCancel()
{
    cancelShown = true;
    pressedButton = false;
    RepaintWhole(*this);
}

void CProcessingViewportWnd::HideCancel()
{
    // Hover is cleared here since HitTestCancel reports no button while hidden.
    cancelShown = false;
    hoverButton = false;
    pressedButton = false;
    RepaintWhole(*this);
}

void CProcessingViewportWnd::SetCancelText(const std::wstring& text)
{
    StoreAndRepaint(*this, cancelText, text);
}

void CProcessingViewportWnd::SetProgress(double fraction)
{
    // NaN is ignored and the previous progress kept; any other value is held within 0..1.
    if (std::isnan(fraction))
    {
        return;
    }
    progress = std::clamp(fraction, 0.0, 1.0);
    RepaintWhole(*this);
}

void CProcessingViewportWnd::SetStatusText(const std::wstring& text)
{
    // Stores and repaints even when the text is unchanged.
    statusText = text;
    RepaintWhole(*this);
}

bool CProcessingViewportWnd::HitTestCancel(POINT point) const
{
    // GetClientRect needs a live window.
    if (!cancelShown || !::IsWindow(m_hWnd))
    {
        return false;
    }
    CRect client;
    GetClientRect(&client);
    // Laid out as if shown, the same rectangle Draw uses while the button is shown.
    const RECT cancel = ComputeProcessingLayout(client, true).cancel;
    return ::PtInRect(&cancel, point) != FALSE;
}

CProcessingViewportWnd::State CProcessingViewportWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.backgroundColor = backgroundColor;
    state.title = title;
    state.progress = progress;
    state.statusText = statusText;
    state.cancelText = cancelText;
    state.cancelShown = cancelShown;
    state.hoverButton = hoverButton;
    state.pressedButton = pressedButton;
    return state;
}

namespace
{

bool IsEmptyBox(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

void DrawProgressBar(Gdiplus::Graphics& graphics, const RECT& bar, double progress)
{
    if (IsEmptyBox(bar))
    {
        return;
    }
    const Gdiplus::RectF box = PageRectF(bar);
    // Inset by half a pixel on each side so the 1-px outline stays inside the box.
    const Gdiplus::RectF inset(box.X + 0.5f, box.Y + 0.5f, box.Width - 1.0f, box.Height - 1.0f);
    const Gdiplus::SolidBrush trough{Gdiplus::Color(kTrough)};
    const Gdiplus::Pen outline(Gdiplus::Color(kTroughOutline), 1.0f);
    PaintRoundedRect(graphics, inset, 0.45f * box.Height, &trough, &outline);

    // The fill spans the bar width less a 2-px margin on each side, times the progress: a 200-px
    // bar at 0.5 fills 98 px; 2 px or fewer is not drawn.
    const long filled = std::lround(double(bar.right - bar.left - 4) * ShownProgress(progress));
    if (filled <= 2)
    {
        return;
    }
    const REAL left = box.X + 2.0f;
    const REAL height = box.Height - 4.0f;
    const Gdiplus::LinearGradientBrush gradient(
        Gdiplus::PointF(left, 0.0f), Gdiplus::PointF(left + REAL(filled), 0.0f),
        Gdiplus::Color(kProgressStart), Gdiplus::Color(kProgressEnd));
    PaintRoundedRect(graphics, Gdiplus::RectF(left, box.Y + 2.0f, REAL(filled), height),
                     0.45f * height, &gradient, nullptr);
}

} // namespace

void CProcessingViewportWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const int width = state.size.cx;
    const int height = state.size.cy;
    // A zero or negative size draws nothing.
    if (width <= 0 || height <= 0)
    {
        return;
    }
    PaintStripBackground(graphics, width, height, state.backgroundColor);

    const ProcessingLayout layout =
        ComputeProcessingLayout(RECT{0, 0, width, height}, state.cancelShown);
    DrawControlText(graphics, ProcessingTitleText(state.title, state.progress).c_str(),
                    ControlFont{16.0f, Gdiplus::FontStyleBold}, kTitleText, PageRectF(layout.title),
                    Gdiplus::StringAlignmentNear);
    DrawControlText(graphics, state.statusText.c_str(), ControlFont{9.5f}, kStatusText,
                    PageRectF(layout.status), Gdiplus::StringAlignmentNear);
    DrawProgressBar(graphics, layout.bar, state.progress);

    if (state.cancelShown && !IsEmptyBox(layout.cancel))
    {
        const Gdiplus::RectF box = PageRectF(layout.cancel);
        // Pressed outranks hover, hover outranks rest, each a stronger accent alpha.
        const BYTE alpha = state.pressedButton ? 0x3A : state.hoverButton ? 0x28 : 0x14;
        const Gdiplus::SolidBrush fill{Gdiplus::ColorFromRef(brvl::palette::kAccent, alpha)};
        const Gdiplus::Pen outline(Gdiplus::Color(kCancelOutline), 1.0f);
        PaintRoundedRect(graphics, InsetRectF(box, 0.5f), 0.46f * box.Height, &fill, &outline);
        DrawControlText(graphics, state.cancelText.c_str(),
                        ControlFont{11.0f, Gdiplus::FontStyleBold}, kCancelText, box);
    }
}

void CProcessingViewportWnd::OnPaint()
{
    PaintGraph(*this);
}

void CProcessingViewportWnd::OnMouseMove(UINT, CPoint point)
{
    RequestMouseLeave(*this);
    const bool hover = HitTestCancel(point);
    if (hover != hoverButton)
    {
        hoverButton = hover;
        RepaintWhole(*this);
    }
}

void CProcessingViewportWnd::OnLButtonDown(UINT, CPoint point)
{
    // A press counts only on the button; the capture lets the release reach this window even off
    // it.
    if (!HitTestCancel(point))
    {
        return;
    }
    pressedButton = true;
    SetCapture();
    RepaintWhole(*this);
}

void CProcessingViewportWnd::OnLButtonUp(UINT, CPoint point)
{
    const bool wasPressed = pressedButton;
    // Cleared first: the capture's loss reaches OnCaptureChanged at once.
    pressedButton = false;
    ReleaseMouseHeldBy(*this);
    // The cancel is sent only when the press began on the button and the release is over it.
    if (wasPressed && HitTestCancel(point) &&
        !SendToParent(*this, WMU_PROCESSING_CANCEL, ProcessingCancelNotify{}))
    {
        return;
    }
    RepaintWhole(*this);
}

void CProcessingViewportWnd::OnCaptureChanged(CWnd*)
{
    // Any capture loss ends the press and repaints the button unpressed.
    pressedButton = false;
    RepaintWhole(*this);
}

void CProcessingViewportWnd::OnMouseLeave()
{
    // Repaints only when the button was shown hovered.
    if (hoverButton)
    {
        hoverButton = false;
        RepaintWhole(*this);
    }
}
