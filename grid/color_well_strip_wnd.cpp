/*
 * Keeps an ordered list of colours and draws it as a row of square wells. The list starts with the
 * built-in colours, grows from the colour file on Create and with each new colour, and is saved
 * whole after each addition. Painting copies the state through GetState and draws it with the
 * static Draw into a double buffer; a click finds its well through WellRect, the same geometry
 * Draw uses. A colour well is picked at once and told to the parent; the add well opens the colour
 * dialog, adds the choice, saves it and then picks it. Pick and PickFromDialog report whether the
 * window still exists, so the click handler stops using it when it does not.
 */
#include "grid/color_well_strip_wnd.h"

#include "base/atomic_file.h"
#include "controls/base/double_buffered_paint.h"
#include "controls/base/live_window.h"
#include "platform/mfc/common_dialogs.h"
#include "controls/base/user_folders.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

IMPLEMENT_DYNAMIC(CColorWellStripWnd, CStatic)

BEGIN_MESSAGE_MAP(CColorWellStripWnd, CStatic)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace
{

// Both the top of every well and the x where the first well starts; Draw also uses it for the plus
// sign's vertical centre.
constexpr int kWellTop = 2;
constexpr int kWellGap = 4;
constexpr int kSmallestWell = 4;

constexpr Gdiplus::ARGB kCurrentOutline = 0xDCF2EEE8;
constexpr Gdiplus::ARGB kWellOutline = 0x30F2EEE8;
constexpr Gdiplus::ARGB kAddWellFill = 0xFF14171C;
constexpr Gdiplus::ARGB kAddWellOutline = 0x30FFFFFF;
constexpr Gdiplus::ARGB kPlusSign = 0xD2F2EEE8;

constexpr const wchar_t* kColorsFileName = L"designer_colors.txt";

// The side of each square well is the height less 2 px above and 2 below, and never under 4: a 20
// px strip gives 16 px wells, and a 3 px strip still gives 4.
int WellSize(int height)
{
    return std::max(height - 4, kSmallestWell);
}

// Keeps the list free of duplicates: both loading and adding skip a colour that is already
// present.
bool Contains(const std::vector<COLORREF>& colors, COLORREF color)
{
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

// Returns -1 for any character that is not a hex digit, which ends the digit run in ParseHexLine.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// One line read as scanf's "%x" reads it; a number too long for 32 bits
// saturates rather than wrapping into some unrelated colour.
bool ParseHexLine(std::string_view line, COLORREF& value)
{
    size_t i = 0;
    // Skips spaces and the characters from tab through carriage return, as isspace does in the C
    // locale.
    while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r')))
    {
        ++i;
    }
    bool sawDigit = false;
    // The prefix is taken only when a character follows the 0, so a lone "0" falls to the digit
    // loop and reads as zero.
    if (i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X'))
    {
        sawDigit = true; // the "0" stands even when no hex digit follows the "x"
        i += 2;
    }
    std::uint64_t number = 0;
    for (; i < line.size() && HexDigit(line[i]) >= 0; ++i)
    {
        sawDigit = true;
        // Clamped at every step to one past 32 bits, so the 64-bit total cannot overflow however
        // many digits follow: "1FFFFFFFFF" stops growing at 0x100000000 and is then stored as
        // 0xFFFFFFFF.
        number = std::min<std::uint64_t>(number * 16 + std::uint64_t(HexDigit(line[i])),
                                         0xFFFFFFFFull + 1);
    }
    value = static_cast<COLORREF>(std::min<std::uint64_t>(number, 0xFFFFFFFFull));
    // A line of blanks, or one that starts with a non-hex character, returns false and is dropped
    // by the caller; value is still set, to 0.
    return sawDigit;
}

} // namespace

// Built once on the first call and shared by every strip; its order is the order of the first
// wells.
const std::vector<COLORREF>& CColorWellStripWnd::BuiltInColors()
{
    static const std::vector<COLORREF> colors = {0x5284E5, 0xEBA76E, 0xB1C972, 0x5CC4E8,
                                                 0x7E6ED4, 0xDE8FAB, 0xD2D2D2};
    return colors;
}

// Every strip starts from a copy of the built-in colours, so loaded and added colours come after
// them.
CColorWellStripWnd::CColorWellStripWnd() : colors(BuiltInColors())
{
}

// Works in 64 bits and clamps x so that a huge index cannot overflow. For example, with height 20
// the side is 16, and well 3 starts at 2 + 3 * 20 = 62, spanning 62..78 across and 2..18 down.
RECT CColorWellStripWnd::WellRect(int index, int height)
{
    const int size = WellSize(height);
    const long long left = kWellTop + static_cast<long long>(index) * (size + kWellGap);
    const int x = static_cast<int>(std::min<long long>(left, INT32_MAX - size));
    return RECT{x, kWellTop, x + size, kWellTop + size};
}

// Splits only on LF, so a CR before it stays on the line, where the digit loop stops. Text without
// a final newline still yields its last line.
std::vector<COLORREF> CColorWellStripWnd::ParseColorLines(std::string_view text)
{
    std::vector<COLORREF> parsed;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        COLORREF value = 0;
        if (ParseHexLine(line, value))
        {
            parsed.push_back(value);
        }
        // npos ends the loop after the last, unterminated line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return parsed;
}

// Clears to the background, then draws each colour well and finally the add well (index count). It
// stops at the first well that starts at or past the right edge.
void CColorWellStripWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    graphics.Clear(Gdiplus::ColorFromRef(state.backgroundColor));
    const int count = static_cast<int>(state.colors.size());
    for (int i = 0; i <= count; ++i)
    {
        const RECT well = WellRect(i, state.size.cy);
        if (well.left >= state.size.cx)
        {
            break; // every later well lies further right
        }
        if (well.right <= 0)
        {
            continue;
        }
        const Gdiplus::REAL size = Gdiplus::REAL(well.right - well.left);
        // The outline is inset by half a pixel so that a 1 px pen falls on whole pixels inside the
        // well; its top is kWellTop + 0.5.
        const Gdiplus::RectF outline(Gdiplus::REAL(well.left) + 0.5f, 2.5f, size - 1.0f,
                                     size - 1.0f);
        if (i < count)
        {
            const COLORREF color = state.colors[size_t(i)];
            const Gdiplus::SolidBrush fill(Gdiplus::ColorFromRef(color));
            graphics.FillRectangle(&fill, Gdiplus::Rect(well.left, well.top, well.right - well.left,
                                                        well.bottom - well.top));
            const bool current = color == state.currentColor;
            const Gdiplus::Pen pen(Gdiplus::Color(current ? kCurrentOutline : kWellOutline),
                                   current ? 2.0f : 1.0f);
            graphics.DrawRectangle(&pen, outline);
            continue;
        }
        const Gdiplus::SolidBrush fill{Gdiplus::Color(kAddWellFill)};
        graphics.FillRectangle(&fill, Gdiplus::Rect(well.left, well.top, well.right - well.left,
                                                    well.bottom - well.top));
        const Gdiplus::Pen pen(Gdiplus::Color(kAddWellOutline), 1.0f);
        graphics.DrawRectangle(&pen, outline);
        const Gdiplus::Pen plus(Gdiplus::Color(kPlusSign), 1.6f);
        // The plus sign is centred in the add well with arms 22% of its side, about 3.5 px for a
        // 16 px well.
        const Gdiplus::REAL cx = Gdiplus::REAL(well.left) + size / 2.0f;
        const Gdiplus::REAL cy = Gdiplus::REAL(kWellTop) + size / 2.0f;
        const Gdiplus::REAL arm = 0.22f * size;
        graphics.DrawLine(&plus, cx - arm, cy, cx + arm, cy);
        graphics.DrawLine(&plus, cx, cy - arm, cx, cy + arm);
    }
}

// A copy of the state taken for painting. size stays zero when no window exists, so Draw then
// stops at the first well and only clears.
CColorWellStripWnd::State CColorWellStripWnd::GetState() const
{
    State state;
    state.colors = colors;
    state.currentColor = currentColor;
    state.backgroundColor = backgroundColor;
    if (::IsWindow(m_hWnd))
    {
        CRect client;
        GetClientRect(&client);
        state.size = SIZE{client.Width(), client.Height()};
    }
    return state;
}

// Loads the file after the window exists, then adds the current colour, which saves the file if
// that colour was not yet listed. Returns whether the window still exists after all that.
bool CColorWellStripWnd::Create(const RECT& rect, CWnd* parent)
{
    if (!CStatic::Create(L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOTIFY, rect, parent,
                         kControlId))
    {
        return false;
    }
    LoadColors();
    AddColor(currentColor);
    return ::IsWindow(m_hWnd) != FALSE;
}

// Saving only on a real addition keeps repeated calls from rewriting the file.
void CColorWellStripWnd::AddColor(COLORREF color)
{
    if (Contains(colors, color))
    {
        return;
    }
    colors.push_back(color);
    SaveColors();
}

void CColorWellStripWnd::SetCurrentColor(COLORREF color)
{
    currentColor = color;
    if (::IsWindow(m_hWnd))
    {
        Invalidate(FALSE);
    }
}

std::wstring CColorWellStripWnd::GetColorsFilePath() const
{
    return InExeFolder(kColorsFileName);
}

void CColorWellStripWnd::LoadColors()
{
    // Opened as bytes, so std::getline splits only on LF, and each line of a CR LF file keeps a CR
    // that ParseHexLine stops at. A missing file fails the stream, and the loop never runs.
    std::ifstream file(std::filesystem::path(GetColorsFilePath()), std::ios::binary);
    std::string line;
    while (file && std::getline(file, line))
    {
        for (const COLORREF color : ParseColorLines(line))
        {
            if (!Contains(colors, color))
            {
                colors.push_back(color);
            }
        }
    }
}

void CColorWellStripWnd::SaveColors() const
{
    // Lines end in CR LF, written out: the file is opened as bytes.
    std::string bytes;
    // Each line takes eight bytes: six hex digits and CR LF.
    bytes.reserve(colors.size() * 8);
    char line[16];
    for (const COLORREF color : colors)
    {
        // Only the low 24 bits are written, as six zero-padded uppercase hex digits, so 0x1ABCDEF
        // is written as ABCDEF.
        std::snprintf(line, sizeof line, "%06X\r\n", static_cast<unsigned>(color & 0xFFFFFF));
        bytes += line;
    }
    WriteFileAtomically(std::filesystem::path(GetColorsFilePath()), bytes);
}

// Claims the background is erased, so nothing is painted before the double-buffered paint covers
// the client.
BOOL CColorWellStripWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CColorWellStripWnd::OnPaint()
{
    const State state = GetState();
    PaintDoubleBuffered(*this, [&state](Gdiplus::Graphics& graphics, const RECT&)
                        { Draw(graphics, state); });
}

// currentColor is set before the parent is told, so the parent can read it through GetCurrentColor
// while it handles the message. Invalidate is reached only when TellParentOf reports the strip
// still alive.
bool CColorWellStripWnd::Pick(COLORREF color)
{
    currentColor = color;
    if (!TellParentOf(*this, WMU_COLOR_WELL_PICKED, static_cast<WPARAM>(color),
                      reinterpret_cast<LPARAM>(this)))
    {
        return false;
    }
    Invalidate(FALSE);
    return true;
}

bool CColorWellStripWnd::PickFromDialog()
{
    // The watch notices if the modal loop destroyed the strip; after that, no member may be
    // touched.
    const WindowWatch watch(*this);
    CColorDialog dialog(currentColor, CC_FULLOPEN, this);
    // Cancel with the strip alive returns true; a destroyed strip returns false either way.
    if (dialog.DoModal() != IDOK || !watch.Survived())
    {
        return watch.Survived();
    }
    const COLORREF chosen = dialog.GetColor();
    AddColor(chosen);
    currentColor = chosen;
    // AddColor saves only a new colour, so this save writes the file for a colour that was already
    // listed too.
    SaveColors(); // also for a colour already listed
    return Pick(chosen);
}

// Walks the wells left to right with the same geometry as Draw and picks the first one that holds
// the point; index count is the add well.
void CColorWellStripWnd::OnLButtonDown(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const int count = static_cast<int>(colors.size());
    for (int i = 0; i <= count; ++i)
    {
        const RECT well = WellRect(i, client.Height());
        if (well.left > point.x)
        {
            break; // wells only lie further right from here
        }
        if (::PtInRect(&well, point))
        {
            const bool survived = i < count ? Pick(colors[size_t(i)]) : PickFromDialog();
            if (!survived)
            {
                // Returns without the base call, because the window may be gone.
                return;
            }
            break;
        }
    }
    // The base handler runs both for clicks on a well and for clicks elsewhere.
    CStatic::OnLButtonDown(flags, point);
}
