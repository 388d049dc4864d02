/*
 * Draws and runs a row of three clickable pills, each with a caption column, a value box and an
 * optional plus button. It also lays out the strip that holds the three pills. Each setter stores
 * a field and repaints. OnPaint snapshots the fields with GetState, paints them with the static
 * Draw, and saves the zone rectangles it drew so that HitTest answers against them. Mouse handlers
 * track hover and press by zone, capture the mouse during a press, and report a release over the
 * pressed zone to the parent as WMU_REALM_PILL_CLICKED. The strip creates the pills, places them
 * on each resize, and forwards their clicks to its own parent unchanged.
 */
#include "pages/realm_selector_wnd.h"

#include "controls/base/accent_shade.h"
#include "controls/base/client_state.h"
#include "controls/base/live_window.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/painting_helpers.h"
#include "controls/base/standard_cursor.h"
#include "pages/page_painting.h"
#include "pages/page_window.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/ui_base/palette.h"

#include <algorithm>
#include <cmath>

namespace
{

using Gdiplus::REAL;

// A text width past any screen widens the caption only to that screen.
constexpr float kWidestCaption = 100000.0f;

// Floor for RealmCaptionWidth. It is also the width MeasureCaptionWidth returns when there is no
// window or DC.
constexpr int kLeastCaption = 72;
// Added to the wider measured caption text. Draw subtracts it again to get the text rectangles'
// width.
constexpr int kCaptionPadding = 34;
constexpr int kButtonSpace = 34; // the plus button and its margin at the right end
constexpr int kBoxGap = 8;       // between the value box and the plus button
constexpr int kLeastBox = 40;
constexpr int kButtonSize = 26;

constexpr int kPillWidth = 280;
constexpr int kPillHeight = 52;
constexpr int kPillGap = 10;

constexpr Gdiplus::ARGB kPillBackdrop = 0xFF0C0E10;
constexpr Gdiplus::ARGB kRealmShadow = 0x24000000;
constexpr Gdiplus::ARGB kTitleColor = 0xFFECE7DD;
constexpr Gdiplus::ARGB kSubtitleColor = 0xFF78746C;
constexpr COLORREF kProfileAccent = 0x20A5DA;
constexpr COLORREF kStyleAccent = 0xD0964A;
constexpr COLORREF kPresetAccent = 0x80BE48;

// Shared by MeasureCaptionWidth and Draw, so the measured title width matches the drawn title.
Gdiplus::Font TitleFont()
{
    return PagePointFont(10.0f, Gdiplus::FontStyleBold);
}

// The box's gradient, outline alpha and text colour for its interaction state;
// pressed wins over hovered.
struct BoxLook
{
    Gdiplus::ARGB top;
    Gdiplus::ARGB bottom;
    BYTE outlineAlpha;
    Gdiplus::ARGB text;
    BYTE chevronAlpha;
};

constexpr BoxLook kPressedBox{0xFF0A0C10, 0xFF06080A, 160, 0xFFC8C4BC, 160};
constexpr BoxLook kHoveredBox{0xFF16191E, 0xFF101218, 110, 0xFFF8F4EC, 200};
constexpr BoxLook kRestingBox{0xFF101216, 0xFF0A0C10, 50, 0xFFECE7DD, 120};

// A press outranks a hover. A press on the plus button, or a hover on it, leaves the box at rest.
BoxLook BoxLookFor(int hoverZone, int pressedZone)
{
    if (pressedZone == RealmPillZoneValueBox)
    {
        return kPressedBox;
    }
    if (hoverZone == RealmPillZoneValueBox)
    {
        return kHoveredBox;
    }
    return kRestingBox;
}

// Only the box's left and right come from the rectangle. The top is fixed at 6 and the height is
// the pill height less 12, which keeps a 6-pixel margin above and below.
void DrawValueBox(Gdiplus::Graphics& graphics, const CRealmSelectorWnd::State& state,
                  const RECT& box)
{
    const REAL x = REAL(box.left);
    const REAL y = 6.0f;
    const REAL w = REAL(box.right - box.left);
    const REAL h = REAL(state.size.cy - 12);
    const BoxLook look = BoxLookFor(state.hoverZone, state.pressedZone);
    const Gdiplus::Pen outline(AccentLift(state.accentColor, look.outlineAlpha, 0.85, 30), 1.0f);
    FillRoundedGradient(graphics, Gdiplus::RectF(x, y, w, h), 4.0f, look.top, look.bottom,
                        &outline);

    // The text rectangle starts 12 in from the left and stops 28 short of the right edge, which
    // keeps it clear of the chevron centred 18 from the right.
    const Gdiplus::Font valueFont(L"Segoe UI", 18.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    DrawPageText(graphics, state.valueText, valueFont, look.text,
                 Gdiplus::RectF(x + 12, y, w - 40, h),
                 {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter, false, true});

    RoundCapPen chevron(AccentLift(state.accentColor, look.chevronAlpha, 0.7, 60), 1.5);
    chevron.SetLineJoin(Gdiplus::LineJoinRound);
    const REAL cx = x + w - 18;
    const REAL cy = y + h / 2;
    // A downward V, 7 wide and 4.2 tall, around the chevron centre.
    const Gdiplus::PointF v[] = {{cx - 3.5f, cy - 2.1f}, {cx, cy + 2.1f}, {cx + 3.5f, cy - 2.1f}};
    graphics.DrawLines(&chevron, v, 3);
}

void DrawPlusButton(Gdiplus::Graphics& graphics, const CRealmSelectorWnd::State& state,
                    const RECT& button)
{
    // The ring and cross brighten from 100 at rest to 210 on hover and 255 while pressed. A press
    // wins over a hover.
    const BYTE alpha = state.pressedZone == RealmPillZonePlusButton ? 255
                       : state.hoverZone == RealmPillZonePlusButton ? 210
                                                                    : 100;
    const Gdiplus::Color color = AccentLift(state.accentColor, alpha, 0.7, 66);
    // The centre sits 13 in from the top-left of the 26-pixel button square, so the 24-wide ring
    // has one pixel to spare on each side.
    const REAL cx = REAL(button.left + 13);
    const REAL cy = REAL(button.top + 13);
    const Gdiplus::Pen ring(color, 1.25f);
    graphics.DrawEllipse(&ring, cx - 12, cy - 12, 24.0f, 24.0f);
    const RoundCapPen cross(color, 1.25);
    graphics.DrawLine(&cross, cx - 5, cy, cx + 5, cy);
    graphics.DrawLine(&cross, cx, cy - 5, cx, cy + 5);
}

} // namespace

// Example: widths 50.3 and 80.6 round up to 51 and 81; 81 + 34 gives 115, which is above 72. Two
// zero widths give 34, which is raised to 72.
int RealmCaptionWidth(float titleWidth, float subtitleWidth)
{
    // NaN or infinite widths count as 0. Other widths are clamped to 0..kWidestCaption and rounded
    // up.
    const auto whole = [](float width)
    { return std::isfinite(width) ? int(std::ceil(std::clamp(width, 0.0f, kWidestCaption))) : 0; };
    return std::max(kLeastCaption,
                    std::max(whole(titleWidth), whole(subtitleWidth)) + kCaptionPadding);
}

// Example: client {0,0,280,52}, caption 115, button shown. boxRight = 280 - 34 - 8 = 238, so the
// 123-wide box is valid. The button is {246,13,272,39}.
RealmPillZones ComputeRealmPillZones(const RECT& client, int captionWidth, bool buttonVisible)
{
    RealmPillZones zones;
    const int boxRight = (buttonVisible ? client.right - kButtonSpace : client.right) - kBoxGap;
    const int boxLeft = client.left + captionWidth;
    // A box narrower than 40 is left out. Its rectangle then stays empty and valueBoxValid stays
    // false, so it is neither drawn nor hit.
    if (boxRight - boxLeft >= kLeastBox)
    {
        zones.valueBoxRect = {boxLeft, client.top, boxRight, client.bottom};
        zones.valueBoxValid = true;
    }
    // With the button hidden, buttonRect stays all zero.
    if (buttonVisible)
    {
        const int x = client.right - kButtonSpace;
        const int y = client.top + (client.bottom - client.top - kButtonSize) / 2;
        zones.buttonRect = {x, y, x + kButtonSize, y + kButtonSize};
    }
    return zones;
}

// ---------------------------------------------------------------------------
// The pill

IMPLEMENT_DYNAMIC(CRealmSelectorWnd, CWnd)

BEGIN_MESSAGE_MAP(CRealmSelectorWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CRealmSelectorWnd::Create(CWnd* parent, const RECT& rect, UINT controlId)
{
    return CreatePageWindow(*this, parent, rect, controlId, L"BrimvaleRealmSelectorWnd");
}

void CRealmSelectorWnd::SetTitle(const std::wstring& text)
{
    StoreAndRepaint(*this, title, text);
}

void CRealmSelectorWnd::SetSubtitle(const std::wstring& text)
{
    StoreAndRepaint(*this, subtitle, text);
}

void CRealmSelectorWnd::SetValueText(const std::wstring& text)
{
    StoreAndRepaint(*this, valueText, text);
}

void CRealmSelectorWnd::SetAccentColor(COLORREF color)
{
    StoreAndRepaint(*this, accentColor, color);
}

void CRealmSelectorWnd::SetSecondaryButtonVisible(bool visible)
{
    StoreAndRepaint(*this, secondaryButtonVisible, visible);
}

int CRealmSelectorWnd::MeasureCaptionWidth() const
{
    // Before creation there is no DC to measure with.
    if (!::IsWindow(m_hWnd))
    {
        return kLeastCaption;
    }
    // CClientDC takes a non-const window, so const is cast away for the measurement only.
    CClientDC dc(const_cast<CRealmSelectorWnd*>(this));
    if (dc.GetSafeHdc() == nullptr)
    {
        return kLeastCaption;
    }
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    return RealmCaptionWidth(MeasurePageText(graphics, title, TitleFont()),
                             MeasurePageText(graphics, subtitle, PagePointFont(9.0f)));
}

// Uses the rectangles saved by the last OnPaint, not the current size. The button is tested first,
// so it wins any overlap with the box. Before the first paint both rectangles are empty, and
// PtInRect reports no hit.
int CRealmSelectorWnd::HitTest(POINT point) const
{
    if (secondaryButtonVisible && ::PtInRect(&buttonRect, point))
    {
        return RealmPillZonePlusButton;
    }
    if (valueBoxValid && ::PtInRect(&valueBoxRect, point))
    {
        return RealmPillZoneValueBox;
    }
    return RealmPillZoneNone;
}

// The click is a local object, so the pointer in lParam is only good while the parent handles the
// call.
void CRealmSelectorWnd::NotifyClick(int zone)
{
    RealmPillClick click;
    click.zone = zone;
    click.controlId = ::GetDlgCtrlID(m_hWnd);
    TellParentOf(*this, WMU_REALM_PILL_CLICKED, 0, reinterpret_cast<LPARAM>(&click));
}

// Copies every field and measures the caption width again, so each paint measures the title and
// subtitle text.
CRealmSelectorWnd::State CRealmSelectorWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.title = title;
    state.subtitle = subtitle;
    state.valueText = valueText;
    state.accentColor = accentColor;
    state.secondaryButtonVisible = secondaryButtonVisible;
    state.hoverZone = hoverZone;
    state.pressedZone = pressedZone;
    state.captionWidth = MeasureCaptionWidth();
    return state;
}

// Static, so it paints from the snapshot alone. The zones are recomputed here from the snapshot's
// size and caption width.
void CRealmSelectorWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    const int width = state.size.cx;
    const int height = state.size.cy;
    if (width <= 0 || height <= 0)
    {
        return;
    }
    // Clearing first leaves the backdrop colour in the corners that the rounded shadow and body do
    // not cover.
    graphics.Clear(Gdiplus::Color(kPillBackdrop));
    const RealmPillZones zones = ComputeRealmPillZones(
        RECT{0, 0, width, height}, state.captionWidth, state.secondaryButtonVisible);

