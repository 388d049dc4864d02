/*
 * Paints a control kind's picture for the designer without creating a live control, either as a
 * catalogue sample or as a placed item drawn from its fields. Both paths fill
 * DesignerPaintArguments: KindPreviewArguments from fixed sample values per kind,
 * PlacedItemArguments from the item's own fields with sample defaults where these are empty. Both
 * then call PaintKind, which picks each kind's background painter and draw routine. The four graph
 * kinds and the compressor meter are drawn as a plain card with a title and subtitle. DrawKindIcon
 * paints a sample at the entry's own size into an offscreen bitmap and scales that into the target
 * rectangle, keeping its aspect.
 */
#include "grid/designer_previews.h"

#include "controls/base/base_control_wnd.h"
#include "controls/base/painting_helpers.h"
#include "controls/buttons/action_button_wnd.h"
#include "controls/buttons/round_transport_button_wnd.h"
#include "controls/displays/nixie_display_wnd.h"
#include "controls/displays/panel_light_wnd.h"
#include "controls/displays/seven_segment_display_wnd.h"
#include "controls/knobs/small_stepped_knob_wnd.h"
#include "controls/knobs/stepped_knob_wnd.h"
#include "controls/meters/needle_meter_wnd.h"
#include "controls/meters/output_meter_wnd.h"
#include "controls/sliders/horizontal_slider_wnd.h"
#include "controls/sliders/vertical_slider_wnd.h"
#include "controls/switches/menu_bar_wnd.h"
#include "controls/switches/segment_switch_wnd.h"
#include "controls/switches/toggle_switch_wnd.h"
#include "controls/text/horizontal_divider_wnd.h"
#include "controls/text/text_block_wnd.h"
#include "controls/text/text_caption_block_wnd.h"
#include "controls/text/text_caption_wnd.h"
#include "controls/text/text_label_strip_wnd.h"
#include "controls/text/text_painting.h"
#include "controls/text/text_title_wnd.h"
#include "controls/text/value_readout_wnd.h"
#include "controls/text/vertical_divider_wnd.h"
#include "platform/ui_base/palette.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace
{

constexpr COLORREF kDesignerBackground = 0x100E0C;
constexpr COLORREF kDefaultAccent = 0x5284E5;

// Graph cards.
constexpr Gdiplus::ARGB kCardFill = 0xFF0E1116;
constexpr Gdiplus::ARGB kCardOutline = 0x34FFFFFF;
constexpr TextLook kCardTitle{12.0f, true, 0xDCE8ECF2};
constexpr TextLook kCardSubtitle{11.0f, false, 0xC0CAD0D8};
constexpr Gdiplus::REAL kCardTitleHeight = 20.0f;
constexpr Gdiplus::REAL kCardSubtitleHeight = 18.0f;

// The compressor meter's bars.
constexpr Gdiplus::ARGB kSampleBarFill = 0xFF161A20;
constexpr Gdiplus::ARGB kSampleBarOutline = 0x3CC8D2DC;
constexpr Gdiplus::ARGB kSampleReductionFill = 0xA064DC64;
constexpr Gdiplus::ARGB kPlacedReductionFill = 0x7864DC64;

// Default counts and labels of the step kinds when an item gives none.
constexpr int kSteppedKnobSteps = 5;
// These labels serve both the catalogue samples and placed items that give no step labels of their
// own.
const std::vector<CString> kMenuBarLabels = {L"Apprentice", L"Maester"};
const std::vector<CString> kSegmentLabels = {L"Low", L"Mid", L"High"};

int Width(const RECT& rect)
{
    return rect.right - rect.left;
}

int Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

bool IsKnownKind(int kind)
{
    // The range test keeps every static_cast to ControlKind below within the enumeration's known
    // values.
    return kind >= 0 && kind < kControlKindCount;
}

// Used for the text and divider samples, which are shown without a frame or fill.
void FlagsOff(ControlDrawState& state)
{
    state.drawBorder = false;
    state.drawBackground = false;
}

void SetCardTexts(DesignerPaintArguments& args, const wchar_t* title, const wchar_t* subtitle,
                  int titleTop, int subtitleTop)
{
    args.cardTitle = title;
    args.cardSubtitle = subtitle;
    args.cardTitleTop = titleTop;
    args.cardSubtitleTop = subtitleTop;
}

// Steps of a placed stepped knob, menu bar or segment switch: the item's count,
// else its number of labels, else the kind's default.
int PlacedStepCount(const DesignerItem& item, int fallback)
{
    // For a count of 0 with labels {"A","B","C","D"}, this gives 4. With neither a count nor
    // labels it gives the fallback, which is 5 for the knobs and the default label count for the
    // bars and switches.
    if (item.stepCount > 0)
    {
        return item.stepCount;
    }
    if (!item.stepLabels.empty())
    {
        // The size is capped so that the cast to int cannot turn negative.
        return static_cast<int>(std::min<size_t>(item.stepLabels.size(), INT_MAX));
    }
    return fallback;
}

void PlaceSegments(DesignerPaintArguments& args, const DesignerItem& item,
                   const std::vector<CString>& defaults)
{
    args.segments.selectedIndex = item.selectedIndex;
    args.segments.count = PlacedStepCount(item, static_cast<int>(defaults.size()));
    // An item with no labels gets the kind's default labels whole, and its count then falls back
    // to their number as well.
    args.segments.labels = item.stepLabels.empty() ? defaults : ToWideStringList(item.stepLabels);
}

void PaintGraphCard(Gdiplus::Graphics& graphics, const RECT& rect)
{
    const Gdiplus::SolidBrush fill{Gdiplus::Color(kCardFill)};
    // The fill covers the whole rectangle; the outline is then drawn half a pixel in, so its
    // one-pixel line stays inside the fill.
    graphics.FillRectangle(&fill, rect.left, rect.top, Width(rect), Height(rect));
    const Gdiplus::Pen outline(Gdiplus::Color(kCardOutline), 1.0f);
    graphics.DrawRectangle(&outline, Gdiplus::REAL(rect.left) + 0.5f,
                           Gdiplus::REAL(rect.top) + 0.5f, Gdiplus::REAL(Width(rect) - 1),
                           Gdiplus::REAL(Height(rect) - 1));
}

void DrawCardTexts(Gdiplus::Graphics& graphics, const RECT& rect,
                   const DesignerPaintArguments& args, Gdiplus::StringAlignment vertical)
{
    // Each text box spans the rectangle's full width and starts `top` pixels below its top, as set
    // per kind by SetCardTexts.
    const auto box = [&](int top, Gdiplus::REAL height)
    {
        return Gdiplus::RectF(Gdiplus::REAL(rect.left), Gdiplus::REAL(rect.top + top),
                              Gdiplus::REAL(Width(rect)), height);
    };
    DrawBoxedText(graphics, args.cardTitle, kCardTitle, box(args.cardTitleTop, kCardTitleHeight),
                  Gdiplus::StringAlignmentCenter, vertical, TextFlow::OneLine);
    DrawBoxedText(graphics, args.cardSubtitle, kCardSubtitle,
                  box(args.cardSubtitleTop, kCardSubtitleHeight), Gdiplus::StringAlignmentCenter,
                  vertical, TextFlow::OneLine);
}

void DrawCompressorBars(Gdiplus::Graphics& graphics, const RECT& rect, bool sampleLook)
{
    const int w = Width(rect);
    const int h = Height(rect);
    // Placed items get only a reduction bar 6 pixels wide, centred, starting 4 pixels down and 45%
    // of the height minus 8 tall; a 100-pixel-tall item gives a 41.4-pixel bar.
    if (!sampleLook)
    {
        const Gdiplus::SolidBrush reduction{Gdiplus::Color(kPlacedReductionFill)};
        graphics.FillRectangle(&reduction, Gdiplus::REAL(rect.left + w / 2 - 3),
                               Gdiplus::REAL(rect.top + 4), 6.0f, Gdiplus::REAL(0.45 * (h - 8)));
        return;
    }
    // The sample's bar is 10 pixels wide and h - 30 tall. Its reduction fill sits 1 pixel inside
    // the bar's top and is 40% of that height; a 120-pixel rectangle gives a 90-pixel bar with a
    // 36-pixel fill.
    const Gdiplus::RectF bar(Gdiplus::REAL(rect.left + w / 2 - 5), Gdiplus::REAL(rect.top + 8),
                             10.0f, Gdiplus::REAL(h - 30));
    const Gdiplus::SolidBrush barFill{Gdiplus::Color(kSampleBarFill)};
    graphics.FillRectangle(&barFill, bar);
    const Gdiplus::Pen barOutline(Gdiplus::Color(kSampleBarOutline), 1.0f);
    graphics.DrawRectangle(&barOutline, bar);
    const Gdiplus::SolidBrush reduction{Gdiplus::Color(kSampleReductionFill)};
    graphics.FillRectangle(&reduction, bar.X + 1.0f, bar.Y + 1.0f, 8.0f,
                           Gdiplus::REAL(0.4 * (h - 30)));
}

// One picture of `kind` from its arguments: the kind's background painter,
// then its draw routine, exactly as the live control's paint handler calls
// them.
void PaintKind(Gdiplus::Graphics& graphics, const RECT& rect, int kind,
               const DesignerPaintArguments& args)
{
    // An unknown kind or an empty rectangle paints nothing. This test is also what makes the cast
    // below safe.
    if (!IsKnownKind(kind) || Width(rect) <= 0 || Height(rect) <= 0)
    {
        return;
    }
    const ControlDrawState& state = args.state;
    // Most kinds pair a background painter with their draw routine. TextTitle, the dividers and
    // SegmentSwitch have only one call, which draws the whole picture.
    switch (static_cast<ControlKind>(kind))
    {
    case ControlKind::MasterKnob:
        PaintValueControlBackground(graphics, rect, state);
        DrawMasterKnob(graphics, rect, state, args.masterKnob);
        break;
    case ControlKind::MasterKnobLMT:
        PaintValueControlBackground(graphics, rect, state);
        DrawMasterKnobLMT(graphics, rect, state, args.lmtKnob);
        break;
    case ControlKind::SmallKnob:
        PaintValueControlBackground(graphics, rect, state);
        DrawSmallKnob(graphics, rect, state, args.smallKnob);
        break;
    case ControlKind::TextTitle:
        DrawTextTitle(graphics, rect, state);
        break;
    case ControlKind::TextCaption:
        PaintBackgroundColour(graphics, rect, state);
        DrawTextCaption(graphics, rect, state);
        break;
    case ControlKind::TextCaptionBlock:
        PaintCaptionBlockBackground(graphics, rect, state);
        DrawTextCaptionBlock(graphics, rect, state);
        break;
    case ControlKind::TextLabelStrip:
        PaintControlBackground(graphics, rect, state);
        DrawTextLabelStrip(graphics, rect, state);
        break;
    case ControlKind::ValueReadout:
        PaintValueReadoutBackground(graphics, rect, state);
        DrawValueReadout(graphics, rect, state, args.displayText);
        break;
    case ControlKind::TextBlock:
        PaintControlBackground(graphics, rect, state);
        DrawTextBlock(graphics, rect, state);
        break;
    // The four graph kinds share one card with centred texts; they differ only in the texts and
    // text tops their arguments carry.
    case ControlKind::StereoFieldGraph:
    case ControlKind::CorrelationMeter:
    case ControlKind::Goniometer:
    case ControlKind::PeakSymmetryGraph:
        PaintGraphCard(graphics, rect);
        DrawCardTexts(graphics, rect, args, Gdiplus::StringAlignmentCenter);
        break;
    case ControlKind::CompressorMeter:
        PaintGraphCard(graphics, rect);
        // The bars are drawn before the texts so the texts lie over them, and the texts sit near
        // the tops of their boxes.
        DrawCompressorBars(graphics, rect, args.sampleLook);
        DrawCardTexts(graphics, rect, args, Gdiplus::StringAlignmentNear);
        break;
    case ControlKind::HorizontalDivider:
        DrawHorizontalDivider(graphics, rect, state);
        break;
    case ControlKind::VerticalDivider:
        DrawVerticalDivider(graphics, rect, state);
        break;
    case ControlKind::NeedleMeter:
        PaintNeedleMeterBackground(graphics, rect, state);
        DrawNeedleMeter(graphics, rect, state, args.meterMin, args.meterMax);
        break;
    case ControlKind::SevenSegmentDisplay:
        PaintSevenSegmentBackground(graphics, rect, state);
        DrawSevenSegmentDisplay(graphics, rect, state, args.displayText.GetString());
        break;
    case ControlKind::NixieDisplay:
        PaintNixieBackground(graphics, rect, state);
        DrawNixieDisplay(graphics, rect, state, args.displayText.GetString());
        break;
    case ControlKind::VerticalSlider:
        PaintValueControlBackground(graphics, rect, state);
        DrawVerticalSlider(graphics, rect, state, args.sliderMode);
        break;
    case ControlKind::HorizontalSlider:
        PaintValueControlBackground(graphics, rect, state);
        DrawHorizontalSlider(graphics, rect, state, args.sliderMode);
        break;
    case ControlKind::OutputMeter:
        PaintValueControlBackground(graphics, rect, state);
        DrawOutputMeter(graphics, rect, state, args.meterMin, args.meterMax);
        break;
    case ControlKind::SteppedKnob:
        PaintValueControlBackground(graphics, rect, state);
        DrawSteppedKnob(graphics, rect, state, args.steps);
        break;
    case ControlKind::SmallSteppedKnob:
        PaintValueControlBackground(graphics, rect, state);
        DrawSmallSteppedKnob(graphics, rect, state, args.steps);
        break;
    case ControlKind::MenuBar:
        PaintControlBackground(graphics, rect, state);
        DrawMenuBarControl(graphics, rect, state, args.segments);
        break;
    case ControlKind::SegmentSwitch:
        RenderSegmentSwitch(graphics, rect, state, args.segments);
        break;
    case ControlKind::ToggleSwitch:
        PaintValueControlBackground(graphics, rect, state);
        DrawToggleSwitch(graphics, rect, state, args.toggleOn);
        break;
    case ControlKind::ActionButton:
        PaintControlBackground(graphics, rect, state);
        DrawActionButton(graphics, rect, state);
        break;
    case ControlKind::PanelLight:
        PaintPanelLightBackground(graphics, rect, state);
        DrawPanelLight(graphics, rect, state);
        break;
    case ControlKind::RoundTransportButton:
        PaintRoundTransportBackground(graphics, rect, state);
        DrawRoundTransportButton(graphics, rect, state, args.glyph);
        break;
    case ControlKind::ABMonitorSwitch:
        PaintControlBackground(graphics, rect, state);
        DrawABMonitorSwitch(graphics, rect, state, args.monitor);
        break;
    }
}

// A bitmap prepared as every control paints, with its graphics.
struct OffscreenPicture
{
    // Every picture uses the same smoothing, pixel offset and ClearType text settings, so an
    // offscreen picture matches what is painted directly.
    OffscreenPicture(int width, int height)
        : bitmap(width, height, Gdiplus::PixelFormat32bppPARGB),
          graphics(Gdiplus::Graphics::FromImage(&bitmap))
    {
        graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    }

    // A bitmap too large to allocate paints nothing.
    bool Usable() const { return bitmap.GetLastStatus() == Gdiplus::Ok && graphics; }

    // The bitmap is declared before the graphics so that it already exists when the constructor
    // makes the graphics from it; reordering these two members would break that.
    Gdiplus::Bitmap bitmap;
    std::unique_ptr<Gdiplus::Graphics> graphics;
};

} // namespace

