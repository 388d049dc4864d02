// What every custom-drawn control promises, checked over one table: a control
// joins by adding its row to kControlRows.

#include "controls/text/text_title_wnd.h"
#include "controls/text/text_caption_wnd.h"
#include "controls/text/text_caption_block_wnd.h"
#include "controls/text/text_label_strip_wnd.h"
#include "controls/text/text_block_wnd.h"
#include "controls/text/value_readout_wnd.h"
#include "controls/text/horizontal_divider_wnd.h"
#include "controls/text/vertical_divider_wnd.h"
#include "tests/controls/probe_control_wnd.h"
#include "tests/controls/test_slider_wnd.h"

#include "controls/buttons/action_button_wnd.h"
#include "controls/buttons/push_button_control.h"
#include "controls/buttons/breadcrumb_button_wnd.h"
#include "controls/buttons/curve_mode_selector_wnd.h"
#include "controls/buttons/round_transport_button_wnd.h"
#include "controls/displays/nixie_display_wnd.h"
#include "controls/displays/panel_light_wnd.h"
#include "controls/displays/seven_segment_display_wnd.h"
#include "controls/graphs/activity_graph_wnd.h"
#include "controls/graphs/correlation_meter_control_wnd.h"
#include "controls/graphs/energy_delta_graph_wnd.h"
#include "controls/graphs/goniometer_control_wnd.h"
#include "controls/graphs/graph_host_control.h"
#include "controls/graphs/peak_symmetry_graph_control_wnd.h"
#include "controls/graphs/stereo_field_graph_control_wnd.h"
#include "controls/graphs/tone_graph_wnd.h"
#include "controls/meters/compressor_meter_control_wnd.h"
#include "controls/meters/needle_meter_wnd.h"
#include "controls/meters/output_meter_wnd.h"
#include "controls/switches/ab_monitor_switch_wnd.h"
#include "controls/switches/menu_bar_wnd.h"
#include "controls/switches/segment_switch_wnd.h"
#include "controls/switches/selection_control.h"
#include "controls/switches/toggle_switch_wnd.h"
#include "controls/knobs/continuous_knob.h"
#include "controls/layout/control_item.h"
#include "controls/knobs/master_knob_lmt_wnd.h"
#include "controls/knobs/master_knob_wnd.h"
#include "controls/knobs/small_knob_wnd.h"
#include "tests/controls/waveform/waveform_strip_conformance.h"
#include "controls/knobs/small_stepped_knob_wnd.h"
#include "controls/knobs/stepped_knob.h"
#include "controls/knobs/stepped_knob_wnd.h"
#include "controls/sliders/horizontal_slider_wnd.h"
#include "controls/sliders/linear_slider.h"
#include "controls/sliders/vertical_slider_wnd.h"
#include "grid/grid_offset_bar_wnd.h"

#include "platform/backend/headless_backend.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/status_bar.h"
#include "platform/win32/handler_errors.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/window_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

// The one child id every test creates its control with, in SetUp and again when a test builds a
// new control.
constexpr UINT kControlId = 1201;

// One table row: how to build, draw, set, read and disable one control class. A null pointer or
// false flag makes the tests that need that ability skip or take the plain path.
struct ControlRow
{
    const char* name; // the class
    CSize size;       // a usual size, for its pictures
    // Creates it in `parent` at `rect`, with `id`; null on failure.
    std::unique_ptr<CWnd> (*create)(CWnd& parent, const CRect& rect, UINT id);
    // Paints its snapshot at `size` with its Draw.
    void (*drawAt)(Gdiplus::Graphics& graphics, CWnd& control, CSize size);
    // Gives `value` to every value setter; null for a control without one.
    void (*setEveryValue)(CWnd& control, double value, bool silent) = nullptr;
    // Every value it holds; null when it holds none.
    std::vector<double> (*values)(CWnd& control) = nullptr;
    // Whether the user's mouse and keys make it notify its parent.
    bool notifies = false;
    // Turns its input off; null for a window disabled as any window is.
    void (*disable)(CWnd& control) = nullptr;
    // Disabled, it still follows the user and only keeps its messages back.
    bool followsInputWhileDisabled = false;
};

// Rows with their own hook use it; the rest fall back to disabling the window itself.
void Disable(const ControlRow& row, CWnd& control)
{
    if (row.disable != nullptr)
    {
        row.disable(control);
    }
    else
    {
        control.EnableWindow(FALSE);
    }
}

// Rows of the controls built on CBaseControlWnd share these.
template <typename Control>
std::unique_ptr<CWnd> CreateControl(CWnd& parent, const CRect& rect, UINT id)
{
    // The control is built on the heap and handed over only if Create succeeds; on failure the
    // unique_ptr frees it here and the caller gets null.
    auto control = std::make_unique<Control>();
    return control->Create(rect, &parent, id) ? std::move(control) : nullptr;
}

// The silent path reaches only the value and secondary value, the two with silent setters; the
// notifying path also sets the default and display values.
void SetEveryBaseValue(CWnd& control, double value, bool silent)
{
    auto& base = static_cast<CBaseControlWnd&>(control);
    if (silent)
    {
        base.SetValueSilently(value);
        base.SetSecondaryValueSilently(value);
        return;
    }
    base.SetValue(value);
    base.SetSecondaryValue(value);
    base.SetDefaultValue(value);
    base.SetDisplayValue(value);
}

