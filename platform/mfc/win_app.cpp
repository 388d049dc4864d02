/*
 * The application object and its start-up path. The constructor stores the object in a file-level
 * pointer, which AfxGetApp and AfxGetMainWnd read. AfxWinMain turns the arguments into wide
 * strings, hands them to the application and calls InitInstance. If that succeeds, Run pumps
 * messages while OnIdle sends WM_IDLEUPDATECMDUI through the main window tree, and ExitInstance
 * returns the loop's exit code. Document templates are kept in a list that file-new, file-open,
 * save-all and close-all walk in insertion order. Profile settings go through a ProfileStore built
 * on first use from the registry key and the application name.
 */
#include "platform/mfc/win_app.h"

#include "base/unicode_text.h"
#include "platform/mfc/command_line_info.h"
#include "platform/mfc/doc_template.h"
#include "platform/mfc/document.h"
#include "platform/mfc/end_signals.h"
#include "platform/mfc/wait_cursor.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/profile_store.h"

#include <charconv>
#include <climits>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

namespace
{

// The application object. Each constructed CWinApp replaces it, and a destructor clears it only
// while it still points at that object.
CWinApp* g_app = nullptr;
// Written only by Run from the message loop's result; ExitInstance returns it.
int g_exitCode = 0;

} // namespace

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

CWinApp::CWinApp(LPCTSTR appName)
{
    if (appName != nullptr)
    {
        m_appName = appName;
    }
    else
    {
        // With no name given, the AFX_IDS_APP_TITLE string resource supplies it.
        CString title;
        title.LoadString(AFX_IDS_APP_TITLE);
        m_appName = title.Str();
    }
    // Points into m_appName, so it stays valid only until m_appName is assigned again.
    m_pszAppName = m_appName.c_str();
    g_app = this;
}

CWinApp::~CWinApp()
{
    // A main window still open goes first (its document with it), without
    // asking the loop to quit.
    CWnd* mainWnd = m_pMainWnd;
    // Cleared before destruction starts, so code reached while the window is being destroyed finds
    // no main window.
    m_pMainWnd = nullptr;
    if (mainWnd != nullptr && ::IsWindow(mainWnd->GetSafeHwnd()))
    {
        mainWnd->DestroyWindow();
    }
    m_templates.clear();
    if (g_app == this)
    {
        g_app = nullptr;
    }
}

int CWinApp::Run()
{
    // The idle callback forwards the loop's counter to OnIdle and turns its BOOL into a bool.
    g_exitCode = RunMessageLoop([this](long count) { return OnIdle(count) != FALSE; });
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return g_exitCode;
}

