#pragma once
// The standard dialogs (message boxes, directory chooser) behind one small
// interface, so tests can answer them without a person.
#include <optional>
#include <string>

#include "ui/interp.hpp"

namespace ui {

enum class BoxKind { information, warning, error, question };

class Prompts {
public:
    virtual ~Prompts() = default;
    // Shows a box owned by `parent`; returns true only for "yes" of a question.
    virtual bool show(BoxKind kind, const std::string& parent, const std::string& title,
                      const std::string& text) = 0;
    // The chosen folder, or "" when the user cancelled.
    virtual std::string choose_directory(const std::string& parent, const std::string& title) = 0;
    // A line of text asked in a small modal box under `label`, `initial` in
    // its entry; nothing when cancelled.
    virtual std::optional<std::string> ask_text(const std::string& parent, const std::string& title,
                                                const std::string& label, const std::string& initial = {}) {
        (void)parent, (void)title, (void)label, (void)initial;
        return std::nullopt;
    }

    // A file to read, or to write (the chooser asks before one is replaced);
    // "" when the user cancelled. `patterns` are the extensions the chooser
    // offers first, beside all files: ".txt .csv".
    virtual std::string choose_open_file(const std::string& parent, const std::string& title,
                                         const std::string& patterns) {
        (void)parent, (void)title, (void)patterns;
        return {};
    }
    virtual std::string choose_save_file(const std::string& parent, const std::string& title,
                                         const std::string& initial_name) {
        (void)parent, (void)title, (void)initial_name;
        return {};
    }

    void info(const std::string& parent, const std::string& title, const std::string& text) {
        show(BoxKind::information, parent, title, text);
    }
    void warning(const std::string& parent, const std::string& title, const std::string& text) {
        show(BoxKind::warning, parent, title, text);
    }
    void error(const std::string& parent, const std::string& title, const std::string& text) {
        show(BoxKind::error, parent, title, text);
    }
    bool ask_yes_no(const std::string& parent, const std::string& title, const std::string& text) {
        return show(BoxKind::question, parent, title, text);
    }
};

// The toolkit's own tk_messageBox, tk_chooseDirectory, tk_getOpenFile and tk_getSaveFile.
class TkPrompts : public Prompts {
public:
    explicit TkPrompts(tk::Interp& tcl) : tcl_(tcl) {}
    bool show(BoxKind kind, const std::string& parent, const std::string& title,
              const std::string& text) override;
    std::string choose_directory(const std::string& parent, const std::string& title) override;
    std::optional<std::string> ask_text(const std::string& parent, const std::string& title, const std::string& label,
                                        const std::string& initial = {}) override;
    std::string choose_open_file(const std::string& parent, const std::string& title,
                                 const std::string& patterns) override;
    std::string choose_save_file(const std::string& parent, const std::string& title,
                                 const std::string& initial_name) override;

private:
    tk::Interp& tcl_;
};

}  // namespace ui
