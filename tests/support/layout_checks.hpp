#pragma once
// What a person sees of a window: which widgets are shown whole, where.
#include <optional>
#include <string>
#include <vector>

#include "platform/services/screen_area.hpp"
#include "ui/interp.hpp"

namespace testsupport {

// Widgets of the toplevel `window` that are managed but not shown, or that
// reach outside the window or outside `area` (screen coordinates). Widgets
// in a canvas are scrolled into view and not counted.
std::vector<std::string> lost_widgets(tk::Interp& tcl, const std::string& window, platform::ScreenRect area);

// Rows of the tree view shown whole.
int visible_rows(tk::Interp& tcl, const std::string& tree);

#ifndef _WIN32
// An X server of its own with one screen of the given size, for the rest of
// the test program (Tk keeps a display open until the process ends, so the
// server ends with it); its display name, or empty when it did not start.
std::string start_screen(int width, int height);

// Points DISPLAY at another display while it lives.
class DisplaySwitch {
public:
    explicit DisplaySwitch(const std::string& display);
    ~DisplaySwitch();
    DisplaySwitch(const DisplaySwitch&) = delete;
    DisplaySwitch& operator=(const DisplaySwitch&) = delete;

private:
    std::optional<std::string> saved_;
};
#endif

// Sets (or, with nullptr, unsets) an environment variable while it lives.
class EnvSwitch {
public:
    EnvSwitch(std::string name, const char* value);
    ~EnvSwitch();
    EnvSwitch(const EnvSwitch&) = delete;
    EnvSwitch& operator=(const EnvSwitch&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Tk keeps `tk scaling` with the display, for every later interpreter of
// the process: it is put back as it was when this ends, however a test ends.
class ScalingRestorer {
public:
    explicit ScalingRestorer(tk::Interp& tcl);
    ~ScalingRestorer();
    ScalingRestorer(const ScalingRestorer&) = delete;
    ScalingRestorer& operator=(const ScalingRestorer&) = delete;

private:
    tk::Interp& tcl_;
    double scaling_;
};

}  // namespace testsupport