// Reads the four values in the fixed order value, secondary, default, display, so two snapshots
// compare element by element.
std::vector<double> BaseValues(CWnd& control)
{
    const auto& base = static_cast<CBaseControlWnd&>(control);
    return {base.GetValue(), base.GetSecondaryValue(), base.GetDefaultValue(),
            base.GetDisplayValue()};
}

// The analysis graphs inside the hosts are plain windows.
template <typename Graph>
std::unique_ptr<CWnd> CreateGraph(CWnd& parent, const CRect& rect, UINT id)
{
    // These graphs take the parent first and the rect second in Create, the reverse of the
    // CBaseControlWnd controls, hence a separate factory.
    auto graph = std::make_unique<Graph>();
    return graph->Create(&parent, rect, id) ? std::move(graph) : nullptr;
}

// The Codex graphs, fed a little wide stereo so their rows paint content.
template <typename Graph>
std::unique_ptr<CWnd> CreateFedGraph(CWnd& parent, const CRect& rect, UINT id)
{
    // Fills 9600 interleaved stereo frames, 0.2 seconds at 48000 Hz, with two sines of different
    // frequency, amplitude and phase, so left and right differ. The processed signal is the same
    // samples scaled by 1.2, so source and processed differ too.
    auto graph = std::make_unique<Graph>();
    if (!graph->Create(&parent, rect, id))
    {
        return nullptr;
    }
    AudioBuffer audio;
    audio.sampleRate = 48000;
    for (int i = 0; i < 9600; ++i)
    {
        audio.samples.push_back(0.5 * std::sin(i * 0.13));
        audio.samples.push_back(0.4 * std::sin(i * 0.071 + 1.0));
    }
    graph->SetSourceAudio(audio);
    for (double& sample : audio.samples)
    {
        sample *= 1.2;
    }
    graph->SetProcessedAudio(audio);
    graph->SetCursor(0.1);
    return graph;
}

// Base controls are disabled through their own flag instead of EnableWindow.
void DisableBase(CWnd& control)
{
    static_cast<CBaseControlWnd&>(control).SetDisabled(true);
}

// Takes the control's current state, overrides only its size and passes it to the static Draw, so
// a picture at any size is made without resizing the window. Control must provide a State with a
// size member, GetState and a static Draw.
template <typename Control>
void DrawSnapshot(Gdiplus::Graphics& graphics, CWnd& control, CSize size)
{
    typename Control::State state = static_cast<Control&>(control).GetState();
    state.size = size;
    Control::Draw(graphics, state);
}

// The status bar's Create takes no rectangle, so it is placed with MoveWindow once its panes are
// set; the count passed to SetIndicators matches the four entries of panes. Pane 0 gets text so
// the bar has something to show.
std::unique_ptr<CWnd> CreateStatusBar(CWnd& parent, const CRect& rect, UINT id)
{
    auto bar = std::make_unique<CMFCStatusBar>();
    static const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                 ID_INDICATOR_SCRL};
    if (!bar->Create(&parent, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, id) ||
        !bar->SetIndicators(panes, 4))
    {
        return nullptr;
    }
    bar->SetPaneText(0, L"Ready");
    bar->MoveWindow(&rect);
    return bar;
}

std::unique_ptr<CWnd> CreateTestSlider(CWnd& parent, const CRect& rect, UINT id)
{
    auto slider = std::make_unique<CTestSliderWnd>();
    return slider->Create(&parent, rect, id) ? std::move(slider) : nullptr;
}

// The slider holds a single value, and its setter takes the silent flag itself.
void SetSliderValue(CWnd& control, double value, bool silent)
{
    static_cast<CTestSliderWnd&>(control).SetValue(value, silent);
}

std::vector<double> SliderValues(CWnd& control)
{
    return {static_cast<CTestSliderWnd&>(control).GetValue()};
}

// The grid's offset bar, shown (its owner shows it) with something to scroll.
std::unique_ptr<CWnd> CreateOffsetBar(CWnd& parent, const CRect& rect, UINT id)
{
    auto bar = std::make_unique<CGridOffsetBarWnd>();
    if (!bar->Create(rect, &parent, id))
    {
        return nullptr;
    }
    bar->SetRange(900, 300, 300);
    bar->ShowWindow(SW_SHOW);
    return bar;
}

