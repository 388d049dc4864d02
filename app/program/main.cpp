// The program: the display backend, the application's start-up and message
// loop, and the display's shut-down.

#include "app/brimvale_app.h"
#include "platform/backend/wx/display_backend.h"

#include <cstdio>

// Process start order: the GDI+ exit guard, then the application object, so
// that at process end the guard runs after the application is gone.
GdiplusExitGuard g_gdiplusExitGuard;
CBrimvaleApp theApp;

int main(int argc, char** argv)
{
    if (brvl::backend::InstallBackendForDisplay() != brvl::backend::BackendKind::Wx)
    {
        std::fputs("A graphical display is needed.\n", stderr);
        return 1;
    }
    const int result = AfxWinMain(argc, argv);
    brvl::backend::ShutDownDisplayBackend();
    return result;
}
