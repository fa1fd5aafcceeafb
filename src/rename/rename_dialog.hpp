#pragma once
// The batch-rename dialog: rule inputs, a live preview, apply and undo.
//
// Lifetime (see ui/window.hpp): the opener holds the object. Closing the
// window (buttons, close box, apply, undo) leaves it behind, inert; the next
// dialog replaces it. Never destroy it from inside `refresh_files`.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rename/naming_rules.hpp"
#include "rename/rename_engine.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"
#include "ui/window.hpp"

namespace renaming {

class RenameDialog {
public:
    // `files` are full-path texts (lossless form of platform/file_names.hpp);
    // `refresh_files` is called after an apply or undo has closed the dialog.
    RenameDialog(tk::Interp& tcl, ui::Prompts& prompts, const std::string& parent_path,
                 std::vector<std::string> files, std::function<void()> refresh_files);
    ~RenameDialog();
    RenameDialog(const RenameDialog&) = delete;
    RenameDialog& operator=(const RenameDialog&) = delete;

    void create_widgets();
    void setup_bindings();
    void update_preview();
    // Schedules update_preview 10 ms later; a newer key release replaces a
    // pending run, so only the last one of a burst recomputes.
    void safe_update_preview();
    void center_window();
    void select_default_text();
    void select_extension();
    void confirm_rename();
    void apply_rename();
    void undo_rename();
    void close();

    // The inputs as they stand now.
    RenameRules rules_snapshot();
    bool is_open() const;
    // Whether a batch is being applied (the dialog then takes no new work).
    bool applying() const { return applying_; }
    // Whether the last key's preview has yet to run.
    bool preview_pending() const { return previewed_ != preview_requests_; }
    // Whether a timer of the dialog has yet to run: its placement after
    // opening, or a key's preview.
    bool settling() const { return window_.timers_pending(); }
    // New names of the preview rows, in row order: what applying renames to.
    const std::vector<std::string>& preview_names() const { return preview_names_; }

    tk::Interp& tcl;
    ui::Prompts& prompts;
    std::string parent;
    std::vector<std::string> files;
    std::function<void()> refresh_files;
    std::string dialog;
    std::vector<std::string> original_names;
    std::string common_prefix;
    std::string common_ext;
    tk::Obj font_13, font_14, font_bold_14;

    // Widget paths.
    std::string filename_entry, extension_entry, find_entry, replace_entry, range_entry;
    std::string start_entry, step_entry, digits_entry;
    std::string preview_tree;
    std::string confirm_button, apply_button, undo_button, cancel_button;
    // Shown in place of the buttons while a long batch runs.
    std::string progress_row, progress_bar, progress_label, stop_button;
    // Tcl variable names of the check buttons.
    std::map<std::string, std::string> option_vars;  // "ext_var", "date_var", "time_var"
    std::string case_var, fullname_var, counter_var;
    // Check-button paths under the same keys ("ext_var" ... "counter_var").
    std::map<std::string, std::string> check_buttons;

private:
    struct Batch;
    // Runs the renames off the GUI thread while the windows stay drawn;
    // returns when the batch is over, with `files` brought up to date.
    ApplyResult run_batch(const std::vector<std::string>& new_names);
    void show_progress(std::size_t done, std::size_t total);
    void hide_progress();

    std::string make_command(std::function<void()> fn, const std::string& hint);
    std::string entry_text(const std::string& entry);
    bool flag(const std::string& var);
    std::string label(const std::string& parent, const std::string& text);
    std::string entry(const std::string& parent, int width);
    std::string check(const std::string& parent, const std::string& text, const std::string& key,
                      const std::string& var);

    std::string update_cmd_;
    unsigned long preview_requests_ = 0;  // the latest key's number: earlier ones do nothing
    unsigned long previewed_ = 0;         // the number of the key whose preview ran last
    std::vector<std::string> preview_names_;
    std::string buttons_;
    bool applying_ = false;
    std::shared_ptr<Batch> batch_;  // the batch being applied, while one is
    ui::Window window_;             // last: the window goes first
};

}  // namespace renaming
