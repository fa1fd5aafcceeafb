#include "platform/services/screen_area.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// The CARDINAL values of a window property; empty when it is missing.
std::vector<long> cardinals(Display* display, Window window, const char* name) {
    Atom property = XInternAtom(display, name, True);
    if (property == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return {};
    std::vector<long> values;
    // Format 32 properties come back as longs, whatever a long's width.
    if (type == XA_CARDINAL && format == 32) {
        auto* longs = reinterpret_cast<long*>(data);
        values.assign(longs, longs + count);
    }
    XFree(data);
    return values;
}

// Where `window` lies, in root coordinates.
std::optional<ScreenRect> root_rect(Display* d, Window root, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a)) return std::nullopt;
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child)) return std::nullopt;
    return ScreenRect{x, y, a.width, a.height};
}

// The window manager's frame around `window`, or the toolkit's own wrapper
// where there is no window manager: the ancestor whose parent is the root.
Window outermost(Display* d, Window root, Window window) {
    for (int depth = 0; depth < 16; ++depth) {
        Window root_return = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, window, &root_return, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == 0 || parent == root) break;
        window = parent;
    }
    return window;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

UsableArea usable_area(const std::string& display_name, std::uintptr_t client) {
    UsableArea area;
    // A connection of our own: the question is asked once per placement, and
    // the toolkit's connection is not this ring's to use.
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_name.c_str()));
    if (!display) return area;
    Display* d = display.get();
    Window root = RootWindow(d, DefaultScreen(d));
    // One rectangle per virtual desktop; the current desktop's applies.
    auto work = cardinals(d, root, "_NET_WORKAREA");
    auto current = cardinals(d, root, "_NET_CURRENT_DESKTOP");
    std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current[0]);
    if (work.size() < 4 * (desktop + 1)) desktop = 0;
    if (work.size() >= 4 && work[4 * desktop + 2] > 0 && work[4 * desktop + 3] > 0) {
        const long* r = &work[4 * desktop];
        area.work_area = ScreenRect{static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]),
                                    static_cast<int>(r[3])};
    }
    if (client != 0) {
        // A window closed meanwhile is an X error, not a reason to end the program.
        auto previous = XSetErrorHandler(ignore_errors);
        auto inner = root_rect(d, root, static_cast<Window>(client));
        auto outer = root_rect(d, root, outermost(d, root, static_cast<Window>(client)));
        XSync(d, False);
        XSetErrorHandler(previous);
        if (outer && inner)
            area.frame = FrameExtents{inner->x - outer->x, (outer->x + outer->width) - (inner->x + inner->width),
                                      inner->y - outer->y, (outer->y + outer->height) - (inner->y + inner->height)};
    }
    return area;
}

}  // namespace platform
