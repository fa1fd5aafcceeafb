#include "ui/interp.hpp"

#include <tk.h>

#include <cxxabi.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <typeinfo>

#include "platform/services/resources.hpp"
#include "platform/services/stack_trace.hpp"

namespace tk {

namespace {

thread_local Interp* current_interp = nullptr;

struct PostedEvent {
    Tcl_Event header;  // must come first: Tcl frees the block with ckfree
    // A plain pointer, because ckfree releases the block without running a destructor; run_posted
    // deletes the function.
    std::function<void()>* work;
};

int run_posted(Tcl_Event* ev, int /*flags*/) {
    auto* posted = reinterpret_cast<PostedEvent*>(ev);
    // Ownership is taken before the call, so the function is freed even when it throws.
    std::unique_ptr<std::function<void()>> work(posted->work);
    try {
        (*work)();
    } catch (...) {
        report_callback_failure("posted work", std::current_exception());
    }
    // One tells Tcl the event is done and may be freed; zero would leave it queued and run it
    // again with its work already deleted.
    return 1;
}

std::string demangled_type(const std::type_info& ti) {
    int status = 0;
    // The result is allocated with malloc, hence the copy and the free below; on failure the raw
    // name is used. For example, St13runtime_error becomes std::runtime_error.
    char* name = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : ti.name();
    std::free(name);
    return out;
}

// Replaces Tk's error dialog: a failing background script writes its trace.
int bgerror_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    std::string message = objc > 1 ? string_of(objv[1]) : "";
    std::string info;
    if (objc > 2) {
        Tcl_Obj* key = Tcl_NewStringObj("-errorinfo", -1);
        // A new object has no references; holding one here keeps the key alive through the lookup
        // and lets the matching decrement free it.
        Tcl_IncrRefCount(key);
        Tcl_Obj* value = nullptr;
        if (Tcl_DictObjGet(interp, objv[2], key, &value) == TCL_OK && value) info = string_of(value);
        Tcl_DecrRefCount(key);
    }
    std::cerr << "Background error: " << message << "\n" << info << std::endl;
    return TCL_OK;
}

// Tcl's standard output and error channels write through std::cout and
// std::cerr, so what a script prints goes where the program's own lines go
// (the diagnostic log too, where there is one), console or not.
int stream_close(ClientData, Tcl_Interp*) { return 0; }
int stream_input(ClientData, char*, int, int* error) {
    *error = EINVAL;
    return -1;
}
int stream_output(ClientData data, const char* bytes, int size, int*) {
    std::ostream& out = *static_cast<std::ostream*>(static_cast<void*>(data));
    out.write(bytes, size);
    out.flush();
    return size;
}
void stream_watch(ClientData, int) {}
int stream_handle(ClientData, int, ClientData*) { return TCL_ERROR; }

Tcl_ChannelType stream_channel_type = [] {
    Tcl_ChannelType t{};
    t.typeName = const_cast<char*>("filora_stream");
    t.version = TCL_CHANNEL_VERSION_5;
    t.closeProc = stream_close;
    t.inputProc = stream_input;
    t.outputProc = stream_output;
    t.watchProc = stream_watch;
    t.getHandleProc = stream_handle;
    return t;
}();

// Once per thread, before its first interpreter takes the channels it finds.
void use_stream_channels() {
    thread_local bool done = false;
    if (done) return;
    done = true;
    const std::pair<int, std::ostream*> streams[] = {{TCL_STDOUT, &std::cout}, {TCL_STDERR, &std::cerr}};
    for (const auto& [which, stream] : streams) {
        Tcl_Channel channel = Tcl_CreateChannel(&stream_channel_type, which == TCL_STDOUT ? "stdout" : "stderr",
                                                static_cast<ClientData>(static_cast<void*>(stream)), TCL_WRITABLE);
        Tcl_SetChannelOption(nullptr, channel, "-translation", "lf");
        Tcl_SetChannelOption(nullptr, channel, "-encoding", "utf-8");
        Tcl_SetChannelOption(nullptr, channel, "-buffering", "line");
        // Held by the thread, not by an interpreter: deleting one must not close it.
        Tcl_RegisterChannel(nullptr, channel);
        Tcl_SetStdChannel(channel, which);
    }
}

}  // namespace

