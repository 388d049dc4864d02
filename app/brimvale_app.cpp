/*
 * Runs the program's start and end. InitInstance starts the kStartupTimer benchmark and
 * initialises common controls, OLE and GDI+. It then removes stale temporary files, sets up the
 * MFC managers and the single-document template, reads the developer flag and shows the main
 * window. ExitInstance shuts down GDI+ and OLE and waits for closing preview devices. GDI+ state
 * lives in one process-wide record, so shutdown happens once, whether from ExitInstance or
 * GdiplusExitGuard. File > New is refused while the active view is busy.
 */
#include "app/brimvale_app.h"

#include "app/about_dlg.h"
#include "app/benchmark.h"
#include "app/brimvale_doc.h"
#include "app/main_frame.h"
#include "app/brimvale_view.h"
#include "app/preview_player.h"
#include "app/program_temp_files.h"
#include "platform/gdiplus/gdiplus_startup.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/app_services.h"
#include "platform/mfc/command_line_info.h"

#include <cwchar>

namespace
{

constexpr UINT kMainResource = 128;

// The program's one flag, "--developer" (the framework hands it on without
// its first dash); anything else is taken as the framework takes it.
class BrimvaleCommandLine : public CCommandLineInfo
{
public:
    void ParseParam(const wchar_t* param, BOOL flag, BOOL last) override
    {
        // The framework strips one dash, so --developer arrives as -developer with flag set; it is
        // consumed rather than passed on.
        if (flag && param != nullptr && std::wcscmp(param, L"-developer") == 0)
        {
            developer = true;
            return;
        }
        CCommandLineInfo::ParseParam(param, flag, last);
    }

    bool developer = false;
};
constexpr UINT kStringOleInitFailed = 100;

// The process's GDI+ start: once per process, until an exit shuts it down.
struct GdiplusState
{
    ULONG_PTR token = 0;
    bool started = false;
};

GdiplusState& GdiplusProcessState()
{
    static GdiplusState state;
    return state;
}

void ShutDownGdiplus()
{
    GdiplusState& state = GdiplusProcessState();
    // started prevents a double shutdown when both ExitInstance and GdiplusExitGuard's destructor
    // run.
    if (state.started)
    {
        Gdiplus::GdiplusShutdown(state.token);
        state.token = 0;
        state.started = false;
    }
}

} // namespace

GdiplusExitGuard::~GdiplusExitGuard()
{
    ShutDownGdiplus();
}

BEGIN_MESSAGE_MAP(CBrimvaleApp, CWinAppEx)
ON_COMMAND(ID_APP_ABOUT, &CBrimvaleApp::OnAppAbout)
ON_COMMAND(ID_FILE_NEW, &CBrimvaleApp::OnFileNew)
END_MESSAGE_MAP()

CBrimvaleApp::CBrimvaleApp() : CWinAppEx(TRUE)
{
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_ALL_ASPECTS;
    // The same id is given to MFC and to the process's taskbar identity.
    SetAppID(L"BRVL.AppID.NoVersion");
    SetCurrentProcessExplicitAppUserModelID(L"BRVL.AppID.NoVersion");
    m_pDocClass = RUNTIME_CLASS(CBrimvaleDoc);
    m_pFrameClass = RUNTIME_CLASS(CMainFrame);
    m_pViewClass = RUNTIME_CLASS(CBrimvaleView);
}

bool CBrimvaleApp::GdiplusStarted()
{
    return GdiplusProcessState().started;
}

BOOL CBrimvaleApp::InitInstance()
{
    StartBenchmark(kStartupTimer);

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    CWinAppEx::InitInstance();

    if (!AfxOleInit())
    {
        AfxMessageBox(kStringOleInitFailed, MB_OK);
        // Returning FALSE from InitInstance ends the program before any window exists.
        return FALSE;
    }
    AfxEnableControlContainer();

    GdiplusState& gdiplus = GdiplusProcessState();
    // If GDI+ is already started in this process, it is not started a second time.
    if (!gdiplus.started)
    {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&gdiplus.token, &input, nullptr) != Gdiplus::Ok)
        {
            // The token is cleared so that no shutdown is attempted with it.
            gdiplus.token = 0;
            return FALSE;
        }
        gdiplus.started = true;
    }

    EnableTaskbarInteraction(FALSE);
    SetRegistryKey(kRegistryKey);
    RemoveStaleTempFilesOfProgram(ProfileFilePath());

    InitContextMenuManager();
    InitKeyboardManager();
    InitTooltipManager();
    CMFCToolTipInfo tooltipInfo;
    tooltipInfo.m_bVislManagerTheme = TRUE;
    GetTooltipManager()->SetTooltipParams(AFX_TOOLTIP_TYPE_ALL, RUNTIME_CLASS(CMFCToolTipCtrl),
                                          &tooltipInfo);

    // nothrow new turns an allocation failure into a FALSE return instead of an exception; once
    // added, the template belongs to the application.
    auto* docTemplate = new (std::nothrow)
        CSingleDocTemplate(kMainResource, m_pDocClass, m_pFrameClass, m_pViewClass);
    if (docTemplate == nullptr)
    {
        return FALSE;
    }
    AddDocTemplate(docTemplate);

    BrimvaleCommandLine commandLine;
    ParseCommandLine(commandLine);
    // Set before ProcessShellCommand creates the document, frame and view.
    developerMenu = commandLine.developer;
    if (!ProcessShellCommand(commandLine))
    {
        return FALSE;
    }

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

int CBrimvaleApp::ExitInstance()
{
    ShutDownGdiplus();
    AfxOleTerm(FALSE);
    // A device closed just before the exit may still be closing on its own
    // thread: give it a bounded time to finish before the process ends.
    PreviewPlayer::JoinPendingCloses(kCloseWait);
    return CWinAppEx::ExitInstance();
}

void CBrimvaleApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CBrimvaleApp::OnFileNew()
{
    if (ExportRunning())
    {
        AfxMessageBox(kSessionBusyText, MB_ICONINFORMATION);
        return;
    }
    CWinAppEx::OnFileNew();
}

bool CBrimvaleApp::ExportRunning()
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    auto* view = frame != nullptr ? dynamic_cast<CBrimvaleView*>(frame->GetActiveView()) : nullptr;
    // No frame, no active view, or a view of another class counts as not busy.
    return view != nullptr && view->processing.IsBusy();
}
