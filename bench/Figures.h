#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Nearest-rank percentile (0 < percent <= 100) of unsorted samples; 0 for no samples.
double percentile(std::vector<double> samples, double percent);

// CPU time of a whole process, all threads, from the text of /proc/PID/stat: utime + stime in
// clock ticks. Empty when the text is not a stat line.
std::optional<std::uint64_t> cpuTicksFromStat(const std::string& statText);

// Nanoseconds on a CPU, the first field of a /proc/PID/task/TID/schedstat line.
std::optional<std::uint64_t> runNanosFromSchedstat(const std::string& schedstatText);

// Voluntary plus involuntary context switches from the text of /proc/PID/status.
std::optional<std::uint64_t> switchesFromStatus(const std::string& statusText);

// Resident memory in kB, the VmRSS line of /proc/PID/status.
std::optional<std::uint64_t> residentKbFromStatus(const std::string& statusText);

// Share of one CPU in percent.
double cpuSharePercent(double cpuSeconds, double wallSeconds);

} // namespace bench
