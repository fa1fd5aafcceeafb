#pragma once
// The Tcl/Tk interpreter as the program sees it.
//
// Threading model: one GUI thread creates the Interp and alone calls into
// Tcl. Other threads never touch Tcl; they hand work to the GUI thread with
// post(), which queues a Tcl event and wakes the GUI thread's notifier. Posted
// work runs whenever the GUI thread services events, nested loops (message
// boxes, tkwait) included.
//
// Data never becomes script: every call passes its words as separate Tcl_Obj
// values to Tcl_EvalObjv. The only scripts evaluated as strings are constant
// literals of this program (eval_literal accepts nothing else).
#include <tcl.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/tcl_obj.hpp"

namespace tk {

class TclError : public std::runtime_error {
public:
    TclError(const std::string& message, std::string error_info)
        : std::runtime_error(message), error_info_(std::move(error_info)) {}
    const std::string& error_info() const { return error_info_; }

private:
    std::string error_info_;
};

// Thrown when Tk cannot start, typically because there is no display.
class NoDisplayError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Args = std::vector<Obj>;
using Callback = std::function<void(const Args& args)>;

class Interp {
public:
    Interp();  // creates Tcl and Tk; throws NoDisplayError without a display
    ~Interp();
    Interp(const Interp&) = delete;
    Interp& operator=(const Interp&) = delete;

    Tcl_Interp* raw() const { return interp_; }

    // Runs one command made of the given words; throws TclError on failure.
    Obj call(const std::vector<Obj>& words);
    Obj call(std::initializer_list<Obj> words);

    // Evaluates a constant script of this program's own source.
    template <std::size_t N>
    Obj eval_literal(const char (&script)[N]) {
        return eval_script(script);
    }

    // Registers a C++ callback as a Tcl command and returns its name. The
    // arguments Tcl passes (substituted %-fields of a binding, say) arrive
    // as args. Exceptions are caught, written with a trace to stderr, and the
    // event loop goes on.
    std::string command(Callback fn, const std::string& hint = "cb");
    std::string command(std::function<void()> fn, const std::string& hint = "cb");
    void delete_command(const std::string& name);

    // A command that returns a value to Tcl (used for validation, scrolling).
    using ValueCallback = std::function<Obj(const Args& args)>;
    std::string value_command(ValueCallback fn, const std::string& hint = "fn");

    // Runs fn on the GUI thread (thread-safe, returns at once).
    void post(std::function<void()> fn);

    // One-shot hooks, at most one of each kind per owner (any address that
    // stands for it): fn runs once when the event loop is next idle, or when
    // the interpreter is being deleted, unless the owner cancels it first.
    // Cancelling what is not pending does nothing.
    void when_idle(const void* owner, std::function<void()> fn);
    void cancel_when_idle(const void* owner);
    void when_deleted(const void* owner, std::function<void()> fn);
    void cancel_when_deleted(const void* owner);

    // Services events until no main window is left.
    void run();
    // Services events (windows stay drawn, posted work runs) until done()
    // holds, calling tick() at least every tick_ms meanwhile. Anything the
    // events may run is live: guard against re-entry before calling this.
    void wait_until(const std::function<bool()>& done, int tick_ms, const std::function<void()>& tick);
    // Services pending events without blocking (tests).
    void pump(int max_events = 100000);
    // Processes events for about the given time (tests).
    void pump_for(int milliseconds);

    // Path of a fresh widget name under parent ("." + "w12", ".top.w13").
    std::string child(const std::string& parent, const std::string& hint = "w");

    // The text of a Tcl variable and setting it.
    Obj get_var(const std::string& name);
    void set_var(const std::string& name, const Obj& value);

    bool widget_exists(const std::string& path);

    // The Interp of the current thread (there is one, on the GUI thread).
    static Interp* current();

    struct CommandRecord;
    struct Hook;

private:
    Obj eval_script(const char* script);
    Tcl_Interp* interp_ = nullptr;
    Tcl_ThreadId gui_thread_{};
    unsigned long counter_ = 0;
    std::vector<std::unique_ptr<CommandRecord>> commands_;
    std::map<const void*, std::unique_ptr<Hook>> idle_hooks_;
    std::map<const void*, std::unique_ptr<Hook>> delete_hooks_;
};

// Writes what a failing callback threw, with a trace, to stderr.
void report_callback_failure(const std::string& where, std::exception_ptr error);

}  // namespace tk
