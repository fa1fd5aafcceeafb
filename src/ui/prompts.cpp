/*
 * Turns each question to the user into Tk commands and the result back into a C++ value. Message
 * boxes and choosers are single toolkit calls that return once the user has answered. The text
 * prompt is built here from widgets instead, and its callbacks leave the answer in a local of the
 * waiting call. Titles, labels and paths travel as separate words, so brackets or dollar signs in
 * them stay plain text.
 */
#include "ui/prompts.hpp"

#include "platform/services/file_names.hpp"
#include "ui/window.hpp"
#include "ui/window_style.hpp"

namespace ui {

bool TkPrompts::show(BoxKind kind, const std::string& parent, const std::string& title,
                     const std::string& text) {
    // These start values are the information box; the other cases change only what differs.
    const char* icon = "info";
    const char* type = "ok";
    switch (kind) {
        case BoxKind::information: break;
        case BoxKind::warning: icon = "warning"; break;
        case BoxKind::error: icon = "error"; break;
        case BoxKind::question: icon = "question"; type = "yesno"; break;
    }
    std::vector<tk::Obj> words{"tk_messageBox", "-icon", icon, "-type", type, "-title", title,
                               "-message", text};
    // A parent that is gone (closed while the box was pending) must not stop the box.
    if (!parent.empty() && tcl_.widget_exists(parent)) {
        words.emplace_back("-parent");
        words.emplace_back(parent);
    }
    // A box of type ok answers "ok", so only the yes button of a question gives true.
    return tcl_.call(words).str() == "yes";
}

std::string TkPrompts::choose_directory(const std::string& parent, const std::string& title) {
    // Tk answers with "/" on every system; the file list shows the system's own separators.
    return platform::native_path_text(
        tcl_.call({"tk_chooseDirectory", "-parent", parent, "-title", title}).str());
}

std::string TkPrompts::choose_open_file(const std::string& parent, const std::string& title,
                                        const std::string& patterns) {
    // Each type is a pair of label and extensions. Tk reads `patterns` as a list itself, so ".txt
    // .csv" offers both extensions under the first label.
    const tk::Obj types = tk::Obj::list({tk::Obj::list({"列表文件", patterns}), tk::Obj::list({"所有文件", "*"})});
    return platform::native_path_text(
        tcl_.call({"tk_getOpenFile", "-parent", parent, "-title", title, "-filetypes", types}).str());
}

std::string TkPrompts::choose_save_file(const std::string& parent, const std::string& title,
                                        const std::string& initial_name) {
    const tk::Obj types = tk::Obj::list({tk::Obj::list({"CSV 文件", ".csv"}), tk::Obj::list({"所有文件", "*"})});
    // Tk adds the default extension to a name typed without one: "report" becomes "report.csv".
    return platform::native_path_text(tcl_.call({"tk_getSaveFile", "-parent", parent, "-title", title, "-initialfile",
                                                 initial_name, "-defaultextension", ".csv", "-filetypes", types})
                                          .str());
}

std::optional<std::string> TkPrompts::ask_text(const std::string& parent, const std::string& title,
                                               const std::string& label, const std::string& initial) {
    // Decides both where the box hangs and whether it is made modal: without a living parent it
    // goes under "." and make_modal is skipped.
    const bool has_parent = !parent.empty() && tcl_.widget_exists(parent);
    // Read before make_modal, which may move the grab; empty means that no window held one.
    const std::string previous_grab = tcl_.call({"grab", "current"}).str();
    Window box(tcl_, tcl_.child(has_parent ? parent : ".", "ask"));
    const std::string& path = box.path();
    tcl_.call({"wm", "title", path, title});
    tcl_.call({"wm", "resizable", path, 0, 0});
    tcl_.call({path, "configure", "-background", colour::dialog, "-padx", box.px(20), "-pady", box.px(15)});
    const tk::Obj body = font(13);
    const std::string text = tcl_.child(path, "l");
    tcl_.call({"label", text, "-text", label, "-font", body, "-background", colour::dialog, "-anchor", "w"});
    const std::string entry = tcl_.child(path, "e");
    tcl_.call({"entry", entry, "-width", 30, "-font", body});
    tcl_.call({entry, "insert", 0, initial});
    tcl_.call({"pack", text, "-fill", "x"});
    tcl_.call({"pack", entry, "-fill", "x", "-pady", box.px(6, 12)});
    const std::string buttons = tcl_.child(path, "b");
    tcl_.call({"frame", buttons, "-background", colour::dialog});
    tcl_.call({"pack", buttons});
    // Only ok fills this, so cancel and Escape return nullopt, while confirming an empty entry
    // returns an empty string.
    std::optional<std::string> answer;
    // The text is read before the close, which may take the entry with it. Capturing locals by
    // reference relies on wait_closed keeping this call on the stack while the box is open.
    auto ok = [&] {
        answer = tcl_.call({entry, "get"}).str();
        box.close();
    };
    const std::string ok_button = tcl_.child(buttons, "ok");
    make_button(box, ok_button, "确定", body, {colour::confirm_green, nullptr, box.px(20), box.px(4)}, ok, "ask_ok");
    const std::string cancel_button = tcl_.child(buttons, "cancel");
    make_button(box, cancel_button, "取消", body, {colour::slate_button, nullptr, box.px(20), box.px(4)}, [&] { box.close(); },
                "ask_cancel");
    tcl_.call({"pack", ok_button, cancel_button, "-side", "left", "-padx", box.px(5)});
    // Return is bound to the entry alone, so it does not confirm while a button has the focus.
    // Escape is bound to the toplevel, whose path is among the bind tags of the widgets inside, so
    // it cancels from those too.
    tcl_.call({"bind", entry, "<Return>", box.command(ok, "ask_ok")});
    tcl_.call({"bind", path, "<Escape>", box.command([&] { box.close(); }, "ask_cancel")});
    center_window(tcl_, path);
    if (has_parent) make_modal(tcl_, path, parent);
    tcl_.call({"focus", entry});
    box.wait_closed();
    // The opener was modal before: it is again.
    if (!previous_grab.empty() && tcl_.widget_exists(previous_grab)) tcl_.call({"grab", "set", previous_grab});
    return answer;
}

}  // namespace ui