    Gdiplus::GraphicsPath shadow;
    // The shadow is 2 wider and 2 taller than the pill, one pixel out on each side and shifted 3
    // down.
    AddRoundedRectFigure(shadow, -1.0f, 3.0f, REAL(width + 2), REAL(height + 2), 6.0f);
    const Gdiplus::SolidBrush shade{Gdiplus::Color(kRealmShadow)};
    graphics.FillPath(&shade, &shadow);
    PaintPageBody(graphics, Gdiplus::RectF(0, 0, REAL(width), REAL(height)), 5.0f);

    // Caption text width is the column less its padding. For example, a 115 column gives 81 and
    // the 72 floor gives 38.
    const REAL captionText = REAL(state.captionWidth - kCaptionPadding);
    const PageTextFormat caption{Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear, false,
                                 true};
    DrawPageText(graphics, state.title, TitleFont(), kTitleColor,
                 Gdiplus::RectF(14, 9, captionText, 16), caption);
    DrawPageText(graphics, state.subtitle, PagePointFont(9.0f), kSubtitleColor,
                 Gdiplus::RectF(14, 27, captionText, 14), caption);

    if (zones.valueBoxValid)
    {
        DrawValueBox(graphics, state, zones.valueBoxRect);
    }
    if (state.secondaryButtonVisible)
    {
        DrawPlusButton(graphics, state, zones.buttonRect);
    }
}

