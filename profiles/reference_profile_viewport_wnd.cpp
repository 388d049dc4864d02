/*
 * Shows one reference profile as a read-only page: a tone map and a stereo-width panel side by
 * side, a row of four loudness cards and a source line beneath, or a title and message when no
 * profile is loaded. The public setters change the window's members and repaint. Each paint takes
 * a State snapshot of those members through GetState, and the static Draw lays the page out with
 * LayOutInspector and paints from that snapshot alone. The two panels may be copied from
 * InspectorPanelLayers owned by the window; MatchLayers invalidates them whenever the background,
 * the profile's spectra, the tone-map backdrop or the width panel's look differ from what they
 * were drawn from. Mouse handlers track hover and press over the width panel, where a click cycles
 * its view mode, and the Edit button passes a request to open the profile editor to the parent.
 */
#include "profiles/reference_profile_viewport_wnd.h"

#include "base/unicode_text.h"
#include "controls/base/client_state.h"
#include "controls/base/live_window.h"
#include "controls/base/control_messages.h"
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/base/standard_cursor.h"
#include "controls/graphs/graph_look.h"
#include "controls/graphs/graph_window.h"
#include "profiles/profile_graph_look.h"
#include "profiles/profile_inspector_panels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

IMPLEMENT_DYNAMIC(CReferenceProfileViewportWnd, CWnd)

