/*
 * Runs a page that draws a left column with a drop zone and up to three action buttons, and hosts
 * a child inspector window to the right of it. All geometry comes from ComputeLayout, which is
 * computed afresh for painting (Draw on a State snapshot from GetState), for hit-testing (HitsAt)
 * and for placing the inspector, so what is drawn and what is clickable always agree. The mouse
 * handlers set the hover and pressed flags in looks and repaint. A click counts only when press
 * and release land on the same area, and it then either opens the file dialog or reports an action
 * to the parent through WMU_PROFILE_CREATOR_ACTION. targetPath and analyzed decide which buttons
 * exist: Analyze appears once a path is set, and Save Profile and Cancel appear only while
 * analyzed.
 */
#include "profiles/profile_creator_viewport_wnd.h"

#include "base/path_parts.h"
#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/base/live_window.h"
#include "controls/base/painting_helpers.h"
#include "controls/base/standard_cursor.h"
#include "controls/graphs/graph_window.h"
#include "engine/io/audio_file_extension.h"
#include "profiles/profile_graph_look.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CProfileCreatorViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CProfileCreatorViewportWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_MOUSELEAVE()
ON_WM_DROPFILES()
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

// Gradient stops for the drop zone's box, as top and bottom pairs for the pressed, hovered and
// idle looks; DrawDropZone picks one pair and FillVertical spreads it over the box's height.
constexpr COLORREF kPressedZoneTop = 0x1E2E49;
constexpr COLORREF kPressedZoneBottom = 0x121C2D;
constexpr COLORREF kHoveredZoneTop = 0x192231;
constexpr COLORREF kHoveredZoneBottom = 0x12161D;
constexpr COLORREF kZoneTop = 0x1D1917;
constexpr COLORREF kZoneBottom = 0x151210;
// Full ARGB values for the dashed border and the thin inner line; the Active variants are used
// while the zone is hovered or pressed.
constexpr Gdiplus::ARGB kActiveZoneDash = 0xD2E9B66C;
constexpr Gdiplus::ARGB kZoneDash = 0x96BC8E52;
constexpr Gdiplus::ARGB kActiveZoneInnerLine = 0x52FFE4BC;
constexpr Gdiplus::ARGB kZoneInnerLine = 0x205F646C;
constexpr COLORREF kButtonOutline = RGB(236, 231, 221); // these three take their alpha by state
constexpr COLORREF kPrimaryHighlight = RGB(255, 214, 162);
constexpr COLORREF kSecondaryHighlight = RGB(255, 160, 160);
constexpr Gdiplus::ARGB kHoveredButtonText = 0xFFFCF6EC;
constexpr Gdiplus::ARGB kButtonText = 0xFFF4EFE8;
constexpr Gdiplus::ARGB kTitleText = 0xFFECE7DD;
constexpr Gdiplus::ARGB kZoneText = 0xFFA8ACB2;

// Control identifiers for the page window itself and for its embedded inspector child.
constexpr UINT kPageId = 8719;
constexpr UINT kInspectorId = 9089;
// Used as the outer margin of the page and as the gap between the left column and the inspector.
constexpr int kMargin = 18;
// The drop zone's height, and the least it gives up to keep the buttons below
// it on a page too short for both: its title row, the box's top edge and one
// line of the invitation.
constexpr int kDropZoneHeight = 220;
constexpr int kLeastDropZoneHeight = 88;
// From the drop zone's bottom to the page's bottom edge: the gap, Analyze, the
// gap, Save Profile and Cancel, and the page margin.
constexpr int kButtonsBelowDropZone = 18 + 34 + 12 + 34 + kMargin;

// Shown in the drop zone only while no target is chosen; the newline breaks it into two lines in
// the text box.
constexpr const wchar_t* kInvitation =
    L"Drop your target audio here\nor click to choose WAV, FLAC, MP3, or OGG";

// An MFC file-dialog filter made of description|pattern pairs and ended by "||"; the first pair is
// the filter selected when the dialog opens, and it offers the same four extensions that
// IsProfileSourceExtension accepts for drops.
constexpr const wchar_t* kAudioFilter =
    L"Audio Files (*.wav;*.flac;*.mp3;*.ogg)|*.wav;*.flac;*.mp3;*.ogg|"
    L"Wave Audio (*.wav)|*.wav|FLAC Audio (*.flac)|*.flac|MP3 Audio (*.mp3)|*.mp3|"
    L"OGG Audio (*.ogg)|*.ogg|All Files (*.*)|*.*||";

