#pragma once
// The part of the screen a window may use: without the panels, docks and
// taskbar the desktop reserves.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// What lies around a window's client area on screen: the window manager's
// frame and the toolkit's menu bar.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

struct UsableArea {
    std::optional<ScreenRect> work_area;  // nothing: the desktop publishes none
    FrameExtents frame;                    // zero where not (yet) known
};

// `display` is the toolkit's name for the window's screen (X11: ":0.0");
// `client` the native id of the window's client area (X11 window, Windows
// HWND), measured against its outermost frame as the display has them now:
// the caller makes sure its own drawing requests reached the display.
UsableArea usable_area(const std::string& display, std::uintptr_t client);

}  // namespace platform
