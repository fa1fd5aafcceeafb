#pragma once
// The modal prompt that offers a newer version with its change log.
#include <string>

#include "ui/interp.hpp"
#include "ui/window.hpp"

namespace update {

class UpdateDialog {
public:
    // Builds the dialog on `parent`, shows it modally and returns at once.
    UpdateDialog(tk::Interp& tcl, const std::string& parent, const std::string& current_version,
                 const std::string& latest_version, const std::string& changelog,
                 const std::string& release_date);
    UpdateDialog(const UpdateDialog&) = delete;
    UpdateDialog& operator=(const UpdateDialog&) = delete;

    // Waits until the dialog has been closed and returns the answer: true for
    // "立即更新" and Return, false for "暂不更新", Escape and the close button.
    bool answer();

    // The text of the latest-version row: the version, then " ({date})" when
    // there is a date.
    static std::string latest_version_text(const std::string& latest_version,
                                           const std::string& release_date);

    const std::string dialog;  // the toplevel

private:
    void create_widgets(const std::string& current_version, const std::string& latest_version,
                        const std::string& changelog, const std::string& release_date);
    void center_window();
    void confirm();
    void cancel();

    tk::Interp& tcl;
    const std::string parent;
    bool result = false;
    tk::Obj font_11, font_12, font_14, font_16;
    std::string changelog_text;
    std::string content;  // the frame that fills the window; holds the keyboard focus
    ui::Window window_;
    // "{width}x{height}" at the window's scale.
    std::string size_text() const;
};

}  // namespace update