BEGIN_MESSAGE_MAP(CReferenceProfileViewportWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_MOUSELEAVE()
ON_MESSAGE(WMU_CONTROL_CHANGED, &CReferenceProfileViewportWnd::OnControlChanged)
END_MESSAGE_MAP()

namespace
{

using Gdiplus::REAL;

constexpr UINT kEditButtonId = 21425;
constexpr COLORREF kEditAccent = 0x221C46;
constexpr Gdiplus::ARGB kCardTop = 0xFF121419;
constexpr Gdiplus::ARGB kCardBottom = 0xFF0C0E12;
constexpr Gdiplus::ARGB kCardOutline = 0x16FFFFFF;
constexpr Gdiplus::ARGB kSourceHairline = 0x12FFFFFF;
constexpr Gdiplus::ARGB kNoProfileTitle = 0xFFE6E8EC;
constexpr Gdiplus::ARGB kNoProfileText = 0xFF969EA6;
constexpr Gdiplus::ARGB kCardTitleText = 0xFF989EA6;
constexpr Gdiplus::ARGB kCardValueText = 0xFFEAE8E1;
constexpr Gdiplus::ARGB kCardCaptionText = 0xFF7E848C;
constexpr Gdiplus::ARGB kSourceText = 0xFF9EA4AC;
constexpr COLORREF kLoudnessAccent = 0xE0A866;
constexpr COLORREF kRangeAccent = 0xDA84B2;
constexpr COLORREF kPeakAccent = 0x8EC25E;
constexpr COLORREF kRmsAccent = 0x5EB2D6;
// EditButtonRect writes 2 * kViewportMargin + kGap out as the literal 46, so a change to either
// constant has to be repeated there to keep the button on the tone map.
constexpr int kViewportMargin = 18;
constexpr int kGap = 10;

Gdiplus::RectF ViewportBox(double x, double y, double width, double height)
{
    return Gdiplus::RectF(REAL(x), REAL(y), REAL(width), REAL(height));
}

void PaintPageBackground(Gdiplus::Graphics& graphics, const RECT& client, COLORREF background)
{
    // Both ends of the page's vertical gradient come from the single background colour, so
    // changing that colour repaints the whole page consistently.
    const COLORREF top = ShadeColor(background, 0.72f, 6.16f, 6.72f, 8.12f);
    const COLORREF bottom = ShadeColor(background, 0.82f, 1.62f, 1.80f, 2.16f);
    PaintGraphBackground(graphics, client, Gdiplus::ColorFromRef(top).GetValue(),
                         Gdiplus::ColorFromRef(bottom).GetValue());
}

void DrawNoProfile(Gdiplus::Graphics& graphics, CSize size, const CString& errorText)
{
    // The title sits at 34% of the height, and the message 44 pixels below it: on a 600-pixel-high
    // client the title box starts at y 204 and the message at 248.
    const double w = size.cx;
    const double top = size.cy * 0.34;
    // A non-empty errorText, as left by a failed LoadProfile, replaces both the title and the
    // message with the failure; an empty one shows the invitation to load.
    const bool failed = !errorText.IsEmpty();
    DrawControlText(graphics, failed ? L"Reference Profile Unavailable" : L"Load Reference",
                    {18.0f, Gdiplus::FontStyleBold}, kNoProfileTitle,
                    ViewportBox(40, top, w - 80, 36));
    DrawControlText(graphics,
                    failed ? errorText.GetString()
                           : L"Load a profile to inspect its tone fingerprint, loudness target, "
                             L"width profile, and dynamics summary.",
                    {11.0f}, kNoProfileText, ViewportBox(60, top + 44, w - 120, 120));
}

void DrawLoudnessCards(Gdiplus::Graphics& graphics, const RECT& row,
                       const std::array<LoudnessCard, 4>& cards)
{
    // Three 10-pixel gaps separate four cards, hence the 30. A 764-pixel row gives (764 - 30) / 4
    // = 183 pixels per card, with integer division dropping any remainder at the right end.
    const int cardWidth = (row.right - row.left - 30) / 4;
    const Gdiplus::Pen outline(Gdiplus::Color(kCardOutline), 1.0f);
    const REAL height = REAL(row.bottom - row.top);
    for (std::size_t k = 0; k < cards.size(); ++k)
    {
        const LoudnessCard& card = cards[k];
        // Each card steps by its width plus the 10-pixel gap: with a row at left 18 and 183-pixel
        // cards, the cards start at x 18, 211, 404 and 597.
        const int x = row.left + static_cast<int>(k) * (cardWidth + 10);
        Gdiplus::GraphicsPath body;
        AddRoundedRectFigure(body, REAL(x), REAL(row.top), REAL(cardWidth), height, 9);
        // A row without height would give the gradient brush two equal end points, so only the
        // fill is skipped; the outline is still drawn.
        if (height > 0)
        {
            const Gdiplus::LinearGradientBrush fill(
                Gdiplus::PointF(REAL(x), REAL(row.top)), Gdiplus::PointF(REAL(x), REAL(row.bottom)),
                Gdiplus::Color(kCardTop), Gdiplus::Color(kCardBottom));
            graphics.FillPath(&fill, &body);
        }
        graphics.DrawPath(&outline, &body);
        const Gdiplus::SolidBrush accent{Gdiplus::ColorFromRef(card.accent)};
        // The accent bar and all three texts sit 14 pixels in from the card's left edge, and
        // textWidth removes 14 from each side.
        graphics.FillRectangle(&accent, REAL(x + 14), REAL(row.top + 14), 30.0f, 3.0f);

        const double textWidth = cardWidth - 28;
        DrawInspectorText(graphics, card.title, {8.8f}, kCardTitleText,
                          ViewportBox(x + 14, row.top + 20, textWidth, 13));
        DrawInspectorText(graphics, card.value, {14.0f, Gdiplus::FontStyleBold}, kCardValueText,
                          ViewportBox(x + 14, row.top + 36, textWidth, 22));
        // The caption is anchored to the row's bottom, 18 pixels up, so it stays at the foot of
        // the card whatever the row's height.
        DrawInspectorText(graphics, card.caption, {8.6f}, kCardCaptionText,
                          ViewportBox(x + 14, row.bottom - 18, textWidth, 11));
    }
}

void DrawSourceLine(Gdiplus::Graphics& graphics, const RECT& line, const CString& text)
{
    const Gdiplus::Pen hairline(Gdiplus::Color(kSourceHairline), 1.0f);
    // The hairline runs 2 pixels below the top of the line's box, and the text starts 4 pixels
    // below it.
    graphics.DrawLine(&hairline, REAL(line.left), REAL(line.top + 2), REAL(line.right),
                      REAL(line.top + 2));
    DrawInspectorText(graphics, text, {9.2f}, kSourceText,
                      ViewportBox(line.left + 2, line.top + 6, line.right - line.left - 4, 14));
}

// Sizes are compared first, so memcmp never reads past the shorter vector, and two empty vectors
// match without calling memcmp. Bitwise comparison also treats 0.0 and -0.0 as different values,
// which only costs an extra redraw.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    // Bit for bit, so that a spectrum holding NaN still matches itself.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Forgets the panels and backdrops the layers hold when the page no longer
// shows them. True when only the width panel's look changed.
bool MatchLayers(InspectorPanelLayers& layers, const CReferenceProfileViewportWnd::State& state,
                 const ToneMapBackdrop& toneBackdrop, const WidthPanelLook& look)
{
    constexpr std::size_t kTone = InspectorPanelLayers::kToneMap;
    constexpr std::size_t kWidth = InspectorPanelLayers::kWidthPanel;
    const ReferenceProfile& profile = state.profile;
    bool sameProfile = true;
    // The backdrop layers are drawn over the page background (see onBackground below), so a new
    // colour invalidates both backdrops and also counts as a new profile, which drops both panels.
    if (layers.backgroundColor != state.backgroundColor)
    {
        layers.backdrops.Invalidate(kTone);
        layers.backdrops.Invalidate(kWidth);
        layers.backgroundColor = state.backgroundColor;
        sameProfile = false;
    }
    // The rate, FFT size and both spectra are what the panels are drawn from. Copies are kept for
    // the next paint's comparison. The backdrops stay valid here, so a new profile's panels can
    // start from the backdrops already held.
    if (layers.sampleRate != profile.sampleRate || layers.fftSize != profile.fftSize ||
        !SameValues(layers.midSpectrum, profile.midSpectrum) ||
        !SameValues(layers.sideSpectrum, profile.sideSpectrum))
    {
        layers.sampleRate = profile.sampleRate;
        layers.fftSize = profile.fftSize;
        layers.midSpectrum = profile.midSpectrum;
        layers.sideSpectrum = profile.sideSpectrum;
        sameProfile = false;
    }
    if (!sameProfile)
    {
        layers.panels.Invalidate(kTone);
        layers.panels.Invalidate(kWidth);
    }
    // The tone backdrop depends on the tone map's rectangle and on the profile's scale, so a
    // change drops both the tone map's backdrop and its panel.
    if (!(layers.toneBackdrop == toneBackdrop))
    {
        layers.backdrops.Invalidate(kTone);
        layers.panels.Invalidate(kTone);
        layers.toneBackdrop = toneBackdrop;
    }
    if (!(layers.look == look))
    {
        layers.backdrops.Invalidate(kWidth);
        layers.panels.Invalidate(kWidth);
        layers.look = look;
        // True only when neither the background nor the profile's data changed in this call;
        // place() then draws the width backdrop directly instead of refreshing its layer.
        return sameProfile;
    }
    // No look change: the width backdrop layer is kept, whatever else was invalidated above.
    return false;
}

// Whether each panel keeps all it draws within two pixels of its frame, or
// within its column of the page: the titles' boxes (the widest 216 pixels
// from the left edge) fit, and the rows of the band view do not climb out.
bool PanelsStayInTheirColumns(const InspectorLayout& layout)
{
    // Below 216 by 120 pixels, either panel can draw outside the areas that
    // DrawBackgroundAndPanels reserves for layers, so layering is turned off.
    constexpr int kLeastWidth = 216;
    constexpr int kLeastHeight = 120;
    for (const RECT& panel : {layout.toneMap, layout.widthPanel})
    {
        if (panel.right - panel.left < kLeastWidth || panel.bottom - panel.top < kLeastHeight)
        {
            return false;
        }
    }
    return true;
}

// Paints `background` on the page in every part of `area` that `clip` lets
// through, as the whole page's background would show there.
void PaintPageBackgroundIn(Gdiplus::Graphics& graphics, const RECT& client,
                           const Gdiplus::Region& clip, const RECT& area, COLORREF background)
{
    // Strips with no width or height are skipped instead of being passed to GDI+ as an empty or
    // inverted clip.
    if (area.right <= area.left || area.bottom <= area.top)
    {
        return;
    }
    // Each strip starts again from the paint's own clip, so the intersections of earlier strips do
    // not build up.
    graphics.SetClip(&clip);
    graphics.IntersectClip(Gdiplus::RectF(REAL(area.left), REAL(area.top),
                                          REAL(area.right - area.left),
                                          REAL(area.bottom - area.top)));
    // The whole client's gradient is painted and clipped to the strip, so each strip shows exactly
    // the colours a full-page paint would put there.
    PaintPageBackground(graphics, client, background);
    // Restores the caller's clip so that later drawing, including the cards and source line, is
    // not limited to this strip.
    graphics.SetClip(&clip);
}

// The page background, the two panels and the loudness row beneath. Where
// the window keeps layers the panels come from them: each covers all that its
// panel draws (the tone map stays within two pixels of its frame, while the
// glows of a wide bloom reach past the width panel's top and bottom, so that
// panel's layer takes its whole column of the page) and the background is
// painted only around them. On a page too small for that the panels are
// drawn in full.
void DrawBackgroundAndPanels(Gdiplus::Graphics& graphics, const RECT& client,
                             const InspectorLayout& layout,
                             const CReferenceProfileViewportWnd::State& state)
{
    // The three width-panel inputs are grouped so that MatchLayers can compare them as one value
    // against what the layer was drawn from.
    const WidthPanelLook look{state.widthViewMode, state.widthPanelHover, state.widthPanelPressed};
    const ToneMapScale scale = ToneMapScaleOf(state.profile);
    const ToneMapBackdrop toneBackdrop = ToneMapBackdropOf(layout.toneMap, state.profile, scale);
    // Each part is wrapped as a lambda so the same drawing can target the window's graphics
    // directly or a layer's own graphics.
    const auto toneMapBackdrop = [&](Gdiplus::Graphics& g)
    { DrawToneMapBackdrop(g, layout.toneMap, toneBackdrop); };
    const auto toneMapLevels = [&](Gdiplus::Graphics& g)
    { DrawToneMapLevels(g, layout.toneMap, state.profile, toneBackdrop, scale); };
    const auto widthPanelBackdrop = [&](Gdiplus::Graphics& g)
    { DrawWidthPanelBackdrop(g, layout.widthPanel, look); };
    const auto widthView = [&](Gdiplus::Graphics& g)
    { DrawWidthView(g, layout.widthPanel, state.profile, look.viewMode); };
    // With no layers, or panels too small to stay in their areas, everything is painted straight
    // onto the page in back-to-front order.
    if (state.layers == nullptr || !PanelsStayInTheirColumns(layout))
    {
        PaintPageBackground(graphics, client, state.backgroundColor);
        toneMapBackdrop(graphics);
        toneMapLevels(graphics);
        widthPanelBackdrop(graphics);
        widthView(graphics);
        return;
    }
    InspectorPanelLayers& layers = *state.layers;
    // This must run before any layer's Paint, so that invalidations from this paint's changes are
    // already in effect.
    const bool onlyTheLookChanged = MatchLayers(layers, state, toneBackdrop, look);
    constexpr int kSpill = 2;
    // For an 800 by 600 client the tone map is {18,18,395,395}, so toneArea is {16,16,397,397},
    // and widthArea is {403,0,784,600}.
    const RECT& tone = layout.toneMap;
    const RECT toneArea{tone.left - kSpill, tone.top - kSpill, tone.right + kSpill,
                        tone.bottom + kSpill};
    const RECT& width = layout.widthPanel;
    const RECT widthArea{width.left - kSpill, client.top, width.right + kSpill, client.bottom};

    // Around the two areas, which lie side by side: the columns left of,
    // between and right of them, and above and below the tone map.
    Gdiplus::Region clip;
    // The paint's clip is read once; each background strip and the panels' fallback path restore
    // it afterwards.
    graphics.GetClip(&clip);
    const COLORREF background = state.backgroundColor;
    // With the numbers above, the strips are {0,0,16,600} on the left, {16,0,397,16} above,
    // {16,397,397,600} below, {397,0,403,600} between and {784,0,800,600} on the right. Together
    // with the two areas they cover the client without overlap, so every pixel is painted once.
    PaintPageBackgroundIn(graphics, client, clip,
                          {client.left, client.top, toneArea.left, client.bottom}, background);
    PaintPageBackgroundIn(graphics, client, clip,
                          {toneArea.left, client.top, toneArea.right, toneArea.top}, background);
    PaintPageBackgroundIn(graphics, client, clip,
                          {toneArea.left, toneArea.bottom, toneArea.right, client.bottom},
                          background);
    PaintPageBackgroundIn(graphics, client, clip,
                          {toneArea.right, client.top, widthArea.left, client.bottom}, background);
    PaintPageBackgroundIn(graphics, client, clip,
                          {widthArea.right, client.top, client.right, client.bottom}, background);

    // A panel drawn again starts from its backdrop's layer, drawn there first
    // when it is not held. A change of look alone draws the width panel's
    // backdrop in place: the pointer comes and goes, and a backdrop kept for
    // the look of a moment would be drawn and copied for nothing.
    const auto place = [&](std::size_t part, const RECT& area, const auto& backdrop,
                           const auto& content, bool keepBackdrop)
    {
        // The backdrop layer holds the page background under the backdrop, so a copy of it needs
        // no separate background paint beneath.
        const auto onBackground = [&](Gdiplus::Graphics& g)
        {
            PaintPageBackground(g, client, background);
            backdrop(g);
        };
        const auto panel = [&](Gdiplus::Graphics& g)
        {
            // When the backdrop is not kept, or backdrops.Paint returns false, the background and
            // backdrop are drawn directly into the panel's graphics.
            if (!keepBackdrop || !layers.backdrops.Paint(g, state.size, part, area, onBackground))
            {
                onBackground(g);
            }
            content(g);
        };
        // When panels.Paint returns false, the area is painted in place: the background is clipped
        // to the area, then the backdrop and content are drawn over it.
        if (!layers.panels.Paint(graphics, state.size, part, area, panel))
        {
            PaintPageBackgroundIn(graphics, client, clip, area, background);
            backdrop(graphics);
            content(graphics);
        }
    };
    // The tone map's backdrop is always kept in its layer; only the width panel's depends on
    // whether its look alone changed.
    place(InspectorPanelLayers::kToneMap, toneArea, toneMapBackdrop, toneMapLevels, true);
    place(InspectorPanelLayers::kWidthPanel, widthArea, widthPanelBackdrop, widthView,
          !onlyTheLookChanged);
}

// An empty UTF-8 text gets the fallback; otherwise the text is converted to wide characters.
CString WidenedOr(const std::string& text, const wchar_t* fallback)
{
    return text.empty() ? CString(fallback) : CString(Utf8ToWide(text));
}

} // namespace

// Builds the format at run time so the number of decimals can vary. For example, decimals 1 gives
// "%.1f%ls", so (-14.04, 1, L" LUFS") becomes "-14.0 LUFS"; a null suffix adds nothing.
CString FormatFixed(double value, int decimals, const wchar_t* suffix)
{
    CString pattern;
    // "%%" gives a literal '%', so this Format call produces the pattern and the next one fills
    // it.
    pattern.Format(L"%%.%df%%ls", decimals);
    CString text;
    text.Format(pattern, value, suffix != nullptr ? suffix : L"");
    return text;
}

std::array<LoudnessCard, 4> LoudnessCardsOf(const ReferenceProfile& profile)
{
    // The floor of 1e-9 keeps log10 finite: an RMS of zero or below shows as -180.00 dBFS, and 0.1
    // shows as -20.00 dBFS.
    const double rmsDb = 20.0 * std::log10(std::max(1e-9, profile.referenceMatchRms));
    return {{
        {L"Integrated LUFS", FormatFixed(profile.integratedLufs, 1, L" LUFS"), L"Target loudness",
         kLoudnessAccent},
        {L"Loudness Range", FormatFixed(profile.loudnessRange, 1, L" LU"), L"ITU-R BS.1770",
         kRangeAccent},
        {L"Peak", FormatFixed(profile.truePeak, 3, L""), L"Reference Sample", kPeakAccent},
        {L"Reference RMS", FormatFixed(rmsDb, 2, L" dBFS"), L"(Mid Signal RMS)", kRmsAccent},
    }};
}

CString FormatSourceLine(const ReferenceProfile& profile)
{
    const CString source = WidenedOr(profile.sourceFileName, L"Unknown source");
    // The integer rate goes through FormatFixed with no decimals, so 44100 prints as "44100 Hz".
    const CString rate = FormatFixed(profile.sampleRate, 0, L" Hz");
    const CString created = WidenedOr(profile.createdAt, L"Unknown date");
    CString line;
    line.Format(L"%ls   |   %ls   |   %ls", source.GetString(), rate.GetString(),
                created.GetString());
    return line;
}

// For an 800 by 600 client: w = (764 - 10) / 2 = 377, and h = min(377, max(120, 436)) = 377. That
// gives a tone map of {18,18,395,395}, a width panel of {405,18,782,395}, cards {18,405,782,491}
// and a source line {18,501,782,523}.
InspectorLayout LayOutInspector(const RECT& client)
{
    const int x0 = client.left + kViewportMargin;
    const int y0 = client.top + kViewportMargin;
    const int x1 = client.right - kViewportMargin;
    const int w = (x1 - x0 - kGap) / 2;
    const int h = std::min(w, std::max(120, static_cast<int>(client.bottom - client.top) - 164));
    return {
        {x0, y0, x0 + w, y0 + h},
        {x0 + w + kGap, y0, x1, y0 + h},
        {x0, y0 + h + 10, x1, y0 + h + 96},
        {x0, y0 + h + 106, x1, y0 + h + 128},
    };
}

// w repeats LayOutInspector's panel width. The 56-pixel button ends 14 pixels left of the tone
// map's right edge, and its top is 14 pixels below the tone map's top (32 = 18 + 14). For an
// 800-pixel width, x = 18 + 377 - 70 = 325, giving {325,32,381,56}.
RECT EditButtonRect(const RECT& client)
{
    const int w = (client.right - client.left - 46) / 2;
    const int x = client.left + kViewportMargin + w - 70;
    const int y = client.top + 32;
    return {x, y, x + 56, y + 24};
}

CReferenceProfileViewportWnd::CReferenceProfileViewportWnd() = default;

BOOL CReferenceProfileViewportWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateProfileGraphWindow(*this, parent, rect, id, L"BrimvaleReferenceProfileViewportWnd"))
    {
        return FALSE;
    }
    // The button starts at a placeholder rectangle; PlaceEditButton moves it when a profile is set
    // or the window is resized.
    if (!editButton.Create(CRect(0, 0, 52, 24), this, kEditButtonId))
    {
        return FALSE;
    }
    editButton.SetLabel(L"Edit");
    editButton.SetAccentColor(kEditAccent);
    // Uses the member's current value, which a SetBackgroundColor call made before Create may
    // already have changed.
    editButton.SetBackgroundColor(backgroundColor);
    editButton.SetDrawBorder(false);
    editButton.SetDrawBackground(false);
    // Stays hidden until both editEnabled and hasProfile hold; ShowOrHideEditButton decides this
    // afterwards.
    editButton.ShowWindow(SW_HIDE);
    return TRUE;
}

