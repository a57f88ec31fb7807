// The measuring half of the reading-line benchmark; bench/run drives it. Figures go to
// standard output, progress and warnings to standard error.

#include "Figures.h"
#include "XProbe.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/shape.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
constexpr double kLatencyP50GoalMs = 1.0;
constexpr double kLatencyP99GoalMs = 3.0;
constexpr double kStartupRatioGoal = 1.2;
constexpr double kMemoryRatioGoal = 1.1;
// While the pointer moves: one relative move of this many pixels every 10 ms, round a square.
constexpr int kMovesPerSecond = 100;
constexpr int kMoveStep = 4;
constexpr int kMovesPerSide = 25;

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

// Reads and drops the events that come until then, each handed to `take` first.
template <typename Take>
void discardEventsUntil(Display* display, Clock::time_point until, Take take)
{
    XEvent event;
    do {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            take(event);
        }
        waitForEvents(display, until);
    } while (Clock::now() < until);
    while (XPending(display) > 0) {
        XNextEvent(display, &event);
        take(event);
    }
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

std::optional<std::uint64_t> residentKb(pid_t pid)
{
    return bench::residentKbFromStatus(readFile("/proc/" + std::to_string(pid) + "/status"));
}

// ---- latency -------------------------------------------------------------------------------

// One of the windows across the whole screen that together dim all rows but a strip that
// follows the pointer, as the band's do: known by the rows it dims, its shape's extents where
// it has a shape, else its own rows, whether it gets there by a move, a resize or a change of
// its shape. Where those hold the row looked at, the rows may lie on both sides of the strip:
// then its shape's rectangles tell, read once after each change.
struct RowsWindow
{
    Window window = 0;
    Point origin;   // last known, as its geometry
    int height = 0; // last known
    bool shaped = false;
    int shapeY = 0; // its shape's extents relative to its origin, last known
    int shapeHeight = 0;
    std::optional<std::vector<std::pair<int, int>>> runs; // its shape's rows, once read

    // The first and the last row it dims; none where first > last. A shape may reach beyond
    // the window; only what lies inside shows.
    std::pair<int, int> dimmed() const
    {
        const int top = shaped ? std::clamp(shapeY, 0, height) : 0;
        const int bottom = shaped ? std::clamp(shapeY + shapeHeight, 0, height) : height;
        return {origin.y + top, origin.y + bottom - 1};
    }
};

// A window that follows the pointer, and what one run found out about it.
struct Tracked
{
    std::string label;
    Window window = 0;
    bool bypassing = false; // its ConfigureNotify events carry screen coordinates
    // Only rows follow the pointer, of every window of the title (the band's): in place when
    // the rows they leave clear around the pointer's row end where they ended at rest, give or
    // take the `slack` clear rows a pattern of rows may leave at an edge.
    bool rowsOnly = false;
    std::vector<RowsWindow> rows;
    int aboveOffset = 0; // the last dimmed row above the pointer, from the pointer's row
    int belowOffset = 0; // the first dimmed row below it
    int slack = 0;
    int screenRows = 0;
    // During one jump: one of its windows changed since last judged; one's shape must be read
    // to tell, once its changes have come; when the last change came.
    bool changed = false;
    bool unknown = false;
    Clock::time_point lastSeen;
    Point size;
    Point offset; // where it rests relative to the pointer
    std::vector<double> samples;
    int misses = 0;
    int splitReads = 0;
    // During one jump:
    bool done = false;
    bool split = false;
};

// Takes in a ConfigureNotify or ShapeNotify of one of a band's windows; whether it was one.
bool updateRows(RowsWindow& w, const XEvent& event, int shapeEvent)
{
    if (event.type == ConfigureNotify && event.xconfigure.window == w.window) {
        const Point origin{event.xconfigure.x, event.xconfigure.y};
        // Restacked only, it has not followed.
        if (origin == w.origin && event.xconfigure.height == w.height)
            return false;
        w.origin = origin;
        w.height = event.xconfigure.height;
    } else if (event.type == shapeEvent) {
        const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
        if (shape.window != w.window || shape.kind != ShapeBounding)
            return false;
        w.shaped = shape.shaped;
        w.shapeY = shape.y;
        w.shapeHeight = int(shape.height);
    } else {
        return false;
    }
    w.runs.reset();
    return true;
}

