#pragma once

// The built program's main window as a user's tools see it from outside: its
// windows found by title through xdotool, and where its parts lie, measured by
// running the program's own layout code on a headless copy of the main window
// at the size the display shows. Shared by the whole-program tests and the
// window timing.

#include "app/brimvale_app.h"
#include "app/brimvale_view.h"
#include "app/main_frame.h"
#include "controls/knobs/continuous_knob.h"
#include "controls/knobs/knob_geometry.h"
#include "pages/realm_selector_panel_wnd.h"
#include "pages/realm_selector_wnd.h"
#include "pages/transport_surface_viewport_wnd.h"
#include "platform/backend/headless_backend.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/shell_folders.h"
#include "tests/support/shell_command.h"
#include "tests/support/wait_until.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace program_window
{

namespace fs = std::filesystem;

inline bool Xdo(const std::string& arguments)
{
    return RunCommand("xdotool " + arguments).status == 0;
}

// Puts `path` into the system file dialog's location field in one paste,
// replacing what the field held. Typed key by key it went astray on a loaded
// machine: the field completes names and reads folders as the keys come, and
// keys arriving meanwhile were dropped or landed amid a late completion.
inline bool PastePathIntoFileDialog(const std::string& path)
{
    return RunCommand("printf '%s' '" + path + "' | xclip -selection clipboard > /dev/null 2>&1")
                   .status == 0 &&
           Xdo("sleep 0.8 key ctrl+l sleep 0.3 key ctrl+a sleep 0.2 key ctrl+v sleep 0.3");
}

// Polls `done` every 100 ms for up to `limit`: what the display shows changes
// no faster than that.
inline bool WaitUntilShown(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return WaitUntil(done, limit, std::chrono::milliseconds(100));
}

struct Geometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline Geometry GeometryOf(const std::string& windowId)
{
    Geometry g;
    std::istringstream lines(RunCommand("xdotool getwindowgeometry --shell " + windowId).output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::sscanf(line.c_str(), "X=%d", &g.x);
        std::sscanf(line.c_str(), "Y=%d", &g.y);
        std::sscanf(line.c_str(), "WIDTH=%d", &g.width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &g.height);
    }
    return g;
}

inline std::string TitleOf(const std::string& windowId)
{
    std::string title = RunCommand("xdotool getwindowname " + windowId).output;
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
    {
        title.pop_back();
    }
    return title;
}

// The X ids of the visible windows whose names match `pattern`; the words of
// an error xdotool prints meanwhile (a window that went) are left out.
inline std::vector<std::string> VisibleWindows(const std::string& pattern)
{
    std::istringstream words(
        RunCommand("xdotool search --onlyvisible --name '" + pattern + "'").output);
    std::vector<std::string> ids;
    std::string word;
    while (words >> word)
    {
        if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        {
            ids.push_back(word);
        }
    }
    return ids;
}

// The X id of a visible window titled exactly `title` (xdotool matches names
// regardless of case, and the toolkit keeps 1 x 1 helper windows named after
// the program); empty when there is none.
inline std::string FindWindow(const std::string& title)
{
    for (const std::string& id : VisibleWindows("^" + title + "$"))
    {
        const Geometry g = GeometryOf(id);
        if (g.width > 50 && g.height > 50 && TitleOf(id) == title)
        {
            return id;
        }
    }
    return std::string();
}

inline bool WindowShown(const std::string& title)
{
    return !FindWindow(title).empty();
}

// FindWindow, waiting up to `limit`.
inline std::string WaitForWindow(const std::string& title,
                                 std::chrono::milliseconds limit = kGenerousWait)
{
    std::string id;
    WaitUntilShown(
        [&]
        {
            id = FindWindow(title);
            return !id.empty();
        },
        limit);
    return id;
}

inline POINT Middle(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Where a user clicks and looks, in the main window's client pixels.
struct ProgramLayout
{
    bool measured = false;
    POINT play{};
    POINT stop{};
    POINT process{};
    POINT monitorIn{};  // the monitoring switch's "In" half
    POINT monitorOut{}; // and its "Out" half
    RECT waveformStrip{};
    POINT modeTabs[3]{};
    POINT toneMatch{};       // the centre of the Apprentice page's "Tone Match" knob
    POINT profilePill{};     // the LORE pill's value box
    POINT firstCustomCard{}; // the realm panel's first CUSTOM card
    POINT createReference{}; // the toolbar's "Create Reference" button
    POINT creatorDropZone{}; // the profile creator's drop zone, once it shows
    POINT middle{};
};

// For its life the headless copy reads the files beside the program, as the
// program does: the pages' control layouts place their controls.
struct BesideTheProgram
{
    BesideTheProgram()
    {
        brvl::win32::SetModuleFolderForTests(fs::path(BRVL_PROGRAM_PATH).parent_path());
    }
    ~BesideTheProgram() { brvl::win32::SetModuleFolderForTests({}); }
    BesideTheProgram(const BesideTheProgram&) = delete;
    BesideTheProgram& operator=(const BesideTheProgram&) = delete;
};

// The program's own main window, built headless in this process at the size
// the display shows it, tells where its parts are.
inline ProgramLayout MeasureLayout(int width, int height)
{
    ProgramLayout out;
    brvl::backend::HeadlessSession session;
    const BesideTheProgram files;
    auto app = std::make_unique<CBrimvaleApp>();
    if (!app->InitInstance())
    {
        return out;
    }
    PumpPendingMessages();
    auto* frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
    auto* view = frame != nullptr ? dynamic_cast<CBrimvaleView*>(frame->GetActiveView()) : nullptr;
    if (view != nullptr)
    {
        frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        PumpPendingMessages();
        const auto inFrame = [&](const CWnd& wnd, POINT p)
        {
            ::MapWindowPoints(wnd.GetSafeHwnd(), frame->GetSafeHwnd(), &p, 1);
            return p;
        };
        RECT transport{};
        view->transportPage.GetClientRect(&transport);
        const TransportLayout buttons = ComputeTransportLayout(transport);
        out.play = inFrame(view->transportPage, Middle(buttons.play));
        out.stop = inFrame(view->transportPage, Middle(buttons.stop));
        out.process = inFrame(view->transportPage, Middle(buttons.process));
        out.monitorIn = inFrame(view->transportPage, Middle(buttons.in));
        out.monitorOut = inFrame(view->transportPage, Middle(buttons.out));
        RECT strip{};
        view->waveformStrip.GetClientRect(&strip);
        const POINT stripTopLeft = inFrame(view->waveformStrip, POINT{strip.left, strip.top});
        out.waveformStrip =
            RECT{stripTopLeft.x, stripTopLeft.y, stripTopLeft.x + (strip.right - strip.left),
                 stripTopLeft.y + (strip.bottom - strip.top)};
        // Each tab's middle: the span of x the bar's own hit test gives it.
        RECT bar{};
        view->modeMenuBar.GetClientRect(&bar);
        const int y = (bar.top + bar.bottom) / 2;
        for (int tab = 0; tab < 3; ++tab)
        {
            int first = -1;
            int last = -1;
            for (int x = bar.left; x < bar.right; ++x)
            {
                if (view->modeMenuBar.HitTest(CPoint(x, y)) == tab)
                {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
            out.modeTabs[tab] = inFrame(view->modeMenuBar, POINT{(first + last) / 2, y});
        }
        for (const ControlGridEntry& entry : view->apprenticePage.panel.entries)
        {
            const auto* knob = dynamic_cast<const CContinuousKnob*>(entry.control.get());
            if (knob != nullptr && entry.item.label == "Tone Match")
            {
                RECT area{};
                knob->GetClientRect(&area);
                const KnobGeometry g = MakeKnobGeometry(area, knob->GetKnobSize());
                out.toneMatch = inFrame(*knob, POINT{g.centerX, g.centerY});
            }
        }
        CRealmSelectorWnd& pill = view->realmBar.profilePill;
        RECT pillArea{};
        pill.GetClientRect(&pillArea);
        const RealmPillZones zones = ComputeRealmPillZones(pillArea, pill.MeasureCaptionWidth(),
                                                           pill.secondaryButtonVisible);
        out.profilePill = inFrame(pill, Middle(zones.valueBoxRect));
        // The panel takes the page's place; its FACTORY column lists the
        // profiles beside the program, the CUSTOM column the user's one.
        RECT page{};
        view->apprenticePage.GetClientRect(&page);
        int factory = 0;
        std::error_code error;
        for (const auto& entry :
             fs::directory_iterator(fs::path(BRVL_PROGRAM_PATH).parent_path() / "profiles", error))
        {
            factory += entry.path().extension() == ".prs" ? 1 : 0;
        }
        const RealmPanelLayout panel =
            ComputeRealmPanelLayout(page.right, page.bottom, factory, 1, 0, 0, 0);
        out.firstCustomCard = inFrame(view->apprenticePage,
                                      Middle(panel.rows[static_cast<std::size_t>(factory)].rect));
        RECT client{};
        frame->GetClientRect(&client);
        out.middle = Middle(client);
        if (auto* mainFrame = dynamic_cast<CMainFrame*>(frame))
        {
            CToolbarHostWnd& toolbar = mainFrame->ToolbarPane().Host();
            for (const ToolbarItem& item : toolbar.Items())
            {
                if (item.def.button.commandId == CBrimvaleView::kCreateNewReferenceCommand)
                {
                    out.createReference = inFrame(toolbar, Middle(item.rect));
                }
            }
        }
        // Last, as it takes the page's place: the profile creator.
        view->SendMessage(WM_COMMAND, CBrimvaleView::kCreateNewReferenceCommand, 0);
        PumpPendingMessages();
        RECT creator{};
        view->profileCreatorPage.GetClientRect(&creator);
        out.creatorDropZone =
            inFrame(view->profileCreatorPage,
                    Middle(CProfileCreatorViewportWnd::ComputeLayout(creator).dropZone));
        out.measured = true;
    }
    if (::IsWindow(frame != nullptr ? frame->GetSafeHwnd() : nullptr))
    {
        frame->DestroyWindow();
    }
    PumpPendingMessages();
    app->ExitInstance();
    return out;
}

} // namespace program_window