void CRealmSelectorWnd::OnPaint()
{
    PaintDoubleBuffered(*this,
                        [this](Gdiplus::Graphics& graphics, const RECT& client)
                        {
                            // The client rectangle of this paint replaces the size read by
                            // GetState, so drawing and the saved zones use the same size.
                            State state = GetState();
                            state.size = CSize(client.right, client.bottom);
                            // Hit testing follows what this paint shows.
                            const RealmPillZones zones = ComputeRealmPillZones(
                                client, state.captionWidth, state.secondaryButtonVisible);
                            // These rectangles are what HitTest reads until the next paint.
                            valueBoxRect = zones.valueBoxRect;
                            buttonRect = zones.buttonRect;
                            valueBoxValid = zones.valueBoxValid;
                            Draw(graphics, state);
                        });
}

namespace
{

// A hand over either zone, an arrow elsewhere.
void ShowZoneCursor(int zone)
{
    ShowStandardCursor(zone == RealmPillZoneNone ? IDC_ARROW : IDC_HAND);
}

} // namespace

void CRealmSelectorWnd::OnMouseMove(UINT, CPoint point)
{
    // The request's result is stored, so a failed request is tried again on the next move.
    // OnMouseLeave clears the flag so the next hover asks again.
    if (!trackingMouse)
    {
        trackingMouse = RequestMouseLeave(*this);
    }
    const int zone = HitTest(point);
    // Repaints only when the zone changes, not on every move inside a zone.
    if (zone != hoverZone)
    {
        hoverZone = zone;
        ShowZoneCursor(zone);
        RepaintWhole(*this);
    }
}