bool CReferenceProfileViewportWnd::LoadProfile(const std::wstring& path)
{
    try
    {
        // SetProfile repaints on its own; the Repaint after the try block runs again on success.
        SetProfile(ReadReferenceProfile(path), path);
    }
    catch (const std::exception& error)
    {
        // A failed read drops the profile shown before, keeps the path and the reader's message,
        // and clears the panel layers so no stale pixels remain.
        profile = ReferenceProfile();
        profilePath = CString(path);
        errorText = CString(Utf8ToWide(error.what()));
        hasProfile = false;
        *panelLayers = InspectorPanelLayers(); // no panel shows: their pixels go
        ShowOrHideEditButton();
        Repaint();
        return false;
    }
    Repaint();
    return true;
}

void CReferenceProfileViewportWnd::SetProfile(const ReferenceProfile& newProfile,
                                              const std::wstring& path)
{
    // The layers are not cleared here. The next paint's MatchLayers sees the new spectra, drops
    // the panels and keeps the backdrops.
    profile = newProfile;
    profilePath = CString(path);
    errorText.Empty();
    hasProfile = true;
    PlaceEditButton();
    ShowOrHideEditButton();
    Repaint();
}

void CReferenceProfileViewportWnd::ClearProfile()
{
    profile = ReferenceProfile();
    profilePath.Empty();
    errorText.Empty();
    hasProfile = false;
    *panelLayers = InspectorPanelLayers();
    ShowOrHideEditButton();
    Repaint();
}