CString FormatDesignerValueText(double value, double displayMin, double displayMax, int decimals,
                                const std::string& suffix)
{
    // `value` is a fraction of the display range. A value of 0.25 with a range of -60 to 0 gives
    // -45, formatted with `decimals` and the suffix.
    return FormatDisplayValue(displayMin + value * (displayMax - displayMin), decimals,
                              CString(suffix.c_str()));
}

std::vector<CString> ToWideStringList(const std::vector<std::string>& texts)
{
    std::vector<CString> wide;
    wide.reserve(texts.size());
    for (const std::string& text : texts)
    {
        wide.emplace_back(text.c_str());
    }
    return wide;
}

// The same neutral sample for every kind: half value, a secondary value of 0.72, "50%" as text,
// the default accent and the designer's background colour. The border and background flags stay as
// ControlDrawState sets them.
ControlDrawState MakeCatalogDrawState(const ControlCatalogEntry& entry)
{
    ControlDrawState state;
    state.label = CString(entry.kindName.c_str());
    state.value = 0.5;
    state.secondaryValue = 0.72;
    state.accentColor = kDefaultAccent;
    state.backgroundColor = kDesignerBackground;
    state.valueText = L"50%";
    return state;
}

ControlDrawState MakePlacedItemDrawState(const DesignerItem& item)
{
    ControlDrawState state;
    // An item with no label shows its internal name instead.
    state.label = CString((item.label.empty() ? item.internalName : item.label).c_str());
    state.secondaryText = CString(item.secondaryText.c_str());
    state.toolTip = CString(item.toolTip.c_str());
    state.value = item.value;
    state.secondaryValue = item.secondaryValue;
    state.drawBorder = item.drawBorder;
    state.drawBackground = item.drawBackground;
    state.accentColor = item.accentColor;
    // Placed items are always drawn on the designer's background colour, whatever colour the item
    // has.
    state.backgroundColor = kDesignerBackground;
    state.valueText = FormatDesignerValueText(item.value, item.displayMin, item.displayMax,
                                              item.displayDecimals, item.displaySuffix);
    return state;
}

