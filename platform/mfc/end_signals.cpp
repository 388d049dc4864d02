#include "platform/mfc/end_signals.h"

#include "platform/win32/message_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace brvl::mfc
{

namespace
{

// Where the handler writes; -1 while no watcher listens. A lock-free atomic,
// so reading it is safe inside a signal handler.
std::atomic<int> g_wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// How long a close asked for by a signal may take before the process ends
// without it: an exit takes well under a second.
constexpr int kGraceMs = 5000;

void EndAsSignalled(int number)
{
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// Only async-signal-safe work here: one byte to the watcher.
void OnEndSignal(int number)
{
    const int savedErrno = errno;
    const int fd = g_wakeFd.load();
    if (fd >= 0)
    {
        const char byte = static_cast<char>(number);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

CloseOnEndSignals::CloseOnEndSignals(HWND window)
{
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
    {
        m_wake[0] = m_wake[1] = -1;
        return;
    }
    g_wakeFd.store(m_wake[1]);
    m_watcher = std::thread([this, window] { Watch(window); });
    struct sigaction action
    {
    };
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_savedTerm);
    ::sigaction(SIGINT, &action, &m_savedInt);
}

CloseOnEndSignals::~CloseOnEndSignals()
{
    if (m_wake[1] < 0)
    {
        return;
    }
    ::sigaction(SIGTERM, &m_savedTerm, nullptr);
    ::sigaction(SIGINT, &m_savedInt, nullptr);
    g_wakeFd.store(-1);
    // A zero byte is no signal: it ends the watcher.
    const char stop = 0;
    while (::write(m_wake[1], &stop, 1) < 0 && errno == EINTR)
    {
    }
    m_watcher.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void CloseOnEndSignals::Watch(HWND window)
{
    int closing = 0; // the signal whose close is under way
    for (;;)
    {
        pollfd wake{m_wake[0], POLLIN, 0};
        const int ready = ::poll(&wake, 1, closing != 0 ? kGraceMs : -1);
        if (ready < 0 && errno == EINTR)
        {
            continue;
        }
        char byte = 0;
        if (ready > 0 && ::read(m_wake[0], &byte, 1) < 0 && errno == EINTR)
        {
            continue;
        }
        if (ready < 0 || (ready > 0 && byte == 0))
        {
            return;
        }
        if (closing != 0)
        {
            // Asked again, or the close did not end the program in time (a
            // box waits for an answer): the process ends as the signal ends
            // it by default.
            EndAsSignalled(ready == 0 ? closing : byte);
            return;
        }
        closing = byte;
        // Posting is safe from any thread and wakes the interface thread; a
        // window already gone takes nothing. A modal element open now ends
        // first, so the close never pulls the window from under its handler.
        if (brvl::win32::PostCloseRequest(window) == FALSE)
        {
            EndAsSignalled(closing);
            return;
        }
    }
}

} // namespace brvl::mfc
