#pragma once

// The main view as the program hosts it, for the view's tests: made by the
// single-document template in a frame with its document, in a program folder
// of its own with factory profiles and a Documents folder; generated tracks;
// and the fake sound device for the tests that play.

#include "app/brimvale_view.h"

#include "app/brimvale_doc.h"
#include "app/export_job.h"
#include "app/preview_job.h"
#include "base/unicode_text.h"
#include "controls/base/live_window.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/settings/mastering_settings.h"
#include "platform/mfc/doc_template.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/win32/shell_folders.h"
#include "platform/win32/test_hooks.h"
#include "platform/win32/window_picture.h"
#include "tests/app/monitoring_test_kit.h"
#include "tests/platform/scripted_modal_test.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace view_test
{

namespace fs = std::filesystem;

constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;

// A program folder with the factory profiles and a Documents folder, as the
// library and the document look for them.
class ProgramFolders
{
public:
    ProgramFolders()
        : home("HOME", (temp / "home").string()),
          config("XDG_CONFIG_HOME", (temp / "config").string())
    {
        for (const fs::path& folder : {program / "profiles", program / "style", program / "presets",
                                       temp / "config", temp / "docs"})
        {
            fs::create_directories(folder);
        }
        WriteFileBytes(temp / "config" / "user-dirs.dirs",
                       "XDG_DOCUMENTS_DIR=\"" + (temp / "docs").string() + "\"\n");
        WriteProfile("Balanced.prs", "Balanced");
        WriteProfile("Bright.prs", "Bright");
        brvl::win32::SetModuleFolderForTests(program);
    }
    ~ProgramFolders() { brvl::win32::SetModuleFolderForTests({}); }

    void WriteProfile(const std::string& file, const std::string& name) const
    {
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        profile.name = name;
        WriteReferenceProfile(FsPathToWide(program / "profiles" / file), profile);
    }

    fs::path FactoryStyle() const { return program / "style" / "Reference Master.mst"; }

    TempDir temp;
    ScopedEnvironment home;
    ScopedEnvironment config;
    fs::path program = temp / "program";
};

// A short stereo track: a 220 Hz tone on the left, 330 Hz on the right, with
// a slow swell so that the strip's envelope shows shape.
inline AudioBuffer GeneratedTrack(int rate = 44100, double seconds = 4.0)
{
    const auto frames = static_cast<std::size_t>(rate * seconds);
    return monitoring_test::MakeAudio(
        rate, frames,
        [rate](std::size_t i)
        {
            const double t = static_cast<double>(i) / rate;
            return 0.5 * (0.6 + 0.4 * std::sin(2.0 * M_PI * 0.5 * t)) *
                   std::sin(2.0 * M_PI * 220.0 * t);
        },
        [rate](std::size_t i)
        {
            const double t = static_cast<double>(i) / rate;
            return 0.4 * std::sin(2.0 * M_PI * 330.0 * t);
        });
}

inline MasteringSettings StyleWithStrength(double strength)
{
    MasteringSettings style;
    style.match.stage2Strength = strength;
    return style;
}

inline CSize WindowSize(const CWnd& window)
{
    RECT r{};
    ::GetWindowRect(window.GetSafeHwnd(), &r);
    return CSize(r.right - r.left, r.bottom - r.top);
}

// The view as the program hosts it: made by the single-document template in
// a frame, with its document; the build happens in its first update.
class ViewTest : public ScriptedModalTest
{
protected:
    void Open()
    {
        templ = std::make_unique<CSingleDocTemplate>(128, RUNTIME_CLASS(CBrimvaleDoc),
                                                     RUNTIME_CLASS(CFrameWnd),
                                                     RUNTIME_CLASS(CBrimvaleView));
        doc = dynamic_cast<CBrimvaleDoc*>(templ->OpenDocumentFile(nullptr, TRUE));
        ASSERT_NE(doc, nullptr);
        POSITION pos = doc->GetFirstViewPosition();
        view = dynamic_cast<CBrimvaleView*>(doc->GetNextView(pos));
        ASSERT_NE(view, nullptr);
        frame = view->GetParentFrame();
        ASSERT_NE(frame, nullptr);
        SizeViewTo(kViewWidth, kViewHeight);
        PumpPendingMessages();
    }

    void SizeViewTo(int width, int height)
    {
        CRect frameRect;
        frame->GetWindowRect(&frameRect);
        CRect client;
        view->GetClientRect(&client);
        frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + width - client.Width(),
                            frameRect.Height() + height - client.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The frame takes the view and the document with it.
    void Close()
    {
        if (frame != nullptr)
        {
            frame->DestroyWindow();
        }
        frame = nullptr;
        view = nullptr;
        doc = nullptr;
        PumpPendingMessages();
        templ.reset();
    }

    void TearDown() override { Close(); }

    void LoadTrack(const AudioBuffer& track)
    {
        doc->SetTrack(track);
        doc->trackPath = L"/music/generated.wav";
        ++doc->trackLoadCount;
        doc->UpdateAllViews(nullptr);
        PumpPendingMessages();
    }

    void Transport(int button)
    {
        TransportButtonNotify notify;
        notify.button = button;
        view->SendMessage(WMU_TRANSPORT_BUTTON, 0, reinterpret_cast<LPARAM>(&notify));
    }

    void Pick(UINT pill, const fs::path& path)
    {
        view->library.openPillId = pill;
        RealmItemPick pick;
        pick.path = WideToUtf8(FsPathToWide(path));
        pick.name = path.stem().string();
        view->SendMessage(WMU_REALM_ITEM_PICKED, 0, reinterpret_cast<LPARAM>(&pick));
    }

    bool WaitForRender()
    {
        return session.Backend().PumpUntil(
            [this] { return !view->processing.previewRunning.load(); }, std::chrono::seconds(120));
    }

    bool Shows(int slot, const CWnd& window) const
    {
        return view->layout.IsWindowActiveInSlot(slot, window.GetSafeHwnd());
    }

    ProgramFolders folders;
    std::unique_ptr<CSingleDocTemplate> templ;
    CBrimvaleDoc* doc = nullptr;
    CBrimvaleView* view = nullptr;
    CFrameWnd* frame = nullptr;
};

// Holds the preview renders started through it until it is opened.
class RenderGate
{
public:
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// With the fake sound device, for the tests that play.
class PlayingViewTest : public ViewTest
{
protected:
    void SetUp() override
    {
        Open();
        LoadTrack(GeneratedTrack());
    }

    // The gate opens before the view goes, so that no failed assertion leaves
    // a worker waiting that the view's teardown would join.
    void TearDown() override
    {
        ReleaseRenders();
        ViewTest::TearDown();
    }

    // Renders started from here on wait until ReleaseRenders. A short render
    // can otherwise end inside the same pump as the one before it on a loaded
    // machine, and the state between the two is never seen.
    void HoldRenders()
    {
        view->processing.startThread = [gate = renderGate](std::function<void()> body)
        {
            return std::thread(
                [gate, body = std::move(body)]
                {
                    gate->Wait();
                    body();
                });
        };
    }

    void ReleaseRenders() { renderGate->Open(); }

    monitoring_test::FakeSound sound;
    std::shared_ptr<RenderGate> renderGate = std::make_shared<RenderGate>();
};

} // namespace view_test
