/*
 * Works out the desktop's DPI from the X resource database and two GDK environment variables; the
 * watcher for changes does nothing here.
 */
#include "platform/services/screen_dpi.hpp"

#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/core/desktop_dpi.hpp"

namespace platform {

std::optional<double> desktop_dpi(const std::string& display) {
    std::optional<double> xft;
    if (Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str())) {
        // The string belongs to the display connection, so it is parsed before XCloseDisplay.
        if (const char* resources = XResourceManagerString(d)) xft = xft_dpi(resources);
        XCloseDisplay(d);
    }
    return desktop_dpi_from(xft, std::getenv("GDK_SCALE"), std::getenv("GDK_DPI_SCALE"));
}

struct DpiWatch::State {};

DpiWatch::DpiWatch(Handler) {}
DpiWatch::~DpiWatch() = default;

bool DpiWatch::available() { return false; }

bool DpiWatch::attach(const std::string&) { return false; }

}  // namespace platform
