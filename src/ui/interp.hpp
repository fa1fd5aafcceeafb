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
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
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
    // event loop goes on. The callback lives exactly as long as the command:
    // however the command goes (delete_command, a script's rename, the
    // interpreter's end), the callback is freed with it, after any call of
    // it that is running returns. Windows create theirs through ui::Window.
    std::string command(Callback fn, const std::string& hint = "cb");
    std::string command(std::function<void()> fn, const std::string& hint = "cb");
    // Deletes a command made by command(); names of other commands are ignored.
    void delete_command(const std::string& name);

    // Runs fn on the GUI thread (thread-safe, returns at once).
    void post(std::function<void()> fn);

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
    // `prefix` and a number this interpreter has not handed out before.
    std::string unique_name(const std::string& prefix);

    // The text of a Tcl variable and setting it.
    Obj get_var(const std::string& name);
    void set_var(const std::string& name, const Obj& value);

    bool widget_exists(const std::string& path);

    // The Interp of the current thread (there is one, on the GUI thread).
    static Interp* current();

    // The commands made by command() that still exist.
    std::size_t command_count() const { return commands_.size(); }

    struct CommandRecord;

private:
    friend struct CommandRecord;
    Obj eval_script(const char* script);
    Tcl_Interp* interp_ = nullptr;
    Tcl_ThreadId gui_thread_{};
    unsigned long counter_ = 0;
    std::unordered_map<std::string, CommandRecord*> commands_;
};

// Writes what a failing callback threw, with a trace, to stderr.
void report_callback_failure(const std::string& where, std::exception_ptr error);

}  // namespace tk