void report_callback_failure(const std::string& where, std::exception_ptr error) {
    std::string type = "unknown exception";
    std::string what;
    std::string tcl_info;
    try {
        // Rethrowing lets the handlers sort the error by type; TclError comes first because it is
        // also a std::exception, whose handler would lose its Tcl trace.
        std::rethrow_exception(error);
    } catch (const TclError& e) {
        type = "tk::TclError";
        what = e.what();
        tcl_info = e.error_info();
    } catch (const std::exception& e) {
        type = demangled_type(typeid(e));
        what = e.what();
    } catch (...) {
    }
    std::cerr << "Exception in " << where << ": " << type << ": " << what << "\n";
    if (!tcl_info.empty()) std::cerr << tcl_info << "\n";
    std::cerr << "Traceback (most recent call first):\n";
    std::cerr.flush();
    platform::write_stack_trace_to_stderr();
}

// Freed by Tcl's delete proc, or by the last call running when the command
// was deleted: a callback may delete its own command.
struct Interp::CommandRecord {
    Interp* owner;
    std::string name;
    Callback fn;
    // Counts calls in progress rather than flagging one, since a callback that services events can
    // be entered again.
    int running = 0;
    bool deleted = false;

    static void on_deleted(ClientData data) {
        auto* rec = static_cast<CommandRecord*>(static_cast<void*>(data));
        // The map entry goes first, while the name is still readable, so commands_ does not keep a
        // pointer to a freed record.
        rec->owner->commands_.erase(rec->name);
        rec->deleted = true;
        if (rec->running == 0) delete rec;
    }
};

namespace {

int dispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* rec = static_cast<Interp::CommandRecord*>(static_cast<void*>(data));
    Args args;
    // objv[0] is the command's own name, so three words give two arguments; the guard keeps an
    // objc of zero from becoming a huge size.
    args.reserve(static_cast<std::size_t>(objc > 0 ? objc - 1 : 0));
    for (int i = 1; i < objc; ++i) args.push_back(Obj::borrow(objv[i]));
    ++rec->running;
    try {
        rec->fn(args);
    } catch (...) {
        report_callback_failure("callback " + rec->name, std::current_exception());
    }
    Tcl_ResetResult(interp);
    // Only the outermost call frees a deleted record. With two nested calls, running goes 2, 1, 0
    // and the delete happens at 0, after the last use of rec.
    if (--rec->running == 0 && rec->deleted) delete rec;
    return TCL_OK;
}

}  // namespace

Interp::Interp() {
    static bool initialised = [] {
        Tcl_FindExecutable(nullptr);
        return true;
    }();
    (void)initialised;
    use_stream_channels();
    interp_ = Tcl_CreateInterp();
    // A packed program brings its own Tcl library; name it before Tcl looks.
    if (std::string library = platform::bundled_tcl_library(); !library.empty())
        call({"set", "tcl_library", library});
    if (Tcl_Init(interp_) != TCL_OK) {
        std::string msg = Tcl_GetStringResult(interp_);
        Tcl_DeleteInterp(interp_);
        throw std::runtime_error("Tcl could not start: " + msg);
    }
    // Tk names the application after argv0 and its class after that name
    // capitalised: WM_CLASS ("filora", "Filora") ties the window to its
    // desktop entry, where an unnamed one would be a generic "Tk".
    call({"set", "argv0", "filora"});
    if (Tk_Init(interp_) != TCL_OK) {
        std::string msg = Tcl_GetStringResult(interp_);
        Tcl_DeleteInterp(interp_);
        throw NoDisplayError(msg);
    }
    gui_thread_ = Tcl_GetCurrentThread();
    current_interp = this;
    Tcl_CreateObjCommand(interp_, "::filora_bgerror", bgerror_cmd, nullptr, nullptr);
    call({"interp", "bgerror", "", "::filora_bgerror"});
    // Tcl makes the locks of this thread's event queue at their first use,
    // unguarded: have them made now, before any worker can post, so that
    // starting a worker orders their making before its first use.
    post([] {});
}

Interp::~Interp() {
    if (current_interp == this) current_interp = nullptr;
    // Deleting the interpreter deletes every command, and so frees its callback.
    if (interp_) Tcl_DeleteInterp(interp_);
}

Interp* Interp::current() { return current_interp; }

Obj Interp::call(const std::vector<Obj>& words) {
    std::vector<Tcl_Obj*> raw;
    raw.reserve(words.size());
    for (const auto& w : words) raw.push_back(w.get());
    int rc = Tcl_EvalObjv(interp_, static_cast<int>(raw.size()), raw.data(), TCL_EVAL_GLOBAL);
    // Taking a reference at once keeps this result intact when a later command replaces the
    // interpreter's result.
    Obj result = Obj::borrow(Tcl_GetObjResult(interp_));
    if (rc != TCL_OK) {
        std::string info;
        if (const char* ei = Tcl_GetVar(interp_, "errorInfo", TCL_GLOBAL_ONLY)) info = ei;
        throw TclError(result.str(), info);
    }
    return result;
}

