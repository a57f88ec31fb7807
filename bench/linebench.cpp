// The measuring half of the reading-line benchmark; bench/run drives it. Figures go to
// standard output, progress and warnings to standard error.

#include "Figures.h"
#include "XProbe.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using bench::Clock;
using bench::Point;
using bench::XProbe;

namespace {

const char* const kSettingsTitle = "Glintrow Software";
const char* const kBarTitle = "Form1";
// The start button in the settings window's client area, and the area's size.
const Point kStartButtonCentre{(8 + 527) / 2, (298 + 324) / 2};
const Point kSettingsClientSize{536, 333};
// Left rule at 96 dpi: 10 twips beyond the pointer round to one pixel.
const Point kLeftOffset{1, 1};
constexpr auto kMissAfter = 500ms;
constexpr double kLatencyGoalMs = 11.0;
constexpr double kCpuRatioGoal = 1.2;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits for input on the connection until `until`; events are left in Xlib's queue.
void waitForEvents(Display* display, Clock::time_point until)
{
    if (XPending(display) > 0)
        return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left <= 0ms)
        return;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
}

void discardEventsUntil(Display* display, Clock::time_point until)
{
    XEvent event;
    do {
        while (XPending(display) > 0)
            XNextEvent(display, &event);
        waitForEvents(display, until);
    } while (Clock::now() < until);
    while (XPending(display) > 0)
        XNextEvent(display, &event);
}