// Turns a COLORREF into a GDI+ colour through ColorFromRef with no alpha argument; used for every
// gradient stop and for the background clear.
Gdiplus::Color Opaque(COLORREF color)
{
    return Gdiplus::ColorFromRef(color);
}

// A vertical gradient from the top to the bottom edge of `box`; a box of no
// height is left unfilled (a gradient needs two distinct points).
void FillVertical(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path,
                  const Gdiplus::RectF& box, COLORREF top, COLORREF bottom)
{
    if (box.Height <= 0)
    {
        return;
    }
    // The gradient runs along the box's full height, so the colours line up with the box even
    // though the filled path is a rounded figure inside it.
    const Gdiplus::LinearGradientBrush fill(Gdiplus::PointF(box.X, box.Y),
                                            Gdiplus::PointF(box.X, box.Y + box.Height), Opaque(top),
                                            Opaque(bottom));
    graphics.FillPath(&fill, &path);
}

// Converts edges to origin and size, for example {10, 20, 110, 54} becomes (10, 20, 100, 34).
Gdiplus::RectF BoxOf(const RECT& r)
{
    return Gdiplus::RectF(REAL(r.left), REAL(r.top), REAL(r.right - r.left),
                          REAL(r.bottom - r.top));
}

// Paints the drop zone's rounded box. The box starts 34 px below zone.top, which leaves a strip
// for the "Create Profile" title that Draw places there. For a 220 px zone the box is 186 px high;
// at the 88 px floor it is 54 px high.
void DrawDropZone(Gdiplus::Graphics& graphics, const RECT& zone, bool hover, bool pressed)
{
    const Gdiplus::RectF box(REAL(zone.left), REAL(zone.top + 34), REAL(zone.right - zone.left),
                             REAL(zone.bottom - zone.top - 34));
    Gdiplus::GraphicsPath path;
    AddRoundedRectFigure(path, box.X, box.Y, box.Width, box.Height, 12);
    // Hover and pressed share the active dash and inner-line colours; only the fill and the pen
    // width tell the two apart.
    const bool active = hover || pressed;
    if (pressed)
    {
        FillVertical(graphics, path, box, kPressedZoneTop, kPressedZoneBottom);
    }
    else if (hover)
    {
        FillVertical(graphics, path, box, kHoveredZoneTop, kHoveredZoneBottom);
    }
    else
    {
        FillVertical(graphics, path, box, kZoneTop, kZoneBottom);
    }

    // The pen is thicker while pressed, and active states use a shorter dash pattern; GDI+ dash
    // lengths are in units of the pen width.
    Gdiplus::Pen dashed(Gdiplus::Color(active ? kActiveZoneDash : kZoneDash),
                        pressed ? 2.8f : 2.2f);
    const REAL activeDashes[] = {6, 4};
    const REAL idleDashes[] = {8, 5};
    dashed.SetDashStyle(Gdiplus::DashStyleDash);
    dashed.SetDashPattern(active ? activeDashes : idleDashes, 2);
    dashed.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawPath(&dashed, &path);
    // Drawn after the dashed border so the thin solid line lies on top of it along the same path.
    const Gdiplus::Pen inner(Gdiplus::Color(active ? kActiveZoneInnerLine : kZoneInnerLine), 1.0f);
    graphics.DrawPath(&inner, &path);
}

// Draw uses Primary for Analyze and Save Profile and Secondary for Cancel.
enum class ButtonStyle
{
    Primary,
    Secondary,
};

