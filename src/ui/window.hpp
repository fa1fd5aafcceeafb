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
//   opener reads it after wait_closed() returns.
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

    // Destroys the Tk window (and so runs the close handlers); nothing when closed.
    void close();
    // Services events until the window has closed (a modal dialog's wait).
    void wait_closed();

private:
    struct State;
    void release();

    tk::Interp& tcl_;
    const std::string path_;
    std::shared_ptr<State> state_;
};

}  // namespace ui