void CRealmSelectorWnd::OnMouseLeave()
{
    trackingMouse = false;
    if (hoverZone != RealmPillZoneNone)
    {
        hoverZone = RealmPillZoneNone;
        ShowZoneCursor(hoverZone);
        RepaintWhole(*this);
    }
}

// Presses outside both zones are ignored and take no capture.
void CRealmSelectorWnd::OnLButtonDown(UINT, CPoint point)
{
    const int zone = HitTest(point);
    if (zone == RealmPillZoneNone)
    {
        return;
    }
    pressedZone = zone;
    // With the capture held, the button-up reaches this window even when it happens outside it.
    SetCapture();
    RepaintWhole(*this);
}

void CRealmSelectorWnd::OnLButtonUp(UINT, CPoint point)
{
    // With nothing pressed, for example when the press began outside any zone, a release does
    // nothing.
    const int pressed = pressedZone;
    if (pressed == RealmPillZoneNone)
    {
        return;
    }
    // Cleared first: the release below tells OnCaptureChanged nothing is held.
    pressedZone = RealmPillZoneNone;
    if (GetCapture() == this)
    {
        ::ReleaseCapture();
    }
    RepaintWhole(*this);
    // A click counts only when the release lands in the same zone as the press. Dragging off and
    // releasing elsewhere cancels it.
    if (HitTest(point) == pressed)
    {
        // Maps the zone enum to the click's numbering: the value box (1) is sent as 0 and the plus
        // button (2) as 1.
        NotifyClick(pressed == RealmPillZoneValueBox ? 0 : 1);
    }
}

void CRealmSelectorWnd::OnCaptureChanged(CWnd*)
{
    // Another window took the mouse mid-press: the press is over, unreported.
    if (pressedZone != RealmPillZoneNone)
    {
        pressedZone = RealmPillZoneNone;
        RepaintWhole(*this);
    }
}

BOOL CRealmSelectorWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // Outside the client area, for example over borders, the base class picks the cursor.
    if (hitTest != HTCLIENT)
    {
        return CWnd::OnSetCursor(wnd, hitTest, message);
    }
    // Shows the cursor for the zone recorded by the last mouse move.
    ShowZoneCursor(hoverZone);
    return TRUE;
}

// ---------------------------------------------------------------------------
// The strip

std::array<RECT, 3> LayoutRealmStrip(const RECT& client)
{
    // Example: client {0,0,900,60}. pill = (900 - 20) / 3 = 293, y = 4 and bottom = 56. The
    // rectangles are [0,293], [303,596] and [606,900], so the last pill takes the 1-pixel
    // remainder. Below a width of 20 every pill is 0 wide.
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int pill = std::max(width - 2 * kPillGap, 0) / 3;
    // A strip shorter than 52 puts the pills at its top, and the next line clips their bottom to
    // the client.
    const int y = client.top + std::max((height - kPillHeight) / 2, 0);
    const int bottom = std::min(y + kPillHeight, int(client.bottom));
    const int lastX = client.left + 2 * pill + 2 * kPillGap;
    return {RECT{client.left, y, client.left + pill, bottom},
            RECT{client.left + pill + kPillGap, y, client.left + 2 * pill + kPillGap, bottom},
            RECT{lastX, y, lastX + std::max(int(client.right) - lastX, 0), bottom}};
}