// One action button: its gradient body, outline, the highlight line of a
// hovered or pressed button and its label.
void DrawCreatorButton(Gdiplus::Graphics& graphics, const RECT& rect, const wchar_t* label,
                       ButtonStyle style, bool hover, bool pressed)
{
    struct Gradient
    {
        COLORREF top;
        COLORREF bottom;
    };
    // idle, hovered, pressed
    static constexpr Gradient kPrimary[] = {
        {0x2C4878, 0x1D2E4E}, {0x325286, 0x223558}, {0x365484, 0x24385C}};
    static constexpr Gradient kSecondary[] = {
        {0x222688, 0x14185C}, {0x2C30A0, 0x1C206C}, {0x262A94, 0x181C64}};
    // Index into the three-entry tables below; pressed wins over hover, so a button that is both
    // hovered and pressed uses entry 2.
    const int look = pressed ? 2 : hover ? 1 : 0;
    const Gradient body = (style == ButtonStyle::Primary ? kPrimary : kSecondary)[look];

    const Gdiplus::RectF box = BoxOf(rect);
    Gdiplus::GraphicsPath path;
    AddRoundedRectFigure(path, box.X, box.Y, box.Width, box.Height, 8);
    FillVertical(graphics, path, box, body.top, body.bottom);

    // The outline grows more opaque from idle to hovered to pressed.
    const BYTE outlineAlpha = pressed ? 0x96 : hover ? 0x84 : 0x78;
    const Gdiplus::Pen outline(Gdiplus::ColorFromRef(kButtonOutline, outlineAlpha),
                               pressed ? 1.2f : 1.0f);
    graphics.DrawPath(&outline, &path);

    // A faint accent line one pixel below the top edge, inset 12 px on each side, drawn only while
    // hovered or pressed.
    if (hover || pressed)
    {
        const BYTE alpha = pressed ? 0x46 : 0x2E;
        const Gdiplus::Color highlight = style == ButtonStyle::Primary
                                             ? Gdiplus::ColorFromRef(kPrimaryHighlight, alpha)
                                             : Gdiplus::ColorFromRef(kSecondaryHighlight, alpha);
        const Gdiplus::Pen line(highlight, 1.0f);
        graphics.DrawLine(&line, REAL(rect.left + 12), REAL(rect.top + 1), REAL(rect.right - 12),
                          REAL(rect.top + 1));
    }
    // Only the hover flag selects the brighter label colour; a button that is pressed but not
    // hovered keeps the normal text colour.
    DrawControlText(graphics, label, {12.0f, Gdiplus::FontStyleBold},
                    hover ? kHoveredButtonText : kButtonText, box);
}

// The extension returned by LowerCaseExtension must equal one of four lower-case strings; a path
// with no extension or any other extension fails, and a dropped file that fails is ignored without
// a message.
bool IsProfileSourceExtension(const CString& path)
{
    const std::string extension = LowerCaseExtension(path.Str());
    return extension == ".wav" || extension == ".flac" || extension == ".mp3" ||
           extension == ".ogg";
}

// PtInRect counts the left and top edges as inside and the right and bottom edges as outside.
bool Inside(const RECT& rect, CPoint point)
{
    return ::PtInRect(&rect, point) != FALSE;
}

} // namespace

// True when any of the eight flags is set; OnMouseLeave uses this to skip a repaint when nothing
// was lit.
bool ProfileCreatorLooks::Any() const
{
    return dropZoneHover || dropZonePressed || analyzeHover || analyzePressed || saveHover ||
           savePressed || cancelHover || cancelPressed;
}

