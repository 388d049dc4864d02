// EDIT: single-line (scrolls sideways with the caret) and multi-line (wraps at
// words, scrolls vertically) text fields with caret, selection, keyboard
// editing and the clipboard.

#include "platform/stdctrl/control_theme.h"
#include "platform/stdctrl/edit_text_model.h"
#include "platform/stdctrl/standard_controls.h"
#include "platform/ui_base/palette.h"
#include "platform/win32/backend_bridge.h"
#include "platform/win32/backend_seam.h"
#include "platform/win32/control_messages.h"
#include "platform/win32/control_styles.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window_system.h"

#include <algorithm>
#include <vector>

namespace brvl::win32
{

namespace
{

constexpr int kPadding = 3;        // between the field's edge and the text
constexpr int kScrollBarWidth = 8; // the drawn vertical scroll bar
constexpr int kWheelLines = 3;     // lines per wheel notch

// One drawn row of text. The rows made by wrapping a single line follow one another, so each row's
// start equals the previous row's end.
struct VisualLine
{
    size_t start = 0;
    size_t end = 0; // excludes a line break
};

// Per-field state in Edits(). Positions in `model` are in its inner text, and the EM_ messages
// convert them with ToOuter and ToInner.
struct EditState
{
    EditTextModel model;
    HFONT font = nullptr;
    int scrollX = 0;      // single-line: pixels hidden on the left
    size_t firstLine = 0; // multi-line: first visual line shown
    // True from a button press until release or capture loss; mouse moves extend the selection
    // only while it holds.
    bool selecting = false;
};

// Per-window state. WM_SIZE uses Find, which may return null; the other handlers call Of.
ControlStateTable<EditState>& Edits()
{
    static ControlStateTable<EditState> table;
    return table;
}

// A memory DC with the field's font, for measuring text.
class Measurer
{
public:
    // The field's font, or the dialog font through ControlFont, is selected into a DC of its own,
    // so measuring never touches a paint DC's state.
    explicit Measurer(HFONT font) : m_dc(CreateCompatibleDC(nullptr))
    {
        if (m_dc != nullptr)
        {
            m_previous = SelectObject(m_dc, theme::ControlFont(font));
        }
    }
    // Puts back the previous object before deleting the DC.
    ~Measurer()
    {
        if (m_dc != nullptr)
        {
            SelectObject(m_dc, m_previous);
            DeleteDC(m_dc);
        }
    }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;

