#pragma once

// The program's application object, frame and document with tracing classes
// derived from them, and a plain view in the place of the main view, for
// start-up and frame tests without a display.

#include "app/brimvale_app.h"
#include "app/brimvale_doc.h"
#include "app/main_frame.h"
#include "tests/platform/test_windows.h"

#include <memory>
#include <string>
#include <vector>

constexpr UINT kStopProcessing = 32787;

struct StartupTrace
{
    std::vector<std::string> events;
    std::vector<bool> timerStops; // what each initial update's StopBenchmark returned
    int exitInstanceCalls = 0;
    int captionChanges = 0;     // WM_SETTEXT reaching the frame
    bool exportRunning = false; // the view's Stop Processing update handler follows it

    int Find(const std::string& event, int from = 0) const;
    int Count(const std::string& event) const;
};

StartupTrace& Startup();

class TracingDoc : public CBrimvaleDoc
{
    DECLARE_DYNCREATE(TracingDoc)

public:
    TracingDoc();
    BOOL OnNewDocument() override;
};

// Stands where the main view goes: a background, the start-up timer stopped
// on every initial update, and the busy state of Stop Processing.
class TracingView : public CView
{
    DECLARE_DYNCREATE(TracingView)

public:
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnStopProcessing() {}
    afx_msg void OnUpdateStopProcessing(CCmdUI* cmdUI) { cmdUI->Enable(Startup().exportRunning); }

    DECLARE_MESSAGE_MAP()
};

class TracingFrame : public CMainFrame
{
    DECLARE_DYNCREATE(TracingFrame)

public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void ActivateFrame(int cmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);

    DECLARE_MESSAGE_MAP()
};

class TracingApp : public CBrimvaleApp
{
public:
    TracingApp();
    int ExitInstance() override;
};

// A headless session with the program's classes; the test starts it.
class MainWindowTest : public WindowTest
{
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // InitInstance; the main frame, or nullptr when start-up failed.
    TracingFrame* Start(UINT dpi = 96);
    TracingDoc* Document() const;
    // What the main loop does when the queue runs dry: command updates and the caption.
    void Idle();
    std::wstring Caption() const;
    // A short stereo WAV file at `path`.
    static void WriteTrack(const std::filesystem::path& path);

    std::unique_ptr<TracingApp> app = std::make_unique<TracingApp>();
    TracingFrame* frame = nullptr;
};