bool ConfirmMp3ProfileSource(const CString& path)
{
    // Uses the same extension helper as the drop check, so a non-MP3 returns true without showing
    // any box.
    if (LowerCaseExtension(path.Str()) != ".mp3")
    {
        return true;
    }
    CString text;
    // Only the file-name part of the path goes into the message, through %ls.
    text.Format(L"You are about to build a reference profile from an MP3.\n\n"
                L"This is not catastrophic, but it does reduce accuracy.\n\n"
                L"MP3 compression alters and simplifies high-frequency content. If you have the "
                L"WAV or FLAC, use that instead.\n\n"
                L"If not, continue anyway with:\n%ls",
                FileNamePart(path.Str()).c_str());
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter declines; only IDYES accepts
    // the file.
    return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

CProfileCreatorViewportWnd::CProfileCreatorViewportWnd() = default;
CProfileCreatorViewportWnd::~CProfileCreatorViewportWnd() = default;

// Creates the page, enables WM_DROPFILES so OnDropFiles is reached, then creates the inspector as
// a child with a placeholder rectangle that PlaceInspector replaces. A failure at either step
// returns FALSE.
BOOL CProfileCreatorViewportWnd::Create(const RECT& rect, CWnd* parent)
{
    if (!CreateProfileGraphWindow(*this, parent, rect, kPageId,
                                  L"BrimvaleProfileCreatorViewportWnd"))
    {
        return FALSE;
    }
    ::DragAcceptFiles(m_hWnd, TRUE);
    if (!inspector.Create(CRect(0, 0, 480, 360), this, kInspectorId))
    {
        return FALSE;
    }
    // The inspector takes the page's colour, which SetBackgroundColor may have set before Create
    // ran.
    if (inspector.backgroundColor != backgroundColor)
    {
        inspector.SetBackgroundColor(backgroundColor);
    }
    // The page's own WM_SIZE came before the inspector existed.
    PlaceInspector();
    return TRUE;
}

// The page and the inspector share one background colour; the page repaints itself here.
void CProfileCreatorViewportWnd::SetBackgroundColor(COLORREF color)
{
    backgroundColor = color;
    inspector.SetBackgroundColor(color);
    Repaint();
}

// Places everything from a client rectangle. The column is a third of the width, clamped to the
// 220–320 px range. For a 900×600 client: c = 300, x0 = y0 = 18, x1 = 318, and room = 600 − 18 −
// 116 = 466, which clamps to 220, so zoneBottom = 238. That gives Analyze {26,256,310,290}, Save
// {26,302,162,336}, Cancel {174,302,310,336} and the inspector {336,18,882,582}.
ProfileCreatorLayout CProfileCreatorViewportWnd::ComputeLayout(const RECT& client)
{
    const int c = std::min(std::max(static_cast<int>(client.right - client.left) / 3, 220), 320);
    const int x0 = client.left + kMargin;
    const int y0 = client.top + kMargin;
    const int x1 = x0 + c;
    // Save and Cancel split the column inside its 8 px insets with a 12 px gap between them: each
    // is (c − 28) / 2 wide, which is 136 px for c = 300.
    const int saveRight = x0 + 8 + (c - 28) / 2;
    // On a page too short for the whole column (a small screen) the drop zone
    // gives up height so that the buttons stay whole above the bottom edge.
    const int room = static_cast<int>(client.bottom - y0) - kButtonsBelowDropZone;
    // At a height of 250 px, room = 250 − 18 − 116 = 116, so the zone is 116 px high and Cancel's
    // bottom sits at 232, exactly one margin above the edge. The clamp never lets the zone fall
    // below 88 px.
    const int zoneBottom = y0 + std::clamp(room, kLeastDropZoneHeight, kDropZoneHeight);
    // Aggregate initialisation by position: the order must match the field order of
    // ProfileCreatorLayout (panel, inspector, dropZone, analyze, save, cancel), or the rectangles
    // would be silently swapped.
    return {
        {x0, y0, x1, client.bottom - kMargin},
        {x1 + kMargin, y0, client.right - kMargin, client.bottom - kMargin},
        {x0, y0, x1, zoneBottom},
        {x0 + 8, zoneBottom + 18, x1 - 8, zoneBottom + 52},
        {x0 + 8, zoneBottom + 64, saveRight, zoneBottom + 98},
        {saveRight + 12, zoneBottom + 64, x1 - 8, zoneBottom + 98},
    };
}

// Copies everything a paint needs into a State value, so the static Draw depends on nothing but
// its argument; size is the current client size.
CProfileCreatorViewportWnd::State CProfileCreatorViewportWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.backgroundColor = backgroundColor;
    state.targetPath = targetPath;
    state.analyzed = analyzed;
    state.looks = looks;
    return state;
}

void CProfileCreatorViewportWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    // An empty or negative size returns without even clearing the background.
    if (state.size.cx <= 0 || state.size.cy <= 0)
    {
        return;
    }
    graphics.Clear(Opaque(state.backgroundColor));
    // The layout is built from an origin-based rectangle because graphics draws in client
    // coordinates.
    const ProfileCreatorLayout layout = ComputeLayout(RECT{0, 0, state.size.cx, state.size.cy});

    // The title sits 2 px above the panel's top, inside the 34 px strip that DrawDropZone leaves
    // above the box.
    DrawControlTextAt(graphics, L"Create Profile", {18.0f, Gdiplus::FontStyleBold}, kTitleText,
                      Gdiplus::PointF(REAL(layout.panel.left), REAL(layout.panel.top - 2)));

    const RECT& zone = layout.dropZone;
    DrawDropZone(graphics, zone, state.looks.dropZoneHover, state.looks.dropZonePressed);
    // The text is inset 18 px on each side, starts 52 px below the zone's top (18 px inside the
    // box) and ends 18 px above its bottom; a 220 px zone gives a 150 px-high text box.
    const Gdiplus::RectF textBox(REAL(zone.left + 18), REAL(zone.top + 52),
                                 REAL(zone.right - zone.left - 36),
                                 REAL(zone.bottom - zone.top - 70));
    // Once a target is chosen its full path replaces the invitation.
    DrawControlText(graphics,
                    state.targetPath.IsEmpty() ? kInvitation : state.targetPath.GetString(),
                    {11.0f}, kZoneText, textBox);

    // The buttons are drawn under the same conditions HitsAt uses, so a hidden button is never
    // clickable.
    if (!state.targetPath.IsEmpty())
    {
        DrawCreatorButton(graphics, layout.analyzeButton, L"Analyze", ButtonStyle::Primary,
                          state.looks.analyzeHover, state.looks.analyzePressed);
    }
    if (state.analyzed)
    {
        DrawCreatorButton(graphics, layout.saveButton, L"Save Profile", ButtonStyle::Primary,
                          state.looks.saveHover, state.looks.savePressed);
        DrawCreatorButton(graphics, layout.cancelButton, L"Cancel", ButtonStyle::Secondary,
                          state.looks.cancelHover, state.looks.cancelPressed);
    }
}

