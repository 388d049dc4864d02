#pragma once

#include <chrono>
#include <functional>
#include <thread>

// How long a test waits for something a working program does in moments: the
// bound only ends a test that would otherwise hang, so it lies far beyond what
// a loaded machine needs.
inline constexpr std::chrono::milliseconds kGenerousWait = std::chrono::seconds(60);

// Looks at `done` every `poll` until it holds or `limit` has passed; whether it
// held.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = kGenerousWait,
                      std::chrono::milliseconds poll = std::chrono::milliseconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return done();
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}
