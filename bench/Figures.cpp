#include "Figures.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace bench {

double percentile(std::vector<double> samples, double percent)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * samples.size()));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

std::optional<std::uint64_t> cpuTicksFromStat(const std::string& statText)
{
    // The command name in parentheses may itself hold blanks and parentheses; the fields
    // after the last ')' start with the state, field 3, so utime (14) is the 12th of them.
    const auto close = statText.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(statText.substr(close + 1));
    std::string field;
    for (int i = 0; i < 11; ++i) {
        if (!(fields >> field))
            return std::nullopt;
    }
    std::uint64_t utime = 0;
    std::uint64_t stime = 0;
    if (!(fields >> utime >> stime))
        return std::nullopt;
    return utime + stime;
}

std::optional<std::uint64_t> runNanosFromSchedstat(const std::string& schedstatText)
{
    std::istringstream fields(schedstatText);
    std::uint64_t nanos = 0;
    if (!(fields >> nanos))
        return std::nullopt;
    return nanos;
}

std::optional<std::uint64_t> switchesFromStatus(const std::string& statusText)
{
    std::istringstream lines(statusText);
    std::string line;
    std::uint64_t total = 0;
    int found = 0;
    while (std::getline(lines, line)) {
        for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            if (line.rfind(key, 0) == 0) {
                std::istringstream value(line.substr(std::string(key).size()));
                std::uint64_t count = 0;
                if (!(value >> count))
                    return std::nullopt;
                total += count;
                ++found;
            }
        }
    }
    if (found != 2)
        return std::nullopt;
    return total;
}

std::optional<std::uint64_t> residentKbFromStatus(const std::string& statusText)
{
    std::istringstream lines(statusText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("VmRSS:", 0) != 0)
            continue;
        std::istringstream value(line.substr(6));
        std::uint64_t kb = 0;
        std::string unit;
        if (!(value >> kb >> unit) || unit != "kB")
            return std::nullopt;
        return kb;
    }
    return std::nullopt;
}

double cpuSharePercent(double cpuSeconds, double wallSeconds)
{
    return wallSeconds > 0 ? 100.0 * cpuSeconds / wallSeconds : 0;
}

} // namespace bench