// The rows the shape of `w` dims, each run of them as its first and last row on the screen.
std::vector<std::pair<int, int>> shapeRuns(Display* display, const RowsWindow& w)
{
    std::vector<std::pair<int, int>> runs;
    int count = 0, ordering = 0;
    XRectangle* rectangles =
        XShapeGetRectangles(display, w.window, ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i) {
        const int top = std::max(int(rectangles[i].y), 0);
        const int bottom = std::min(rectangles[i].y + int(rectangles[i].height), w.height);
        if (rectangles[i].width > 0 && top < bottom)
            runs.emplace_back(w.origin.y + top, w.origin.y + bottom - 1);
    }
    if (rectangles)
        XFree(rectangles);
    return runs;
}

enum class Rows
{
    InPlace,
    Elsewhere,
    Unknown
};

// The last row the windows dim above row `at` and the first they dim below it, into `edges`:
// InPlace where those rows are the only ones they leave clear, give or take `slack` clear rows
// between two dimmed ones, on a screen of `screenRows`. Unknown where a window's extents hold
// row `at` and its shape hasn't been read since it changed, unless `read` lets it be read (a
// round trip).
Rows clearRows(Display* display, std::vector<RowsWindow>& rows, int at, int slack, int screenRows,
               bool read, std::pair<int, int>& edges)
{
    std::vector<std::pair<int, int>> dimmed;
    for (RowsWindow& w : rows) {
        const auto [first, last] = w.dimmed();
        if (first > last)
            continue;
        if (first > at || last < at) {
            dimmed.emplace_back(first, last);
            continue;
        }
        if (!w.shaped)
            return Rows::Elsewhere;
        if (!w.runs && !read)
            return Rows::Unknown;
        if (!w.runs)
            w.runs = shapeRuns(display, w);
        dimmed.insert(dimmed.end(), w.runs->begin(), w.runs->end());
    }
    std::sort(dimmed.begin(), dimmed.end());
    edges = {INT_MIN, INT_MAX};
    int covered = -1; // the last row dimmed so far, from the top
    for (const auto& [first, last] : dimmed) {
        if (first <= at && at <= last)
            return Rows::Elsewhere;
        if (first - covered - 1 > slack) {
            // Clear rows: the strip's, once, around row `at`.
            if (covered >= at || first <= at || edges.first != INT_MIN)
                return Rows::Elsewhere;
            edges = {covered, first};
        }
        covered = std::max(covered, last);
    }
    return edges.first != INT_MIN && screenRows - 1 - covered <= slack ? Rows::InPlace
                                                                       : Rows::Elsewhere;
}

// Whether the band's windows leave clear the rows around row `to` they left clear around the
// pointer at rest, give or take its slack.
Rows rowsAround(Display* display, Tracked& t, int to, bool read)
{
    std::pair<int, int> edges;
    const Rows rows = clearRows(display, t.rows, to, t.slack, t.screenRows, read, edges);
    if (rows != Rows::InPlace)
        return rows;
    return std::abs(edges.first - (to + t.aboveOffset)) <= t.slack &&
                   std::abs(edges.second - (to + t.belowOffset)) <= t.slack
               ? Rows::InPlace
               : Rows::Elsewhere;
}

