#pragma once

#include "platform/mfc/win_app.h"

#include <chrono>

struct CRuntimeClass;

// The one application object of the process: starts the process services,
// names the settings key, registers the single-document template (document,
// main frame, view) and opens the main window.
class CBrimvaleApp : public CWinAppEx
{
public:
    // The start-up timer: from the start of InitInstance to the end of the
    // view's first initial update.
    static constexpr const char* kStartupTimer = "Startup.InitToViewLoaded";
    // The settings key under the user's settings; the application title is appended.
    static constexpr const wchar_t* kRegistryKey = L"Quorvant\\BRVL";
    // How long the exit waits for the sound device's closing threads.
    static constexpr std::chrono::milliseconds kCloseWait{2000};

    CBrimvaleApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // GDI+ was started by an application object and not yet shut down.
    static bool GdiplusStarted();

    // The classes the document template ties together (tests put tracing
    // classes derived from these in their place before InitInstance).
    CRuntimeClass* m_pDocClass = nullptr;
    CRuntimeClass* m_pFrameClass = nullptr;
    CRuntimeClass* m_pViewClass = nullptr;

    // Started with "--developer": the frame shows the main menu with the
    // "Debug Tools" popup (menu 327) in place of the plain one (menu 128).
    bool developerMenu = false;

protected:
    afx_msg void OnAppAbout();
    // File New renews the document, except while an export runs.
    afx_msg void OnFileNew();

    DECLARE_MESSAGE_MAP()

private:
    bool ExportRunning();
};

// Shuts GDI+ down at process end when no ExitInstance did: one object,
// created before the application object.
class GdiplusExitGuard
{
public:
    GdiplusExitGuard() = default;
    ~GdiplusExitGuard();
    GdiplusExitGuard(const GdiplusExitGuard&) = delete;
    GdiplusExitGuard& operator=(const GdiplusExitGuard&) = delete;
};