// One row per control class in controls/ (and per custom-drawn window below it).
const std::vector<ControlRow> kControlRows = {
    {.name = "CMFCStatusBar",
     .size = CSize(480, 22),
     .create = &CreateStatusBar,
     .drawAt = &DrawSnapshot<CMFCStatusBar>},
    {.name = "COutputMeterWnd",
     .size = CSize(80, 320),
     .create = &CreateControl<COutputMeterWnd>,
     .drawAt = &DrawSnapshot<COutputMeterWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CCompressorMeterControlWnd",
     .size = CSize(40, 240),
     .create = &CreateControl<CCompressorMeterControlWnd>,
     .drawAt = &DrawSnapshot<CCompressorMeterControlWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CNeedleMeterWnd",
     .size = CSize(160, 160),
     .create = &CreateControl<CNeedleMeterWnd>,
     .drawAt = &DrawSnapshot<CNeedleMeterWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CActionButtonWnd",
     .size = CSize(160, 80),
     .create = &CreateControl<CActionButtonWnd>,
     .drawAt = &DrawSnapshot<CActionButtonWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CBreadcrumbButtonWnd",
     .size = CSize(52, 24),
     .create = &CreateControl<CBreadcrumbButtonWnd>,
     .drawAt = &DrawSnapshot<CBreadcrumbButtonWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CRoundTransportButtonWnd",
     .size = CSize(80, 80),
     .create = &CreateControl<CRoundTransportButtonWnd>,
     .drawAt = &DrawSnapshot<CRoundTransportButtonWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CToggleSwitchWnd",
     .size = CSize(80, 80),
     .create = &CreateControl<CToggleSwitchWnd>,
     .drawAt = &DrawSnapshot<CToggleSwitchWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CCurveModeSelectorWnd",
     .size = CSize(220, 44),
     .create = &CreateControl<CCurveModeSelectorWnd>,
     .drawAt = &DrawSnapshot<CCurveModeSelectorWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase,
     .followsInputWhileDisabled = true},
    {.name = "CSevenSegmentDisplayWnd",
     .size = CSize(160, 80),
     .create = &CreateControl<CSevenSegmentDisplayWnd>,
     .drawAt = &DrawSnapshot<CSevenSegmentDisplayWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CNixieDisplayWnd",
     .size = CSize(160, 80),
     .create = &CreateControl<CNixieDisplayWnd>,
     .drawAt = &DrawSnapshot<CNixieDisplayWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CPanelLightWnd",
     .size = CSize(40, 40),
     .create = &CreateControl<CPanelLightWnd>,
     .drawAt = &DrawSnapshot<CPanelLightWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CStereoFieldGraphControlWnd",
     .size = CSize(360, 220),
     .create = &CreateControl<CStereoFieldGraphControlWnd>,
     .drawAt = &DrawSnapshot<CStereoFieldGraphControlWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CCorrelationMeterControlWnd",
     .size = CSize(320, 128),
     .create = &CreateControl<CCorrelationMeterControlWnd>,
     .drawAt = &DrawSnapshot<CCorrelationMeterControlWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CGoniometerControlWnd",
     .size = CSize(320, 220),
     .create = &CreateControl<CGoniometerControlWnd>,
     .drawAt = &DrawSnapshot<CGoniometerControlWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CPeakSymmetryGraphControlWnd",
     .size = CSize(320, 220),
     .create = &CreateControl<CPeakSymmetryGraphControlWnd>,
     .drawAt = &DrawSnapshot<CPeakSymmetryGraphControlWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .disable = &DisableBase},
    {.name = "CStereoFieldGraphWnd",
     .size = CSize(360, 220),
     .create = &CreateFedGraph<CStereoFieldGraphWnd>,
     .drawAt = &DrawSnapshot<CStereoFieldGraphWnd>},
    {.name = "CCorrelationMeterWnd",
     .size = CSize(320, 128),
     .create = &CreateGraph<CCorrelationMeterWnd>,
     .drawAt = &DrawSnapshot<CCorrelationMeterWnd>},
    {.name = "CGoniometerWnd",
     .size = CSize(320, 220),
     .create = &CreateGraph<CGoniometerWnd>,
     .drawAt = &DrawSnapshot<CGoniometerWnd>},
    {.name = "CPeakSymmetryGraphWnd",
     .size = CSize(320, 220),
     .create = &CreateGraph<CPeakSymmetryGraphWnd>,
     .drawAt = &DrawSnapshot<CPeakSymmetryGraphWnd>},
    {.name = "CToneGraphWnd",
     .size = CSize(360, 220),
     .create = &CreateFedGraph<CToneGraphWnd>,
     .drawAt = &DrawSnapshot<CToneGraphWnd>},
    {.name = "CActivityGraphWnd",
     .size = CSize(480, 260),
     .create = &CreateGraph<CActivityGraphWnd>,
     .drawAt = &DrawSnapshot<CActivityGraphWnd>},
    {.name = "CEnergyDeltaGraphWnd",
     .size = CSize(480, 260),
     .create = &CreateGraph<CEnergyDeltaGraphWnd>,
     .drawAt = &DrawSnapshot<CEnergyDeltaGraphWnd>},
    // Not a notifier to the frame: its input moves the switch to ORIG (the
    // wheel away from the user, a click on the left), and from ORIG nothing
    // more changes, so a second round of the same input tells nothing. Its own
    // tests cover a parent that destroys it during a notification.
    {.name = "CABMonitorSwitchWnd",
     .size = CSize(176, 80),
     .create = &CreateControl<CABMonitorSwitchWnd>,
     .drawAt = &DrawSnapshot<CABMonitorSwitchWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    {.name = "CSegmentSwitchWnd",
     .size = CSize(160, 80),
     .create = &CreateControl<CSegmentSwitchWnd>,
     .drawAt = &DrawSnapshot<CSegmentSwitchWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CMenuBarWnd",
     .size = CSize(160, 40),
     .create = &CreateControl<CMenuBarWnd>,
     .drawAt = &DrawSnapshot<CMenuBarWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CMasterKnobLMTWnd",
     .size = CSize(240, 320),
     .create = &CreateControl<CMasterKnobLMTWnd>,
     .drawAt = &DrawSnapshot<CMasterKnobLMTWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CMasterKnobWnd",
     .size = CSize(240, 320),
     .create = &CreateControl<CMasterKnobWnd>,
     .drawAt = &DrawSnapshot<CMasterKnobWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CSmallKnobWnd",
     .size = CSize(160, 160),
     .create = &CreateControl<CSmallKnobWnd>,
     .drawAt = &DrawSnapshot<CSmallKnobWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
    {.name = "CTextTitleWnd",
     .size = CSize(240, 52),
     .create = &CreateControl<CTextTitleWnd>,
     .drawAt = &DrawSnapshot<CTextTitleWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    {.name = "CTextCaptionWnd",
     .size = CSize(200, 32),
     .create = &CreateControl<CTextCaptionWnd>,
     .drawAt = &DrawSnapshot<CTextCaptionWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    {.name = "CTextCaptionBlockWnd",
     .size = CSize(280, 40),
     .create = &CreateControl<CTextCaptionBlockWnd>,
     .drawAt = &DrawSnapshot<CTextCaptionBlockWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    {.name = "CTextLabelStripWnd",
     .size = CSize(160, 80),
     .create = &CreateControl<CTextLabelStripWnd>,
     .drawAt = &DrawSnapshot<CTextLabelStripWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    {.name = "CTextBlockWnd",
     .size = CSize(160, 80),
     .create = &CreateControl<CTextBlockWnd>,
     .drawAt = &DrawSnapshot<CTextBlockWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    {.name = "CValueReadoutWnd",
     .size = CSize(160, 40),
     .create = &CreateControl<CValueReadoutWnd>,
     .drawAt = &DrawSnapshot<CValueReadoutWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    {.name = "CHorizontalDividerWnd",
     .size = CSize(160, 40),
     .create = &CreateControl<CHorizontalDividerWnd>,
     .drawAt = &DrawSnapshot<CHorizontalDividerWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    {.name = "CVerticalDividerWnd",
     .size = CSize(40, 160),
     .create = &CreateControl<CVerticalDividerWnd>,
     .drawAt = &DrawSnapshot<CVerticalDividerWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = false,
     .disable = &DisableBase},
    // Not a CBaseControlWnd: its values are its times, and while playing (its
    // input lock) it takes no clicks, drags or wheel.
    {.name = "CWaveformStripWnd",
     .size = CSize(600, 100),
     .create = &CreateWaveformStrip,
     .drawAt = &DrawSnapshot<CWaveformStripWnd>,
     .setEveryValue = &SetWaveformTimes,
     .values = &WaveformTimes,
     .notifies = true,
     .disable = &LockWaveformStrip},
    // Disabled, these still follow the pointer with their hover look, as
    // their designs have it.
    {.name = "CSteppedKnobWnd",
     .size = CSize(320, 320),
     .create = &CreateControl<CSteppedKnobWnd>,
     .drawAt = &DrawSnapshot<CSteppedKnobWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase,
     .followsInputWhileDisabled = true},
    {.name = "CSmallSteppedKnobWnd",
     .size = CSize(160, 160),
     .create = &CreateControl<CSmallSteppedKnobWnd>,
     .drawAt = &DrawSnapshot<CSmallSteppedKnobWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase,
     .followsInputWhileDisabled = true},
    {.name = "CHorizontalSliderWnd",
     .size = CSize(160, 80),
     .create = &CreateControl<CHorizontalSliderWnd>,
     .drawAt = &DrawSnapshot<CHorizontalSliderWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase,
     .followsInputWhileDisabled = true},
    {.name = "CVerticalSliderWnd",
     .size = CSize(80, 320),
     .create = &CreateControl<CVerticalSliderWnd>,
     .drawAt = &DrawSnapshot<CVerticalSliderWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase,
     .followsInputWhileDisabled = true},
    {.name = "CGridOffsetBarWnd",
     .size = CSize(240, 12),
     .create = &CreateOffsetBar,
     .drawAt = &DrawSnapshot<CGridOffsetBarWnd>,
     .notifies = true},
};

// The frame checked on a control written for it, so it is known to work
// before the first control with values and notifications joins.
const std::vector<ControlRow> kTestControlRows = {
    {.name = "CTestSliderWnd",
     .size = CSize(200, 24),
     .create = &CreateTestSlider,
     .drawAt = &DrawSnapshot<CTestSliderWnd>,
     .setEveryValue = &SetSliderValue,
     .values = &SliderValues,
     .notifies = true},
    {.name = "CProbeControlWnd",
     .size = CSize(240, 80),
     .create = &CreateControl<CProbeControlWnd>,
     .drawAt = &DrawSnapshot<CProbeControlWnd>,
     .setEveryValue = &SetEveryBaseValue,
     .values = &BaseValues,
     .notifies = true,
     .disable = &DisableBase},
};

// How a control tells its parent: a command, a notify, a scroll or a private
// message (the WM_USER and WM_APP ranges).
bool IsNotification(UINT msg)
{
    // Counts WM_COMMAND, WM_NOTIFY, WM_HSCROLL and every message from WM_USER up to but not
    // including 0xC000; for example WM_APP + 1 counts, while WM_VSCROLL and WM_PAINT do not.
    return msg == WM_COMMAND || msg == WM_NOTIFY || msg == WM_HSCROLL ||
           (msg >= WM_USER && msg < 0xC000);
}

// A top-level window that records every message it receives and may act on
// a control's notification.
class TestParent : public CWnd
{
public:
    // Every message the parent sees, in order, notifications or not; tests clear it to count from
    // a known point.
    std::vector<UINT> received;
    // When set, runs in place of default handling for each notification.
    std::function<void()> onNotification;

    // A visible popup with no parent or menu, so the control has a real top-level window to
    // notify. A test may call it again on the same object after the first window is destroyed.
    BOOL CreateTopLevel(const RECT& rect)
    {
        const LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
        return CreateEx(0, cls, L"", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr);
    }

    // Counts only the recorded messages IsNotification accepts, so paint, size and focus messages
    // in received do not count.
    int Notifications() const
    {
        return static_cast<int>(std::count_if(received.begin(), received.end(), IsNotification));
    }

protected:
    // Records first, so even a notification that destroys the window is counted. The handler is
    // copied before it runs because the call may destroy this window or replace onNotification,
    // and the copy keeps the running callable alive. A handled notification returns 0 without
    // reaching CWnd.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back(msg);
        if (IsNotification(msg) && onNotification)
        {
            const std::function<void()> act = onNotification;
            act(); // may destroy this window
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// Client points of a control, as screen points and as a message's lParam.
POINT ScreenAt(HWND control, double fx, double fy)
{
    // Scales the client size by the fractions, e.g. 0.3 by 0.5 of a 160 by 80 control is client
    // (48, 40), then asks the headless backend for that point on screen, which the session's mouse
    // calls take.
    CRect client;
    ::GetClientRect(control, &client);
    return brvl::backend::HeadlessBackend::ScreenPointOf(
        control, static_cast<int>(client.Width() * fx), static_cast<int>(client.Height() * fy));
}

LPARAM ClientAt(HWND control, double fx, double fy)
{
    CRect client;
    ::GetClientRect(control, &client);
    // Packs the same client point into lParam, x in the low word and y in the high word, as mouse
    // messages sent straight to a window expect.
    return MAKELPARAM(static_cast<WORD>(client.Width() * fx),
                      static_cast<WORD>(client.Height() * fy));
}

// Reads a whole file as bytes; used both to compare PNGs and to scan headers.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each row's picture lands in the build's output directory under its class name.
std::filesystem::path OutputPath(const std::string& name)
{
    return std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / (name + ".png");
}

// True once any pixel differs from 0xFF000000u; a picture made only of that value counts as
// nothing painted.
bool ShowsSomething(const WindowPicture& picture)
{
    return std::any_of(picture.pixels.begin(), picture.pixels.end(),
                       [](std::uint32_t pixel) { return pixel != 0xFF000000u; });
}

// Each test gets a fresh fixture for one row: a session, a parent, the control and its handle.
class ControlConformance : public ::testing::TestWithParam<ControlRow>
{
protected:
    // A message handler that throws is reported through this hook as a failure naming the message;
    // the destructor unhooks it so the hook never outlives the fixture.
    ControlConformance()
    {
        SetHandlerExceptionHook(
            [](HWND, UINT msg, const std::string& what)
            { ADD_FAILURE() << "handler of message " << msg << " threw: " << what; });
    }
    ~ControlConformance() override { SetHandlerExceptionHook(nullptr); }

    // The parent and the control at the row's usual size, settled.
    void SetUp() override
    {
        // The parent sits at 40,40, 640 by 400, and the control inside it at 20,20 at its row's
        // size.
        ASSERT_TRUE(parent.CreateTopLevel(CRect(40, 40, 680, 440)));
        control = GetParam().create(parent, CRect(CPoint(20, 20), GetParam().size), kControlId);
        ASSERT_NE(control, nullptr) << GetParam().name << " cannot be created";
        hwnd = control->GetSafeHwnd();
        // Messages from creation are delivered and then the record cleared, so tests see only what
        // they cause.
        PumpPendingMessages();
        parent.received.clear();
    }

    // What a user does to it through the screen: press left of its middle and drag
    // right, click left of the middle, turn the wheel, press keys. Stops once
    // the control is gone.
    void UseIt()
    {
        // The order matters: the drag needs press, move and release in turn, and the keys reach
        // the control only after SetFocus.
        const std::vector<std::function<void()>> steps = {
            [&] { session->PressButton(ScreenAt(hwnd, 0.3, 0.5)); },
            [&] { session->MoveMouse(ScreenAt(hwnd, 0.8, 0.3)); },
            [&] { session->ReleaseButton(ScreenAt(hwnd, 0.8, 0.3)); },
            [&] { session->Click(ScreenAt(hwnd, 0.2, 0.5)); },
            [&] { session->Wheel(ScreenAt(hwnd, 0.5, 0.5), WHEEL_DELTA); },
            [&] { ::SetFocus(hwnd); },
            [&] { session->Key(VK_RIGHT); },
            [&] { session->Key(VK_UP); },
            [&] { session->Key(VK_HOME); },
            [&] { session->Key(VK_SPACE, L' '); },
        };
        for (const auto& step : steps)
        {
            // A notification handler may have destroyed the control, so each step first checks the
            // handle and stops instead of acting on a dead window.
            if (!::IsWindow(hwnd))
            {
                return;
            }
            step();
        }
    }

    // The same input sent to the control itself, as it would arrive whatever
    // the input routing makes of a disabled window.
    void SendItInput()
    {
        ::SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, ClientAt(hwnd, 0.3, 0.5));
        ::SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, ClientAt(hwnd, 0.8, 0.3));
        ::SendMessage(hwnd, WM_LBUTTONUP, 0, ClientAt(hwnd, 0.8, 0.3));
        // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages, so the centre goes
        // through ScreenAt.
        const POINT centre = ScreenAt(hwnd, 0.5, 0.5);
        ::SendMessage(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                      MAKELPARAM(static_cast<WORD>(centre.x), static_cast<WORD>(centre.y)));
        // Each key goes as down then up, followed by one WM_CHAR for space, as a keyboard press
        // would produce.
        for (const UINT key : {VK_RIGHT, VK_UP, VK_HOME, VK_SPACE})
        {
            ::SendMessage(hwnd, WM_KEYDOWN, key, 0);
            ::SendMessage(hwnd, WM_KEYUP, key, 0);
        }
        ::SendMessage(hwnd, WM_CHAR, L' ', 0);
        // Anything the control posted while handling the input is delivered before the test looks
        // at the parent.
        PumpPendingMessages();
    }

    std::vector<double> Values() const
    {
        // A row without a values reader yields an empty list, so comparisons and the finiteness
        // loop pass trivially for it.
        return GetParam().values != nullptr ? GetParam().values(*control) : std::vector<double>{};
    }

    WindowPicture Picture() const
    {
        // Pending invalidation is painted first so the picture shows the current state. A failed
        // composition is recorded as a failure, but the empty picture is still returned.
        control->UpdateWindow();
        WindowPicture picture;
        EXPECT_TRUE(ComposeWindowPicture(hwnd, picture));
        return picture;
    }

    // Members are destroyed in reverse order: the control goes before its parent, and the session
    // outlives both.
    brvl::backend::HeadlessSession session;
    TestParent parent;
    std::unique_ptr<CWnd> control;
    HWND hwnd = nullptr;
};

// Names each instantiated test after its row's class, e.g.
// Controls/ControlConformance.PaintsTheSamePictureTwice/CNeedleMeterWnd.
std::string RowName(const ::testing::TestParamInfo<ControlRow>& info)
{
    return info.param.name;
}

// Lets gtest print a row by its name in failure messages instead of its raw bytes.
void PrintTo(const ControlRow& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace

TEST_P(ControlConformance, PaintsAtZeroTinyAndHugeSizesAndLeavesTheGraphicsUsable)
{
    const Gdiplus::Color marker(255, 1, 2, 3);
    for (const CSize size : {CSize(0, 0), CSize(1, 1), CSize(4000, 3000)})
    {
        SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy);
        // A Bitmap cannot be zero-sized, so the zero case draws onto 1 by 1 while Draw is still
        // asked for 0 by 0.
        Gdiplus::Bitmap bitmap(std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
        Gdiplus::Graphics graphics(&bitmap);
        GetParam().drawAt(graphics, *control, size);
        // A Cairo context in its error state would silently drop this.
        const Gdiplus::SolidBrush brush(marker);
        // Clip and pixel offset are reset so that whatever Draw left set cannot hide the marker,
        // and the 1 by 1 fill lands on pixel (0,0).
        graphics.ResetClip();
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        graphics.FillRectangle(&brush, 0, 0, 1, 1);
        Gdiplus::Color pixel;
        ASSERT_EQ(bitmap.GetPixel(0, 0, &pixel), Gdiplus::Ok);
        EXPECT_EQ(pixel.GetValue(), marker.GetValue()) << "Draw left the Graphics unusable";

        // The window at that size paints through the same routine.
        control->MoveWindow(20, 20, size.cx, size.cy);
        control->UpdateWindow();
        // A window 0 wide has nothing to show, so only the 1 by 1 and large sizes must have a
        // painted pixel.
        if (size.cx > 0)
        {
            EXPECT_TRUE(ShowsSomething(Picture())) << "nothing painted";
        }
    }
}

TEST_P(ControlConformance, PaintsTheSamePictureTwice)
{
    const std::string name = GetParam().name;
    // Byte equality of the two PNG files shows that one state paints identically twice. The second
    // file is removed, and the first stays as the control's picture.
    ASSERT_TRUE(RenderWindowToPng(hwnd, OutputPath(name)));
    control->Invalidate();
    ASSERT_TRUE(RenderWindowToPng(hwnd, OutputPath(name + "_again")));
    EXPECT_EQ(FileBytes(OutputPath(name)), FileBytes(OutputPath(name + "_again")))
        << "two paints of one state differ";
    std::filesystem::remove(OutputPath(name + "_again"));

    // The disabled picture is written for inspection only; nothing compares it.
    Disable(GetParam(), *control);
    ASSERT_TRUE(RenderWindowToPng(hwnd, OutputPath(name + "_disabled")));
}

TEST_P(ControlConformance, OddValuesLeaveItFiniteAndPainted)
{
    if (GetParam().setEveryValue == nullptr)
    {
        GTEST_SKIP() << GetParam().name << " has no value setter";
    }
    const double inf = std::numeric_limits<double>::infinity();
    // Each of NaN, both infinities, ±1e300 and the smallest denormal goes through both the silent
    // and the notifying setters.
    for (const bool silent : {true, false})
    {
        for (const double value : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300,
                                   -1e300, std::numeric_limits<double>::denorm_min()})
        {
            SCOPED_TRACE(::testing::Message() << value << (silent ? " silently" : ""));
            GetParam().setEveryValue(*control, value, silent);
            // Every value the control reports afterwards must be finite, so an odd input must be
            // replaced or rejected, not stored.
            for (const double held : Values())
            {
                EXPECT_TRUE(std::isfinite(held)) << "holds " << held;
            }
            EXPECT_TRUE(ShowsSomething(Picture())) << "nothing painted";
        }
    }
}

TEST_P(ControlConformance, SilentSettersTellTheParentNothing)
{
    if (GetParam().setEveryValue == nullptr)
    {
        GTEST_SKIP() << GetParam().name << " has no value setter";
    }
    // Six values, including the out-of-range -5 and 5, are set silently. After the pump the parent
    // must have received no message of any kind, not merely no notification.
    for (const double value : {0.0, 0.25, 1.0, -5.0, 5.0, 0.75})
    {
        GetParam().setEveryValue(*control, value, true);
    }
    PumpPendingMessages();
    EXPECT_TRUE(parent.received.empty())
        << parent.received.size() << " messages, the first " << parent.received.front();
}

TEST_P(ControlConformance, SurvivesItsParentGoingAwayDuringANotification)
{
    if (!GetParam().notifies)
    {
        GTEST_SKIP() << GetParam().name << " does not notify";
    }
    // This first round proves the input reaches the parent; without it the later rounds could pass
    // with no notification at all.
    UseIt();
    ASSERT_GT(parent.Notifications(), 0) << "the user's input made no notification";

    // The parent closes itself: the control goes with it.
    parent.onNotification = [this] { parent.DestroyWindow(); };
    // Destroying the parent destroys its child window, so the handle must be dead afterwards while
    // the CWnd object still sits in control.
    UseIt();
    PumpPendingMessages();
    EXPECT_FALSE(::IsWindow(hwnd));

    // The parent deletes the control, object and all, from its handler.
    ASSERT_TRUE(parent.CreateTopLevel(CRect(40, 40, 680, 440)));
    control = GetParam().create(parent, CRect(CPoint(20, 20), GetParam().size), kControlId);
    ASSERT_NE(control, nullptr);
    hwnd = control->GetSafeHwnd();
    // Deleting the CWnd inside the handler checks that the control touches nothing of itself after
    // notifying; control being null afterwards proves the handler ran.
    parent.onNotification = [this] { control.reset(); };
    UseIt();
    PumpPendingMessages();
    EXPECT_EQ(control, nullptr) << "no notification came";
    EXPECT_FALSE(::IsWindow(hwnd));
    // The parent must survive the deletion of its child.
    EXPECT_TRUE(::IsWindow(parent.GetSafeHwnd()));
}

// A value set from outside reaches the parent as the user's does, so the
// setter says whether the control outlived it; nothing of a control that did
// not is touched afterwards (the sanitizer build sees a touch of the freed one).
TEST_P(ControlConformance, ValueSettersSayWhetherTheControlOutlivedTheNotification)
{
    // Only notifying base controls take part, since the test casts to CBaseControlWnd and relies
    // on a notification.
    if (GetParam().setEveryValue != &SetEveryBaseValue || !GetParam().notifies)
    {
        GTEST_SKIP() << GetParam().name << " takes no value from outside that it tells of";
    }
    // Picks the end away from the current value, e.g. 0.3 gives 1.0 and 0.8 gives 0.0, so the next
    // set is a change and notifies.
    const auto changedValue = [this]
    { return static_cast<CBaseControlWnd&>(*control).GetValue() < 0.5 ? 1.0 : 0.0; };
    // Both ends, as a control's start may not match its value.
    EXPECT_TRUE(static_cast<CBaseControlWnd&>(*control).SetValue(0.0));
    EXPECT_TRUE(static_cast<CBaseControlWnd&>(*control).SetValue(1.0));
    ASSERT_GT(parent.Notifications(), 0) << "the change made no notification";

    parent.onNotification = [this] { control.reset(); };
    // The raw pointer is taken first because the handler's control.reset() nulls control during
    // the call. SetValue must then return false and leave the freed object alone.
    auto* base = static_cast<CBaseControlWnd*>(control.get());
    EXPECT_FALSE(base->SetValue(changedValue()));
    EXPECT_EQ(control, nullptr);

    // The handler that resets control stays in place, so the new control is deleted by the first
    // notification it sends, here the one from ApplyItem.
    control = GetParam().create(parent, CRect(CPoint(20, 20), GetParam().size), kControlId);
    ASSERT_NE(control, nullptr);
    base = static_cast<CBaseControlWnd*>(control.get());
    ControlItem item;
    item.value = changedValue();
    // ApplyItem, like SetValue, says whether the control outlived the notification its new value
    // caused.
    EXPECT_FALSE(base->ApplyItem(item));
    EXPECT_EQ(control, nullptr);
    EXPECT_TRUE(::IsWindow(parent.GetSafeHwnd()));
}

TEST_P(ControlConformance, IgnoresInputWhileDisabled)
{
    // Disable first, then take values and picture, then clear the record, so only the reactions to
    // the input below are compared.
    Disable(GetParam(), *control);
    const std::vector<double> before = Values();
    const WindowPicture pictureBefore = Picture();
    parent.received.clear();

    UseIt();
    // Input goes both through the screen, where routing may skip a disabled window, and straight
    // to the window, so the control's own handlers are tested too.
    SendItInput();
    EXPECT_EQ(parent.Notifications(), 0) << "a disabled control notified";
    // Rows that follow input while disabled may still change their look or values; for them only
    // the absence of notifications is required.
    if (GetParam().followsInputWhileDisabled)
    {
        return;
    }
    EXPECT_EQ(Values(), before) << "a disabled control changed";
    EXPECT_TRUE(Picture().pixels == pictureBefore.pixels) << "a disabled control looks different";
}

// The test controls form their own instantiation, so the frame's own rows are reported apart from
// the real controls.
INSTANTIATE_TEST_SUITE_P(TestControls, ControlConformance, ::testing::ValuesIn(kTestControlRows),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Controls, ControlConformance, ::testing::ValuesIn(kControlRows), RowName);

namespace
{

// Every class defined in the headers under controls/, with the C-named classes
// it derives from; none while the folder does not exist.
std::map<std::string, std::set<std::string>> ClassesInTheTree()
{
    std::map<std::string, std::set<std::string>> bases;
    const std::filesystem::path folder(BRVL_CONTROLS_SOURCE_DIR);
    std::error_code error;
    // A missing source folder gives an empty map and leaves the table test nothing to check; the
    // error_code keeps this check from throwing.
    if (!std::filesystem::is_directory(folder, error))
    {
        return bases;
    }
    // A definition, not a forward declaration: `class CKnobWnd [final] [: bases] {`.
    const std::regex definition(R"(\bclass\s+(C\w+)\s*(final\s*)?(:([^{;]*))?\{)");
    // Only words starting with C count as bases, so keywords such as public drop out; any other
    // C-word in the list, such as a template argument, is taken as well.
    const std::regex baseName(R"(\bC\w+\b)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.path().extension() != ".h")
        {
            continue;
        }
        const std::string text = FileBytes(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), definition);
             it != std::sregex_iterator(); ++it)
        {
            // A class defined in several headers gets the union of their bases; one without a base
            // list still gets an empty entry.
            std::set<std::string>& ofClass = bases[(*it)[1].str()];
            const std::string baseList = (*it)[4].str();
            for (auto base = std::sregex_iterator(baseList.begin(), baseList.end(), baseName);
                 base != std::sregex_iterator(); ++base)
            {
                ofClass.insert(base->str());
            }
        }
    }
    return bases;
}

// The custom controls: every class deriving, at any depth, from
// CBaseControlWnd, and the custom-drawn windows named C...Wnd beside them.
std::set<std::string>
ControlClassesInTheTree(const std::map<std::string, std::set<std::string>>& bases)
{
    std::set<std::string> names;
    for (const auto& [name, ofClass] : bases)
    {
        // Names ending in Wnd, longer than the suffix alone, count whatever they derive from.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "Wnd") == 0)
        {
            names.insert(name);
        }
    }
    std::set<std::string> derived = {"CBaseControlWnd"};
    // Whole passes repeat until one adds nothing, because the map visits classes alphabetically
    // and a class may come before the base that links it to CBaseControlWnd. E.g. CA deriving from
    // CZ deriving from CBaseControlWnd joins on the second pass.
    for (bool grew = true; grew;)
    {
        grew = false;
        for (const auto& [name, ofClass] : bases)
        {
            const bool fromControl =
                std::any_of(ofClass.begin(), ofClass.end(),
                            [&](const std::string& base) { return derived.count(base) != 0; });
            if (fromControl && derived.insert(name).second)
            {
                grew = true;
            }
        }
    }
    // CBaseControlWnd itself is in the result, which is why the table test lists it among the
    // bases.
    names.insert(derived.begin(), derived.end());
    return names;
}

bool SomeClassDerivesFrom(const std::map<std::string, std::set<std::string>>& bases,
                          const std::string& name)
{
    // Looks at direct bases only: true when name appears in any class's base set.
    return std::any_of(bases.begin(), bases.end(),
                       [&](const auto& entry) { return entry.second.count(name) != 0; });
}

// The bases below are left out of the table only because they cannot be
// created on their own: each is abstract or hides its constructor.
static_assert(std::is_abstract_v<CBaseControlWnd>);
static_assert(std::is_abstract_v<CGraphHostControl>);
static_assert(std::is_abstract_v<CPushButtonControl>);
static_assert(std::is_abstract_v<CSelectionControl>);
// These three are checked as not constructible from the argument types shown, not as abstract.
static_assert(!std::is_constructible_v<CContinuousKnob, KnobSize>);
static_assert(!std::is_constructible_v<CLinearSlider, SliderAxis>);
static_assert(!std::is_constructible_v<CSteppedKnob, KnobSize, int>);

} // namespace

TEST(ControlConformanceTable, EveryControlClassHasARow)
{
    // Bases that no one creates on their own; their rows are their classes'.
    const std::set<std::string> abstractBases = {
        "CBaseControlWnd",    "CContinuousKnob",   "CGraphHostControl", "CLinearSlider",
        "CPushButtonControl", "CSelectionControl", "CSteppedKnob"};
    // Each control class found must either be one of these bases, which then needs a class
    // deriving from it directly, or have a row in kControlRows under exactly its name;
    // kTestControlRows does not count.
    const auto bases = ClassesInTheTree();
    for (const std::string& name : ControlClassesInTheTree(bases))
    {
        if (abstractBases.count(name) != 0)
        {
            EXPECT_TRUE(SomeClassDerivesFrom(bases, name))
                << name << " is left out as a base, but no control derives from it";
            continue;
        }
        const bool hasRow = std::any_of(kControlRows.begin(), kControlRows.end(),
                                        [&](const ControlRow& row) { return row.name == name; });
        EXPECT_TRUE(hasRow) << name << " has no row in kControlRows";
    }
}
