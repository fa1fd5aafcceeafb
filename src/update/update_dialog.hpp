#pragma once
// The modal prompt that offers a newer version with its change log.
#include <string>
#include <vector>

#include "ui/interp.hpp"

namespace update {

class UpdateDialog {
public:
    // Builds the dialog on `parent`, shows it modally and returns once it has
    // been closed; `result` then holds the answer.
    UpdateDialog(tk::Interp& tcl, const std::string& parent, const std::string& current_version,
                 const std::string& latest_version, const std::string& changelog,
                 const std::string& release_date);
    ~UpdateDialog();
    UpdateDialog(const UpdateDialog&) = delete;
    UpdateDialog& operator=(const UpdateDialog&) = delete;

    void create_widgets(const std::string& current_version, const std::string& latest_version,
                        const std::string& changelog, const std::string& release_date);
    void center_window();
    void confirm();  // "立即更新" and Return
    void cancel();   // "暂不更新", Escape and the close button

    // The text of the latest-version row: the version, then " ({date})" when
    // there is a date.
    static std::string latest_version_text(const std::string& latest_version,
                                           const std::string& release_date);

    tk::Interp& tcl;
    std::string parent;
    bool result = false;
    std::string dialog;
    tk::Obj font_11, font_12, font_14, font_16;
    std::string changelog_text;
    std::string content;  // the frame that fills the window; holds the keyboard focus

private:
    std::string command(std::function<void()> fn);
    std::vector<std::string> commands_;
};

}  // namespace update
