#include "engine/track_memory.h"

#include "engine/stages/stage4_limiters.h"
#include "engine/stages/limiter_mode.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr std::size_t kMiB = std::size_t{1} << 20;

bool IsAligned(const void* address)
{
    return reinterpret_cast<std::uintptr_t>(address) % kTrackBlockAlignment == 0;
}

// Whether madvise takes MADV_POPULATE_WRITE (Linux 5.14 on).
bool KernelBacksPagesOnRequest()
{
#ifdef MADV_POPULATE_WRITE
    const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* page =
        ::mmap(nullptr, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
    {
        return false;
    }
    const bool backed = ::madvise(page, pageSize, MADV_POPULATE_WRITE) == 0;
    ::munmap(page, pageSize);
    return backed;
#else
    return false;
#endif
}

TEST(TrackMemory, BlocksAreAlignedWritableAndOnlyTheirOwnAreTakenBack)
{
    const std::size_t liveBefore = LiveTrackBytes();
    void* block = AllocateTrackBlock(5 * kMiB + 3);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block));
    EXPECT_EQ(LiveTrackBytes() - liveBefore, 6 * kMiB); // rounded up to 2 MiB
    std::memset(block, 0x5a, 5 * kMiB + 3);

    void* foreign = std::malloc(64);
    EXPECT_FALSE(FreeTrackBlock(foreign));
    std::free(foreign);
    EXPECT_FALSE(FreeTrackBlock(nullptr));
    EXPECT_FALSE(FreeTrackBlock(static_cast<char*>(block) + kTrackBlockAlignment));

    EXPECT_TRUE(FreeTrackBlock(block));
    EXPECT_FALSE(FreeTrackBlock(block)); // no longer live
    EXPECT_EQ(LiveTrackBytes(), liveBefore);
    EXPECT_EQ(AllocateTrackBlock(0), nullptr);
}

TEST(TrackMemory, AScopeReusesFreedBlocksAndReturnsThemWhenItCloses)
{
    ReturnKeptTrackBlocks();
    EXPECT_EQ(KeptTrackBytes(), 0u);
    {
        const TrackMemoryScope scope;
        void* large = AllocateTrackBlock(16 * kMiB);
        ASSERT_NE(large, nullptr);
        ASSERT_TRUE(FreeTrackBlock(large));
        EXPECT_EQ(KeptTrackBytes(), 16 * kMiB);

        // A smaller block takes the front of the kept one; the rest stays kept.
        void* front = AllocateTrackBlock(6 * kMiB);
        EXPECT_EQ(front, large);
        EXPECT_EQ(KeptTrackBytes(), 10 * kMiB);
        void* back = AllocateTrackBlock(10 * kMiB);
        EXPECT_EQ(back, static_cast<char*>(large) + 6 * kMiB);
        EXPECT_EQ(KeptTrackBytes(), 0u);

        // Freed again, the pieces join, so the whole block serves a whole request.
        ASSERT_TRUE(FreeTrackBlock(front));
        ASSERT_TRUE(FreeTrackBlock(back));
        EXPECT_EQ(AllocateTrackBlock(16 * kMiB), large);
        ASSERT_TRUE(FreeTrackBlock(large));

        {
            const TrackMemoryScope nested;
        }
        EXPECT_EQ(KeptTrackBytes(), 16 * kMiB); // the outer scope still keeps it

        // A block larger than any kept one is mapped fresh, and what is kept
        // goes back first: keeping it would raise the most ever in use.
        void* larger = AllocateTrackBlock(20 * kMiB);
        ASSERT_NE(larger, nullptr);
        EXPECT_EQ(KeptTrackBytes(), 0u);
        ASSERT_TRUE(FreeTrackBlock(larger));
        EXPECT_EQ(KeptTrackBytes(), 20 * kMiB);
    }
    // Past the last scope a little stays for the next run.
    EXPECT_EQ(KeptTrackBytes(), 20 * kMiB);

    // Freed between runs, a block is kept within the same bound.
    void* track = AllocateTrackBlock(kTrackBytesKeptBetweenRuns);
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(FreeTrackBlock(track));
    EXPECT_LE(KeptTrackBytes(), kTrackBytesKeptBetweenRuns);
    void* beyond = AllocateTrackBlock(kTrackBytesKeptBetweenRuns + kTrackBlockAlignment);
    ASSERT_TRUE(FreeTrackBlock(beyond));
    EXPECT_LE(KeptTrackBytes(), kTrackBytesKeptBetweenRuns);
}