void CReferenceProfileViewportWnd::SetBackgroundColor(COLORREF color)
{
    if (color == backgroundColor)
    {
        return;
    }
    backgroundColor = color;
    // The button may not exist yet when the colour is set before Create; Create then passes the
    // stored colour on.
    if (::IsWindow(editButton.GetSafeHwnd()))
    {
        editButton.SetBackgroundColor(color);
    }
    Repaint();
}

void CReferenceProfileViewportWnd::SetEditEnabled(bool enabled)
{
    if (enabled == editEnabled)
    {
        return;
    }
    editEnabled = enabled;
    ShowOrHideEditButton();
    Repaint();
}

CReferenceProfileViewportWnd::State CReferenceProfileViewportWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    state.hasProfile = hasProfile;
    state.errorText = errorText;
    state.backgroundColor = backgroundColor;
    state.profile = profile;
    state.widthViewMode = widthViewMode;
    state.widthPanelHover = widthPanelHover;
    state.widthPanelPressed = widthPanelPressed;
    // The State borrows the window's layers without owning them. The static Draw can therefore
    // update them, and they last as long as the window.
    state.layers = panelLayers.get();
    return state;
}

void CReferenceProfileViewportWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    // A minimised or empty client paints nothing.
    if (state.size.cx <= 0 || state.size.cy <= 0)
    {
        return;
    }
    const RECT client{0, 0, state.size.cx, state.size.cy};
    // Without a profile, only the background and the no-profile or error text are drawn; panel
    // layers are neither used nor updated.
    if (!state.hasProfile)
    {
        PaintPageBackground(graphics, client, state.backgroundColor);
        DrawNoProfile(graphics, state.size, state.errorText);
        return;
    }
    // Draw recomputes the layout from the State's size, in the same way OnPaint sets
    // widthPanelRect, so what is hit-tested and what is drawn stay in step.
    const InspectorLayout layout = LayOutInspector(client);
    DrawBackgroundAndPanels(graphics, client, layout, state);
    DrawLoudnessCards(graphics, layout.cards, LoudnessCardsOf(state.profile));
    DrawSourceLine(graphics, layout.sourceLine, FormatSourceLine(state.profile));
}

