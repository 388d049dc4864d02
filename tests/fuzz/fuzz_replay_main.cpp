// Replays a fuzz harness's seed files through its LLVMFuzzerTestOneInput, as
// libFuzzer does first when it starts. Linked in place of libFuzzer in the
// sanitizer build, so every harness is built and run over its seeds there
// without a separate clang build of the whole program.
//
//   <harness> [-max_len=N] [-malloc_limit_mb=N] [-rss_limit_mb=N] [-timeout=N]
//             <file or folder>...
//
// The limits are libFuzzer's, with its defaults, and hold as they do when it
// fuzzes: an input is cut to max_len bytes; an input that allocates
// malloc_limit_mb or more at once (rss_limit_mb unless given), lifts the
// process's peak resident memory above rss_limit_mb or runs longer than
// timeout seconds fails the replay, naming the input. Folders are read one
// level deep, in name order, so a failure repeats.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <sanitizer/common_interface_defs.h>

#include "tests/fuzz/malloc_hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Harnesses that need no set-up leave this undefined.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{

struct Limits
{
    size_t maxLength = 0; // 0: the whole input
    size_t mallocLimitMb = 0;
    size_t rssLimitMb = 2048;
    long timeoutSeconds = 1200;
};

// The seed being replayed, null between seeds; the malloc hook and the
// watchdog read it from other contexts.
std::atomic<const char*> g_input{nullptr};
std::atomic<std::chrono::steady_clock::time_point::rep> g_inputStart{0};
size_t g_mallocLimitBytes = 0;

// Ends the replay at once: the harness's state is not to be trusted, and the
// leak check at a normal exit would report what the input left half-built.
[[noreturn]] void FailInput(const char* what)
{
    const char* input = g_input.load();
    std::fprintf(stderr, "==ERROR: %s replaying %s\n", what, input != nullptr ? input : "(none)");
    std::fflush(stderr);
    std::_Exit(1);
}

void OnMalloc(const volatile void*, size_t size)
{
    // Reported once: the report's own allocations come back through here.
    static std::atomic<bool> reported{false};
    if (g_mallocLimitBytes == 0 || size < g_mallocLimitBytes || g_input.load() == nullptr ||
        reported.exchange(true))
    {
        return;
    }
    char what[128];
    std::snprintf(what, sizeof what, "out-of-memory (malloc(%zu), the limit is %zu MB)", size,
                  g_mallocLimitBytes >> 20);
    __sanitizer_print_stack_trace();
    FailInput(what);
}

void OnFree(const volatile void*)
{
}

size_t PeakRssMb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) >> 10;
}

void CheckRss(const Limits& limits)
{
    const size_t used = PeakRssMb();
    if (limits.rssLimitMb > 0 && used > limits.rssLimitMb)
    {
        char what[128];
        std::snprintf(what, sizeof what, "out-of-memory (used %zu MB, the limit is %zu MB)", used,
                      limits.rssLimitMb);
        FailInput(what);
    }
}

void CheckTime(const Limits& limits)
{
    const char* input = g_input.load();
    const auto start = g_inputStart.load();
    const auto started =
        std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(start));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    // Read on the watchdog's thread: an input that ended while it looked is
    // not the one that overran.
    const bool sameInput =
        input != nullptr && g_input.load() == input && g_inputStart.load() == start;
    if (limits.timeoutSeconds > 0 && seconds >= limits.timeoutSeconds && sameInput)
    {
        char what[128];
        std::snprintf(what, sizeof what, "timeout (%lld s, the limit is %ld s)",
                      static_cast<long long>(seconds), limits.timeoutSeconds);
        FailInput(what);
    }
}

// Watches the input being replayed for its time and the process's memory,
// as libFuzzer's own threads do, until destroyed.
class Watchdog
{
public:
    explicit Watchdog(const Limits& limits) : m_limits(limits), m_thread([this] { Run(); }) {}
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; }))
        {
            if (g_input.load() == nullptr)
            {
                continue;
            }
            CheckTime(m_limits);
            CheckRss(m_limits);
        }
    }

    const Limits& m_limits;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// A limit flag's number into value; false for a flag that is not one of the
// limits or a value that is not a whole number, so that a limit is never
// dropped unseen.
template <typename Number> bool ParseNumber(const char* text, Number& value)
{
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < 0)
    {
        return false;
    }
    value = static_cast<Number>(parsed);
    return true;
}

bool ParseLimit(const char* flag, Limits& limits)
{
    const char* equals = std::strchr(flag, '=');
    if (equals == nullptr)
    {
        return false;
    }
    const std::string name(flag + 1, equals);
    const char* value = equals + 1;
    if (name == "max_len")
    {
        return ParseNumber(value, limits.maxLength);
    }
    if (name == "malloc_limit_mb")
    {
        return ParseNumber(value, limits.mallocLimitMb);
    }
    if (name == "rss_limit_mb")
    {
        return ParseNumber(value, limits.rssLimitMb);
    }
    if (name == "timeout")
    {
        return ParseNumber(value, limits.timeoutSeconds);
    }
    return false;
}

bool AddSeedFiles(const char* argument, std::vector<std::filesystem::path>& files)
{
    const std::filesystem::path path(argument);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
    {
        std::vector<std::filesystem::path> inFolder;
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
        {
            if (entry.is_regular_file())
            {
                inFolder.push_back(entry.path());
            }
        }
        std::sort(inFolder.begin(), inFolder.end());
        files.insert(files.end(), inFolder.begin(), inFolder.end());
        return true;
    }
    if (std::filesystem::is_regular_file(path, error))
    {
        files.push_back(path);
        return true;
    }
    std::fprintf(stderr, "no seed file or folder: %s\n", argument);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
    {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    Limits limits;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i][0] == '-')
        {
            if (!ParseLimit(argv[i], limits))
            {
                std::fprintf(stderr, "%s: not a limit this replay keeps: %s\n", argv[0], argv[i]);
                return 1;
            }
        }
        else if (!AddSeedFiles(argv[i], files))
        {
            return 1;
        }
    }
    // A harness that replays nothing checks nothing: a lost seed folder fails.
    if (files.empty())
    {
        std::fprintf(stderr, "%s: no seeds to replay\n", argv[0]);
        return 1;
    }
    const size_t mallocLimitMb =
        limits.mallocLimitMb > 0 ? limits.mallocLimitMb : limits.rssLimitMb;
    g_mallocLimitBytes = mallocLimitMb << 20;
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    const Watchdog watchdog(limits);
    for (const auto& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "cannot read seed %s\n", file.c_str());
            return 1;
        }
        std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        const size_t wholeSize = bytes.size();
        if (limits.maxLength > 0 && bytes.size() > limits.maxLength)
        {
            bytes.resize(limits.maxLength);
        }
        // A buffer of exactly the input's size (and never null, as libFuzzer
        // gives), so the sanitizer sees a read past its end.
        const std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), input.get());
        if (bytes.size() < wholeSize)
        {
            std::printf("%s (its first %zu of %zu bytes)\n", file.c_str(), bytes.size(), wholeSize);
        }
        else
        {
            std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
        }
        std::fflush(stdout);
        g_inputStart = std::chrono::steady_clock::now().time_since_epoch().count();
        g_input = file.c_str();
        LLVMFuzzerTestOneInput(input.get(), bytes.size());
        // The watchdog looks now and then; an input that went over since its
        // last look is still caught here.
        CheckTime(limits);
        CheckRss(limits);
        g_input = nullptr;
    }
    std::printf("%zu seeds replayed\n", files.size());
    return 0;
}
