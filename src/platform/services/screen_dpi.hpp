#pragma once
// The resolution the desktop draws at, and news of its change under a window.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Dots per inch for text and layouts as the desktop states them: Windows,
// the system's DPI (the primary monitor's, 96 at 100 %); X11, Xft.dpi of the
// display's resource database with GDK_SCALE and GDK_DPI_SCALE
// (platform/core/desktop_dpi.hpp). None where the desktop says nothing.
// `display` is the toolkit's name of the screen (X11: ":0.0").
std::optional<double> desktop_dpi(const std::string& display);

// Calls the handler when a window moves to a monitor of another DPI. On
// Windows (per-monitor aware) it watches WM_DPICHANGED of the window's
// frame, then moving the window to the place and size the system suggests;
// X11 desktops tell no such change, and there it watches nothing.
class DpiWatch {
public:
    // Called with the new DPI from inside the window's message handling,
    // before the window takes the suggested place and size.
    using Handler = std::function<void(int dpi)>;

    explicit DpiWatch(Handler on_change);
    // Lets go of the window, if it still exists.
    ~DpiWatch();
    DpiWatch(const DpiWatch&) = delete;
    DpiWatch& operator=(const DpiWatch&) = delete;

    // Watches the native window written as Tk writes it ("0x1a2b"), letting
    // go of the one watched before; naming the one watched now does nothing.
    // False where it cannot be watched.
    bool attach(const std::string& native_window);

    // Whether this system tells of such changes at all.
    static bool available();

    struct State;  // the platform's own

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
