// proctime [--runs N] [--enter] [--phases] [--cwd DIR] -- COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
//
// Runs each COMMAND N times, taking turns so that they share the machine's
// changing load alike, and prints for each, on a line of its own, the median
// and the least wall time from its start to its end, in milliseconds. With --enter the
// command is a windowed program on DISPLAY: as soon as its window is mapped and
// has the keyboard focus, Enter is pressed on it; the median time from start to
// the window's mapping is printed as a third figure, to its first frame painted (the first
// drawing the display server reports on it, through the DAMAGE extension) as a fourth, and to
// the window gone (unmapped or destroyed) after Enter as a fifth. Enter is pressed once the
// window has both the focus and its first frame, as a player would, having seen it. Use a
// display of its own: any window mapped there counts. The commands' output and messages are
// thrown away.
//
// With --phases the commands run with their start-up trace on (base/StartupTrace.h), and
// after those lines comes one line for each phase, in the order they are reached:
// "phase<TAB>NAME<TAB>MS<TAB>MS...", the median time from the start to the phase's first
// mark for each command, "-" for a command that never reached it. "window mapped",
// "first frame", "Enter sent", "window gone" and "ended" are timed here.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/syscall.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int StepMs = 1;
constexpr int GiveUpMs = 30000;
constexpr int SettleMs = 50;

constexpr char TracePrefix[] = "zylcrew.startup: ";

struct Run {
    double totalMs = 0;
    double mappedMs = 0;
    double firstFrameMs = 0;
    double goneMs = 0;
    // Each phase's first mark, in ms from the start, in the order reached.
    std::vector<std::pair<std::string, double>> phases;
};

// The trace's lines in OUTPUT, as phases timed from STARTNS.
void readPhases(const std::string &output, long long startNs, Run *run)
{
    std::size_t from = 0;
    while (from < output.size()) {
        std::size_t end = output.find('\n', from);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(from, end - from);
        from = end + 1;
        const std::size_t space = line.rfind(' ');
        if (line.rfind(TracePrefix, 0) != 0 || space == std::string::npos || space < sizeof TracePrefix - 1)
            continue;
        const std::string name = line.substr(sizeof TracePrefix - 1, space - (sizeof TracePrefix - 1));
        const double ms = (std::atoll(line.c_str() + space + 1) - startNs) / 1e6;
        if (std::none_of(run->phases.begin(), run->phases.end(), [&](const auto &p) { return p.first == name; }))
            run->phases.emplace_back(name, ms);
    }
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts COMMAND; with TRACE >= 0, its trace on and its standard error written to TRACE.
pid_t spawn(char **command, const char *directory, int trace)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (directory && chdir(directory) != 0)
            _exit(126);
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0) {
            dup2(nothing, STDOUT_FILENO);
            dup2(trace >= 0 ? trace : nothing, STDERR_FILENO);
        }
        if (trace >= 0)
            setenv("QT_LOGGING_RULES", "zylcrew.startup.debug=true", 1);
        execvp(command[0], command);
        _exit(127);
    }
    return pid;
}

bool exited(pid_t pid, bool block)
{
    int status = 0;
    return waitpid(pid, &status, block ? 0 : WNOHANG) == pid;
}

// Waits for the next window to be mapped on display, then for it to hold the focus and to
// have been drawn on: the first report of the root's damage (every rectangle drawn anywhere
// on the screen; DAMAGEEVENT, the extension's event base) that falls
// within the window once it is mapped. A damage object made on the window itself once its
// mapping is seen could miss a first frame drawn before that.
Window waitForShownWindow(Display *display, int damageEvent, pid_t pid, Clock::time_point start, Run *run)
{
    Window window = None;
    int left = 0, top = 0, width = 0, height = 0;
    bool focused = false;
    while (since(start) < GiveUpMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && window == None && !event.xmap.override_redirect) {
                window = event.xmap.window;
                run->mappedMs = since(start);
                XSelectInput(display, window, FocusChangeMask);
                XWindowAttributes attributes;
                Window child = None;
                if (XGetWindowAttributes(display, window, &attributes)) {
                    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
                    width = attributes.width;
                    height = attributes.height;
                }
            }
            if (event.type == FocusIn && event.xfocus.window == window)
                focused = true;
            if (event.type == damageEvent + XDamageNotify && window != None && run->firstFrameMs == 0) {
                const XRectangle &area = reinterpret_cast<XDamageNotifyEvent *>(&event)->area;
                if (area.x < left + width && area.x + area.width > left && area.y < top + height
                    && area.y + area.height > top)
                    run->firstFrameMs = since(start);
            }
        }
        if (window != None && !focused) {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            focused = focus == window;
        }
        if (focused && run->firstFrameMs > 0)
            return window;
        if (exited(pid, false))
            return None;
        usleep(StepMs * 1000);
    }
    return None;
}

// Waits for PID to end, blocked on the display's connection and the process (a pidfd), so that
// the wait takes no time from the process; the time from start at which WINDOW was unmapped or
// destroyed in *goneMs.
void waitWatchingWindow(Display *display, Window window, pid_t pid, Clock::time_point start, double *goneMs)
{
    const int process = int(syscall(SYS_pidfd_open, pid, 0));
    while (!exited(pid, false)) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const bool gone = (event.type == UnmapNotify && event.xunmap.window == window)
                || (event.type == DestroyNotify && event.xdestroywindow.window == window);
            if (gone && *goneMs == 0)
                *goneMs = since(start);
        }
        if (process < 0) {
            usleep(StepMs * 1000 / 4);
            continue;
        }
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {process, POLLIN, 0}};
        poll(waits, 2, StepMs * 100);
    }
    if (process >= 0)
        close(process);
}

