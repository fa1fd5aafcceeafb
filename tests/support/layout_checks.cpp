/*
 * Measures a live Tk window through its own geometry commands, and changes settings that the whole
 * process shares: the display, environment variables and Tk's scaling. The switch and restorer
 * types read the old value in the constructor and write it back in the destructor, so overlapping
 * ones must end in reverse order, as nested scopes do. The name start_screen returns is in the
 * form DISPLAY takes, and must be set before Tk opens its display.
 */
#include "support/layout_checks.hpp"

#include <cstdlib>
#include <functional>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

namespace testsupport {

std::vector<std::string> lost_widgets(tk::Interp& tcl, const std::string& window, platform::ScreenRect area) {
    auto number = [&](const char* what, const std::string& w) { return tcl.call({"winfo", what, w}).as_int(); };
    const auto left = number("rootx", window), top = number("rooty", window);
    // Right and bottom are the first pixels outside: with left 100 and width 400, right is 500, so
    // a child at x 480 fits with width 20 and is lost with 21.
    const auto right = left + number("width", window), bottom = top + number("height", window);
    std::vector<std::string> lost;
    std::function<void(const std::string&)> visit = [&](const std::string& w) {
        for (const auto& child : tcl.call({"winfo", "children", w}).strings()) {
            // Skipping a child here, or in the two tests below, leaves out everything inside it
            // too.
            if (tcl.call({"winfo", "toplevel", child}).str() != window) continue;  // a dialog, a menu
            const auto manager = tcl.call({"winfo", "manager", child}).str();
            if (manager.empty()) continue;      // never shown by design
            if (manager == "canvas") continue;  // scrolled into view
            const auto x = number("rootx", child), y = number("rooty", child);
            const auto x2 = x + number("width", child), y2 = y + number("height", child);
            if (!tcl.call({"winfo", "ismapped", child}).as_bool() || x < area.x || y < area.y ||
                x2 > area.x + area.width || y2 > area.y + area.height ||
                // The menu bar stands above the window's client area.
                (manager != "menubar" && (x < left || y < top || x2 > right || y2 > bottom)))
                lost.push_back(child);
            // Visited even when the child is lost itself, so a frame and widgets inside it can
            // both be listed, the frame first.
            visit(child);
        }
    };
    visit(window);
    return lost;
}

int visible_rows(tk::Interp& tcl, const std::string& tree) {
    const auto height = tcl.call({"winfo", "height", tree}).as_int();
    int rows = 0;
    // Only top-level items are asked for; rows nested under an open item are not counted.
    for (const auto& item : tcl.call({tree, "children", ""}).strings()) {
        const auto box = tcl.call({tree, "bbox", item}).strings();
        // The box is x, y, width, height, and empty for a row out of view. At height 100, a row at
        // y 80 that is 20 high counts; at y 81 it does not.
        if (box.size() == 4 && std::stoll(box[1]) >= 0 && std::stoll(box[1]) + std::stoll(box[3]) <= height) ++rows;
    }
    return rows;
}

#ifndef _WIN32
std::string start_screen(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    // With -displayfd the server picks a free display number itself and writes it, ended by a
    // newline, to the inherited pipe once it is ready.
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-terminate"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading: otherwise a server that dies early would
    // never give end of file, and the loop below would wait forever.
    close(fds[1]);
    std::string number;
    char ch;
    while (pid > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

DisplaySwitch::DisplaySwitch(const std::string& display) {
    // Copied before setenv, which may invalidate the pointer; no value means the variable was
    // unset, which differs from set but empty.
    if (const char* old = std::getenv("DISPLAY")) saved_ = old;
    setenv("DISPLAY", display.c_str(), 1);
}

DisplaySwitch::~DisplaySwitch() {
    if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
    else unsetenv("DISPLAY");
}
#endif

namespace {
void set_env(const std::string& name, const char* value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so null and "" have the same effect here.
    _putenv_s(name.c_str(), value ? value : "");
#else
    if (value) setenv(name.c_str(), value, 1);
    else unsetenv(name.c_str());
#endif
}
}  // namespace

EnvSwitch::EnvSwitch(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    set_env(name_, value);
}

EnvSwitch::~EnvSwitch() { set_env(name_, saved_ ? saved_->c_str() : nullptr); }

ScalingRestorer::ScalingRestorer(tk::Interp& tcl)
    : tcl_(tcl), scaling_(tcl.call({"tk", "scaling"}).as_double()) {}

ScalingRestorer::~ScalingRestorer() {
    // An exception leaving a destructor would end the process, so a failing interpreter is
    // ignored.
    try {
        tcl_.call({"tk", "scaling", scaling_});
    } catch (...) {
    }
}

}  // namespace testsupport