int waitWindowManager(std::chrono::milliseconds timeout)
{
    XProbe x;
    const auto end = Clock::now() + timeout;
    while (!x.windowManagerRunning()) {
        if (Clock::now() >= end) {
            std::fprintf(stderr, "no window manager came up\n");
            return 1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

// Clicks "Start Using Glintrow" and waits until the bar is shown; prints its size.
int startLine()
{
    XProbe x;
    const Window settings = x.waitForViewable(kSettingsTitle, 30s);
    if (!settings) {
        std::fprintf(stderr, "no window titled \"%s\"\n", kSettingsTitle);
        return 1;
    }
    // Let the window manager finish placing it before its origin is read.
    std::this_thread::sleep_for(300ms);
    const auto origin = x.origin(settings);
    const auto size = x.size(settings);
    if (!origin || !size) {
        std::fprintf(stderr, "the settings window went away\n");
        return 1;
    }
    if (*size != kSettingsClientSize)
        std::fprintf(stderr, "warning: settings client area is %dx%d, expected %dx%d\n", size->x,
                     size->y, kSettingsClientSize.x, kSettingsClientSize.y);
    x.click({origin->x + kStartButtonCentre.x, origin->y + kStartButtonCentre.y});
    const Window bar = x.waitForViewable(kBarTitle, 5s);
    if (!bar) {
        std::fprintf(stderr, "the line did not appear after the click\n");
        return 1;
    }
    std::this_thread::sleep_for(200ms);
    const auto barSize = x.size(bar);
    if (!barSize)
        return 1;
    std::printf("%d %d\n", barSize->x, barSize->y);
    return 0;
}

int park(Point at)
{
    XProbe x;
    x.movePointer(at);
    XSync(x.display(), False);
    return 0;
}

double loadAverage()
{
    double load = 0;
    std::istringstream(readFile("/proc/loadavg")) >> load;
    return load;
}

// A window that follows the pointer, and what one run found out about it.
struct Tracked
{
    std::string label;
    Window window = 0;
    Point size;
    Point offset; // where it rests relative to the pointer
    std::vector<double> samples;
    int misses = 0;
    int splitReads = 0;
    // During one jump:
    bool done = false;
    bool split = false;
};

// One pointer jump from `from` to `to`: for each window, the milliseconds until it stands at
// its place beside the new pointer position, taken when the ConfigureNotify that showed it
// arrived. A window still elsewhere after kMissAfter counts as missed.
void timeOneJump(XProbe& x, std::vector<Tracked>& tracked, Point from, Point to)
{
    Display* display = x.display();
    for (Tracked& t : tracked)
        t.done = t.split = false;
    const auto start = Clock::now();
    x.movePointer(to);
    const auto deadline = start + kMissAfter;
    std::size_t open = tracked.size();
    XEvent event;
    while (open > 0 && Clock::now() < deadline) {
        waitForEvents(display, deadline);
        while (open > 0 && XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type != ConfigureNotify)
                continue;
            const auto seen = Clock::now();
            for (Tracked& t : tracked) {
                if (t.done)
                    continue;
                const auto at = x.origin(t.window);
                if (at == Point{to.x + t.offset.x, to.y + t.offset.y}) {
                    t.samples.push_back(msBetween(start, seen));
                    t.done = true;
                    --open;
                } else if (at == Point{from.x + t.offset.x, to.y + t.offset.y}) {
                    // Old x with new y: the two coordinates came from two pointer reads
                    // on either side of the jump.
                    t.split = true;
                }
            }
        }
    }
    for (Tracked& t : tracked) {
        t.misses += t.done ? 0 : 1;
        t.splitReads += t.split ? 1 : 0;
    }
}

int latency(int moves, unsigned seed, std::vector<std::pair<std::string, std::string>> windows)
{
    XProbe x;
    Display* display = x.display();
    const Point screen = x.screenSize();
    std::vector<Tracked> tracked;
    for (const auto& [label, title] : windows) {
        Tracked t;
        t.label = label;
        t.window = x.waitForViewable(title, 5s);
        const auto size = t.window ? x.size(t.window) : std::nullopt;
        if (!size) {
            std::fprintf(stderr, "no window titled \"%s\"\n", title.c_str());
            return 1;
        }
        t.size = *size;
        tracked.push_back(std::move(t));
    }

    // Where each window rests beside a still pointer tells whether the Left rule holds.
    x.movePointer({screen.x / 4, screen.y / 4});
    std::this_thread::sleep_for(300ms);
    const Point rest = x.pointer();
    Point margin;
    for (Tracked& t : tracked) {
        const auto at = x.origin(t.window);
        if (!at)
            return 1;
        t.offset = {at->x - rest.x, at->y - rest.y};
        if (t.offset != kLeftOffset)
            std::fprintf(stderr,
                         "warning: %s rests at pointer + (%d, %d), not + (%d, %d); timing "
                         "against the place it actually takes\n",
                         t.label.c_str(), t.offset.x, t.offset.y, kLeftOffset.x, kLeftOffset.y);
        margin.x = std::max(margin.x, t.size.x + t.offset.x + 1);
        margin.y = std::max(margin.y, t.size.y + t.offset.y + 1);
    }

    // Targets keep every window on the screen, so no window manager rule moves one elsewhere.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pickX(2, std::max(2, screen.x - margin.x));
    std::uniform_int_distribution<int> pickY(2, std::max(2, screen.y - margin.y));
    std::uniform_real_distribution<double> pickGapMs(20.0, 80.0);

    XSelectInput(display, x.root(), SubstructureNotifyMask);
    for (const Tracked& t : tracked)
        XSelectInput(display, t.window, StructureNotifyMask);
    XSync(display, False);

    const double loadBefore = loadAverage();
    Point current = rest;
    auto nextJump = Clock::now();
    for (int i = 0; i < moves; ++i) {
        discardEventsUntil(display, nextJump);
        Point target;
        do {
            target = {pickX(random), pickY(random)};
        } while (target.x == current.x || target.y == current.y);
        const auto jumped = Clock::now();
        timeOneJump(x, tracked, current, target);
        current = target;
        nextJump = jumped + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double, std::milli>(pickGapMs(random)));
    }

    std::printf("Latency: %d pointer jumps at random 20-80 ms gaps (seed %u), windows tracking "
                "side by side; load average %.2f before, %.2f after\n",
                moves, seed, loadBefore, loadAverage());
    std::printf("  %-16s %7s %7s %7s %7s %7s %8s %6s %6s   (ms)\n", "", "min", "p50", "p90", "p99",
                "max", "> 11 ms", "split", "missed");
    for (const Tracked& t : tracked) {
        const auto late = std::count_if(t.samples.begin(), t.samples.end(),
                                        [](double ms) { return ms > kLatencyGoalMs; });
        const double least =
            t.samples.empty() ? 0 : *std::min_element(t.samples.begin(), t.samples.end());
        std::printf("  %-16s %7.2f %7.2f %7.2f %7.2f %7.2f %8ld %6d %6d\n", t.label.c_str(), least,
                    bench::percentile(t.samples, 50), bench::percentile(t.samples, 90),
                    bench::percentile(t.samples, 99), bench::percentile(t.samples, 100),
                    static_cast<long>(late), t.splitReads, t.misses);
    }
    std::printf("  split: jumps where the window first took the old x with the new y; missed: "
                "not in place within %lld ms\n",
                static_cast<long long>(kMissAfter.count()));
    const Tracked& first = tracked.front();
    std::printf("  goal %s p99 <= %.0f ms: %s\n", first.label.c_str(), kLatencyGoalMs,
                first.misses == 0 && bench::percentile(first.samples, 99) <= kLatencyGoalMs
                    ? "met"
                    : "MISSED");
    return 0;
}

struct CpuReading
{
    std::uint64_t ticks = 0;
    std::uint64_t runNanos = 0;
    std::uint64_t switches = 0;
};

// Whole-process figures: stat covers all threads; schedstat and switches are per thread.
std::optional<CpuReading> readCpu(pid_t pid)
{
    const std::string base = "/proc/" + std::to_string(pid);
    const auto ticks = bench::cpuTicksFromStat(readFile(base + "/stat"));
    if (!ticks)
        return std::nullopt;
    CpuReading reading{*ticks, 0, 0};
    DIR* tasks = opendir((base + "/task").c_str());
    if (!tasks)
        return std::nullopt;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = base + "/task/" + entry->d_name;
        reading.runNanos += bench::runNanosFromSchedstat(readFile(task + "/schedstat")).value_or(0);
        reading.switches += bench::switchesFromStatus(readFile(task + "/status")).value_or(0);
    }
    closedir(tasks);
    return reading;
}