Obj Interp::call(std::initializer_list<Obj> words) { return call(std::vector<Obj>(words)); }

Obj Interp::eval_script(const char* script) {
    int rc = Tcl_EvalEx(interp_, script, -1, TCL_EVAL_GLOBAL);
    Obj result = Obj::borrow(Tcl_GetObjResult(interp_));
    if (rc != TCL_OK) {
        std::string info;
        if (const char* ei = Tcl_GetVar(interp_, "errorInfo", TCL_GLOBAL_ONLY)) info = ei;
        throw TclError(result.str(), info);
    }
    return result;
}

std::string Interp::command(Callback fn, const std::string& hint) {
    // counter_ is shared with child() and unique_name(), so a number is used once: with hint cb
    // and counter_ at 6 the name is ::filora::cb7.
    auto* rec = new CommandRecord{this, "::filora::" + hint + std::to_string(++counter_), std::move(fn)};
    Tcl_CreateObjCommand(interp_, rec->name.c_str(), dispatch, rec, &CommandRecord::on_deleted);
    commands_.emplace(rec->name, rec);
    return rec->name;
}

std::string Interp::command(std::function<void()> fn, const std::string& hint) {
    return command(Callback([fn = std::move(fn)](const Args&) { fn(); }), hint);
}

void Interp::delete_command(const std::string& name) {
    if (commands_.count(name)) Tcl_DeleteCommand(interp_, name.c_str());
}

void Interp::post(std::function<void()> fn) {
    auto* ev = reinterpret_cast<PostedEvent*>(ckalloc(sizeof(PostedEvent)));
    ev->header.proc = run_posted;
    ev->header.nextPtr = nullptr;
    ev->work = new std::function<void()>(std::move(fn));
    Tcl_ThreadQueueEvent(gui_thread_, &ev->header, TCL_QUEUE_TAIL);
    // Queuing alone does not wake a thread that is blocked waiting for events.
    Tcl_ThreadAlert(gui_thread_);
}

void Interp::run() {
    while (Tk_GetNumMainWindows() > 0) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

void Interp::wait_until(const std::function<bool()>& done, int tick_ms, const std::function<void()>& tick) {
    // A timer bounds each blocking wait, so tick() runs even when nothing happens.
    Tcl_TimerProc* wake = [](ClientData) {};
    while (!done()) {
        // A fresh timer per round, removed before tick(), so none piles up when another event
        // ended the wait.
        Tcl_TimerToken timer = Tcl_CreateTimerHandler(tick_ms, wake, nullptr);
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
        Tcl_DeleteTimerHandler(timer);
        if (tick) tick();
    }
}

void Interp::pump(int max_events) {
    for (int i = 0; i < max_events; ++i)
        if (!Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) break;
}

void Interp::pump_for(int milliseconds) {
    Tcl_Time start;
    Tcl_GetTime(&start);
    for (;;) {
        pump();
        Tcl_Time now;
        Tcl_GetTime(&now);
        // The microsecond part may be negative and still add up: from 10 s 900000 us to 11 s
        // 100000 us gives 1000 - 800 = 200 ms.
        long elapsed = (now.sec - start.sec) * 1000 + (now.usec - start.usec) / 1000;
        if (elapsed >= milliseconds) break;
        Tcl_Sleep(2);
    }
}

std::string Interp::unique_name(const std::string& prefix) { return prefix + std::to_string(++counter_); }

std::string Interp::child(const std::string& parent, const std::string& hint) {
    std::string base = parent == "." ? "" : parent;
    return base + "." + hint + std::to_string(++counter_);
}

Obj Interp::get_var(const std::string& name) {
    Tcl_Obj* v = Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
    if (!v) throw TclError(Tcl_GetStringResult(interp_), "");
    return Obj::borrow(v);
}

void Interp::set_var(const std::string& name, const Obj& value) {
    if (!Tcl_SetVar2Ex(interp_, name.c_str(), nullptr, value.get(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
        throw TclError(Tcl_GetStringResult(interp_), "");
}

bool Interp::widget_exists(const std::string& path) {
    return call({"winfo", "exists", path}).as_bool();
}

}  // namespace tk