// One pointer jump from `from` to `to`: for each window, the milliseconds until it stands at
// its place beside the new pointer position, taken when the ConfigureNotify (or for a band's
// window, the ShapeNotify) that showed it arrived. A window still elsewhere after kMissAfter
// counts as missed.
void timeOneJump(XProbe& x, std::vector<Tracked>& tracked, Point from, Point to, bool relative,
                 int shapeEvent)
{
    Display* display = x.display();
    for (Tracked& t : tracked)
        t.done = t.split = t.changed = t.unknown = false;
    const auto start = Clock::now();
    if (relative)
        x.movePointerBy({to.x - from.x, to.y - from.y});
    else
        x.warpPointer(to);
    const auto deadline = start + kMissAfter;
    std::size_t open = tracked.size();
    XEvent event;
    // Quiet for this long, a band's windows have all changed that will: a shape that must be
    // read to tell is read only then, so that the round trip delays no event being timed.
    constexpr auto kQuiet = 5ms;
    while (open > 0 && Clock::now() < deadline) {
        auto until = deadline;
        for (const Tracked& t : tracked)
            if (t.unknown && !t.done)
                until = std::min(until, t.lastSeen + kQuiet);
        waitForEvents(display, until);
        while (open > 0 && XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type != ConfigureNotify && event.type != shapeEvent)
                continue;
            const auto seen = Clock::now();
            for (Tracked& t : tracked) {
                if (!t.rowsOnly)
                    continue;
                // Read even once in place: what they show next starts from here.
                for (RowsWindow& w : t.rows) {
                    if (updateRows(w, event, shapeEvent)) {
                        t.changed = true;
                        t.lastSeen = seen;
                    }
                }
            }
            if (event.type != ConfigureNotify)
                continue;
            const XConfigureEvent& configure = event.xconfigure;
            for (Tracked& t : tracked) {
                if (t.done || t.rowsOnly)
                    continue;
                std::optional<Point> at;
                if (t.bypassing) {
                    // Its own coordinates, without a round trip that would add to the figure.
                    if (configure.window == t.window)
                        at = Point{configure.x, configure.y};
                } else {
                    at = x.origin(t.window);
                }
                if (!at)
                    continue;
                if (*at == Point{to.x + t.offset.x, to.y + t.offset.y}) {
                    t.samples.push_back(msBetween(start, seen));
                    t.done = true;
                    --open;
                } else if (*at == Point{from.x + t.offset.x, to.y + t.offset.y}) {
                    // Old x with new y: the two coordinates came from two pointer reads
                    // on either side of the jump.
                    t.split = true;
                }
            }
        }
        // The band's windows judged once the events that came are read.
        for (Tracked& t : tracked) {
            if (!t.rowsOnly || t.done)
                continue;
            Rows rows = Rows::Elsewhere;
            if (t.changed) {
                t.changed = false;
                rows = rowsAround(display, t, to.y, false);
                t.unknown = rows == Rows::Unknown;
            } else if (t.unknown && Clock::now() >= t.lastSeen + kQuiet) {
                t.unknown = false;
                rows = rowsAround(display, t, to.y, true);
            }
            if (rows == Rows::InPlace) {
                t.samples.push_back(msBetween(start, t.lastSeen));
                t.done = true;
                --open;
            }
        }
    }
    for (Tracked& t : tracked) {
        t.misses += t.done ? 0 : 1;
        t.splitReads += t.split ? 1 : 0;
    }
}