struct Measured
{
    std::string label;
    double statPercent = 0;
    double schedPercent = 0;
    double wakeupsPerSecond = 0;
};

int cpu(double seconds, const std::vector<std::pair<std::string, pid_t>>& processes)
{
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::vector<CpuReading> before;
    const auto start = Clock::now();
    for (const auto& [label, pid] : processes) {
        const auto reading = readCpu(pid);
        if (!reading) {
            std::fprintf(stderr, "process %d (%s) is gone\n", pid, label.c_str());
            return 1;
        }
        before.push_back(*reading);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::vector<Measured> results;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const auto after = readCpu(processes[i].second);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        if (!after) {
            std::fprintf(stderr, "process %s ended during the measurement\n",
                         processes[i].first.c_str());
            return 1;
        }
        results.push_back(
            {processes[i].first,
             bench::cpuSharePercent((after->ticks - before[i].ticks) / ticksPerSecond, wall),
             bench::cpuSharePercent((after->runNanos - before[i].runNanos) / 1e9, wall),
             (after->switches - before[i].switches) / wall});
    }

    std::printf("CPU: %.0f s side by side, line on, pointer still (one CPU = 100 %%); load "
                "average %.2f after\n",
                seconds, loadAverage());
    for (const Measured& m : results) {
        std::printf("  %-16s %6.2f %%   (scheduler %6.3f %%, %6.1f wakeups/s)\n", m.label.c_str(),
                    m.statPercent, m.schedPercent, m.wakeupsPerSecond);
    }
    // The first process is the one under test, the second the yardstick.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    for (std::size_t i = 0; i < results.size() && results.size() >= 2; ++i) {
        if (i == 1)
            continue;
        std::printf("  ratio %s / %s: %.2f   (scheduler %.2f)\n", results[i].label.c_str(),
                    results[1].label.c_str(), ratio(results[i].statPercent, results[1].statPercent),
                    ratio(results[i].schedPercent, results[1].schedPercent));
    }
    if (results.size() >= 2) {
        std::printf("  goal ratio <= %.1f: %s\n", kCpuRatioGoal,
                    ratio(results[0].statPercent, results[1].statPercent) <= kCpuRatioGoal
                        ? "met"
                        : "MISSED");
    }
    return 0;
}

// LABEL=VALUE arguments from `first` on.
std::optional<std::vector<std::pair<std::string, std::string>>>
labelled(const std::vector<std::string>& args, std::size_t first)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = first; i < args.size(); ++i) {
        const auto equals = args[i].find('=');
        if (equals == std::string::npos)
            return std::nullopt;
        pairs.emplace_back(args[i].substr(0, equals), args[i].substr(equals + 1));
    }
    return pairs;
}

int usage()
{
    std::fprintf(stderr, "usage: linebench wait-wm | start-line | park X Y |"
                         " latency MOVES SEED LABEL=TITLE... | cpu SECONDS LABEL=PID...\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    try {
        const std::string& command = args[0];
        if (command == "wait-wm")
            return waitWindowManager(10s);
        if (command == "start-line")
            return startLine();
        if (command == "park" && args.size() == 3)
            return park({std::stoi(args[1]), std::stoi(args[2])});
        if (command == "latency" && args.size() >= 4) {
            const auto windows = labelled(args, 3);
            if (!windows)
                return usage();
            return latency(std::stoi(args[1]), static_cast<unsigned>(std::stoul(args[2])),
                           *windows);
        }
        if (command == "cpu" && args.size() >= 3) {
            const auto named = labelled(args, 2);
            if (!named)
                return usage();
            std::vector<std::pair<std::string, pid_t>> processes;
            for (const auto& [label, pid] : *named)
                processes.emplace_back(label, static_cast<pid_t>(std::stoi(pid)));
            return cpu(std::stod(args[1]), processes);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "linebench: %s\n", failure.what());
        return 1;
    }
    return usage();
}
