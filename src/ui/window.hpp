#pragma once
// One window's hold on Tcl.
//
// Every window of the program lives the same way:
// - its class owns a ui::Window, and every Tcl command, variable, timer and
//   idle call the window needs is made through it;
// - the Tk window ends when the user closes it, when the program destroys it,
//   or when the owning object goes (the destructor destroys it); whichever
//   comes first, the Window then runs its close handlers once, cancels its
//   timers, unsets its variables and deletes its commands, so that a binding,
//   timer or callback due afterwards does nothing by construction;
// - whoever opens a window holds its object; a closed window's object is inert
//   until its holder drops it;
// - a modal window that hands back a result keeps it in its object and its
//   opener reads it after wait_closed() returns;
// - every size it sets is written in 96-dpi pixels and goes through px(), so
//   the layout keeps its proportions at any DPI; when the DPI changes (the
//   window moved to another monitor, set_dpi), each open window is laid out
//   again by rescale_layout and then its rescale handlers run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/interp.hpp"

namespace ui {

class Window {
public:
    // Makes the toplevel `path`, or takes charge of the main window "." that
    // Tk made. The interpreter must outlive the object.
    Window(tk::Interp& tcl, std::string path);
    // Releases what the window holds; destroys the toplevel it made.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& path() const { return path_; }
    tk::Interp& tcl() const { return tcl_; }
    bool is_open() const;

    // A Tcl command that calls fn while the window is open.
    std::string command(std::function<void()> fn, const std::string& hint = "cb");
    std::string command(tk::Callback fn, const std::string& hint = "cb");
    // A global variable that lives as long as the window.
    std::string variable(const std::string& hint, const tk::Obj& initial);
    // fn once, after `ms` milliseconds or when the event loop is next idle,
    // unless the window has closed by then.
    void after(int ms, std::function<void()> fn);
    void after_idle(std::function<void()> fn);
    // Runs when the Tk window ends, before its commands go; in the order added.
    void on_close(std::function<void()> fn);
    // Whether a timer or idle call made by after() has yet to run.
    bool timers_pending() const;

    // How much larger than at 96 dpi the window is laid out now (layout_scale).
    double scale() const;
    // A size written in 96-dpi pixels, at the window's scale.
    int px(int pixels) const;
    // The same for a pair of pads, "{before} {after}".
    tk::Obj px(int before, int after) const;
    // Runs after the window has been laid out at a new scale, for what the
    // general relayout cannot know (a size computed from the content).
    void on_rescale(std::function<void()> fn);

    // Destroys the Tk window (and so runs the close handlers); nothing when closed.
    void close();
    // Services events until the window has closed (a modal dialog's wait).
    void wait_closed();

    struct State;

private:
    void release();

    tk::Interp& tcl_;
    const std::string path_;
    std::shared_ptr<State> state_;
};

// Lays the whole application out for `dpi`: `tk scaling`, the named fonts
// realised again at their point sizes, the tree views' row height, and every
// open window through rescale_layout and its rescale handlers. Windows
// calls it when a window moves to a monitor of another DPI.
void set_dpi(tk::Interp& tcl, double dpi);

// At start, before the first window: `tk scaling` from the desktop's own
// setting where it states one (platform::desktop_dpi); false where not.
bool follow_desktop_dpi(tk::Interp& tcl);

// How much larger than at 96 dpi a layout is drawn on this screen: the
// desktop's scale in steps of a quarter (125 %, 150 %...), never below 1, so
// a screen a little off 96 dpi keeps the sizes as written.
double layout_scale(tk::Interp& tcl);
// A size written in 96-dpi pixels, at that scale.
inline int scaled(double scale, int pixels) { return static_cast<int>(pixels * scale + 0.5); }

// Every size in pixels of the toplevel `window` and of its widgets that was
// laid out at scale `from`, laid out again at `to`: the window's size, the
// pixel options of its widgets (pads, borders, wrap lengths, lengths, the
// width and height of frames and canvases) where they differ from the
// class's default, the pads and places given to the geometry managers, pane
// sizes and sashes, canvas windows, and tree view columns. Each size is
// first taken back to its 96-dpi value, so changes never drift.
// `size_at_from` is the window's "{width}x{height}" as laid out at `from`,
// when the system has resized it since (empty: its size now).
void rescale_layout(tk::Interp& tcl, const std::string& window, double from, double to,
                    const std::string& size_at_from = {});

}  // namespace ui
