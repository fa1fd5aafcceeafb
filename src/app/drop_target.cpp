// Files and folders dropped onto the main window from the desktop, through
// the tkdnd extension where it can be loaded; without it nothing is offered.
#include <string>
#include <vector>

#include "app/file_rename_tool.hpp"
#include "platform/dropped_paths.hpp"
#include "rename/rename_dialog.hpp"
#include "ui/window_style.hpp"

namespace app {

void FileRenameTool::setup_drop(bool wanted) {
    drop_command_ = window_.command(tk::Callback([this](const tk::Args& args) { on_drop(args); }), "drop");
    if (!wanted) return;
    try {
        tcl.call({"package", "require", "tkdnd"});
        tcl.call({"tkdnd::drop_target", "register", root, "DND_Files"});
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
        tcl.call({frame, "configure", "-highlightthickness", on ? 3 : 0, "-highlightbackground", ui::colour::accent,
                  "-highlightcolor", ui::colour::accent});
    };
    drop_highlight_ = highlight;
    auto enter = window_.command([highlight] { highlight(true); }, "drop_enter");
    auto leave = window_.command([highlight] { highlight(false); }, "drop_leave");
    tcl.call({"bind", root, "<<DropEnter>>", tk::Obj::list({"::filora::accept_drop", enter}).str()});
    tcl.call({"bind", root, "<<DropLeave>>", tk::Obj::list({leave}).str()});
    tcl.call({"bind", root, "<<Drop:DND_Files>>", tk::Obj::list({"::filora::accept_drop", drop_command_, "%D"}).str()});
    drop_supported_ = true;
}

void FileRenameTool::on_drop(const tk::Args& args) {
    if (drop_highlight_) drop_highlight_(false);
    if (args.empty()) return;
    // A batch being applied keeps the list it was started on.
    if (rename_dialog_ && rename_dialog_->applying()) return;
    std::vector<std::string> paths;
    for (const auto& item : args[0].elements()) {
        const std::string text = item.str();
        if (!text.empty()) paths.push_back(platform::dropped_path_text(text));
    }
    open_paths(paths);
}

}  // namespace app
