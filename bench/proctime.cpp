// proctime [--runs N] [--enter] [--cwd DIR] -- COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
//
// Runs each COMMAND N times, taking turns so that they share the machine's
// changing load alike, and prints for each, on a line of its own, the median
// and the least wall time from its start to its end, in milliseconds. With --enter the
// command is a windowed program on DISPLAY: as soon as its window is mapped and
// has the keyboard focus, Enter is pressed on it; the median time from start to
// the window's mapping is printed as a third figure. Use a display of its own:
// any window mapped there counts. The commands' output and messages are
// thrown away.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int StepMs = 1;
constexpr int GiveUpMs = 30000;
constexpr int SettleMs = 50;

struct Run {
    double totalMs = 0;
    double mappedMs = 0;
};

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t spawn(char **command, const char *directory)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (directory && chdir(directory) != 0)
            _exit(126);
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0) {
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
        }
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

// Waits for the next window to be mapped on display, then for it to hold the focus.
Window waitForFocusedWindow(Display *display, pid_t pid, Clock::time_point start, double *mappedMs)
{
    Window window = None;
    while (since(start) < GiveUpMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && window == None && !event.xmap.override_redirect) {
                window = event.xmap.window;
                *mappedMs = since(start);
                XSelectInput(display, window, FocusChangeMask);
            }
            if (event.type == FocusIn && event.xfocus.window == window)
                return window;
        }
        if (window != None) {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            if (focus == window)
                return window;
        }
        if (exited(pid, false))
            return None;
        usleep(StepMs * 1000);
    }
    return None;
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

bool runOnce(char **command, const char *directory, Display *display, Run *run)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, directory);
    if (pid < 0)
        return false;
    if (display) {
        const Window window = waitForFocusedWindow(display, pid, start, &run->mappedMs);
        if (window == None) {
            kill(pid, SIGKILL);
            exited(pid, true);
            return false;
        }
        pressEnter(display, window);
    }
    exited(pid, true);
    run->totalMs = since(start);
    return true;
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
    const char *directory = nullptr;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--enter") == 0)
            enter = true;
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
        std::fprintf(stderr, "usage: proctime [--runs N] [--enter] [--cwd DIR] -- COMMAND [ARGS...] [-- COMMAND...]\n");
        return 2;
    }

    Display *display = nullptr;
    if (enter) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "proctime: cannot open the display\n");
            return 1;
        }
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    }
    std::vector<std::vector<double>> totals(commands.size());
    std::vector<std::vector<double>> mapped(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            Run timing;
            if (!runOnce(commands[c], directory, display, &timing)) {
                std::fprintf(stderr, "proctime: %s did not run to its end\n", commands[c][0]);
                return 1;
            }
            totals[c].push_back(timing.totalMs);
            mapped[c].push_back(timing.mappedMs);
            settle(display);
        }
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        const double least = *std::min_element(totals[c].begin(), totals[c].end());
        if (enter)
            std::printf("%.3f %.3f %.3f\n", median(totals[c]), least, median(mapped[c]));
        else
            std::printf("%.3f %.3f\n", median(totals[c]), least);
    }
    return 0;
}
