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

// CPU time a process has used so far, in ms (its main thread, which does
// all the start-up work); steadier than wall time on a busy machine.
double cpu_ms(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/schedstat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    unsigned long long ns = 0;
    int got = std::fscanf(f, "%llu", &ns);
    std::fclose(f);
    return got == 1 ? ns / 1e6 : -1;
}

struct Run {
    double wall_ms;
    double cpu_ms;
};

// Runs the program until its first top-level window is mapped; returns the
// wall time taken and the CPU time the program used until then.
Run time_to_map(Display* dpy, std::vector<const char*> argv) {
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
    Run run{-1, -1};
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == MapNotify && ev.xmap.event == root) {
            run.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            run.cpu_ms = cpu_ms(pid);
            break;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, True);
    return run;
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
    std::vector<double> app, script, bare, app_cpu, script_cpu, bare_cpu;
    for (int i = 0; i < runs; ++i) {  // interleaved, so all see the same machine
        Run r = time_to_map(dpy, {argv[2]});
        bare.push_back(r.wall_ms);
        bare_cpu.push_back(r.cpu_ms);
        r = time_to_map(dpy, {"wish", argv[3]});
        script.push_back(r.wall_ms);
        script_cpu.push_back(r.cpu_ms);
        r = time_to_map(dpy, {argv[1]});
        app.push_back(r.wall_ms);
        app_cpu.push_back(r.cpu_ms);
    }
    auto bare_stats = stats_of(bare);
    auto script_stats = stats_of(script);
    auto app_stats = stats_of(app);
    auto app_cpu_stats = stats_of(app_cpu);
    auto script_cpu_stats = stats_of(script_cpu);
    auto bare_cpu_stats = stats_of(bare_cpu);
    std::printf("Start-up, %d runs (median, min-max)\n", runs);
    bench::print_row("start-up to the main window mapped", app_stats, "same window as a plain wish script",
                     &script_stats);
    bench::print_row("start-up to the main window mapped (bare Tk)", app_stats, "bare Tk 1200x900 window",
                     &bare_stats);
    bench::print_row("the wish script itself", script_stats, "bare Tk 1200x900 window", &bare_stats);
    bench::print_row("CPU time to the main window mapped", app_cpu_stats, "same window as a plain wish script",
                     &script_cpu_stats);
    bench::print_row("CPU time, the wish script", script_cpu_stats, "bare Tk 1200x900 window", &bare_cpu_stats);
    XCloseDisplay(dpy);
    return 0;
}