BOOL CWinApp::OnIdle(LONG count)
{
    // Only the first idle pass (count 0) does work. Later passes return FALSE to report that there
    // is nothing more to do.
    if (count > 0)
    {
        return FALSE;
    }
    CWnd* mainWnd = m_pMainWnd;
    if (mainWnd != nullptr && ::IsWindow(mainWnd->GetSafeHwnd()) && mainWnd->IsWindowVisible())
    {
        // The handle is saved because handling the update may destroy the main window; descendants
        // are sent the message only if it still exists.
        const HWND main = mainWnd->GetSafeHwnd();
        mainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        if (::IsWindow(main))
        {
            // deep and onlyPermanent are both TRUE, so every descendant with an attached object
            // gets the update, at any depth.
            mainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    }
    return TRUE;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // A null template is ignored.
    if (docTemplate != nullptr)
    {
        m_templates.emplace_back(docTemplate);
    }
}

CDocTemplate* CWinApp::GetFirstDocTemplate() const
{
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

BOOL CWinApp::SaveAllModified()
{
    for (const auto& docTemplate : m_templates)
    {
        // Stops at the first template whose save fails or is refused; later templates are not
        // asked.
        if (!docTemplate->SaveAllModified())
        {
            return FALSE;
        }
    }
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    for (const auto& docTemplate : m_templates)
    {
        docTemplate->CloseAllDocuments(endSession);
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    // Decision: only "-" marks a flag; "/" starts a path on this system.
    for (size_t i = 0; i < m_arguments.size(); ++i)
    {
        const std::wstring& argument = m_arguments[i];
        // A lone "-" is not a flag because the size must exceed 1. For example, "-nologo" is
        // passed as "nologo" with flag true, and "/tmp/a.txt" is passed unchanged with flag false.
        // The third argument is true only for the last argument.
        const bool flag = argument.size() > 1 && argument.front() == L'-';
        info.ParseParam(flag ? argument.c_str() + 1 : argument.c_str(), flag,
                        i + 1 == m_arguments.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        // A command-map handler for ID_FILE_NEW takes precedence, and OnFileNew is the fallback.
        // Success is judged only by whether a main window now exists.
        if (!OnCmdMsg(ID_FILE_NEW, static_cast<int>(CN_COMMAND), nullptr, nullptr))
        {
            OnFileNew();
        }
        return m_pMainWnd != nullptr ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
    {
        CDocTemplate* docTemplate = GetFirstDocTemplate();
        // Only the first template opens the file. Success needs both the document and a main
        // window.
        return docTemplate != nullptr &&
                       docTemplate->OpenDocumentFile(info.m_strFileName) != nullptr &&
                       m_pMainWnd != nullptr
                   ? TRUE
                   : FALSE;
    }
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    // Any other shell command reports failure.
    return FALSE;
}

void CWinApp::OnFileNew()
{
    if (CDocTemplate* docTemplate = GetFirstDocTemplate())
    {
        docTemplate->OpenDocumentFile(nullptr);
    }
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd != nullptr)
    {
        // Exiting goes through WM_CLOSE, so the main window's own close handling decides what
        // happens.
        m_pMainWnd->SendMessage(WM_CLOSE);
    }
}

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    // A null key becomes empty. Resetting the store makes the next Profile() call open it at the
    // path derived from the new key.
    m_registryKey = key != nullptr ? key : L"";
    m_pszRegistryKey = m_registryKey.c_str();
    m_profileName = m_appName;
    m_pszProfileName = m_profileName.c_str();
    m_profile.reset();
}

void CWinApp::SetRegistryKey(UINT id)
{
    CString key;
    key.LoadString(id);
    SetRegistryKey(key);
}

brvl::win32::ProfileStore& CWinApp::Profile()
{
    if (!m_profile)
    {
        // Created on first use and reused until SetRegistryKey resets it.
        m_profile = std::make_unique<brvl::win32::ProfileStore>(
            brvl::win32::ProfileStore::PathFor(m_registryKey, m_appName));
    }
    return *m_profile;
}

std::wstring CWinApp::ProfileFilePath() const
{
    // Computes the same path that Profile() uses, without creating the store.
    return FsPathToWide(brvl::win32::ProfileStore::PathFor(m_registryKey, m_appName));
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    // A null section or entry skips the read and returns the default.
    if (section != nullptr && entry != nullptr)
    {
        if (auto value = Profile().Read(section, entry))
        {
            return CString(*value);
        }
    }
    return CString(defaultValue);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (section == nullptr)
    {
        return FALSE;
    }
    // A null entry or value is passed to Write as a null pointer, not as an empty string.
    const std::wstring entryText = entry != nullptr ? entry : L"";
    const std::wstring valueText = value != nullptr ? value : L"";
    return Profile().Write(section, entry != nullptr ? &entryText : nullptr,
                           value != nullptr ? &valueText : nullptr)
               ? TRUE
               : FALSE;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    // Reads the text with a null default, converts it to UTF-8, skips one leading '+' and parses a
    // base-10 int. For example, "+42" gives 42, while "", "+", "12a" and the out-of-range
    // "99999999999" all give defaultValue.
    const CString text = GetProfileString(section, entry, nullptr);
    const std::string narrow = WideToUtf8(text.Str());
    int value = 0;
    const char* first = narrow.data();
    const char* last = narrow.data() + narrow.size();
    if (first != last && *first == '+')
    {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (narrow.empty() || error != std::errc() || end != last)
    {
        return static_cast<UINT>(defaultValue);
    }
    // A negative value such as "-7" parses and is then converted to UINT.
    return static_cast<UINT>(value);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    // Stored as decimal text, which GetProfileInt parses back.
    return WriteProfileString(section, entry, std::to_wstring(value).c_str());
}

void CWinApp::DoWaitCursor(int code)
{
    brvl::mfc::StepWaitCursor(code);
}

CWinAppEx::CWinAppEx(BOOL)
{
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
    {
        return -1;
    }
    // argv[0] is skipped, so only the real arguments are kept.
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
    {
        // Arguments are mostly file names, whose bytes need not be UTF-8.
        arguments.push_back(FsPathToWide(argv[i]));
    }
    // Handed over before InitInstance, so ParseCommandLine called from it sees them.
    app->SetCommandLine(std::move(arguments));
    if (!app->InitInstance())
    {
        // Start-up failed: whatever window it left goes, and the application
        // still shuts down through ExitInstance.
        CWnd* mainWnd = app->m_pMainWnd;
        app->m_pMainWnd = nullptr;
        if (mainWnd != nullptr && ::IsWindow(mainWnd->GetSafeHwnd()))
        {
            mainWnd->DestroyWindow();
        }
        return app->ExitInstance();
    }
    // A desktop program ends on a request to end as it does on its close box.
    const brvl::mfc::CloseOnEndSignals endRequests(
        app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr);
    return app->Run();
}
