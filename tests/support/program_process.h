#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// One variable of a child's environment: name and value.
using EnvironmentEntry = std::pair<std::string, std::string>;

// Starts `program` with `arguments` as a child process as a user's first
// start would see it: a home of its own (settings, data and cache beneath
// it), then `environment` on top. The child's id; -1 when none could be
// started.
pid_t StartProgramProcess(const char* program, const std::filesystem::path& home,
                          const std::vector<EnvironmentEntry>& environment,
                          const std::vector<std::string>& arguments = {});
