#include "platform/services/screen_area.hpp"

#include <windows.h>

namespace platform {

UsableArea usable_area(const std::string&, std::uintptr_t client) {
    UsableArea area;
    HWND client_window = reinterpret_cast<HWND>(client);
    // The decorated window Tk wraps around the client area (menu bar included).
    HWND outer_window = client_window ? GetAncestor(client_window, GA_ROOT) : nullptr;
    // The monitor that holds (most of) the window, else the primary one.
    HMONITOR monitor = outer_window ? MonitorFromWindow(outer_window, MONITOR_DEFAULTTOPRIMARY)
                                    : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcWork;  // without the taskbar
        area.work_area = ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    // Only a shown window has its frame: before that Tk has not wrapped the
    // client yet, and what lies around it says nothing.
    RECT outer{}, inner{};
    if (outer_window && client_window && outer_window != client_window && IsWindowVisible(outer_window) &&
        GetWindowRect(outer_window, &outer) && GetWindowRect(client_window, &inner)) {
        FrameExtents f{inner.left - outer.left, outer.right - inner.right, inner.top - outer.top,
                       outer.bottom - inner.bottom};
        if (f.left >= 0 && f.right >= 0 && f.top >= 0 && f.bottom >= 0) area.frame = f;
    }
    return area;
}

}  // namespace platform