void CReferenceProfileViewportWnd::OnPaint()
{
    CRect client;
    GetClientRect(&client);
    // The width panel's hit rectangle follows every paint of a profile.
    if (hasProfile && !client.IsRectEmpty())
    {
        widthPanelRect = LayOutInspector(client).widthPanel;
    }
    // The hit rectangle is updated before painting. Until the first paint with a profile it stays
    // empty, so nothing counts as over the panel.
    PaintGraph(*this);
}

void CReferenceProfileViewportWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The button is moved first and then shown or hidden, so it never appears at a stale position.
    PlaceEditButton();
    ShowOrHideEditButton();
}

void CReferenceProfileViewportWnd::OnLButtonDown(UINT flags, CPoint point)
{
    if (OverWidthPanel(point))
    {
        widthPanelPressed = true;
        // Capturing the mouse means the release still arrives here if the pointer leaves the
        // window while the button is down.
        SetCapture();
        Repaint();
    }
    CWnd::OnLButtonDown(flags, point);
}

void CReferenceProfileViewportWnd::OnLButtonUp(UINT flags, CPoint point)
{
    const bool wasPressed = widthPanelPressed;
    widthPanelPressed = false;
    // Capture is released whether or not the press began on the panel; a capture held by another
    // window is left alone.
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    if (wasPressed)
    {
        // A press that ends off the panel only clears the pressed look; it does not change the
        // view.
        if (OverWidthPanel(point))
        {
            // Cycles through the three views: 0 to 1 to 2 and back to 0.
            widthViewMode = (widthViewMode + 1) % 3;
        }
        Repaint();
    }
    CWnd::OnLButtonUp(flags, point);
}

