// A harness whose input says what to do, so that the seed replay's limits
// can be shown to hold against inputs that break them:
//   alloc <MB>   one allocation of that size
//   touch <MB>   that much memory written, a megabyte at a time
//   sleep <s>    that long doing nothing

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string command(reinterpret_cast<const char*>(data), size);
    char verb[16] = {};
    long amount = 0;
    if (std::sscanf(command.c_str(), "%15s %ld", verb, &amount) != 2 || amount < 0)
    {
        return 0;
    }
    constexpr size_t kMegabyte = size_t{1} << 20;
    if (std::strcmp(verb, "alloc") == 0)
    {
        const std::unique_ptr<char[]> block(new char[static_cast<size_t>(amount) * kMegabyte]);
        block[0] = 1;
    }
    else if (std::strcmp(verb, "touch") == 0)
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (long i = 0; i < amount; ++i)
        {
            blocks.emplace_back(new char[kMegabyte]);
            std::memset(blocks.back().get(), 1, kMegabyte);
        }
    }
    else if (std::strcmp(verb, "sleep") == 0)
    {
        std::this_thread::sleep_for(std::chrono::seconds(amount));
    }
    return 0;
}