void CProfileCreatorViewportWnd::OnPaint()
{
    PaintGraph(*this);
}

// The inspector follows the layout on every resize.
void CProfileCreatorViewportWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    PlaceInspector();
}

// Recomputes the layout from the current client rectangle. The drop-zone hit covers the whole zone
// rectangle, including the title strip above the dashed box.
CProfileCreatorViewportWnd::Hits CProfileCreatorViewportWnd::HitsAt(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    const ProfileCreatorLayout layout = ComputeLayout(client);
    Hits hits;
    hits.dropZone = Inside(layout.dropZone, point);
    hits.analyze = !targetPath.IsEmpty() && Inside(layout.analyzeButton, point);
    hits.save = analyzed && Inside(layout.saveButton, point);
    hits.cancel = analyzed && Inside(layout.cancelButton, point);
    return hits;
}

void CProfileCreatorViewportWnd::OnMouseMove(UINT flags, CPoint point)
{
    const Hits hits = HitsAt(point);
    // Only hover flags are compared, so moving the mouse repaints only when the set of hovered
    // areas changes.
    const bool changed = hits.dropZone != looks.dropZoneHover ||
                         hits.analyze != looks.analyzeHover || hits.save != looks.saveHover ||
                         hits.cancel != looks.cancelHover;
    looks.dropZoneHover = hits.dropZone;
    looks.analyzeHover = hits.analyze;
    looks.saveHover = hits.save;
    looks.cancelHover = hits.cancel;
    if (changed)
    {
        Repaint();
    }
    // TrackMouseEvent asks for a single WM_MOUSELEAVE. OnMouseLeave clears trackingMouse so the
    // next move asks again, and a failed request leaves the flag false so the following move
    // retries.
    if (!trackingMouse)
    {
        TRACKMOUSEEVENT request{};
        request.cbSize = sizeof(request);
        request.dwFlags = TME_LEAVE;
        request.hwndTrack = m_hWnd;
        trackingMouse = ::TrackMouseEvent(&request) != FALSE;
    }
    CWnd::OnMouseMove(flags, point);
}

// Pressed flags are ORed with any already set. Capture is taken only when a live area was hit, so
// the button-up still reaches this window if it is released outside.
void CProfileCreatorViewportWnd::OnLButtonDown(UINT flags, CPoint point)
{
    const Hits hits = HitsAt(point);
    looks.dropZonePressed = looks.dropZonePressed || hits.dropZone;
    looks.analyzePressed = looks.analyzePressed || hits.analyze;
    looks.savePressed = looks.savePressed || hits.save;
    looks.cancelPressed = looks.cancelPressed || hits.cancel;
    if (hits.dropZone || hits.analyze || hits.save || hits.cancel)
    {
        SetCapture();
        Repaint();
    }
    CWnd::OnLButtonDown(flags, point);
}

void CProfileCreatorViewportWnd::OnLButtonUp(UINT flags, CPoint point)
{
    // The pressed flags are copied and then all cleared, and capture is released, before any
    // action runs; the file dialog, the MP3 box or the parent's handling may run a modal loop or
    // destroy the page.
    const Hits pressed{looks.dropZonePressed, looks.analyzePressed, looks.savePressed,
                       looks.cancelPressed};
    looks.dropZonePressed = looks.analyzePressed = looks.savePressed = looks.cancelPressed = false;
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    // An action fires only when the same area was both pressed and now released; releasing over
    // another area or over nothing fires none. The else-if chain runs at most one action.
    const Hits released = HitsAt(point);
    bool survived = true;
    if (pressed.dropZone && released.dropZone)
    {
        survived = BrowseTargetAudio();
    }
    else if (pressed.analyze && released.analyze)
    {
        survived = SendAction(kProfileCreatorAnalyze);
    }
    else if (pressed.save && released.save)
    {
        // The page leaves the Analysed state and empties the inspector before the parent hears
        // Save or Cancel, so the parent works from a page already back in the Target chosen state.
        LeaveAnalysed();
        survived = SendAction(kProfileCreatorSave);
    }
    else if (pressed.cancel && released.cancel)
    {
        LeaveAnalysed();
        survived = SendAction(kProfileCreatorCancel);
    }
    // When the page was destroyed, no member is touched and the base handler is not called.
    if (!survived)
    {
        return;
    }
    Repaint();
    CWnd::OnLButtonUp(flags, point);
}

