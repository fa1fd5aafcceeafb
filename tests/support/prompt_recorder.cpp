/*
 * Plays the user's part without opening a window: a call records its title, then takes the front
 * of the matching answer queue, and an empty queue means no or cancel.
 */
#include "support/prompt_recorder.hpp"

namespace testsupport {

bool PromptRecorder::show(ui::BoxKind kind, const std::string&, const std::string& title,
                          const std::string& text) {
    boxes.push_back({kind, title, text});
    // Runs before the answer is taken, so the callback can still queue one for this box. Its
    // reference points into `boxes` and holds only until another box is recorded.
    if (on_show) on_show(boxes.back());
    // Other kinds use up no answer, which stays queued for the next question.
    if (kind != ui::BoxKind::question) return false;
    if (answers.empty()) return false;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::string PromptRecorder::choose_directory(const std::string&, const std::string& title) {
    chooser_titles.push_back(title);
    if (directories.empty()) return "";
    std::string dir = directories.front();
    directories.pop_front();
    return dir;
}

std::optional<std::string> PromptRecorder::ask_text(const std::string&, const std::string& title, const std::string&,
                                                    const std::string&) {
    text_titles.push_back(title);
    // A queued nullopt cancels as well, but uses up its place.
    if (texts.empty()) return std::nullopt;
    auto text = texts.front();
    texts.pop_front();
    return text;
}

namespace {

std::string take(std::deque<std::string>& answers) {
    if (answers.empty()) return "";
    std::string answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

std::string PromptRecorder::choose_open_file(const std::string&, const std::string& title, const std::string&) {
    file_titles.push_back(title);
    return take(open_files);
}

std::string PromptRecorder::choose_save_file(const std::string&, const std::string& title, const std::string&) {
    file_titles.push_back(title);
    return take(save_files);
}

}  // namespace testsupport
