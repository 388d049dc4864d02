#pragma once

#include "app/library_controller.h"
#include "app/monitor_controller.h"
#include "app/processing_controller.h"
#include "app/view_free_functions.h"
#include "controls/layout_tree.h"
#include "controls/switches/menu_bar_wnd.h"
#include "controls/waveform/waveform_strip_wnd.h"
#include "engine/audio_buffer.h"
#include "pages/apprentice_viewport_wnd.h"
#include "pages/codex_viewport_wnd.h"
#include "pages/maester_viewport_wnd.h"
#include "pages/processing_viewport_wnd.h"
#include "pages/realm_selector_panel_wnd.h"
#include "pages/realm_selector_wnd.h"
#include "pages/transport_surface_viewport_wnd.h"
#include "pages/vu_meter_viewport_wnd.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/view.h"
#include "profiles/profile_creator_viewport_wnd.h"
#include "profiles/mix_profile_dlg.h"
#include "profiles/profile_editor_page_wnd.h"
#include "profiles/reference_profile_viewport_wnd.h"

#include <string>

class CBrimvaleDoc;
class CControlGridViewportWnd;
struct ModeParameterGroup;

namespace Gdiplus
{
class Graphics;
}

// Sent to the view to move the play-head as a user seek would (lParam a
// WaveformNotify, as the strip's own messages). Nothing in the program sends
// it today; the number sits between the strip's two messages.
constexpr UINT WMU_WAVEFORM_SEEK = WM_APP + 769; // 0x8301

// The interface timer: play-head, transport time, meters and bindings.
constexpr UINT_PTR kViewTimerId = 16642;
constexpr UINT kViewTimerMs = 30;

// Why a new session (File New, Reset) is refused while an export runs.
inline constexpr const wchar_t* kSessionBusyText =
    L"Processing is currently running.\n\nWait for it to finish or cancel it before resetting "
    L"the session.";

// How far a move of the play-head reaches among the pages.
enum class PlayheadMove
{
    // The interface timer following playback, 33 times a second: only what
    // follows the position (meters, bindings, cursors). The Maester preview
    // and the Codex data do not change with the position, and copying the
    // preview into the Maester page on every tick would cost more than the tick.
    Tick,
    // The user dragged the play-head on the strip: the Maester preview is
    // brought up to date as well.
    Dragged,
    // A seek or a moved view range: the Codex page reloads its data as well,
    // as the range it shows may have moved with it.
    Jumped,
};

// What part of the settings a commit replaced.
enum class SettingsChange
{
    // One control's value. The control shows it already, and a hidden page
    // that shows the same setting catches up when it is shown (PageShown);
    // refreshing the pages here would rebuild a panel under the control that
    // sent the commit.
    OneControl,
    // The add-on chain: an add-on added, removed or switched on or off.
    Chain,
    // The whole setup, as a style or a preset loads it.
    Whole,
};

// What a change of the active profile does to the preview.
enum class ProfileSwitch
{
    DiscardPreview,
    Rerender,
    // A live edit, still being shaped: rendered again, and the profile page
    // keeps the profile it shows.
    RerenderLiveEdit,
};

// Control ids of the view's children.
constexpr UINT kRealmBarId = 8714;
constexpr UINT kWaveformStripId = 8705;
constexpr UINT kTransportPageId = 8716;
constexpr UINT kProcessingPageId = 8718;
constexpr UINT kApprenticePageId = 8725;
constexpr UINT kMaesterPageViewId = 8726;
constexpr UINT kCodexPageId = 8727;
constexpr UINT kModeMenuBarId = 8715;
constexpr UINT kProfilePageId = 8713;
constexpr UINT kVuMeterPageId = 8728;
constexpr UINT kRealmPanelId = 8736;
constexpr UINT kProfilePillId = 8720;
constexpr UINT kStylePillId = 8721;
constexpr UINT kPresetPillId = 8722;

// Layout nodes of the view (also the slot ids).
constexpr int kRealmBarSlot = 1;
constexpr int kWaveformSlot = 2;
constexpr int kTransportSlot = 3;
constexpr int kModeMenuSlot = 4;
constexpr int kContentRowNode = 5;
constexpr int kPageSlot = 6;
constexpr int kMeterSlot = 7;

// The view's own background (0x00BBGGRR).
constexpr COLORREF kViewBackground = 0x100E0C;
// The transport and processing strips' background.
constexpr COLORREF kTransportBackground = 0x12100E;

// The whole client area of the main window: owns every page window, the
// layout that places them and the three controllers that do the work. Paints
// only its background. Interface thread only.
class CBrimvaleView : public CView, public IMixProfileOwner
{
    DECLARE_DYNCREATE(CBrimvaleView)

public:
    CBrimvaleView();
    ~CBrimvaleView() override;

    CBrimvaleDoc* GetDocument() const;

