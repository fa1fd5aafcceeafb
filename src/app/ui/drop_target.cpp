// Files and folders dropped onto the main window from the desktop: on Windows
// through Explorer's own drops, elsewhere through the tkdnd extension where it
// can be loaded; without it nothing is offered.
#include <string>
#include <vector>

#include "app/ui/file_rename_tool.hpp"
#include "platform/services/dropped_paths.hpp"
#include "platform/services/file_drops.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "ui/window_style.hpp"

namespace app {

void FileRenameTool::setup_drop(bool wanted) {
    drop_command_ = window_.command(tk::Callback([this](const tk::Args& args) { on_drop(args); }), "drop");
    if (!wanted) return;
    if (platform::FileDropTarget::available()) {
        setup_native_drop();
        return;
    }
    // tkdnd asks the widget under the pointer, not its toplevel: every widget
    // of the window is a target, with the same bindings.
    std::vector<std::string> targets{root};
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (auto& child : tcl.call({"winfo", "children", targets[i]}).strings())
            if (tcl.call({"winfo", "class", child}).str() != "Menu") targets.push_back(std::move(child));
    try {
        tcl.call({"package", "require", "tkdnd"});
        for (const auto& target : targets) tcl.call({"tkdnd::drop_target", "register", target, "DND_Files"});
    } catch (const tk::TclError&) {
        return;  // no extension, or a display without drag and drop: the rest works as before
    }
    // tkdnd takes a drop binding's result as the drop's action; a C++
    // callback returns nothing, so this answers "copy" after calling it.
    tcl.eval_literal("namespace eval ::filora {}\n"
                     "proc ::filora::accept_drop {command args} {\n"
                     "    uplevel #0 [list $command {*}$args]\n"
                     "    return copy\n"
                     "}");
    const std::string frame = tcl.call({"winfo", "parent", w_.file_tree}).str();
    auto highlight = [this, frame](bool on) {
        if (!tcl.widget_exists(frame)) return;
        tcl.call({frame, "configure", "-highlightthickness", on ? window_.px(3) : 0, "-highlightbackground", ui::colour::accent,
                  "-highlightcolor", ui::colour::accent});
    };
    drop_highlight_ = highlight;
    auto enter = window_.command([highlight] { highlight(true); }, "drop_enter");
    auto leave = window_.command([highlight] { highlight(false); }, "drop_leave");
    const std::string on_enter = tk::Obj::list({"::filora::accept_drop", enter}).str();
    const std::string on_leave = tk::Obj::list({leave}).str();
    const std::string on_drop = tk::Obj::list({"::filora::accept_drop", drop_command_, "%D"}).str();
    for (const auto& target : targets) {
        tcl.call({"bind", target, "<<DropEnter>>", on_enter});
        tcl.call({"bind", target, "<<DropLeave>>", on_leave});
        tcl.call({"bind", target, "<<Drop:DND_Files>>", on_drop});
    }
    drop_supported_ = true;
}

void FileRenameTool::setup_native_drop() {
    native_drop_ = std::make_unique<platform::FileDropTarget>([this](std::vector<std::string> paths) {
        // The system hands the drop over inside its window procedure; the
        // list opens from the event loop, as after any other event.
        window_.after_idle([this, paths = std::move(paths)] { take_drop(paths); });
    });
    auto attach = [this] {
        if (native_drop_ && tcl.widget_exists(root)) native_drop_->attach(tcl.call({"wm", "frame", root}).str());
    };
    attach();
    // Tk makes the toplevel's frame window anew when its style changes (a
    // tool window, say): each mapping takes the current one.
    const std::string on_map = window_.command(attach, "drop_frame");
    tcl.call({"bind", root, "<Map>", "+" + tk::Obj::list({on_map}).str()});
    drop_supported_ = true;
}

void FileRenameTool::on_drop(const tk::Args& args) {
    if (drop_highlight_) drop_highlight_(false);
    if (args.empty()) return;
    std::vector<std::string> paths;
    for (const auto& item : args[0].elements()) {
        const std::string text = item.str();
        if (!text.empty()) paths.push_back(platform::dropped_path_text(text));
    }
    take_drop(paths);
}

void FileRenameTool::take_drop(const std::vector<std::string>& paths) {
    // A batch being applied keeps the list it was started on.
    if (rename_dialog_ && rename_dialog_->applying()) return;
    open_paths(paths);
}

}  // namespace app
