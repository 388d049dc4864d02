#pragma once

#include <cstdio>
#include <memory>

// A C file of the reader's own, closed when the handle goes.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