    // What a paint of the view itself shows: its background only; the page
    // windows paint themselves.
    struct State
    {
        CSize size;
        COLORREF backgroundColor = kViewBackground;
    };
    State GetState() const;
    static void Draw(Gdiplus::Graphics& graphics, const State& state);

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The one build of the interface; later calls create only what is missing.
    void EnsureUiBuilt();
    void CreateRealmBar();
    void CreateWaveformStrip();
    void CreateTransportPage();
    void CreateProcessingPage();
    void CreateMaesterPage();
    void CreateCodexPage();
    void CreateModeMenuBar();
    void CreateProfileEditorPage();
    void CreateVuMeterPage();
    void CreateRealmPanel();
    void BuildRootLayout();
    void SetupApprenticePage();

    // Keeping the pages in step with the document, the track and playback.
    void RefreshGroupControls(CControlGridViewportWnd* page, const ModeParameterGroup& group);
    void RefreshChainStrip();
    void RefreshStagePanelValues();
    // Every page that shows a setting: the Apprentice knobs, the chain strip
    // and the Maester stage panel, as after the settings were replaced.
    void RefreshSettingPages();
    // Highlights the mode tab of the page in the page slot, or none while
    // another page (the profile creator, a realm panel, a profile page) fills it.
    void SyncModeMenuToPage();
    void UpdateLayoutBounds();
    void ResetPreviewState(bool stopIfProcessed);
    // 0 refused or nothing to render, 1 the cached preview is valid, 2 a
    // render started or is running.
    int RequestPreviewRender();
    // Whether the view range or the document changed while the last render
    // ran, so that its sound is not what they ask for now.
    bool RenderedForAnotherView() const;
    void UpdateLevelMeters();
    void UpdateApprenticeBindings();
    void UpdateMaesterBindings();
    void SyncMaesterPreview();
    void FeedStagePanelData();
    void FeedStagePanelCursor();
    void SyncCodexData();
    void SyncCodexCursor();

    // The named changes: each brings every page that shows its fact up to
    // date, so that a handler only says what changed.
    // The play-head stands at `seconds`: the strip (for a tick; the user's
    // moves come from the strip), the transport time and every page that
    // follows the play-head.
    void PlayheadMoved(double seconds, PlayheadMove move);
    // The pages that follow the play-head, for a position that did not move
    // (a tick while stopped still brings the meters down).
    void PlayheadPagesFollow(PlayheadMove move);
    // Playback started or stopped, or switched between the processed and the
    // unprocessed sound: the pages that follow the play-head show it at once,
    // not at the next tick.
    void PlaybackChanged();
    // The preview the pages show changed: rendered, found in the cache,
    // refused or discarded. Every page that shows it (the meters, the
    // Apprentice bindings, the Maester preview and the Codex data and cursor)
    // shows what is cached for the view range now, or nothing.
    void PreviewChanged();
    // `page` came into the page slot: it catches up with what it shows, which
    // it was not kept up to date with while hidden (its settings, and the
    // preview and the play-head). Any other window changes nothing.
    void PageShown(const CWnd& page);
    // The active reference profile changed: the profile pill names it, the
    // profile page shows it (shown or not) and the preview pages follow. A
    // chosen, made or saved profile discards the preview, as its sound is
    // another profile's; an edit while playback runs has it rendered again
    // instead, so that listening goes on.
    void ProfileChanged(ProfileSwitch how);
    // Settings were committed to the document. A control or the chain keeps
    // playback going with a new render of the view range; a whole new setup
    // discards the preview (its sound is another setup's) and every page that
    // shows a setting, and the library pills, show the new one.
    void SettingsCommitted(SettingsChange what);
    // The document's track changed (imported, dropped, cleared, the document
    // renewed): the strip and the transport show it, or nothing, and so does
    // every page that shows the track or its preview.
    void TrackChanged();
    // The document was renewed as a whole (a new document, an import, a
    // reset, an export's result): the library pills name its style, preset
    // and profile, every page that shows a setting shows its setting, and the
    // strip, the transport and the preview pages show its track.
    void DocumentRenewed();

    // Members, in construction order.
    MonitorController monitor;
    ProcessingController processing;
    LibraryController library;
    CWaveformStripWnd waveformStrip;
    CMenuBarWnd modeMenuBar;
    CTransportSurfaceViewportWnd transportPage;
    CProcessingViewportWnd processingPage;
    CApprenticeViewportWnd apprenticePage;
    CMaesterViewportWnd maesterPage;
    CCodexViewportWnd codexPage;
    CVuMeterViewportWnd vuMeterPage;
    CProfileCreatorViewportWnd profileCreatorPage;
    CReferenceProfileEditorViewportWnd profileEditorPage;
    CReferenceProfileViewportWnd profilePage;
    CRealmSelectorPanelWnd realmPanel;
    CRealmSelectorViewportWnd realmBar;
    LayoutTree layout;
    CWnd* uxDesigner = nullptr; // modeless, created on demand
    CWnd* mixDialog = nullptr;  // modeless, created on demand
    bool destroying = false;
    bool playWhenReady = false;
    bool renderAgain = false;
    std::string pendingPanelId; // UTF-8
    std::string creatorRestoreProfile;
    std::string mixRestoreProfile;
    std::string editorRestoreProfile;

