#pragma once

#include "platform/win32/window_api.h"

#include <csignal>
#include <thread>

namespace brvl::mfc
{

// For its life, a request to end the process (SIGTERM from `kill` or a
// session's log-out, SIGINT from Ctrl+C in a terminal) closes `window` as its
// close box does, on the interface thread, after ending any modal element open
// then as cancelled (PostCloseRequest). When that has not ended the
// program within a few seconds (a box waits for an answer), or the request
// comes again, the process ends as the signal ends it by default. One exists
// at a time; the handlers found before come back after it.
class CloseOnEndSignals
{
public:
    explicit CloseOnEndSignals(HWND window);
    ~CloseOnEndSignals();
    CloseOnEndSignals(const CloseOnEndSignals&) = delete;
    CloseOnEndSignals& operator=(const CloseOnEndSignals&) = delete;

private:
    void Watch(HWND window);

    int m_wake[2] = {-1, -1}; // the handler writes the signal's number, the watcher reads it
    struct sigaction m_savedTerm
    {
    };
    struct sigaction m_savedInt
    {
    };
    std::thread m_watcher;
};

} // namespace brvl::mfc
