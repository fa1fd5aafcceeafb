#include "ui/window.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "platform/services/screen_dpi.hpp"

namespace ui {

struct Window::State {
    std::string path;
    double scale = 1.0;
    std::vector<std::function<void()>> rescale_handlers;
    std::unique_ptr<platform::DpiWatch> dpi_watch;
    std::string size_before_dpi_change;  // "WxH+X+Y" as the system told of a new DPI
    bool open = true;
    bool created = false;  // the toplevel is this object's to destroy
    std::vector<std::string> commands;
    std::vector<std::string> variables;
    std::vector<std::function<void()>> close_handlers;
    // Timers and idle calls not yet run: serial -> (Tcl's id, what to run).
    std::map<unsigned long, std::pair<std::string, std::function<void()>>> pending;
    unsigned long serial = 0;
    std::string timer_command;
};

namespace {

// The open windows of each interpreter, in the order made (GUI thread only).
std::map<const tk::Interp*, std::vector<std::weak_ptr<Window::State>>>& open_windows() {
    static std::map<const tk::Interp*, std::vector<std::weak_ptr<Window::State>>> windows;
    return windows;
}

}  // namespace

Window::Window(tk::Interp& tcl, std::string path)
    : tcl_(tcl), path_(std::move(path)), state_(std::make_shared<State>()) {
    state_->path = path_;
    state_->scale = layout_scale(tcl_);
    if (path_ != ".") {
        tcl_.call({"toplevel", path_});
        state_->created = true;
    }
    try {
        // <Destroy> on a toplevel also fires for each child: only its own end counts.
        auto destroyed = command(tk::Callback([this](const tk::Args& args) {
                                     if (!args.empty() && args[0].str() == path_) release();
                                 }),
                                 "destroyed");
        tcl_.call({"bind", path_, "<Destroy>", "+" + tk::Obj::list({destroyed, "%W"}).str()});
        state_->timer_command = command(tk::Callback([state = state_](const tk::Args& args) {
                                            if (args.empty()) return;
                                            auto it = state->pending.find(static_cast<unsigned long>(args[0].as_int()));
                                            if (it == state->pending.end()) return;
                                            auto fn = std::move(it->second.second);
                                            state->pending.erase(it);
                                            if (state->open && fn) fn();
                                        }),
                                        "timer");
        if (platform::DpiWatch::available()) {
            // The system tells of a new DPI in the window's frame, which Tk
            // makes when it maps the window (and anew when its style changes).
            state_->dpi_watch = std::make_unique<platform::DpiWatch>([&tcl = tcl_, state = std::weak_ptr(state_)](int dpi) {
                auto s = state.lock();
                if (!s || !s->open) return;
                // Called before the system resizes the window to its suggestion:
                // the size it was laid out at is the one to scale.
                try {
                    s->size_before_dpi_change = tcl.call({"wm", "geometry", s->path}).str();
                } catch (...) {
                }
                // Laid out from the event loop, not inside the window procedure.
                tcl.post([&tcl, dpi] { set_dpi(tcl, dpi); });
            });
            auto watch = command(tk::Callback([this](const tk::Args& args) {
                                     if (args.empty() || args[0].str() != path_ || !state_->dpi_watch) return;
                                     state_->dpi_watch->attach(tcl_.call({"wm", "frame", path_}).str());
                                 }),
                                 "dpi_frame");
            tcl_.call({"bind", path_, "<Map>", "+" + tk::Obj::list({watch, "%W"}).str()});
        }
        auto& windows = open_windows()[&tcl_];
        std::erase_if(windows, [](const std::weak_ptr<State>& w) { return w.expired(); });
        windows.push_back(state_);
    } catch (...) {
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

double Window::scale() const { return state_->scale; }

int Window::px(int pixels) const { return scaled(state_->scale, pixels); }

tk::Obj Window::px(int before, int after) const { return tk::Obj::list({px(before), px(after)}); }

void Window::on_rescale(std::function<void()> fn) { state_->rescale_handlers.push_back(std::move(fn)); }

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
    state->open = false;
    auto handlers = std::move(state->close_handlers);
    for (auto& handler : handlers) {
        try {
            handler();
        } catch (...) {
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
    state->rescale_handlers.clear();
    state->dpi_watch.reset();
}

void set_dpi(tk::Interp& tcl, double dpi) {
    if (dpi <= 0) return;
    const double old_points = tcl.call({"tk", "scaling"}).as_double();
    const double from = layout_scale(tcl);
    tcl.call({"tk", "scaling", dpi / 72.0});
    const double to = layout_scale(tcl);
    // A named font is realised anew when configured: point sizes take the
    // new scaling; pixel sizes (negative) are scaled with it.
    for (const auto& name : tcl.call({"font", "names"}).strings()) {
        const long size = tcl.call({"font", "configure", name, "-size"}).as_int();
        const long now = size < 0 ? std::lround(static_cast<double>(size) * dpi / 72.0 / old_points) : size;
        tcl.call({"font", "configure", name, "-size", now});
    }
    // The tree views' row height is the application's, set once for all.
    const auto rows = tcl.call({"ttk::style", "configure", "Treeview", "-rowheight"}).str();
    if (!rows.empty() && rows.find_first_not_of("0123456789") == std::string::npos)
        tcl.call({"ttk::style", "configure", "Treeview", "-rowheight",
                  scaled(to, static_cast<int>(std::lround(std::stod(rows) / from)))});
    std::vector<std::shared_ptr<Window::State>> found;
    for (const auto& weak : open_windows()[&tcl])
        if (auto state = weak.lock()) found.push_back(std::move(state));
    for (const auto& state : found) {
        if (!state->open) continue;
        rescale_layout(tcl, state->path, state->scale, to, std::exchange(state->size_before_dpi_change, {}));
        state->scale = to;
        const auto handlers = state->rescale_handlers;
        for (const auto& handler : handlers) {
            if (!state->open) break;
            try {
                handler();
            } catch (...) {
                tk::report_callback_failure("relayout of " + state->path, std::current_exception());
            }
        }
    }
}

}  // namespace ui
