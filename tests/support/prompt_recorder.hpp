#pragma once
// Answers message boxes and the directory chooser as a test tells it to,
// and records what was shown.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/prompts.hpp"

namespace testsupport {

struct ShownBox {
    ui::BoxKind kind;
    std::string title;
    std::string text;
};

class PromptRecorder : public ui::Prompts {
public:
    bool show(ui::BoxKind kind, const std::string& parent, const std::string& title,
              const std::string& text) override;
    std::string choose_directory(const std::string& parent, const std::string& title) override;
    std::optional<std::string> ask_text(const std::string& parent, const std::string& title, const std::string& label,
                                        const std::string& initial = {}) override;

    std::string choose_open_file(const std::string& parent, const std::string& title,
                                 const std::string& patterns) override;
    std::string choose_save_file(const std::string& parent, const std::string& title,
                                 const std::string& initial_name) override;

    std::vector<ShownBox> boxes;
    std::vector<std::string> chooser_titles;
    std::deque<bool> answers;             // for questions; "no" when empty
    std::deque<std::string> directories;  // for the chooser; "" (cancel) when empty
    std::vector<std::string> text_titles;
    std::deque<std::optional<std::string>> texts;  // for ask_text; cancel when empty
    std::vector<std::string> file_titles;  // of both file choosers, in turn
    std::deque<std::string> open_files, save_files;  // their answers; "" (cancel) when empty
    std::function<void(const ShownBox&)> on_show;  // runs while the box is "open"
};

}  // namespace testsupport