IMPLEMENT_DYNAMIC(CRealmSelectorViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CRealmSelectorViewportWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WMU_REALM_PILL_CLICKED, &CRealmSelectorViewportWnd::OnPillClicked)
END_MESSAGE_MAP()

BOOL CRealmSelectorViewportWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    // The pills need the strip's window as their parent, so they are created only after it.
    if (!CreatePageWindow(*this, parent, rect, id, L"BrimvaleRealmSelectorViewportWnd"))
    {
        return FALSE;
    }
    EnsureChildren();
    SetBackgroundColor(brvl::palette::kControlSurface);
    return TRUE;
}

void CRealmSelectorViewportWnd::EnsureChildren()
{
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    // Start-up text, accent and child id for each pill.
    struct PillRow
    {
        CRealmSelectorWnd* pill;
        UINT id;
        const wchar_t* title;
        const wchar_t* subtitle;
        const wchar_t* firstValue;
        COLORREF accent;
    };
    const PillRow rows[] = {
        {&profilePill, kRealmProfilePillId, L"LORE", L"Reference", L"Balanced", kProfileAccent},
        {&stylePill, kRealmStylePillId, L"PROTOCOL", L"Mastering Style", L"Reference Master",
         kStyleAccent},
        {&presetPill, kRealmPresetPillId, L"CHRONICLE", L"Saved preset", L"Untitled",
         kPresetAccent},
    };
    for (const PillRow& row : rows)
    {
        // A pill that already has a window, or that fails to create, keeps its current settings.
        // Only a newly created pill gets the defaults. The 280x52 rectangle is only an initial
        // size until LayoutChildren moves it.
        if (::IsWindow(row.pill->GetSafeHwnd()) ||
            !row.pill->Create(this, RECT{0, 0, kPillWidth, kPillHeight}, row.id))
        {
            continue;
        }
        row.pill->SetTitle(row.title);
        row.pill->SetSubtitle(row.subtitle);
        row.pill->SetValueText(row.firstValue);
        row.pill->SetAccentColor(row.accent);
        row.pill->SetSecondaryButtonVisible(true);
    }
    LayoutChildren();
}

void CRealmSelectorViewportWnd::LayoutChildren()
{
    // The profile pill's window stands in for all three. Without it, nothing is laid out.
    if (!::IsWindow(m_hWnd) || !::IsWindow(profilePill.GetSafeHwnd()))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    // A zero-size strip, such as one minimized or not yet sized, keeps the pills where they are.
    if (client.IsRectEmpty())
    {
        return;
    }
    const std::array<RECT, 3> places = LayoutRealmStrip(client);
    CRealmSelectorWnd* pills[] = {&profilePill, &stylePill, &presetPill};
    for (size_t i = 0; i < places.size(); ++i)
    {
        if (::IsWindow(pills[i]->GetSafeHwnd()))
        {
            pills[i]->MoveWindow(&places[i], TRUE);
            pills[i]->ShowWindow(SW_SHOW);
        }
    }
}

void CRealmSelectorViewportWnd::SetBackgroundColor(COLORREF color)
{
    StoreAndRepaint(*this, backgroundColor, color);
}

void CRealmSelectorViewportWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Only the strip's own surface is filled; each pill paints itself.
    dc.FillSolidRect(&client, backgroundColor);
}

void CRealmSelectorViewportWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The pill rectangles depend only on the client size, so each resize lays them out again.
    LayoutChildren();
}

void CRealmSelectorViewportWnd::OnDestroy()
{
    // Destroys each pill that still has a window, before the strip's own destroy handling runs.
    for (CRealmSelectorWnd* pill : {&profilePill, &stylePill, &presetPill})
    {
        if (::IsWindow(pill->GetSafeHwnd()))
        {
            pill->DestroyWindow();
        }
    }
    CWnd::OnDestroy();
}

LRESULT CRealmSelectorViewportWnd::OnPillClicked(WPARAM wParam, LPARAM lParam)
{
    // Passes wParam and lParam on unchanged. The RealmPillClick that lParam points to belongs to
    // the pill's NotifyClick call.
    TellParentOf(*this, WMU_REALM_PILL_CLICKED, wParam, lParam);
    return 0;
}