    // Pixel width of text[from, to). An empty or reversed range, or a missing DC, gives 0.
    int Width(const std::wstring& text, size_t from, size_t to) const
    {
        if (m_dc == nullptr || to <= from)
        {
            return 0;
        }
        SIZE size{};
        GetTextExtentPoint32W(m_dc, text.c_str() + from, static_cast<int>(to - from), &size);
        return size.cx;
    }
    // At least 1, because VisibleLineCount and HitPosition divide by it.
    int LineHeight() const
    {
        SIZE size{};
        if (m_dc != nullptr)
        {
            GetTextExtentPoint32W(m_dc, L"Ag", 2, &size);
        }
        return std::max<int>(size.cy, 1);
    }

private:
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

DWORD StyleOf(HWND hwnd)
{
    return GetWindowStyle(hwnd);
}

bool IsReadOnly(HWND hwnd)
{
    return (StyleOf(hwnd) & ES_READONLY) != 0;
}

// The text area inside the padding. Only multi-line fields have vertical padding, because
// PaintEdit centres single-line text in the whole client height.
RECT TextArea(HWND hwnd, const EditState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT area{client.left + kPadding, client.top + (s.model.MultiLine() ? kPadding : 0),
              client.right - kPadding, client.bottom - (s.model.MultiLine() ? kPadding : 0)};
    // Space for the drawn scroll bar is taken out of the width that text wraps to.
    if (s.model.MultiLine() && (StyleOf(hwnd) & WS_VSCROLL) != 0)
    {
        area.right -= kScrollBarWidth;
    }
    // A width of at least 1 px keeps the wrapping loop's limits positive on very narrow fields.
    area.right = std::max(area.right, area.left + 1);
    return area;
}

// Wraps each line at the last blank that fits (or mid-word when none does).
std::vector<VisualLine> LayoutLines(HWND hwnd, const EditState& s, const Measurer& m)
{
    const std::wstring& text = s.model.Inner();
    std::vector<VisualLine> lines;
    // A single-line field is one row holding the whole text, however wide it is; scrollX handles
    // what does not fit.
    if (!s.model.MultiLine())
    {
        lines.push_back({0, text.size()});
        return lines;
    }
    const RECT area = TextArea(hwnd, s);
    const int width = area.right - area.left;
    size_t lineStart = 0;
    while (true)
    {
        // Each pass handles one hard line, up to the next '\n' or the end. Empty text, or an empty
        // line after '\n', still gives one empty row, because 0 <= width.
        const size_t lineEnd = std::min(text.find(L'\n', lineStart), text.size());
        size_t pos = lineStart;
        do
        {
            // Every character is at least a pixel wide (a zero-width run only
            // wraps early), so a row never holds more than `width` of them:
            // measuring only that far keeps a long pasted paragraph from
            // costing its whole length for every row.
            const size_t reach = std::min(lineEnd, pos + static_cast<size_t>(width) + 1);
            if (reach == lineEnd && m.Width(text, pos, lineEnd) <= width)
            {
                lines.push_back({pos, lineEnd});
                break;
            }
            // Largest end that fits, by bisection; at least one character.
            size_t lo = pos + 1;
            // Bisection keeps Width(pos, lo) <= width, or keeps lo at pos + 1, which forces at
            // least one character onto the row. Example: with 10 px characters and width 100, lo
            // ends at pos + 10.
            size_t hi = reach;
            while (lo < hi)
            {
                const size_t mid = (lo + hi + 1) / 2;
                if (m.Width(text, pos, mid) <= width)
                {
                    lo = mid;
                }
                else
                {
                    hi = mid - 1;
                }
            }
            // The row is cut after the last space before lo, so the space stays at the row's end.
            // Example: for "aaaa bbbbbbb" with lo = pos + 10, the cut is at pos + 5 and the next
            // row starts at "b". With no space, the cut stays at lo, mid-word.
            size_t cut = lo;
            for (size_t k = lo; k > pos; --k)
            {
                if (text[k - 1] == L' ')
                {
                    cut = k;
                    break;
                }
            }
            lines.push_back({pos, cut});
            pos = cut;
        } while (pos < lineEnd);
        // Stops after the last line; a trailing '\n' has already added an empty final row.
        if (lineEnd >= text.size())
        {
            break;
        }
        lineStart = lineEnd + 1;
    }
    return lines;
}

// A position at the end of a wrapped row belongs to the next row, so a caret after a wrap shows at
// the start of the next row. At the end of a row closed by '\n', or at the very end, it stays on
// that row. Example: rows {0,5},{5,12} put 5 on row 1; rows {0,4},{5,9} put 4 on row 0.
size_t LineOf(const std::vector<VisualLine>& lines, size_t position)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const bool wrappedEnd = i + 1 < lines.size() && lines[i + 1].start == lines[i].end;
        if (position >= lines[i].start &&
            (position < lines[i].end || (position == lines[i].end && !wrappedEnd)))
        {
            return i;
        }
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

// Whole rows only, and at least one. Example: 100 px of height with 16 px rows gives 6.
size_t VisibleLineCount(HWND hwnd, const EditState& s, const Measurer& m)
{
    const RECT area = TextArea(hwnd, s);
    return std::max<size_t>(1, static_cast<size_t>((area.bottom - area.top) / m.LineHeight()));
}

// The position in `line` nearest to x (pixels from the line's start).
size_t PositionAtX(const EditState& s, const Measurer& m, const VisualLine& line, int x)
{
    // The width grows with the end, so bisect for the last end left of x and
    // take it or the next one: a few measurements even on a pasted line of
    // thousands of characters, where measuring every end would hang the field.
    const std::wstring& text = s.model.Inner();
    size_t lo = line.start; // Width(lo) <= x, or lo is the line's start
    size_t hi = line.end;
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (m.Width(text, line.start, mid) <= x)
        {
            lo = mid;
        }
        else
        {
            hi = mid - 1;
        }
    }
    // Takes whichever of lo and lo + 1 is nearer to x. Example with 10 px characters: x = 23 gives
    // start + 2, with distance 3 against 7, and x = 27 gives start + 3. A negative x leaves lo at
    // the start.
    if (lo < line.end && std::abs(m.Width(text, line.start, lo + 1) - x) <
                             std::abs(m.Width(text, line.start, lo) - x))
    {
        return lo + 1;
    }
    return lo;
}

void EnsureCaretVisible(HWND hwnd, EditState& s)
{
    const Measurer m(s.font);
    const RECT area = TextArea(hwnd, s);
    if (!s.model.MultiLine())
    {
        const int caretX = m.Width(s.model.Inner(), 0, s.model.Caret());
        const int width = area.right - area.left;
        // Scrolls just far enough to keep the caret pixel within the visible width. Example: width
        // 100 with caretX 250 and scrollX 0 gives scrollX 151, so the caret is drawn at 99.
        if (caretX - s.scrollX > width - 1)
        {
            s.scrollX = caretX - width + 1;
        }
        if (caretX < s.scrollX)
        {
            s.scrollX = caretX;
        }
        const int full = m.Width(s.model.Inner(), 0, s.model.Inner().size());
        // The clamp keeps blank space from showing after the end of the text, and keeps scrollX
        // from going below 0.
        s.scrollX = std::clamp(s.scrollX, 0, std::max(0, full - width + 1));
        return;
    }
    const std::vector<VisualLine> lines = LayoutLines(hwnd, s, m);
    const size_t line = LineOf(lines, s.model.Caret());
    const size_t visible = VisibleLineCount(hwnd, s, m);
    // Scrolls just far enough to bring the caret's row into view, either at the top or as the last
    // visible row.
    if (line < s.firstLine)
    {
        s.firstLine = line;
    }
    else if (line >= s.firstLine + visible)
    {
        s.firstLine = line + 1 - visible;
    }
    // The first row is limited so that the last page stays full once the text is taller than the
    // field.
    s.firstLine = std::min(s.firstLine, lines.size() > visible ? lines.size() - visible : 0);
}

size_t HitPosition(HWND hwnd, EditState& s, POINT pt)
{
    const Measurer m(s.font);
    const RECT area = TextArea(hwnd, s);
    const std::vector<VisualLine> lines = LayoutLines(hwnd, s, m);
    if (!s.model.MultiLine())
    {
        // Single-line hits add the horizontal scroll; multi-line fields never scroll sideways.
        return PositionAtX(s, m, lines[0], pt.x - area.left + s.scrollX);
    }
    // Rows above the text count negative, so a drag upwards reaches the line before.
    const int offset = pt.y - area.top;
    const int height = m.LineHeight();
    // Division that rounds down for negatives: with 16 px rows, offset -1 gives row -1, not 0. The
    // row index is then clamped to the existing rows.
    const int row = offset >= 0 ? offset / height : -((-offset + height - 1) / height);
    const long long index = static_cast<long long>(s.firstLine) + row;
    const size_t line = static_cast<size_t>(
        std::clamp<long long>(index, 0, static_cast<long long>(lines.size()) - 1));
    return PositionAtX(s, m, lines[line], pt.x - area.left);
}

void Changed(HWND hwnd, EditState& s)
{
    // The window's own text follows the field so that every text query agrees.
    const std::wstring text = s.model.Text();
    // Goes through DefWindowProcW, not SendMessage, so it does not re-enter this field's
    // WM_SETTEXT, which would reset the text and scrolling.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    EnsureCaretVisible(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// For changes made through the field. Only these, single-line WM_SETTEXT and EM_REPLACESEL send
// EN_CHANGE.
void UserEdited(HWND hwnd, EditState& s)
{
    Changed(hwnd, s);
    NotifyParent(hwnd, EN_CHANGE);
}

// Caret or selection moves leave the text alone, so the window text is not synced.
void SelectionMoved(HWND hwnd, EditState& s)
{
    EnsureCaretVisible(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Without a selection, the clipboard is left as it was.
void Copy(const EditState& s)
{
    if (s.model.HasSelection())
    {
        backend::CurrentBackend().SetClipboardText(s.model.SelectedText());
    }
}

// A read-only field neither cuts nor copies on Cut.
void Cut(HWND hwnd, EditState& s)
{
    if (!IsReadOnly(hwnd) && s.model.HasSelection())
    {
        Copy(s);
        s.model.ReplaceSelection(L"");
        UserEdited(hwnd, s);
    }
}

void Paste(HWND hwnd, EditState& s)
{
    if (IsReadOnly(hwnd))
    {
        return;
    }
    // Nothing on the clipboard pastes nothing: the selection stays.
    const std::wstring text = backend::CurrentBackend().ClipboardText();
    // The field updates and notifies only when ReplaceSelection returns true.
    if (!text.empty() && s.model.ReplaceSelection(text))
    {
        UserEdited(hwnd, s);
    }
}

// Keeps the caret's pixel x from its current row and moves it to the nearest position on the
// target row. The target is clamped, so Up on the first row stays on that row.
void MoveVertically(HWND hwnd, EditState& s, int lines, bool extend)
{
    const Measurer m(s.font);
    const std::vector<VisualLine> layout = LayoutLines(hwnd, s, m);
    const size_t current = LineOf(layout, s.model.Caret());
    const int x = m.Width(s.model.Inner(), layout[current].start, s.model.Caret());
    const long long target = std::clamp<long long>(static_cast<long long>(current) + lines, 0,
                                                   static_cast<long long>(layout.size()) - 1);
    s.model.MoveCaret(PositionAtX(s, m, layout[static_cast<size_t>(target)], x), extend);
}

void LineBoundary(HWND hwnd, EditState& s, bool toEnd, bool extend)
{
    const Measurer m(s.font);
    const std::vector<VisualLine> layout = LayoutLines(hwnd, s, m);
    const VisualLine& line = layout[LineOf(layout, s.model.Caret())];
    s.model.MoveCaret(toEnd ? line.end : line.start, extend);
}

// Modifiers come from the window system's state, not from the message.
void KeyDown(HWND hwnd, EditState& s, UINT key)
{
    const UINT modifiers = WindowSystem::Instance().keyModifiers;
    const bool shift = (modifiers & MK_SHIFT) != 0;
    const bool control = (modifiers & MK_CONTROL) != 0;
    const bool readOnly = IsReadOnly(hwnd);
    EditTextModel& model = s.model;
    switch (key)
    {
    case VK_LEFT:
    case VK_RIGHT:
    {
        const bool left = key == VK_LEFT;
        // Left or Right without modifiers collapses a selection to its left or right edge instead
        // of moving the caret.
        if (model.HasSelection() && !shift && !control)
        {
            model.MoveCaret(left ? model.SelectionStart() : model.SelectionEnd(), false);
        }
        else if (control)
        {
            model.MoveCaret(left ? model.WordLeft(model.Caret()) : model.WordRight(model.Caret()),
                            shift);
        }
        else
        {
            const size_t caret = model.Caret();
            model.MoveCaret(left ? (caret > 0 ? caret - 1 : 0) : caret + 1, shift);
        }
        SelectionMoved(hwnd, s);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        if (model.MultiLine())
        {
            MoveVertically(hwnd, s, key == VK_UP ? -1 : 1, shift);
            SelectionMoved(hwnd, s);
        }
        else
        {
            // A single-line field treats Up and Down as Left and Right; the modifiers still held
            // apply again in the recursive call.
            KeyDown(hwnd, s, key == VK_UP ? VK_LEFT : VK_RIGHT);
        }
        return;
    case VK_PRIOR:
    case VK_NEXT:
        if (model.MultiLine())
        {
            const Measurer m(s.font);
            const int page = static_cast<int>(VisibleLineCount(hwnd, s, m));
            // Page Up and Page Down move by the number of whole rows visible.
            MoveVertically(hwnd, s, key == VK_PRIOR ? -page : page, shift);
            SelectionMoved(hwnd, s);
        }
        return;
    case VK_HOME:
    case VK_END:
        if (control)
        {
            // Ctrl+Home and Ctrl+End go to the text's start and end. Plain Home and End go to the
            // current visual row's bounds.
            model.MoveCaret(key == VK_HOME ? 0 : model.Inner().size(), shift);
        }
        else
        {
            LineBoundary(hwnd, s, key == VK_END, shift);
        }
        SelectionMoved(hwnd, s);
        return;
    case VK_BACK:
        if (!readOnly && model.DeleteBackward())
        {
            UserEdited(hwnd, s);
        }
        return;
    case VK_DELETE:
        if (shift)
        {
            // Shift+Delete cuts whether or not the field is read-only; Cut itself checks.
            Cut(hwnd, s); // Shift+Delete
            return;
        }
        if (!readOnly && model.DeleteForward())
        {
            UserEdited(hwnd, s);
        }
        return;
    case VK_INSERT:
        if (control)
        {
            Copy(s);
        }
        else if (shift)
        {
            Paste(hwnd, s);
        }
        return;
    case VK_RETURN:
        // Enter inserts a line break only in multi-line, want-return, writable fields. The same
        // style test makes WM_GETDLGCODE claim Enter, so the dialog passes it here instead of
        // pressing the default button.
        if (model.MultiLine() && (StyleOf(hwnd) & ES_WANTRETURN) != 0 && !readOnly &&
            model.ReplaceSelection(L"\n"))
        {
            UserEdited(hwnd, s);
        }
        return;
    default:
        break;
    }
    // Clipboard and select-all with Ctrl.
    if (!control)
    {
        return;
    }
    // The virtual-key codes of letters are their uppercase characters. WM_CHAR drops the
    // Ctrl+letter character, so a shortcut never also types.
    switch (key)
    {
    case 'A':
        model.SelectAll();
        SelectionMoved(hwnd, s);
        break;
    case 'C':
        Copy(s);
        break;
    case 'X':
        Cut(hwnd, s);
        break;
    case 'V':
        Paste(hwnd, s);
        break;
    default:
        break;
    }
}

// Fills the track, then draws a thumb only when some rows are hidden.
void PaintScrollBar(HDC dc, const RECT& client, size_t first, size_t visible, size_t total)
{
    const RECT track{client.right - kScrollBarWidth, client.top, client.right, client.bottom};
    theme::FillSolid(dc, track, palette::kFace);
    if (total <= visible)
    {
        return;
    }
    const int height = track.bottom - track.top;
    // The thumb is sized to the visible share, with at least 8 px. Example: height 120 with 6 of
    // 24 rows visible gives a 30 px thumb, and first = 9 puts its top at (90 * 9) / 18 = 45.
    const int thumb = std::max(8, static_cast<int>(height * visible / total));
    const int top = static_cast<int>((height - thumb) * first / (total - visible));
    const RECT r{track.left + 2, track.top + top, track.right - 2, track.top + top + thumb};
    theme::FillSolid(dc, r, palette::kBorder);
}

void PaintEdit(HWND hwnd)
{
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    if (dc != nullptr)
    {
        EditState& s = Edits().Of(hwnd);
        RECT client{};
        GetClientRect(hwnd, &client);
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        const bool focused = GetFocus() == hwnd;
        // Disabled and read-only fields get the panel colour; writable ones get the field colour.
        theme::FillSolid(dc, client,
                         !enabled || IsReadOnly(hwnd) ? palette::kPanel : palette::kField);
        const Measurer m(s.font);
        const RECT area = TextArea(hwnd, s);
        const std::vector<VisualLine> lines = LayoutLines(hwnd, s, m);
        const int lineHeight = m.LineHeight();
        const std::wstring& text = s.model.Inner();
        const size_t selStart = s.model.SelectionStart();
        const size_t selEnd = s.model.SelectionEnd();
        const HGDIOBJ previousFont = SelectObject(dc, theme::ControlFont(s.font));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, enabled ? palette::kText : palette::kDimText);
        // Single-line text is shifted left by the scroll and centred vertically. Multi-line text
        // starts at the top of the text area, from firstLine.
        const int originX = area.left - (s.model.MultiLine() ? 0 : s.scrollX);
        const int firstTop = s.model.MultiLine()
                                 ? area.top
                                 : client.top + (client.bottom - client.top - lineHeight) / 2;
        const size_t first = s.model.MultiLine() ? s.firstLine : 0;
        for (size_t i = first; i < lines.size(); ++i)
        {
            const int top = firstTop + static_cast<int>(i - first) * lineHeight;
            if (top >= client.bottom)
            {
                break;
            }
            const VisualLine& line = lines[i];
            // The selection band is drawn only while the field has focus, on each row that the
            // selection overlaps.
            if (focused && selEnd > selStart && selStart <= line.end && selEnd >= line.start)
            {
                const size_t a = std::max(selStart, line.start);
                const size_t b = std::min(selEnd, line.end);
                // When the selection goes past a row's end and more text follows, 4 px are added,
                // so a selected break or wrap point can be seen.
                const bool takesBreak = selEnd > line.end && line.end < text.size();
                const RECT band{originX + m.Width(text, line.start, a), top,
                                originX + m.Width(text, line.start, b) + (takesBreak ? 4 : 0),
                                top + lineHeight};
                theme::FillSolid(dc, band, palette::kSelection);
            }
            // The far right edge and DT_NOCLIP keep DrawText from cutting a long row.
            RECT r{originX, top, std::max<LONG>(area.right, originX + 32767), top + lineHeight};
            DrawTextW(dc, text.c_str() + line.start, static_cast<int>(line.end - line.start), &r,
                      DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        }
        if (focused)
        {
            const size_t caretLine = LineOf(lines, s.model.Caret());
            // A 1 px caret is drawn only while focused and only for a row at or below the first
            // row shown.
            if (caretLine >= first)
            {
                const int x = originX + m.Width(text, lines[caretLine].start, s.model.Caret());
                const int top = firstTop + static_cast<int>(caretLine - first) * lineHeight;
                theme::FillSolid(dc, RECT{x, top, x + 1, top + lineHeight}, palette::kText);
            }
        }
        // The font is put back before the scroll bar, which draws only fills.
        SelectObject(dc, previousFont);
        if (s.model.MultiLine() && (StyleOf(hwnd) & WS_VSCROLL) != 0)
        {
            PaintScrollBar(dc, client, first, VisibleLineCount(hwnd, s, m), lines.size());
        }
    }
    // EndPaint is called even when BeginPaint returned no DC.
    EndPaint(hwnd, &ps);
}

} // namespace

// Window procedure for the edit class. Messages not handled here go to DefControlProc with this
// field's state table and painter.
LRESULT EditWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_CREATE:
    {
        EditState& s = Edits().Of(hwnd);
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Whether the model is multi-line is fixed at creation from ES_MULTILINE.
        s.model = EditTextModel((StyleOf(hwnd) & ES_MULTILINE) != 0);
        s.model.SetText(cs != nullptr && cs->lpszName != nullptr ? cs->lpszName : L"");
        // Syncs the window text with the model as it stands after creation, and sets the initial
        // scroll.
        Changed(hwnd, s);
        return 0;
    }
    case WM_SIZE:
        if (EditState* s = Edits().Find(hwnd))
        {
            // Resizing changes the width that rows wrap to, so the scroll is fitted to the caret
            // again.
            EnsureCaretVisible(hwnd, *s);
        }
        return 0;
    case WM_SETTEXT:
    {
        EditState& s = Edits().Of(hwnd);
        s.model.SetText(lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"");
        // New text always starts scrolled to the top left.
        s.scrollX = 0;
        s.firstLine = 0;
        Changed(hwnd, s);
        // As Windows: a single-line field reports a programmatic change, a
        // multi-line one does not.
        if (!s.model.MultiLine())
        {
            NotifyParent(hwnd, EN_CHANGE);
        }
        return TRUE;
    }
    case WM_GETDLGCODE:
    {
        // WANTARROWS keeps the arrows out of the dialog's group navigation. HASSETSEL makes
        // SetDialogFocus select all text. Tab is not claimed, so it still moves focus.
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const auto* asked = reinterpret_cast<const MSG*>(lParam);
        // Enter is claimed only for the keystroke asked about, and only in multi-line, want-return
        // fields.
        if (asked != nullptr && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN &&
            (StyleOf(hwnd) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
        {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    // Focus and enabled state decide the caret, the selection band and the colours, so all of them
    // are redrawn.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, Edits().Of(hwnd), static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
    {
        const auto ch = static_cast<wchar_t>(wParam);
        const UINT modifiers = WindowSystem::Instance().keyModifiers;
        // Ctrl together with Alt still types, so characters entered with that combination arrive.
        // Characters below 0x20, such as Backspace, Tab and Enter, are handled by KeyDown.
        const bool controlOnly = (modifiers & MK_CONTROL) != 0 && (modifiers & kModifierAlt) == 0;
        // Control keys are handled as keys; a character typed with Ctrl is a shortcut.
        if (ch < 0x20 || ch == 0x7F || controlOnly || IsReadOnly(hwnd))
        {
            return 0;
        }
        EditState& s = Edits().Of(hwnd);
        const wchar_t typed[2] = {ch, 0};
        if (s.model.ReplaceSelection(typed))
        {
            UserEdited(hwnd, s);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        // Focus handlers may destroy the window, so it is checked before its state is used.
        SetFocus(hwnd);
        if (!IsWindow(hwnd))
        {
            return 0;
        }
        EditState& s = Edits().Of(hwnd);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Shift-click extends the existing selection. Capture lets a drag continue outside the
        // field.
        s.model.MoveCaret(HitPosition(hwnd, s, pt), (wParam & MK_SHIFT) != 0);
        s.selecting = true;
        SetCapture(hwnd);
        SelectionMoved(hwnd, s);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
    {
        EditState& s = Edits().Of(hwnd);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const size_t at = HitPosition(hwnd, s, pt);
        // Selects the word around the hit position, from WordLeft to WordRight.
        const size_t end = s.model.WordRight(at);
        s.model.Select(s.model.WordLeft(std::min(end, at + 1)), end);
        SelectionMoved(hwnd, s);
        return 0;
    }
    case WM_MOUSEMOVE:
    {
        EditState& s = Edits().Of(hwnd);
        // Extends the selection only during a drag that still holds capture.
        if (s.selecting && GetCapture() == hwnd)
        {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            s.model.MoveCaret(HitPosition(hwnd, s, pt), true);
            SelectionMoved(hwnd, s);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        Edits().Of(hwnd).selecting = false;
        if (GetCapture() == hwnd)
        {
            ReleaseCapture();
        }
        return 0;
    // Losing capture in any way ends the drag.
    case WM_CAPTURECHANGED:
        Edits().Of(hwnd).selecting = false;
        return 0;
    case WM_MOUSEWHEEL:
    {
        EditState& s = Edits().Of(hwnd);
        // Single-line fields do not scroll on the wheel.
        if (!s.model.MultiLine())
        {
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        const Measurer m(s.font);
        const size_t total = LayoutLines(hwnd, s, m).size();
        const size_t visible = VisibleLineCount(hwnd, s, m);
        // Three rows per notch in the wheel's direction, whatever the delta's size. The caret does
        // not move, and the first row is clamped so the last page stays full.
        const long long step = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -kWheelLines : kWheelLines;
        const long long maxFirst = total > visible ? static_cast<long long>(total - visible) : 0;
        s.firstLine = static_cast<size_t>(
            std::clamp<long long>(static_cast<long long>(s.firstLine) + step, 0, maxFirst));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case EM_GETSEL:
    {
        const EditState& s = Edits().Of(hwnd);
        // Positions are reported in outer text. A non-null wParam or lParam receives the full
        // start or end.
        const auto start = static_cast<DWORD>(s.model.ToOuter(s.model.SelectionStart()));
        const auto end = static_cast<DWORD>(s.model.ToOuter(s.model.SelectionEnd()));
        if (wParam != 0)
        {
            *reinterpret_cast<DWORD*>(wParam) = start;
        }
        if (lParam != 0)
        {
            *reinterpret_cast<DWORD*>(lParam) = end;
        }
        // The packed return caps each position at 0xFFFF. Example: a start of 70000 reads 0xFFFF
        // here but 70000 through wParam.
        return MAKELRESULT(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case EM_SETSEL:
    {
        EditState& s = Edits().Of(hwnd);
        // wParam goes through int so that -1 keeps its sign.
        const auto start = static_cast<long long>(static_cast<LPARAM>(static_cast<int>(wParam)));
        const long long end = static_cast<int>(lParam);
        if (start < 0)
        {
            s.model.MoveCaret(s.model.Caret(), false); // -1 removes the selection
        }
        else
        {
            const size_t length = s.model.Inner().size();
            const size_t a = s.model.ToInner(static_cast<size_t>(start));
            const size_t b = end < 0 ? length : s.model.ToInner(static_cast<size_t>(end));
            // An end of -1 means the end of the text. A reversed pair is put in order: (5, 2)
            // selects 2 to 5.
            s.model.Select(std::min(a, b), std::max(a, b));
        }
        SelectionMoved(hwnd, s);
        return 0;
    }
    case EM_REPLACESEL:
    {
        EditState& s = Edits().Of(hwnd);
        // The read-only style is not checked, so this inserts even into read-only fields, and it
        // sends EN_CHANGE.
        if (lParam != 0 && s.model.ReplaceSelection(reinterpret_cast<LPCWSTR>(lParam)))
        {
            UserEdited(hwnd, s);
        }
        return 0;
    }
    case EM_SETREADONLY:
    {
        const WindowPtr w = WindowSystem::Instance().Find(hwnd);
        if (w)
        {
            // The style bit is changed on the window record directly; repainting shows the
            // read-only background.
            w->style = wParam != 0 ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case EM_GETLINECOUNT:
    {
        EditState& s = Edits().Of(hwnd);
        const Measurer m(s.font);
        // Counts visual rows, wrapped ones included; a single-line field always gives 1.
        return static_cast<LRESULT>(LayoutLines(hwnd, s, m).size());
    }
    default:
        return DefControlProc(Edits(), &PaintEdit, hwnd, msg, wParam, lParam);
    }
}

} // namespace brvl::win32
