/*
 * Keeps the installed backend behind an atomic pointer, falling back to a no-display backend built
 * on first use, and works out the answer a cancelled modal request gives.
 */
#include "platform/win32/backend_seam.h"

#include "platform/win32/message_box.h"
#include "platform/win32/no_display_backend.h"

#include <atomic>

namespace brvl::backend
{

namespace
{

std::atomic<Backend*> g_installed{nullptr};

Backend& DefaultBackend()
{
    static NoDisplayBackend noDisplay;
    return noDisplay;
}

} // namespace

INT_PTR CancelledAnswer(const ModalRequest& request)
{
    switch (request.kind)
    {
    case ModalKind::Message:
        // The low four bits hold the button set, so MB_YESNOCANCEL (3) answers IDCANCEL and
        // MB_YESNO (4) answers IDNO.
        switch (request.flags & 0xF)
        {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT; // no Cancel, No or OK: the answer that stops
        default:
            return IDOK;
        }
    case ModalKind::Dialog:
        return IDCANCEL;
    default:
        return 0;
    }
}

Backend& CurrentBackend()
{
    Backend* installed = g_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : DefaultBackend();
}

void InstallBackend(Backend* backend)
{
    // Release pairs with the acquire in CurrentBackend, so the reader sees a fully built backend.
    g_installed.store(backend, std::memory_order_release);
}

} // namespace brvl::backend
