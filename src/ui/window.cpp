/*
 * Ties the commands, variables, timers and close handlers of one toplevel to a shared state block
 * and tears them down together when the toplevel ends. Tcl callbacks made here hold that block by
 * shared pointer and test its open flag, so one that fires late does nothing. close(), the
 * destructor and the <Destroy> binding all lead to release(), where the first pass clears the flag
 * and later ones return at once.
 */
#include "ui/window.hpp"

#include <map>
#include <utility>

namespace ui {

struct Window::State {
    bool open = true;
    bool created = false;  // the toplevel is this object's to destroy
    std::vector<std::string> commands;
    std::vector<std::string> variables;
    std::vector<std::function<void()>> close_handlers;
    // Timers and idle calls not yet run: serial -> (Tcl's id, what to run).
    std::map<unsigned long, std::pair<std::string, std::function<void()>>> pending;
    unsigned long serial = 0;
    // One Tcl command serves all the timers; the serial passed as its argument picks the entry in
    // pending.
    std::string timer_command;
};

Window::Window(tk::Interp& tcl, std::string path)
    : tcl_(tcl), path_(std::move(path)), state_(std::make_shared<State>()) {
    if (path_ != ".") {
        tcl_.call({"toplevel", path_});
        state_->created = true;
    }
    try {
        // <Destroy> on a toplevel also fires for each child: only its own end counts.
        auto destroyed = command(tk::Callback([this](const tk::Args& args) {
                                     // Capturing `this` holds because command() tests the open
                                     // flag first, and the destructor clears that flag before the
                                     // object goes.
                                     if (!args.empty() && args[0].str() == path_) release();
                                 }),
                                 "destroyed");
        // The leading "+" appends to the bindings already on the path instead of replacing them;
        // Tk fills %W with the path of the widget being destroyed.
        tcl_.call({"bind", path_, "<Destroy>", "+" + tk::Obj::list({destroyed, "%W"}).str()});
        state_->timer_command = command(tk::Callback([state = state_](const tk::Args& args) {
                                            if (args.empty()) return;
                                            auto it = state->pending.find(static_cast<unsigned long>(args[0].as_int()));
                                            if (it == state->pending.end()) return;
                                            // Moved out and erased before the call, so fn may
                                            // itself call after() and no longer counts as pending
                                            // while it runs.
                                            auto fn = std::move(it->second.second);
                                            state->pending.erase(it);
                                            if (state->open && fn) fn();
                                        }),
                                        "timer");
    } catch (...) {
        // No destructor runs when a constructor throws, so what was made so far is undone here.
        release();
        if (state_->created) tcl_.call({"destroy", path_});
        throw;
    }
}

Window::~Window() {
    if (!state_->open) return;
    if (state_->created) {
        try {
            tcl_.call({"destroy", path_});  // its <Destroy> binding releases the rest
        } catch (...) {
        }
    }
    // Does the work for "." or after a failed destroy; otherwise the binding has already run it
    // and this returns at once.
    release();
}

bool Window::is_open() const { return state_->open; }

std::string Window::command(tk::Callback fn, const std::string& hint) {
    auto name = tcl_.command(tk::Callback([state = state_, fn = std::move(fn)](const tk::Args& args) {
                                 if (state->open) fn(args);
                             }),
                             hint);
    state_->commands.push_back(name);
    return name;
}

std::string Window::command(std::function<void()> fn, const std::string& hint) {
    return command(tk::Callback([fn = std::move(fn)](const tk::Args&) { fn(); }), hint);
}

std::string Window::variable(const std::string& hint, const tk::Obj& initial) {
    // Numbered across windows: closing one unsets only its own.
    std::string name = tcl_.unique_name("::filora::" + hint + "_v");
    tcl_.set_var(name, initial);
    state_->variables.push_back(name);
    return name;
}

void Window::after(int ms, std::function<void()> fn) {
    if (!state_->open) return;
    const unsigned long key = ++state_->serial;
    // The script carries only the key: the third call makes "<timer_command> 3", and fn stays on
    // the C++ side.
    const auto script = tk::Obj::list({state_->timer_command, static_cast<long>(key)});
    const std::string id = ms < 0 ? tcl_.call({"after", "idle", script}).str() : tcl_.call({"after", ms, script}).str();
    // Storing the entry after Tcl has the script is in time, since Tcl runs such scripts only from
    // its event loop.
    state_->pending.emplace(key, std::make_pair(id, std::move(fn)));
}

void Window::after_idle(std::function<void()> fn) { after(-1, std::move(fn)); }

void Window::on_close(std::function<void()> fn) { state_->close_handlers.push_back(std::move(fn)); }

bool Window::timers_pending() const { return !state_->pending.empty(); }

void Window::close() {
    if (!state_->open) return;
    tcl_.call({"destroy", path_});
    release();  // in case the window was gone without its binding running
}

void Window::wait_closed() {
    // tkwait raises an error for a path that does not exist, hence the second test. Other
    // callbacks run during the wait.
    if (state_->open && tcl_.widget_exists(path_)) tcl_.call({"tkwait", "window", path_});
}

void Window::release() {
    // A close handler may drop the object that holds this Window: from here on
    // only locals are used.
    auto state = state_;
    tk::Interp& tcl = tcl_;
    const std::string path = path_;
    if (!state->open) return;
    // Cleared before the handlers run, so a handler that calls close() gets an immediate return
    // instead of a second teardown.
    state->open = false;
    auto handlers = std::move(state->close_handlers);
    for (auto& handler : handlers) {
        try {
            handler();
        } catch (...) {
            // A failing handler is reported and the remaining ones still run.
            tk::report_callback_failure("closing " + path, std::current_exception());
        }
    }
    for (auto& [key, timer] : state->pending) {
        try {
            tcl.call({"after", "cancel", timer.first});
        } catch (...) {
        }
    }
    state->pending.clear();
    for (const auto& name : state->variables) {
        try {
            tcl.call({"unset", "-nocomplain", name});
        } catch (...) {
        }
    }
    state->variables.clear();
    for (const auto& name : state->commands) tcl.delete_command(name);
    state->commands.clear();
}

}  // namespace ui
