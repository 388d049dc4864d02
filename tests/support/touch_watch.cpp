#include "tests/support/touch_watch.h"

#include "engine/track_memory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Pages [begin, end) kept unreadable until touched, with a bit for each unit
// of them touched since the last report.
struct Watched
{
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::uintptr_t> owner{0}; // the address operator delete is given
    std::uintptr_t unit = 0;              // the bytes each mark stands for, whole pages
    std::uint64_t* touched = nullptr;
};

// More blocks live at once than any add-on or run holds.
constexpr std::size_t kMostBlocks = 256;
constexpr std::size_t kWordBits = 64;
// The input is read and written front to back, so it is watched in units of
// a few pages, each opened whole at its first touch: a sixteenth of the
// faults. A block may be laid out bin by bin and written frame by frame, a
// page here and there, so each of its pages is watched on its own.
constexpr std::uintptr_t kInputPagesPerUnit = 16;

struct Watch
{
    std::uintptr_t pageSize = 0;
    Watched input;
    std::array<Watched, kMostBlocks> blocks;
    std::atomic<bool> counting{false};
    // The longest run of a block taken back since the last report.
    std::size_t longestTakenBack = 0;
    struct sigaction previous = {};
};

Watch g_watch;
std::atomic<bool> g_open{false};

std::size_t UnitCount(const Watched& range)
{
    return (range.end.load() - range.begin.load() + range.unit - 1) / range.unit;
}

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
    Watched* range = Holds(g_watch.input, address) ? &g_watch.input : nullptr;
    for (std::size_t i = 0; range == nullptr && i < kMostBlocks; ++i)
    {
        range = Holds(g_watch.blocks[i], address) ? &g_watch.blocks[i] : nullptr;
    }
    const std::size_t index = range == nullptr ? 0 : (address - range->begin.load()) / range->unit;
    const std::uintptr_t unit = range == nullptr ? 0 : range->begin.load() + index * range->unit;
    if (range == nullptr ||
        mprotect(reinterpret_cast<void*>(unit), std::min(range->unit, range->end.load() - unit),
                 PROT_READ | PROT_WRITE) != 0)
    {
        // Not the watch's: the fault happens again under the handler before.
        sigaction(SIGSEGV, &g_watch.previous, nullptr);
        return;
    }
    if (g_watch.counting.load())
    {
        __atomic_fetch_or(&range->touched[index / kWordBits],
                          std::uint64_t{1} << (index % kWordBits), __ATOMIC_RELAXED);
    }
}

// The longest run of units touched since the last report, in bytes; clears
// the marks.
std::size_t LongestTouchedRun(Watched& range)
{
    const std::size_t units = UnitCount(range);
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < units; ++i)
    {
        const bool touched = (range.touched[i / kWordBits] >> (i % kWordBits)) & 1U;
        run = touched ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    std::fill_n(range.touched, (units + kWordBits - 1) / kWordBits, 0);
    return longest * range.unit;
}

// Watches the whole pages inside [address, address + bytes); false when
// there is no room to mark them.
bool Observe(Watched& range, const void* address, std::size_t bytes, std::uintptr_t pagesPerUnit)
{
    const auto first = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t mask = g_watch.pageSize - 1;
    const std::uintptr_t begin = (first + mask) & ~mask;
    const std::uintptr_t end = std::max(begin, (first + bytes) & ~mask);
    range.unit = pagesPerUnit * g_watch.pageSize;
    const std::size_t units = (end - begin + range.unit - 1) / range.unit;
    // Not the global operator new: it is being called when a block is watched.
    range.touched = static_cast<std::uint64_t*>(
        std::calloc((units + kWordBits - 1) / kWordBits + 1, sizeof(std::uint64_t)));
    if (range.touched == nullptr)
    {
        return false;
    }
    range.owner.store(first);
    range.begin.store(begin);
    range.end.store(end);
    Protect(range, PROT_NONE);
    return true;
}

void Forget(Watched& range)
{
    Protect(range, PROT_READ | PROT_WRITE);
    range.begin.store(0);
    range.end.store(0);
    range.owner.store(0);
    std::free(std::exchange(range.touched, nullptr));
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
            Observe(block, address, bytes, 1);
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
            g_watch.longestTakenBack = std::max(g_watch.longestTakenBack, LongestTouchedRun(block));
            Forget(block);
        }
    }
}

constexpr TrackBlockWatch kBlockWatch = {OnHandedOut, OnTakenBack};

template <typename Each> void ForEachBlock(Each each)
{
    for (Watched& block : g_watch.blocks)
    {
        if (block.owner.load() != 0)
        {
            each(block);
        }
    }
}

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
    g_watch.counting = true;
    Observe(g_watch.input, input.data(), input.size_bytes(), kInputPagesPerUnit);
    WatchTrackBlocks(&kBlockWatch);
}

TouchWatch::~TouchWatch()
{
    WatchTrackBlocks(nullptr);
    g_watch.counting = false;
    Forget(g_watch.input);
    ForEachBlock(Forget);
    sigaction(SIGSEGV, &g_watch.previous, nullptr);
    g_open = false;
}

void TouchWatch::Count()
{
    m_mostInput = std::max(m_mostInput, LongestTouchedRun(g_watch.input));
    m_mostBlock = std::max(m_mostBlock, std::exchange(g_watch.longestTakenBack, 0));
    ForEachBlock([this](Watched& block)
                 { m_mostBlock = std::max(m_mostBlock, LongestTouchedRun(block)); });
}

WorkProgress TouchWatch::Progress(WorkProgress inner)
{
    return [this, inner = std::move(inner)](double fraction)
    {
        g_watch.counting = false;
        Count();
        // What the report reads is not the work's: all is open to it.
        Protect(g_watch.input, PROT_READ | PROT_WRITE);
        ForEachBlock([](const Watched& block) { Protect(block, PROT_READ | PROT_WRITE); });
        // Once the report is handed on, even by a Cancel, the next interval
        // begins with nothing touched.
        struct Resume
        {
            ~Resume()
            {
                Protect(g_watch.input, PROT_NONE);
                ForEachBlock([](const Watched& block) { Protect(block, PROT_NONE); });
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