int latency(int moves, unsigned seed, bool relative,
            const std::vector<std::pair<std::string, std::string>>& windows)
{
    XProbe x;
    Display* display = x.display();
    const Point screen = x.screenSize();
    std::vector<Tracked> tracked;
    for (const auto& [label, named] : windows) {
        Tracked t;
        t.label = label;
        // "rows:TITLE": a window whose rows alone follow the pointer.
        const std::string rowsPrefix = "rows:";
        t.rowsOnly = named.rfind(rowsPrefix, 0) == 0;
        const std::string title = t.rowsOnly ? named.substr(rowsPrefix.size()) : named;
        t.window = x.waitForViewable(title, 5s);
        const auto size = t.window ? x.size(t.window) : std::nullopt;
        if (!size) {
            std::fprintf(stderr, "no window titled \"%s\"\n", title.c_str());
            return 1;
        }
        t.size = *size;
        t.bypassing = x.bypassesWindowManager(t.window);
        if (t.rowsOnly) {
            for (const Window window : x.findAllViewable(title)) {
                if (!x.bypassesWindowManager(window)) {
                    std::fprintf(stderr, "\"%s\" is managed: its rows can't be timed\n",
                                 title.c_str());
                    return 1;
                }
                RowsWindow w;
                w.window = window;
                t.rows.push_back(w);
            }
        }
        tracked.push_back(std::move(t));
    }
    int shapeEvent = 0, shapeError = 0;
    if (!XShapeQueryExtension(display, &shapeEvent, &shapeError)) {
        std::fprintf(stderr, "the X server lacks the shape extension\n");
        return 1;
    }
    shapeEvent += ShapeNotify;

    // Where each window rests beside a still pointer tells whether the Left rule holds.
    x.movePointer({screen.x / 4, screen.y / 4});
    std::this_thread::sleep_for(300ms);
    const Point rest = x.pointer();
    Point margin;
    // Rows a band needs above and below the pointer for its edges to lie on the screen, and the
    // most clear rows between two dimmed ones.
    int rowsAbove = 0, rowsBelow = 0, slack = 0;
    for (Tracked& t : tracked) {
        const auto at = x.origin(t.window);
        if (!at)
            return 1;
        t.offset = {at->x - rest.x, at->y - rest.y};
        for (RowsWindow& w : t.rows) {
            const auto origin = x.origin(w.window);
            const auto size = x.size(w.window);
            Bool shaped = False, clipShaped = False;
            int shapeX = 0, clipX = 0, clipY = 0;
            unsigned shapeWidth = 0, shapeHeight = 0, clipWidth = 0, clipHeight = 0;
            if (!origin || !size ||
                !XShapeQueryExtents(display, w.window, &shaped, &shapeX, &w.shapeY, &shapeWidth,
                                    &shapeHeight, &clipShaped, &clipX, &clipY, &clipWidth,
                                    &clipHeight))
                return 1;
            w.origin = *origin;
            w.height = size->y;
            w.shaped = shaped;
            w.shapeHeight = int(shapeHeight);
            int count = 0, ordering = 0;
            XRectangle* rectangles =
                XShapeGetRectangles(display, w.window, ShapeBounding, &count, &ordering);
            for (int i = 1; i < count; ++i)
                t.slack = std::max(t.slack, rectangles[i].y -
                                                (rectangles[i - 1].y + rectangles[i - 1].height));
            if (rectangles)
                XFree(rectangles);
        }
        if (t.rowsOnly) {
            std::pair<int, int> edges;
            t.screenRows = screen.y;
            if (clearRows(display, t.rows, rest.y, t.slack, t.screenRows, true, edges) !=
                Rows::InPlace) {
                std::fprintf(stderr, "\"%s\" leaves no strip around the pointer's row\n",
                             t.label.c_str());
                return 1;
            }
            t.aboveOffset = edges.first - rest.y;
            t.belowOffset = edges.second - rest.y;
            rowsAbove = std::max(rowsAbove, t.slack + 1 - t.aboveOffset);
            rowsBelow = std::max(rowsBelow, t.belowOffset + t.slack + 1);
            slack = std::max(slack, t.slack);
        }
        if (t.rowsOnly)
            continue;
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
    std::uniform_int_distribution<int> pickY(
        2 + rowsAbove, std::max(2 + rowsAbove, screen.y - std::max(margin.y, rowsBelow)));
    std::uniform_real_distribution<double> pickGapMs(20.0, 80.0);

    XSelectInput(display, x.root(), SubstructureNotifyMask);
    for (const Tracked& t : tracked) {
        XSelectInput(display, t.window, StructureNotifyMask);
        for (const RowsWindow& w : t.rows) {
            XSelectInput(display, w.window, StructureNotifyMask);
            XShapeSelectInput(display, w.window, ShapeNotifyMask);
        }
    }
    XSync(display, False);

    const double loadBefore = loadAverage();
    Point current = rest;
    auto nextJump = Clock::now();
    int strayed = 0;
    for (int i = 0; i < moves; ++i) {
        // Changes of a band's windows that come after it was timed are read too: what they show
        // next starts from there.
        discardEventsUntil(display, nextJump, [&tracked, shapeEvent](const XEvent& event) {
            for (Tracked& t : tracked)
                for (RowsWindow& w : t.rows)
                    updateRows(w, event, shapeEvent);
        });
        Point target;
        // Beyond the clear rows between two dimmed ones: a shape whose edge crossed none would
        // not change, and nothing would show that it is in place.
        do {
            target = {pickX(random), pickY(random)};
        } while (target.x == current.x || std::abs(target.y - current.y) <= slack);
        const auto jumped = Clock::now();
        timeOneJump(x, tracked, current, target, relative, shapeEvent);
        // Where the pointer really went, outside the timing.
        current = x.pointer();
        strayed += current != target ? 1 : 0;
        nextJump = jumped + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double, std::milli>(pickGapMs(random)));
    }

    std::printf("Latency from pointer jump to bar moved: %d jumps, %s, at random 20-80 ms gaps "
                "(seed %u), all windows side by side; load average %.2f before, %.2f after\n",
                moves,
                relative ? "relative XTest moves as a mouse makes them"
                         : "XWarpPointer warps as xdotool makes them (no raw motion)",
                seed, loadBefore, loadAverage());
    std::printf("  %-22s %7s %7s %7s %7s %7s %6s %6s   (ms)\n", "", "min", "p50", "p90", "p99",
                "max", "split", "missed");
    for (const Tracked& t : tracked) {
        const double least =
            t.samples.empty() ? 0 : *std::min_element(t.samples.begin(), t.samples.end());
        std::printf("  %-22s %7.2f %7.2f %7.2f %7.2f %7.2f %6d %6d\n", t.label.c_str(), least,
                    bench::percentile(t.samples, 50), bench::percentile(t.samples, 90),
                    bench::percentile(t.samples, 99), bench::percentile(t.samples, 100),
                    t.splitReads, t.misses);
    }
    std::printf("  split: jumps where the window first took the old x with the new y; missed: "
                "not in place within %lld ms\n",
                static_cast<long long>(kMissAfter.count()));
    if (strayed > 0)
        std::printf("  warning: the pointer missed its target in %d jumps\n", strayed);
    // The goals hold for the program's windows: the first, and the band's behind it.
    for (const Tracked& t : tracked) {
        if (&t != &tracked.front() && !t.rowsOnly)
            continue;
        const double p50 = bench::percentile(t.samples, 50);
        const double p99 = bench::percentile(t.samples, 99);
        std::printf("  goal %s p50 <= %.0f ms: %s; p99 <= %.0f ms: %s\n", t.label.c_str(),
                    kLatencyP50GoalMs, t.misses == 0 && p50 <= kLatencyP50GoalMs ? "met" : "MISSED",
                    kLatencyP99GoalMs,
                    t.misses == 0 && p99 <= kLatencyP99GoalMs ? "met" : "MISSED");
    }
    return 0;
}

