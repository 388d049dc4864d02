#include "tests/support/touch_watch.h"

#include "engine/track_memory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Pages [begin, end) kept unreadable until touched.
struct Watched
{
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::uintptr_t> owner{0}; // the address operator delete is given
};

// More blocks live at once than any add-on or run holds.
constexpr std::size_t kMostBlocks = 256;

struct Watch
{
    std::uintptr_t pageSize = 0;
    Watched input;
    std::array<Watched, kMostBlocks> blocks;
    std::atomic<bool> counting{false};
    std::atomic<std::size_t> inputPages{0};
    std::atomic<std::size_t> freshPages{0};
    struct sigaction previous = {};
};

Watch g_watch;
std::atomic<bool> g_open{false};

void Protect(const Watched& range, int protection)
{
    const std::uintptr_t begin = range.begin.load();
    const std::uintptr_t end = range.end.load();
    if (begin < end)
    {
        mprotect(reinterpret_cast<void*>(begin), end - begin, protection);
    }
}

bool Holds(const Watched& range, std::uintptr_t address)
{
    return address >= range.begin.load() && address < range.end.load();
}

void OnFault(int, siginfo_t* info, void*)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    std::atomic<std::size_t>* pages = nullptr;
    if (Holds(g_watch.input, address))
    {
        pages = &g_watch.inputPages;
    }
    for (std::size_t i = 0; pages == nullptr && i < kMostBlocks; ++i)
    {
        if (Holds(g_watch.blocks[i], address))
        {
            pages = &g_watch.freshPages;
        }
    }
    const std::uintptr_t page = address & ~(g_watch.pageSize - 1);
    if (pages == nullptr ||
        mprotect(reinterpret_cast<void*>(page), g_watch.pageSize, PROT_READ | PROT_WRITE) != 0)
    {
        // Not the watch's: the fault happens again under the handler before.
        sigaction(SIGSEGV, &g_watch.previous, nullptr);
        return;
    }
    if (g_watch.counting.load())
    {
        pages->fetch_add(1);
    }
}

// The whole pages inside [address, address + bytes).
void SetPages(Watched& range, const void* address, std::size_t bytes)
{
    const auto first = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t mask = g_watch.pageSize - 1;
    const std::uintptr_t begin = (first + mask) & ~mask;
    const std::uintptr_t end = (first + bytes) & ~mask;
    range.owner.store(first);
    range.begin.store(begin);
    range.end.store(std::max(begin, end));
}

void Forget(Watched& range)
{
    Protect(range, PROT_READ | PROT_WRITE);
    range.begin.store(0);
    range.end.store(0);
    range.owner.store(0);
}

void OnHandedOut(void* address, std::size_t bytes)
{
    if (!g_watch.counting.load())
    {
        return; // the test's own allocations, made inside a report
    }
    for (Watched& block : g_watch.blocks)
    {
        if (block.owner.load() == 0)
        {
            SetPages(block, address, bytes);
            Protect(block, PROT_NONE);
            return;
        }
    }
}

void OnTakenBack(void* address)
{
    const auto owner = reinterpret_cast<std::uintptr_t>(address);
    if (owner == 0)
    {
        return;
    }
    if (g_watch.input.owner.load() == owner)
    {
        Forget(g_watch.input);
    }
    for (Watched& block : g_watch.blocks)
    {
        if (block.owner.load() == owner)
        {
            Forget(block);
        }
    }
}

constexpr TrackBlockWatch kBlockWatch = {OnHandedOut, OnTakenBack};

} // namespace

bool TouchWatch::Available()
{
    return TrackBlocksServeGlobalNew();
}

TouchWatch::TouchWatch(std::span<const double> input)
{
    if (!Available() || g_open.exchange(true))
    {
        throw std::logic_error("a touch watch needs the program's own allocator, one at a time");
    }
    g_watch.pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_watch.previous);
    SetPages(g_watch.input, input.data(), input.size_bytes());
    g_watch.inputPages = 0;
    g_watch.freshPages = 0;
    g_watch.counting = true;
    WatchTrackBlocks(&kBlockWatch);
    Protect(g_watch.input, PROT_NONE);
}

TouchWatch::~TouchWatch()
{
    WatchTrackBlocks(nullptr);
    g_watch.counting = false;
    Forget(g_watch.input);
    for (Watched& block : g_watch.blocks)
    {
        Forget(block);
    }
    sigaction(SIGSEGV, &g_watch.previous, nullptr);
    g_open = false;
}

void TouchWatch::Count()
{
    m_mostInput = std::max(m_mostInput, g_watch.inputPages.exchange(0) * g_watch.pageSize);
    m_mostFresh = std::max(m_mostFresh, g_watch.freshPages.exchange(0) * g_watch.pageSize);
}

WorkProgress TouchWatch::Progress(WorkProgress inner)
{
    return [this, inner = std::move(inner)](double fraction)
    {
        g_watch.counting = false;
        Count();
        // Once the report is handed on, even by a Cancel, the next interval
        // begins with the whole input unread.
        struct Resume
        {
            ~Resume()
            {
                Protect(g_watch.input, PROT_NONE);
                g_watch.counting = true;
            }
        } resume;
        if (inner)
        {
            inner(fraction);
        }
    };
}

void TouchWatch::Look()
{
    Count();
}
