// Replays a fuzz harness's seed files through its LLVMFuzzerTestOneInput, as
// libFuzzer does first when it starts. Linked in place of libFuzzer in the
// sanitizer build, so every harness is built and run over its seeds there
// without a separate clang build of the whole program.
//
//   <harness> <file or folder>...
//
// Folders are read one level deep, in name order, so a failure repeats.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Harnesses that need no set-up leave this undefined.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{

std::vector<std::filesystem::path> SeedFiles(int argc, char** argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path(argv[i]);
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
        }
        else if (std::filesystem::is_regular_file(path, error))
        {
            files.push_back(path);
        }
        else
        {
            std::fprintf(stderr, "no seed file or folder: %s\n", argv[i]);
            files.clear();
            return files;
        }
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
    {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const std::vector<std::filesystem::path> files = SeedFiles(argc, argv);
    // A harness that replays nothing checks nothing: a lost seed folder fails.
    if (files.empty())
    {
        std::fprintf(stderr, "%s: no seeds to replay\n", argv[0]);
        return 1;
    }
    for (const auto& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "cannot read seed %s\n", file.c_str());
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        // A buffer of exactly the input's size (and never null, as libFuzzer
        // gives), so the sanitizer sees a read past its end.
        const std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), input.get());
        std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(input.get(), bytes.size());
    }
    std::printf("%zu seeds replayed\n", files.size());
    return 0;
}
