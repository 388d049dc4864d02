#pragma once

// The program's application object, frame, document and view with tracing
// classes derived from them, for start-up and frame tests without a display.

#include "app/brimvale_app.h"
#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "app/main_frame.h"
#include "tests/platform/test_windows.h"

#include <memory>
#include <string>
#include <vector>

struct StartupTrace
{
    std::vector<std::string> events;
    int exitInstanceCalls = 0;
    int captionChanges = 0; // WM_SETTEXT reaching the frame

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

// The main view, tracing its creation, its first update and the return of
// its transport handler.
class TracingView : public CBrimvaleView
{
    DECLARE_DYNCREATE(TracingView)

public:
    void OnInitialUpdate() override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);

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
    TracingView* View() const;
    // What the main loop does when the queue runs dry: command updates and the caption.
    void Idle();
    std::wstring Caption() const;
    // A short stereo WAV file at `path`.
    static void WriteTrack(const std::filesystem::path& path);

    std::unique_ptr<TracingApp> app = std::make_unique<TracingApp>();
    TracingFrame* frame = nullptr;
};
