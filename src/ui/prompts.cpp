#include "ui/prompts.hpp"

#include "platform/file_names.hpp"

namespace ui {

bool TkPrompts::show(BoxKind kind, const std::string& parent, const std::string& title,
                     const std::string& text) {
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
    return tcl_.call(words).str() == "yes";
}

std::string TkPrompts::choose_directory(const std::string& parent, const std::string& title) {
    // Tk answers with "/" on every system; the file list shows the system's own separators.
    return platform::native_path_text(
        tcl_.call({"tk_chooseDirectory", "-parent", parent, "-title", title}).str());
}

}  // namespace ui
