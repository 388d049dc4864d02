#pragma once

#include <functional>
#include <string>

// Named wall-clock timers of the program, safe to use from any thread. A name
// is matched without regard to ASCII case; the report keeps the case of the
// name as it was given to the start.

// Starts (or restarts) the timer `name`; an empty name does nothing.
void StartBenchmark(const std::string& name);

// Stops the timer `name` and reports "Benchmark [<name>] elapsed: <ms> ms"
// (three decimals). False, and nothing changes, for an empty name or one
// that is not running.
bool StopBenchmark(const std::string& name);

// Where report lines go. By default: standard error when the environment
// variable BRVL_DEBUG is set to anything but "" or "0", else nowhere. A
// null sink restores the default. Tests catch the lines with their own.
void SetBenchmarkReportSink(std::function<void(const std::string&)> sink);
