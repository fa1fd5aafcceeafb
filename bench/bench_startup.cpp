// Start-up to the main window mapped, beside two floors: the same main
// window written as a plain wish script (bench/main_window.tcl), and a bare
// Tk program that maps one empty 1200x900 window. All are whole processes,
// timed from fork to the X server's MapNotify of their top-level window.
// Needs an X display and wish.
// Arguments: path to filora, path to bench_bare_tk, path to main_window.tcl,
// runs (default 9).
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.hpp"

namespace {

// Runs the program until its first top-level window is mapped; returns the time taken.
double time_to_map(Display* dpy, std::vector<const char*> argv) {
    argv.push_back(nullptr);
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    double ms = -1;
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == MapNotify && ev.xmap.event == root) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            break;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, True);
    return ms;
}

bench::Stats stats_of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s path/to/filora path/to/bench_bare_tk path/to/main_window.tcl [runs]\n",
                     argv[0]);
        return 2;
    }
    int runs = argc > 4 ? std::atoi(argv[4]) : 9;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    std::vector<double> app, script, bare;
    for (int i = 0; i < runs; ++i) {  // interleaved, so all see the same machine
        bare.push_back(time_to_map(dpy, {argv[2]}));
        script.push_back(time_to_map(dpy, {"wish", argv[3]}));
        app.push_back(time_to_map(dpy, {argv[1]}));
    }
    auto bare_stats = stats_of(bare);
    auto script_stats = stats_of(script);
    auto app_stats = stats_of(app);
    std::printf("Start-up, %d runs (median, min-max)\n", runs);
    bench::print_row("start-up to the main window mapped", app_stats, "same window as a plain wish script",
                     &script_stats);
    bench::print_row("start-up to the main window mapped (bare Tk)", app_stats, "bare Tk 1200x900 window",
                     &bare_stats);
    bench::print_row("the wish script itself", script_stats, "bare Tk 1200x900 window", &bare_stats);
    XCloseDisplay(dpy);
    return 0;
}