DesignerPaintArguments KindPreviewArguments(const ControlCatalogEntry& entry)
{
    DesignerPaintArguments args;
    args.state = MakeCatalogDrawState(entry);
    // Only catalogue samples set sampleLook; placed items keep the value DesignerPaintArguments
    // starts with, which picks, for example, the compressor meter's simpler bars.
    args.sampleLook = true;
    ControlDrawState& state = args.state;
    // An unknown kind matches no case and keeps the plain sample; PaintKind then paints nothing
    // for it.
    switch (static_cast<ControlKind>(entry.kind))
    {
    case ControlKind::TextTitle:
        state.label = L"Section Title";
        FlagsOff(state);
        break;
    case ControlKind::TextCaption:
        state.label = L"Small description";
        FlagsOff(state);
        break;
    case ControlKind::TextCaptionBlock:
        state.label = L"Details";
        state.toolTip = L"Short supporting text.";
        FlagsOff(state);
        break;
    case ControlKind::TextLabelStrip:
        state.label = L"Text Label";
        FlagsOff(state);
        break;
    case ControlKind::ValueReadout:
        state.label = L"Readout";
        args.displayText = L"12.3 dB";
        break;
    case ControlKind::TextBlock:
        state.label = L"Title";
        state.toolTip = L"Wrapped text block.\r\nSecond line.";
        FlagsOff(state);
        break;
    case ControlKind::StereoFieldGraph:
        // The tops are pixel offsets from the card's top: 12 and 34 for the stereo field, 18 and
        // 40 for the other cards.
        SetCardTexts(args, L"Stereo Field", L"Polar stereo graph", 12, 34);
        break;
    case ControlKind::CorrelationMeter:
        SetCardTexts(args, L"Correlation", L"-1 to +1 stereo phase", 18, 40);
        break;
    case ControlKind::Goniometer:
        SetCardTexts(args, L"Goniometer", L"L/R stereo shape scope", 18, 40);
        break;
    case ControlKind::PeakSymmetryGraph:
        SetCardTexts(args, L"Peak Symmetry", L"+/- peak balance view", 18, 40);
        break;
    case ControlKind::CompressorMeter:
        SetCardTexts(args, L"Compressor GR", L"Dynamics gain reduction", 18, 40);
        break;
    case ControlKind::HorizontalDivider:
    case ControlKind::VerticalDivider:
        FlagsOff(state);
        break;
    case ControlKind::NeedleMeter:
        args.meterMin = -20.0;
        args.meterMax = 3.0;
        break;
    case ControlKind::SevenSegmentDisplay:
        state.label = L"Readout";
        args.displayText = L"-9.8";
        // The seven-segment sample also puts its display text into valueText, so both carry
        // "-9.8".
        state.valueText = args.displayText;
        break;
    case ControlKind::NixieDisplay:
        state.label = L"Counter";
        args.displayText = L"1234";
        break;
    case ControlKind::OutputMeter:
        state.label = L"Out";
        args.meterMin = -60.0;
        args.meterMax = 0.0;
        break;
    case ControlKind::SteppedKnob:
    case ControlKind::SmallSteppedKnob:
        // The two stepped knobs share these samples, and only the larger one gets the "Mode"
        // secondary text. Both show step 2 of 5 labelled "C".
        if (entry.kind == static_cast<int>(ControlKind::SteppedKnob))
        {
            state.secondaryText = L"Mode";
        }
        state.valueText = L"C";
        args.steps.stepText = state.valueText;
        args.steps.selectedIndex = 2;
        args.steps.stepCount = kSteppedKnobSteps;
        break;
    case ControlKind::MenuBar:
        args.segments.selectedIndex = 0;
        args.segments.count = 2;
        args.segments.labels = kMenuBarLabels;
        break;
    case ControlKind::SegmentSwitch:
        state.label = L"Focus";
        args.segments.selectedIndex = 1;
        args.segments.count = 3;
        args.segments.labels = kSegmentLabels;
        break;
    case ControlKind::ToggleSwitch:
        state.label = L"Bypass";
        args.toggleOn = true;
        break;
    case ControlKind::ActionButton:
        state.label = L"Action";
        break;
    case ControlKind::PanelLight:
        // The panel light and the transport button are drawn with no label; the light's sample is
        // fully on, with value 1.0.
        state.label.Empty();
        state.value = 1.0;
        state.drawBorder = false;
        break;
    case ControlKind::RoundTransportButton:
        state.label.Empty();
        args.glyph = 0;
        break;
    case ControlKind::ABMonitorSwitch:
        state.label = L"MONITOR";
        break;
    default: // the knobs, sliders and unknown kinds take the sample unchanged
        break;
    }
    return args;
}