// Populating backs every page of the range at once, from several threads,
// and changes no byte in it or beside it, also for a range that starts and
// ends inside pages.
TEST(TrackMemory, PopulatingBacksEveryPageAndKeepsTheContents)
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    constexpr std::size_t kBytes = std::size_t{96} << 20; // enough for every helper thread
    ReturnKeptTrackBlocks(); // a fresh mapping, not a block touched before
    void* block = AllocateTrackBlock(kBytes);
    ASSERT_NE(block, nullptr);
    auto* bytes = static_cast<unsigned char*>(block);
    const auto residentPages = [&]
    {
        std::vector<unsigned char> resident(kBytes / static_cast<std::size_t>(pageSize));
        EXPECT_EQ(::mincore(block, kBytes, resident.data()), 0);
        std::size_t count = 0;
        for (unsigned char page : resident)
        {
            count += page & 1u;
        }
        return count;
    };
    const std::size_t pages = kBytes / static_cast<std::size_t>(pageSize);
    ASSERT_LT(residentPages(), pages) << "a fresh block was backed before its use";
    if (!KernelBacksPagesOnRequest())
    {
        FreeTrackBlock(block);
        GTEST_SKIP() << "this kernel does not back pages on request";
    }

    bytes[0] = 0x5A;
    bytes[kBytes - 1] = 0xA5;
    PopulateTrackMemory(bytes + 1, kBytes - 2);
    EXPECT_EQ(residentPages(), pages) << "pages were left to their first write";
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[kBytes - 1], 0xA5);
    EXPECT_EQ(bytes[kBytes / 2], 0) << "a backed page holds zeros until written";

    PopulateTrackMemory(nullptr, kBytes);
    PopulateTrackMemory(block, 0);
    EXPECT_TRUE(FreeTrackBlock(block));
}

TEST(TrackMemory, LargeVectorsTakeTrackBlocks)
{
    if (!TrackBlocksServeGlobalNew())
    {
        GTEST_SKIP() << "the sanitizer keeps the global operator new";
    }
    const std::size_t liveBefore = LiveTrackBytes();
    {
        std::vector<double> track(kTrackBlockMinBytes / sizeof(double));
        EXPECT_TRUE(IsAligned(track.data()));
        EXPECT_EQ(LiveTrackBytes() - liveBefore, kTrackBlockAlignment);
        std::vector<double> small(1000);
        EXPECT_EQ(LiveTrackBytes() - liveBefore, kTrackBlockAlignment);
    }
    EXPECT_EQ(LiveTrackBytes(), liveBefore);
}

// Benchmarks read a peak heap through these counts, so they must see both
// kinds of block the program's operator new hands out, and their return.
TEST(TrackMemory, CountsWhatTheGlobalNewHolds)
{
    if (!TrackBlocksServeGlobalNew())
    {
        GTEST_SKIP() << "the sanitizer keeps the global operator new";
    }
    CountGlobalNew(true);
    const std::int64_t before = CountedNewLiveBytes();
    RestartCountedNewPeak();
    {
        std::vector<double> track(kTrackBlockMinBytes / sizeof(double));
        EXPECT_NE(track.data(), nullptr);
        EXPECT_EQ(CountedNewLiveBytes() - before, std::int64_t{kTrackBlockAlignment});
        std::vector<double> small(1000);
        EXPECT_NE(small.data(), nullptr);
        EXPECT_GE(CountedNewLiveBytes() - before,
                  std::int64_t{kTrackBlockAlignment + 1000 * sizeof(double)});
    }
    EXPECT_EQ(CountedNewLiveBytes(), before);
    EXPECT_GE(CountedNewPeakBytes() - before,
              std::int64_t{kTrackBlockAlignment + 1000 * sizeof(double)});
    CountGlobalNew(false);
    {
        std::vector<double> uncounted(1000);
    }
    EXPECT_EQ(CountedNewLiveBytes(), before);
}

// A kernel that refuses huge pages changes the speed, never the samples.
TEST(TrackMemory, RefusedHugePageAdviceGivesTheSameSamples)
{
    const AudioBuffer track = StereoPinkNoise(48000, 4.0, 0.4, 9);
    const AudioBuffer advised = Stage4Limit(track, 0.5, LimiterTruePeak, 4, 1.0);
    SetTrackHugePageAdvice(false);
    const AudioBuffer refused = Stage4Limit(track, 0.5, LimiterTruePeak, 4, 1.0);
    const AudioBuffer lookahead = Stage4Limit(track, 0.5, LimiterLookaheadTruePeak, 4, 1.0);
    SetTrackHugePageAdvice(true);
    EXPECT_EQ(advised.samples, refused.samples);
    EXPECT_EQ(lookahead.samples, Stage4Limit(track, 0.5, LimiterLookaheadTruePeak, 4, 1.0).samples);
}

} // namespace