// ---- CPU, wakeups and memory ---------------------------------------------------------------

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
    double residentMb = 0;
};

// Moves the pointer by relative XTest moves at kMovesPerSecond round a small square until
// `stop`; the square brings it back where it started once a second.
void movePointerUntil(const std::atomic<bool>& stop, int& moved)
{
    XProbe x;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const Point directions[] = {{kMoveStep, 0}, {0, kMoveStep}, {-kMoveStep, 0}, {0, -kMoveStep}};
    for (moved = 0; !stop; ++moved) {
        x.movePointerBy(directions[(moved / kMovesPerSide) % 4]);
        next.tv_nsec += 1000000000L / kMovesPerSecond;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
}

int cpu(double seconds, bool moving, const std::vector<std::pair<std::string, pid_t>>& processes)
{
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::atomic<bool> stop = false;
    int moved = 0;
    std::thread mover;
    if (moving) {
        mover = std::thread(movePointerUntil, std::cref(stop), std::ref(moved));
        std::this_thread::sleep_for(500ms);
    }
    std::vector<CpuReading> before;
    const auto start = Clock::now();
    for (const auto& [label, pid] : processes) {
        const auto reading = readCpu(pid);
        if (!reading) {
            std::fprintf(stderr, "process %d (%s) is gone\n", pid, label.c_str());
            stop = true;
            if (mover.joinable())
                mover.join();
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
            continue;
        }
        results.push_back(
            {processes[i].first,
             bench::cpuSharePercent((after->ticks - before[i].ticks) / ticksPerSecond, wall),
             bench::cpuSharePercent((after->runNanos - before[i].runNanos) / 1e9, wall),
             (after->switches - before[i].switches) / wall,
             residentKb(processes[i].second).value_or(0) / 1024.0});
    }
    const auto wall = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    if (mover.joinable())
        mover.join();

    if (moving)
        std::printf("CPU: %.0f s side by side, line on, pointer moving (%.0f relative moves/s); "
                    "load average %.2f after\n",
                    seconds, moved / (wall + 0.5), loadAverage());
    else
        std::printf("CPU: %.0f s side by side, line on, pointer still; load average %.2f after\n",
                    seconds, loadAverage());
    std::printf("  %-22s %8s %10s %10s %9s   (one CPU = 100 %%)\n", "", "CPU", "scheduler",
                "wakeups/s", "resident");
    for (const Measured& m : results) {
        std::printf("  %-22s %6.2f %% %8.3f %% %10.1f %6.1f MB\n", m.label.c_str(), m.statPercent,
                    m.schedPercent, m.wakeupsPerSecond, m.residentMb);
    }
    // The first process is the one under test, the second the 10 ms yardstick.
    if (!moving && results.size() >= 2) {
        const double a = results[0].schedPercent;
        const double b = results[1].schedPercent;
        std::printf("  goal %s no more than %s (scheduler time, %.3f against %.3f %%): %s\n",
                    results[0].label.c_str(), results[1].label.c_str(), a, b,
                    a <= b ? "met" : "MISSED");
    }
    return 0;
}

// ---- start-up ------------------------------------------------------------------------------

// A program to start: its label in the figures, its window's title, and its command line.
struct Program
{
    std::string label;
    std::string title;
    std::vector<std::string> command;
};

// Every drawing on the screen and every window mapped, with the moment it was seen: read on a
// connection and a thread of its own, so that a lookup on another connection never delays the
// moment.
class DamageLog
{
public:
    struct Entry
    {
        Clock::time_point at;
        XRectangle area;
        bool mapped; // a window was mapped, not drawn
    };

    DamageLog()
    {
        display_ = XOpenDisplay(nullptr);
        int error = 0;
        if (!display_ || !XDamageQueryExtension(display_, &eventBase_, &error))
            throw std::runtime_error("the X server lacks the Damage extension");
        XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
        reader_ = std::thread([this] { read(); });
    }
    ~DamageLog()
    {
        stop_ = true;
        reader_.join();
        XCloseDisplay(display_);
    }

    std::vector<Entry> since(Clock::time_point from)
    {
        const std::lock_guard lock(mutex_);
        std::vector<Entry> found;
        for (const Entry& entry : entries_) {
            if (entry.at >= from)
                found.push_back(entry);
        }
        return found;
    }
    void clear()
    {
        const std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    void read()
    {
        XEvent event;
        while (!stop_) {
            waitForEvents(display_, Clock::now() + 20ms);
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                const auto seen = Clock::now();
                if (event.type == MapNotify) {
                    const std::lock_guard lock(mutex_);
                    entries_.push_back({seen, {}, true});
                }
                if (event.type != eventBase_ + XDamageNotify)
                    continue;
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const std::lock_guard lock(mutex_);
                entries_.push_back({seen, damage.area, false});
            }
        }
    }

    Display* display_ = nullptr;
    int eventBase_ = 0;
    std::thread reader_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

struct Started
{
    double shownMs = 0; // the first window mapped
    double paintedMs = 0;
    double residentMb = 0;
};

long overlap(const XRectangle& a, Point origin, Point size)
{
    const long left = std::max<long>(a.x, origin.x);
    const long top = std::max<long>(a.y, origin.y);
    const long right = std::min<long>(a.x + a.width, origin.x + size.x);
    const long bottom = std::min<long>(a.y + a.height, origin.y + size.y);
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

// Starts the program and waits until its window is shown and drawn all over: the moment the
// drawing seen inside the window adds up to its area. Then its resident memory, once it has
// settled, and the end of it.
std::optional<Started> startOnce(XProbe& x, DamageLog& damage, const Program& program)
{
    for (int i = 0; x.findViewable(program.title) && i < 250; ++i)
        std::this_thread::sleep_for(20ms); // the last one's window still on its way out
    std::this_thread::sleep_for(100ms);
    std::vector<char*> argv;
    for (const std::string& part : program.command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);

    damage.clear();
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "can't start %s\n", argv[0]);
        return std::nullopt;
    }
    std::optional<Started> result;
    Window window = 0;
    const auto deadline = start + 15s;
    while (!result && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        if (!window)
            window = x.findViewable(program.title);
        // Read again each time: a window manager may still move the window it frames.
        const auto at = window ? x.origin(window) : std::nullopt;
        const auto extent = window ? x.size(window) : std::nullopt;
        if (!at || !extent) {
            window = 0;
            continue;
        }
        const Point origin = *at;
        const Point size = *extent;
        long covered = 0;
        std::optional<double> shown;
        for (const DamageLog::Entry& entry : damage.since(start)) {
            if (entry.mapped) {
                shown = shown.value_or(msBetween(start, entry.at));
                continue;
            }
            covered += overlap(entry.area, origin, size);
            if (covered >= long(size.x) * size.y) {
                result = Started{shown.value_or(0), msBetween(start, entry.at), 0};
                break;
            }
        }
    }
    if (result) {
        std::this_thread::sleep_for(300ms);
        result->residentMb = residentKb(pid).value_or(0) / 1024.0;
    } else {
        std::fprintf(stderr, "%s: no painted window within 15 s\n", program.label.c_str());
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

int startup(int runs, const std::vector<Program>& programs)
{
    XProbe x;
    DamageLog damage;
    std::map<std::string, std::vector<double>> shown, painted, resident;
    for (int run = 0; run < runs; ++run) {
        // In turns, so that the machine's load falls on each alike.
        for (const Program& program : programs) {
            if (const auto started = startOnce(x, damage, program)) {
                shown[program.label].push_back(started->shownMs);
                painted[program.label].push_back(started->paintedMs);
                resident[program.label].push_back(started->residentMb);
            }
        }
    }
    std::printf("Start-up to a painted window and resident memory once it has settled: %d "
                "starts each, in turns; load average %.2f after\n",
                runs, loadAverage());
    std::printf("  %-22s %7s %7s %7s %7s %10s   (ms, MB)\n", "", "shown", "min", "median", "max",
                "resident");
    for (const Program& program : programs) {
        const auto& times = painted[program.label];
        std::printf("  %-22s %7.1f %7.1f %7.1f %7.1f %7.1f MB\n", program.label.c_str(),
                    bench::percentile(shown[program.label], 50), bench::percentile(times, 0.1),
                    bench::percentile(times, 50), bench::percentile(times, 100),
                    bench::percentile(resident[program.label], 50));
    }
    std::printf("  shown: median of the moments the first window was mapped; the others: until "
                "the window was drawn all over\n");
    // The first program is the one under test, the last the bare window.
    const std::string& tested = programs.front().label;
    const std::string& bare = programs.back().label;
    const double timeRatio = bench::percentile(painted[tested], 50) /
                             std::max(1e-9, bench::percentile(painted[bare], 50));
    const double memoryRatio = bench::percentile(resident[tested], 50) /
                               std::max(1e-9, bench::percentile(resident[bare], 50));
    std::printf("  goal %s start-up within %.1f x the %s's: %.2f, %s\n", tested.c_str(),
                kStartupRatioGoal, bare.c_str(), timeRatio,
                timeRatio <= kStartupRatioGoal ? "met" : "MISSED");
    std::printf("  goal %s memory within %.1f x the %s's: %.2f, %s\n", tested.c_str(),
                kMemoryRatioGoal, bare.c_str(), memoryRatio,
                memoryRatio <= kMemoryRatioGoal ? "met" : "MISSED");
    return 0;
}

// ---- command line --------------------------------------------------------------------------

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

// LABEL=TITLE=PROGRAM[,ARGUMENT...]
std::optional<Program> program(const std::string& text)
{
    const auto first = text.find('=');
    const auto second = first == std::string::npos ? first : text.find('=', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    Program made{text.substr(0, first), text.substr(first + 1, second - first - 1), {}};
    std::istringstream command(text.substr(second + 1));
    for (std::string part; std::getline(command, part, ',');)
        made.command.push_back(part);
    if (made.command.empty())
        return std::nullopt;
    return made;
}

int usage()
{
    std::fprintf(stderr, "usage: linebench wait-wm | start-line | park X Y |\n"
                         "       latency MOVES SEED relative|warp LABEL=[rows:]TITLE... |\n"
                         "       cpu SECONDS still|moving LABEL=PID... |\n"
                         "       startup RUNS LABEL=TITLE=PROGRAM[,ARGUMENT...]...\n");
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
        if (command == "latency" && args.size() >= 5 &&
            (args[3] == "relative" || args[3] == "warp")) {
            const auto windows = labelled(args, 4);
            if (!windows)
                return usage();
            return latency(std::stoi(args[1]), static_cast<unsigned>(std::stoul(args[2])),
                           args[3] == "relative", *windows);
        }
        if (command == "cpu" && args.size() >= 4 && (args[2] == "still" || args[2] == "moving")) {
            const auto named = labelled(args, 3);
            if (!named)
                return usage();
            std::vector<std::pair<std::string, pid_t>> processes;
            for (const auto& [label, pid] : *named)
                processes.emplace_back(label, static_cast<pid_t>(std::stoi(pid)));
            return cpu(std::stod(args[1]), args[2] == "moving", processes);
        }
        if (command == "startup" && args.size() >= 3) {
            std::vector<Program> programs;
            for (std::size_t i = 2; i < args.size(); ++i) {
                const auto made = program(args[i]);
                if (!made)
                    return usage();
                programs.push_back(*made);
            }
            return startup(std::stoi(args[1]), programs);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "linebench: %s\n", failure.what());
        return 1;
    }
    return usage();
}