void CReferenceProfileViewportWnd::OnMouseMove(UINT flags, CPoint point)
{
    const bool hover = OverWidthPanel(point);
    // Repaints only when the pointer crosses the panel's edge, not on every move.
    if (hover != widthPanelHover)
    {
        widthPanelHover = hover;
        Repaint();
    }
    // A leave notice is requested once per entry; OnMouseLeave clears the flag so the next entry
    // asks again. A failed request leaves the flag false, so the next move tries again.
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

BOOL CReferenceProfileViewportWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // WM_SETCURSOR carries no point, so the pointer's screen position is read and converted to
    // client coordinates for the hit test.
    POINT point{};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (OverWidthPanel(point))
    {
        ShowStandardCursor(IDC_HAND);
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CReferenceProfileViewportWnd::OnMouseLeave()
{
    // A repaint is needed only if the panel was showing hover or press.
    const bool wasShown = widthPanelHover || widthPanelPressed;
    widthPanelHover = false;
    widthPanelPressed = false;
    trackingMouse = false;
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    if (wasShown)
    {
        Repaint();
    }
}

LRESULT CReferenceProfileViewportWnd::OnControlChanged(WPARAM, LPARAM lParam)
{
    // The request is sent only for this window's own button, and only while editing is enabled and
    // a profile is shown, matching the conditions under which the button is visible.
    if (reinterpret_cast<CBaseControlWnd*>(lParam) == &editButton && editEnabled && hasProfile)
    {
        OpenProfileEditorRecord record;
        // The parent may destroy this page while it handles the request:
        // nothing of the page is touched after the send.
        TellParentOf(*this, WMU_OPEN_PROFILE_EDITOR, 0, reinterpret_cast<LPARAM>(&record));
    }
    return 0;
}

void CReferenceProfileViewportWnd::PlaceEditButton()
{
    // Called from SetProfile and OnSize, which can run before the button or the window exists.
    if (!::IsWindow(editButton.GetSafeHwnd()) || !::IsWindow(m_hWnd))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    const RECT place = EditButtonRect(client);
    editButton.MoveWindow(&place, TRUE);
}

void CReferenceProfileViewportWnd::ShowOrHideEditButton()
{
    if (::IsWindow(editButton.GetSafeHwnd()))
    {
        // SW_SHOWNOACTIVATE shows the button without taking activation away from the current
        // window.
        editButton.ShowWindow(editEnabled && hasProfile ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
}

void CReferenceProfileViewportWnd::Repaint()
{
    RepaintGraph(*this);
}

bool CReferenceProfileViewportWnd::OverWidthPanel(CPoint point) const
{
    // hasProfile is checked because widthPanelRect keeps its last value after the profile is
    // cleared or fails to load.
    return hasProfile && ::PtInRect(&widthPanelRect, point) != FALSE;
}