void pressEnter(Display *display, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.same_screen = True;
    event.xkey.time = CurrentTime;
    event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, &event);
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, &event);
    XFlush(display);
}

bool runOnce(char **command, const char *directory, Display *display, int damageEvent, bool phases, Run *run)
{
    int trace[2] = {-1, -1};
    if (phases && pipe2(trace, O_CLOEXEC) != 0)
        return false;
    const Clock::time_point start = Clock::now();
    // steady_clock reads CLOCK_MONOTONIC, the clock the trace's marks are read on.
    const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    const pid_t pid = spawn(command, directory, trace[1]);
    if (trace[1] >= 0)
        close(trace[1]);
    std::string output;
    std::thread reader;
    if (trace[0] >= 0) {
        reader = std::thread([&output, fd = trace[0]] {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
                output.append(buffer, got > 0 ? std::size_t(got) : 0);
            close(fd);
        });
    }
    bool ran = pid >= 0;
    double enterMs = 0;
    bool reaped = false;
    if (ran && display) {
        const Window window = waitForShownWindow(display, damageEvent, pid, start, run);
        if (window == None) {
            kill(pid, SIGKILL);
            ran = false;
        } else {
            enterMs = since(start);
            pressEnter(display, window);
            waitWatchingWindow(display, window, pid, start, &run->goneMs);
            reaped = true;
        }
    }
    if (pid >= 0 && !reaped)
        exited(pid, true);
    run->totalMs = since(start);
    if (reader.joinable())
        reader.join();
    if (phases) {
        readPhases(output, startNs, run);
        if (display) {
            run->phases.emplace_back("window mapped", run->mappedMs);
            run->phases.emplace_back("first frame", run->firstFrameMs);
            run->phases.emplace_back("Enter sent", enterMs);
            if (run->goneMs > 0)
                run->phases.emplace_back("window gone", run->goneMs);
        }
        run->phases.emplace_back("ended", run->totalMs);
    }
    return ran;
}

// Lets what a run leaves behind finish before the next one starts, so that it falls on no
// command's time: the display server freeing the windows of a client that has gone, the
// system reclaiming the process's memory.
void settle(Display *display)
{
    if (display)
        XSync(display, False);
    usleep(SettleMs * 1000);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    bool enter = false;
    bool phases = false;
    const char *directory = nullptr;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--enter") == 0)
            enter = true;
        else if (std::strcmp(argv[i], "--phases") == 0)
            phases = true;
        else if (std::strcmp(argv[i], "--cwd") == 0 && i + 1 < argc)
            directory = argv[++i];
    }
    // Each command starts after a "--", which becomes the end of the one before.
    std::vector<char **> commands;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr;
            if (i + 1 < argc)
                commands.push_back(argv + i + 1);
        }
    }
    if (commands.empty() || std::any_of(commands.begin(), commands.end(), [](char **c) { return !c[0]; })) {
        std::fprintf(stderr, "usage: proctime [--runs N] [--enter] [--phases] [--cwd DIR] -- COMMAND [ARGS...] [-- COMMAND...]\n");
        return 2;
    }

    Display *display = nullptr;
    int damageEvent = 0;
    if (enter) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "proctime: cannot open the display\n");
            return 1;
        }
        int damageError = 0;
        if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
            std::fprintf(stderr, "proctime: the display has no DAMAGE extension\n");
            return 1;
        }
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        // Every rectangle drawn on the screen, as it is drawn, for the first frames.
        XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    }
    std::vector<std::vector<double>> totals(commands.size());
    std::vector<std::vector<double>> mapped(commands.size());
    std::vector<std::vector<double>> firstFrame(commands.size());
    std::vector<std::vector<double>> gone(commands.size());
    // Each phase's times, for each command.
    std::map<std::string, std::vector<std::vector<double>>> phaseTimes;
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            Run timing;
            if (!runOnce(commands[c], directory, display, damageEvent, phases, &timing)) {
                std::fprintf(stderr, "proctime: %s did not run to its end\n", commands[c][0]);
                return 1;
            }
            totals[c].push_back(timing.totalMs);
            mapped[c].push_back(timing.mappedMs);
            firstFrame[c].push_back(timing.firstFrameMs);
            gone[c].push_back(timing.goneMs);
            for (const auto &[name, ms] : timing.phases) {
                auto &times = phaseTimes[name];
                times.resize(commands.size());
                times[c].push_back(ms);
            }
            settle(display);
        }
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        const double least = *std::min_element(totals[c].begin(), totals[c].end());
        if (enter)
            std::printf("%.3f %.3f %.3f %.3f %.3f\n", median(totals[c]), least, median(mapped[c]),
                median(firstFrame[c]), median(gone[c]));
        else
            std::printf("%.3f %.3f\n", median(totals[c]), least);
    }
    // In the order of the first command that reaches each phase.
    std::vector<std::pair<double, std::string>> ordered;
    for (const auto &[name, times] : phaseTimes) {
        const auto reached = std::find_if(times.begin(), times.end(), [](const auto &t) { return !t.empty(); });
        ordered.emplace_back(median(*reached), name);
    }
    std::sort(ordered.begin(), ordered.end());
    for (const auto &entry : ordered) {
        std::printf("phase\t%s", entry.second.c_str());
        for (const auto &times : phaseTimes[entry.second]) {
            if (times.empty())
                std::printf("\t-");
            else
                std::printf("\t%.1f", median(times));
        }
        std::printf("\n");
    }
    return 0;
}