DesignerPaintArguments PlacedItemArguments(const DesignerItem& item)
{
    DesignerPaintArguments args;
    args.state = MakePlacedItemDrawState(item);
    ControlDrawState& state = args.state;
    // A valueMode of 2 turns on the bipolar look for all three knob kinds and slider mode 1; any
    // other mode is drawn as unipolar.
    const bool bipolar = item.valueMode == 2;
    args.masterKnob.bipolar = bipolar;
    args.lmtKnob.bipolar = bipolar;
    args.smallKnob.bipolar = bipolar;
    args.sliderMode = bipolar ? 1 : 0;
    // Every placed meter defaults to -60 to 0; only the needle meter takes its range from the
    // item.
    args.meterMin = -60.0;
    args.meterMax = 0.0;
    const CString textValue(item.textValue.c_str());
    switch (item.kind)
    {
    case ControlKind::ValueReadout:
        // An empty textValue falls back to the same sample text the catalogue shows.
        args.displayText = textValue.IsEmpty() ? CString(L"12.3 dB") : textValue;
        break;
    case ControlKind::NeedleMeter:
        args.meterMin = item.displayMin;
        // A display maximum at or below the minimum is replaced by 3.0, so a range of -20 to -20
        // becomes -20 to 3.
        args.meterMax = item.displayMax <= item.displayMin ? 3.0 : item.displayMax;
        break;
    case ControlKind::SevenSegmentDisplay:
        args.displayText = textValue.IsEmpty() ? CString(L"-9.8") : textValue;
        state.valueText = args.displayText;
        break;
    case ControlKind::NixieDisplay:
        args.displayText = textValue.IsEmpty() ? CString(L"1234") : textValue;
        state.valueText = args.displayText;
        break;
    case ControlKind::SteppedKnob:
    case ControlKind::SmallSteppedKnob:
        // The knob prints its step text: the selected step's label when there
        // is one, else the formatted value.
        args.steps.selectedIndex = item.selectedIndex;
        args.steps.stepCount = PlacedStepCount(item, kSteppedKnobSteps);
        // With labels {"Lo","Hi"}, selectedIndex 1 shows "Hi". An index of -1 or 5 keeps the
        // formatted value from MakePlacedItemDrawState.
        if (item.selectedIndex >= 0 &&
            static_cast<size_t>(item.selectedIndex) < item.stepLabels.size())
        {
            state.valueText = CString(item.stepLabels[size_t(item.selectedIndex)].c_str());
        }
        args.steps.stepText = state.valueText;
        break;
    case ControlKind::MenuBar:
        PlaceSegments(args, item, kMenuBarLabels);
        break;
    case ControlKind::SegmentSwitch:
        PlaceSegments(args, item, kSegmentLabels);
        break;
    case ControlKind::ToggleSwitch:
        args.toggleOn = item.toggleValue;
        break;
    case ControlKind::PanelLight:
        state.label.Empty();
        break;
    case ControlKind::RoundTransportButton:
        state.label.Empty();
        args.glyph = ParseTransportGlyph(textValue);
        break;
    case ControlKind::ABMonitorSwitch:
        // Any selectedIndex above 0 gives monitor state 1; 0 or a negative index gives 0.
        args.monitor.state = item.selectedIndex > 0 ? 1 : 0;
        break;
    default:
        break;
    }
    return args;
}

