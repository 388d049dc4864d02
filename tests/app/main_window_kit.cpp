/*
 * Supports the main-window tests with subclasses of the program's document, view, frame and
 * application, each of which appends named events to one process-wide StartupTrace. TracingApp
 * puts the three tracing classes into the application's runtime-class slots, so InitInstance
 * builds them, and tests then read the order of events with Find and Count. MainWindowTest starts
 * the application at a chosen DPI and drives its message queue and idle handlers. It resets the
 * trace when constructed. On destruction it destroys any remaining main window, calls ExitInstance
 * only if that has not been called yet, and restores 96 DPI.
 */
#include "tests/app/main_window_kit.h"

#include "base/unicode_text.h"
#include "engine/io/wav_writer.h"
#include "platform/win32/backend_bridge.h"

#include <algorithm>
#include <cmath>

int StartupTrace::Find(const std::string& event, int from) const
{
    // Searches from index `from`, with a negative start clamped to 0, and returns the index of the
    // first match or -1.
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < events.size(); ++i)
    {
        if (events[i] == event)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int StartupTrace::Count(const std::string& event) const
{
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

StartupTrace& Startup()
{
    // A function-local static, so every tracing class and test in the process shares one trace
    // until a fixture resets it.
    static StartupTrace trace;
    return trace;
}

IMPLEMENT_DYNCREATE(TracingDoc, CBrimvaleDoc)

TracingDoc::TracingDoc()
{
    Startup().events.push_back("doc constructed");
}

BOOL TracingDoc::OnNewDocument()
{
    Startup().events.push_back("doc OnNewDocument");
    return CBrimvaleDoc::OnNewDocument();
}

IMPLEMENT_DYNCREATE(TracingView, CBrimvaleView)

BEGIN_MESSAGE_MAP(TracingView, CBrimvaleView)
ON_WM_CREATE()
END_MESSAGE_MAP()

int TracingView::OnCreate(LPCREATESTRUCT cs)
{
    auto* mainFrame = dynamic_cast<CMainFrame*>(GetParentFrame());
    // Records whether the frame's menu bar window exists yet when the view is created, which shows
    // the creation order.
    const bool barsExist = mainFrame != nullptr && mainFrame->MenuBar().GetSafeHwnd() != nullptr;
    Startup().events.push_back(barsExist ? "view created after the bars"
                                         : "view created before the bars");
    return CBrimvaleView::OnCreate(cs);
}

void TracingView::OnInitialUpdate()
{
    CBrimvaleView::OnInitialUpdate();
    Startup().events.push_back("view initial update");
}

LRESULT TracingView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The base handler runs first, so the event means the transport message was handled, not
    // merely received.
    const LRESULT result = CBrimvaleView::WindowProc(msg, wParam, lParam);
    if (msg == WMU_TRANSPORT_BUTTON)
    {
        Startup().events.push_back("view transport handled");
    }
    return result;
}

IMPLEMENT_DYNCREATE(TracingFrame, CMainFrame)

BEGIN_MESSAGE_MAP(TracingFrame, CMainFrame)
ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL TracingFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    Startup().events.push_back("frame PreCreateWindow");
    return CMainFrame::PreCreateWindow(cs);
}

int TracingFrame::OnCreate(LPCREATESTRUCT cs)
{
    Startup().events.push_back("frame OnCreate");
    // OnCreate returns 0 on success, so any other value is logged as a failed frame.
    const int result = CMainFrame::OnCreate(cs);
    Startup().events.push_back(result == 0 ? "frame created" : "frame failed");
    return result;
}

void TracingFrame::ActivateFrame(int cmdShow)
{
    Startup().events.push_back("frame activated");
    CMainFrame::ActivateFrame(cmdShow);
}

void TracingFrame::OnUpdateFrameTitle(BOOL addToTitle)
{
    Startup().events.push_back("frame title");
    CMainFrame::OnUpdateFrameTitle(addToTitle);
}

LRESULT TracingFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Counts every WM_SETTEXT, including one that carries an unchanged caption, so tests can
    // detect repeated caption updates.
    if (msg == WM_SETTEXT)
    {
        ++Startup().captionChanges;
    }
    if (msg == WM_CLOSE)
    {
        Startup().events.push_back("frame close");
    }
    return CMainFrame::WindowProc(msg, wParam, lParam);
}

TracingApp::TracingApp()
{
    m_pDocClass = RUNTIME_CLASS(TracingDoc);
    m_pFrameClass = RUNTIME_CLASS(TracingFrame);
    m_pViewClass = RUNTIME_CLASS(TracingView);
}

int TracingApp::ExitInstance()
{
    ++Startup().exitInstanceCalls;
    Startup().events.push_back("app ExitInstance");
    return CBrimvaleApp::ExitInstance();
}

MainWindowTest::MainWindowTest()
{
    Startup() = StartupTrace{};
}

MainWindowTest::~MainWindowTest()
{
    if (app->m_pMainWnd != nullptr && ::IsWindow(app->m_pMainWnd->GetSafeHwnd()))
    {
        app->m_pMainWnd->DestroyWindow();
    }
    // A test that has already called ExitInstance itself is not exited a second time.
    if (Startup().exitInstanceCalls == 0)
    {
        app->ExitInstance();
    }
    app.reset();
    // Restores the default DPI so that a test started at another DPI does not affect the next one.
    brvl::win32::ChangeDpi(96);
}

TracingFrame* MainWindowTest::Start(UINT dpi)
{
    brvl::win32::ChangeDpi(dpi);
    if (!app->InitInstance())
    {
        return nullptr;
    }
    // Messages posted during InitInstance are handled before the frame is returned.
    PumpPendingMessages();
    frame = dynamic_cast<TracingFrame*>(app->m_pMainWnd);
    return frame;
}

TracingView* MainWindowTest::View() const
{
    return frame != nullptr ? dynamic_cast<TracingView*>(frame->GetActiveView()) : nullptr;
}

TracingDoc* MainWindowTest::Document() const
{
    return frame != nullptr ? dynamic_cast<TracingDoc*>(frame->GetActiveDocument()) : nullptr;
}

void MainWindowTest::Idle()
{
    PumpPendingMessages();
    // Calls OnIdle with increasing counts until it returns FALSE, as the MFC message loop does
    // when the queue is empty.
    for (LONG n = 0; app->OnIdle(n); ++n)
    {
    }
    PumpPendingMessages();
}

std::wstring MainWindowTest::Caption() const
{
    // The caption is read up to 511 characters plus the terminator.
    wchar_t buffer[512] = {};
    ::GetWindowTextW(frame->GetSafeHwnd(), buffer, 512);
    return buffer;
}

void MainWindowTest::WriteTrack(const std::filesystem::path& path)
{
    AudioBuffer buffer;
    buffer.sampleRate = 48000;
    // 4800 frames at 48 kHz make 0.1 s of a 440 Hz sine at a quarter of full scale. Each value is
    // pushed twice, for left and right, and the file is written as 16-bit.
    for (int i = 0; i < 4800; ++i)
    {
        const double s = 0.25 * std::sin(2.0 * M_PI * 440.0 * i / 48000.0);
        buffer.samples.push_back(s);
        buffer.samples.push_back(s);
    }
    WriteWavFile(FsPathToWide(path), buffer, 16);
}