    // Message handlers (public so tests can drive them as the window would).
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnWaveformPlayhead(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWaveformSeek(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWaveformRange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTransportCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProcessingCancel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPanelControlChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLibraryApply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRealmPanelCancel(WPARAM wParam, LPARAM lParam);

    // Worker results, mode switches, committed controls, the chain and the pills.
    afx_msg LRESULT OnExportProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnExportFinishedMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPreviewProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPreviewFinishedMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnModeMenuChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnControlCommit(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStagePanelChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAddonChainRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRealmPillClicked(WPARAM wParam, LPARAM lParam);

    // The file commands, the toolbar's commands and the profile editors.
    static constexpr UINT kImportAudioCommand = 32776;
    static constexpr UINT kProfileEditorCommand = 32779;
    static constexpr UINT kReferenceProfileEditorCommand = 32783;
    static constexpr UINT kProcessAndSaveCommand = 32784;
    static constexpr UINT kResetCommand = 32785;
    static constexpr UINT kCreateNewReferenceCommand = 32786;
    static constexpr UINT kStopProcessingCommand = 32787;
    afx_msg void OnSelectImportAudio();
    afx_msg void OnImportAudio();
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg void OnProcessAndSave();
    afx_msg void OnReset();
    afx_msg void OnCreateNewReference();
    afx_msg void OnStopProcessing();
    afx_msg void OnProfileEditor();
    afx_msg void OnReferenceProfileEditor();
    afx_msg void OnUpdateCreateNewReference(CCmdUI* cmdUI);
    afx_msg void OnUpdateStopProcessing(CCmdUI* cmdUI);

    // The developer tools: the two modeless tools, the stage panel's layout
    // as a file beside the program, the glyph catalogue picture and the
    // synthetic default profile as a factory profile.
    static constexpr UINT kUxDesignerCommand = 32775;
    static constexpr UINT kSpawnJsonCommand = 32777;
    static constexpr UINT kSaveIconViewCommand = 32778;
    static constexpr UINT kCreateDefaultProfileCommand = 32781;
    static constexpr UINT kMixProfileCommand = 32782;
    afx_msg void OnUxDesigner();
    afx_msg void OnMixProfile();
    afx_msg void OnSpawnJson();
    afx_msg void OnSaveIconView();
    afx_msg void OnCreateDefaultProfile();

    // Making, editing and mixing reference profiles through the trial file.
    afx_msg LRESULT OnProfileCreatorAction(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProfileEditorAction(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenProfileEditor(WPARAM wParam, LPARAM lParam);
    bool MixProfilesForPreview(CMixProfileDlg& dialog) override;
    bool SaveMergedProfile(CMixProfileDlg& dialog) override;
    void RestoreProfileAfterMix() override;
    // The analysis runs on this thread, so the processing page is painted
    // from here while it runs.
    void AnalysisProgressCallback(double fraction, const char* stageText);
    // The trial file exactly as the last Mix wrote it; empty before a Mix.
    // The merged save stores only these bytes, never a later trial.
    std::string mixTrialBytes;
    // Steps shared by the profile actions.
    void AnalyzeReferenceTrack();
    void SaveAnalyzedProfile();
    void CancelProfileCreator();
    // Writes a live (`applied` false) or applied edit to the trial file and
    // makes it the active profile.
    void TryEditedProfile(const ReferenceProfile& edited, bool applied);
    void SaveEditedProfile();
    void CancelProfileEditor();
    // Remembers the active profile in `field` unless one is remembered
    // already or the active one is the trial file itself.
    void RememberActiveProfile(std::string& field) const;
    // The profile page becomes the page shown in the page slot.
    void ShowProfilePage();
    void ShowLibraryPageWindow();
    // The profile page shows the document's active profile.
    void SyncProfilePage();
    // A changed profile while monitoring plays asks for a render at once.
    void RerenderForChangedProfile();

protected:
    DECLARE_MESSAGE_MAP()

private:
    // After a committed change: while playback runs, a new preview render of
    // the view range; one already running is followed by another when it
    // lands (`renderAgain`).
    void RequestRerender();
    // Save Style (false) or Save Preset (true) into the user's library folder,
    // named and commented through the file-and-comment dialog.
    void SaveLibrarySetup(bool preset);

    // The play button: starts or reuses the preview render of the view range.
    // False when the handler ends here (nothing to play, refused, or a render
    // runs), true when the common refreshes follow.
    bool PlayPreview();
    // The profile editor's Apply and Save while a render for its profile runs;
    // only a visible page is marked, and only a marked one is cleared.
    void SetEditorBusy(bool busy);
    // A finished render gives every control of the page its input back.
    void EnablePageControls(CControlGridViewportWnd& page);
    // The transport readout follows `position` when it moved by 1e-4 s or more.
    void ShowTransportTime(double position);
    // Reads the track at `path` and, only once it is read, makes it the
    // setup's; a file that cannot be read leaves everything as it was. The
    // dialog's import remembers the folder, a drop does not.
    void ImportTrack(const std::wstring& path, bool rememberFolder);

    // The start-up timer ends with this view's first initial update only.
    bool m_startupTimed = false;
};
