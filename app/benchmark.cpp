// The benchmark table: a map from the lower-cased name to the name as given
// and the start time, under one mutex held only for the lookup and change.

#include "app/benchmark.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

using Clock = std::chrono::steady_clock;

// One running timer, stored under the lower-cased name.
struct BenchmarkEntry
{
    std::string name; // as first given
    Clock::time_point start;
};

// Holds all timers and the report sink under one mutex; the sink is copied out under it and called
// outside it.
struct BenchmarkTable
{
    std::mutex mutex;
    std::unordered_map<std::string, BenchmarkEntry> entries;
    std::function<void(const std::string&)> sink;
};

BenchmarkTable& Table()
{
    // A function-local static is built on first use and is thread-safe, so no call order is
    // needed.
    static BenchmarkTable table;
    return table;
}

std::string KeyOf(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
    {
        // Bytes above 127 must not reach tolower as negative values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

bool DebugOutputWanted()
{
    const char* value = std::getenv("BRVL_DEBUG");
    // Unset, empty or exactly "0" means off; any other value, even "false", turns output on.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void Report(const std::string& line)
{
    // Copying the sink out lets it run unlocked, so a sink that calls back into the table cannot
    // deadlock.
    std::function<void(const std::string&)> sink;
    {
        BenchmarkTable& table = Table();
        const std::lock_guard<std::mutex> lock(table.mutex);
        sink = table.sink;
    }
    if (sink)
    {
        sink(line);
    }
    else if (DebugOutputWanted())
    {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

} // namespace

void StartBenchmark(const std::string& name)
{
    if (name.empty())
    {
        return;
    }
    const std::string key = KeyOf(name);
    const Clock::time_point now = Clock::now();
    BenchmarkTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    // operator[] inserts a new entry or overwrites a running one, so a second start restarts the
    // timer with the new spelling.
    BenchmarkEntry& entry = table.entries[key];
    entry.name = name;
    entry.start = now;
}

bool StopBenchmark(const std::string& name)
{
    if (name.empty())
    {
        return false;
    }
    const std::string key = KeyOf(name);
    // Taken before the lock, so time spent waiting for the lock is not counted as elapsed.
    const Clock::time_point now = Clock::now();
    std::string storedName;
    Clock::duration elapsed{};
    {
        BenchmarkTable& table = Table();
        const std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.entries.find(key);
        if (it == table.entries.end())
        {
            return false;
        }
        storedName = it->second.name;
        elapsed = now - it->second.start;
        table.entries.erase(it);
    }
    // Nanoseconds over 1e6 give milliseconds: 1234567 ns prints as 1.235.
    const double ms =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
        1e6;
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", ms);
    Report("Benchmark [" + storedName + "] elapsed: " + number + " ms");
    return true;
}

void SetBenchmarkReportSink(std::function<void(const std::string&)> sink)
{
    BenchmarkTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.sink = std::move(sink);
}