void DrawKindPreview(Gdiplus::Graphics& graphics, const RECT& rect,
                     const ControlCatalogEntry& entry)
{
    // Both preview paths end in PaintKind, so a catalogue sample and a placed item of one kind are
    // drawn by the same routines.
    PaintKind(graphics, rect, entry.kind, KindPreviewArguments(entry));
}

void DrawPlacedItem(Gdiplus::Graphics& graphics, const RECT& rect, const DesignerItem& item)
{
    PaintKind(graphics, rect, static_cast<int>(item.kind), PlacedItemArguments(item));
}

RECT KindIconTarget(const RECT& rect, int width, int height)
{
    const int rw = Width(rect);
    const int rh = Height(rect);
    if (rw <= 0 || rh <= 0 || width < 1 || height < 1)
    {
        // With an empty rectangle or an entry size below 1, the rectangle is used unchanged rather
        // than dividing by the size.
        return rect;
    }
    // The smaller ratio fits the whole picture into the rectangle, and the picture is centred on
    // the other axis. A 120 x 60 entry in a 64 x 64 box gives s 0.533, so 64 x 32 drawn 16 pixels
    // down; a 32 x 32 entry is scaled up to 64 x 64.
    const double s = std::min(double(rw) / width, double(rh) / height);
    const int w = static_cast<int>(s * width);
    const int h = static_cast<int>(s * height);
    const int left = rect.left + (rw - w) / 2;
    const int top = rect.top + (rh - h) / 2;
    return RECT{left, top, left + w, top + h};
}

void DrawKindIcon(Gdiplus::Graphics& graphics, const RECT& rect, const ControlCatalogEntry& entry)
{
    const RECT target = KindIconTarget(rect, entry.width, entry.height);
    // The kind is checked before any bitmap is allocated for it.
    if (!IsKnownKind(entry.kind) || Width(target) <= 0 || Height(target) <= 0)
    {
        return;
    }
    // An entry without a size of its own is painted at the target's size, so it is then drawn 1:1.
    const int width = entry.width >= 1 ? entry.width : Width(target);
    const int height = entry.height >= 1 ? entry.height : Height(target);
    // The sample is painted at the entry's natural size, so it lays out as the control would;
    // DrawImage then scales the finished bitmap into the target.
    OffscreenPicture picture(width, height);
    if (!picture.Usable())
    {
        return;
    }
    DrawKindPreview(*picture.graphics, RECT{0, 0, width, height}, entry);
    graphics.DrawImage(&picture.bitmap,
                       Gdiplus::Rect(target.left, target.top, Width(target), Height(target)));
}