BOOL CProfileCreatorViewportWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // The cursor position is read and converted to client coordinates because OnSetCursor receives
    // no point; the hand cursor appears over any live area.
    POINT point{};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    const Hits hits = HitsAt(point);
    if (hits.dropZone || hits.analyze || hits.save || hits.cancel)
    {
        ShowStandardCursor(IDC_HAND);
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

// Clears every hover and pressed flag along with the capture, so a button-up arriving later finds
// nothing pressed and fires no action.
void CProfileCreatorViewportWnd::OnMouseLeave()
{
    const bool wasShown = looks.Any();
    trackingMouse = false;
    looks = {};
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    if (wasShown)
    {
        Repaint();
    }
}

void CProfileCreatorViewportWnd::OnDropFiles(HDROP drop)
{
    // The first file only, asked for its length first: a path is never cut
    // (a cut path would be ignored or taken for another file).
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    CString path;
    if (length > 0)
    {
        // One extra element holds the terminator that DragQueryFileW writes.
        std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
        const UINT copied = ::DragQueryFileW(drop, 0, buffer.data(), length + 1);
        // The length is bounded by both the reported length and the copied count.
        path = CString(std::wstring(buffer.data(), std::min(copied, length)));
    }
    ::DragFinish(drop);
    // The checks run in order (non-empty, extension, MP3 confirmation), so the MP3 question is
    // asked only for a file with an accepted extension.
    if (!path.IsEmpty() && IsProfileSourceExtension(path) && ConfirmMp3ProfileSource(path))
    {
        AcceptTarget(path);
    }
}

// watch is checked after each modal step (the file dialog and the MP3 box), and members are
// touched only while it reports that the page survived.
bool CProfileCreatorViewportWnd::BrowseTargetAudio()
{
    const WindowWatch watch(*this);
    // An Open dialog that appends "wav" when no extension is typed and requires the chosen file to
    // exist.
    CFileDialog dialog(TRUE, L"wav", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kAudioFilter,
                       this, 0, TRUE);
    dialog.m_ofn.lpstrTitle = L"Select Target Audio";
    // A modal loop runs every other message, so the page may be gone after one.
    if (dialog.DoModal() == IDOK && watch.Survived())
    {
        const CString path = dialog.GetPathName();
        if (ConfirmMp3ProfileSource(path) && watch.Survived())
        {
            AcceptTarget(path);
        }
    }
    return watch.Survived();
}

// A new target always resets analyzed, so Analyze shows and Save Profile and Cancel hide. The
// inspector is cleared only when its window exists.
void CProfileCreatorViewportWnd::AcceptTarget(const CString& path)
{
    targetPath = path;
    analyzed = false;
    if (::IsWindow(inspector.GetSafeHwnd()))
    {
        inspector.ClearProfile();
    }
    Repaint();
}

void CProfileCreatorViewportWnd::LeaveAnalysed()
{
    inspector.ClearProfile();
    analyzed = false;
    Repaint();
}

// The record lives on this stack frame, so its address is valid only for the duration of this
// call.
bool CProfileCreatorViewportWnd::SendAction(int action)
{
    ProfileCreatorActionRecord record;
    record.action = action;
    return TellParentOf(*this, WMU_PROFILE_CREATOR_ACTION, reinterpret_cast<WPARAM>(m_hWnd),
                        reinterpret_cast<LPARAM>(&record));
}

// Does nothing until both windows exist, which is why Create calls it again once the inspector has
// been made.
void CProfileCreatorViewportWnd::PlaceInspector()
{
    if (!::IsWindow(inspector.GetSafeHwnd()) || !::IsWindow(m_hWnd))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    const RECT place = ComputeLayout(client).inspector;
    inspector.MoveWindow(&place, TRUE);
}

void CProfileCreatorViewportWnd::Repaint()
{
    RepaintGraph(*this);
}
