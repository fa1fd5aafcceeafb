#pragma once
// The batch-rename dialog: rule inputs, a live preview, apply and undo.
//
// Lifetime (see ui/window.hpp): the opener holds the object. Closing the
// window (buttons, close box, apply, undo) leaves it behind, inert; the next
// dialog replaces it. Never destroy it from inside `refresh_files`.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rename/core/naming_rules.hpp"
#include "rename/services/photo_dates.hpp"
#include "rename/services/preview_session.hpp"
#include "rename/core/rename_presets.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_journal.hpp"
#include "rename/core/rename_outcome.hpp"
#include "rename/ui/rule_list_view.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"
#include "ui/row_menu.hpp"
#include "ui/window.hpp"

namespace renaming {

class RenameDialog {
public:
    // `files` are full-path texts (lossless form of platform/services/file_names.hpp);
    // `refresh_files` is called after an apply or undo has closed the dialog.
    // `renamer` renames each file, on the batch's worker thread when applying.
    RenameDialog(tk::Interp& tcl, ui::Prompts& prompts, const std::string& parent_path,
                 std::vector<std::string> files, std::function<void()> refresh_files,
                 Renamer renamer = platform::rename_no_replace);
    ~RenameDialog();
    RenameDialog(const RenameDialog&) = delete;
    RenameDialog& operator=(const RenameDialog&) = delete;

    void create_widgets();
    void setup_bindings();
    // Recomputes the preview from the inputs as they stand. Up to
    // kInlinePreviewBelow files, under rules that cannot be slow, it is in
    // place on return; else status reads and names are made on the preview
    // session's worker and the table fills in slices from the event loop
    // (see preview_pending).
    void update_preview();
    // Schedules update_preview 10 ms later; a newer key release replaces a
    // pending run, so only the last one of a burst recomputes.
    void safe_update_preview();
    void center_window();
    void select_default_text();
    void select_extension();
    // Where applied batches are recorded for undoing later; none: not recorded.
    void set_journal(std::shared_ptr<RenameJournal> journal) { journal_ = std::move(journal); }
    void confirm_rename();
    void apply_rename();
    void undo_rename();
    void close();
    // "导出预览…": the complete preview as CSV, into a file the user names.
    void export_preview();

    // The inputs as they stand now.
    RenameRules rules_snapshot();
    bool is_open() const;
    // Whether a batch is being applied (the dialog then takes no new work).
    bool applying() const { return applying_; }
    // Whether the table is yet to show the complete preview of the latest
    // inputs: a key's run is scheduled, or its rows are being made or filled.
    bool preview_pending() const { return previewed_ != preview_requests_; }
    // Whether a timer of the dialog has yet to run: its placement after
    // opening, or a key's preview.
    bool settling() const { return window_.timers_pending(); }
    // New names of the rows of the latest complete preview, in row order:
    // what applying renames to.
    const std::vector<std::string>& preview_names() const { return preview_names_; }
    // What applying would do to each row of the complete preview, as last
    // predicted; empty until the prediction is in (it may come after the
    // rows) or when rows are missing.
    const std::vector<RenameOutcome>& outcomes() const { return outcomes_; }
    // The listed files where they are now (full-path texts, list order):
    // applying and undoing move them.
    const std::vector<std::string>& files() const { return files_; }
    // The listed files were moved by other means: where they are now, in list
    // order. Undo then gives them their first names back.
    void files_moved(std::vector<std::string> paths);

    // How "打开" and "打开所在文件夹" of the rows' menu reach the desktop.
    void set_file_opener(ui::FileOpener opener) { opener_ = std::move(opener); }
    // Starts editing row `row`'s new name in place (double click or F2 on it);
    // nothing while the preview is pending or a batch runs.
    void edit_name(std::size_t row);
    // Whether a new name is being edited in place.
    bool editing_name() const { return editing_row_.has_value(); }
    // The names typed into the preview, by the file's full path: they stand
    // whatever the rules give, until "恢复规则名称".
    const std::map<std::string, std::string, std::less<>>& hand_names() const { return hand_names_; }
    // Whether row k of the complete preview shows a name typed for it.
    bool hand_row(std::size_t k) const { return k < hand_rows_.size() && hand_rows_[k]; }
    // "恢复规则名称": the rows' files take the rules' names again.
    void restore_rule_names(const std::vector<std::string>& items);
    // The preview rows' context menu.
    ui::RowMenu& row_menu() { return *row_menu_; }

    // Shows or hides the rule list as "[高级规则]" says, sizing the dialog to it.
    void show_advanced();
    // The rule list and its editor, shown with "[高级规则]".
    RuleListView& rule_list() { return *rule_list_; }
    // The inputs as a preset keeps them, and back: the base rules' texts
    // and checks, the batch options and the rule list.
    RenamePreset preset(std::string name);
    void set_preset(const RenamePreset& preset);
    // Where presets are kept, read at once (the opener passes the user's;
    // none: presets last as long as the dialog).
    void set_presets_file(platform::Path file);
    // "保存预设…", "删除预设" and choosing one in "预设:".
    void save_preset();
    void delete_preset();
    void choose_preset();
    const std::vector<RenamePreset>& presets() const { return presets_; }

    struct CheckButton {
        std::string button;
        std::string variable;  // the Tcl variable it sets, 0 or 1
    };
    // Widget paths, for looking at the dialog from outside (tests).
    struct Widgets {
        std::string filename_entry, extension_entry, find_entry, replace_entry, range_entry;
        std::string start_entry, step_entry, digits_entry;
        CheckButton extension, date, time;  // the left column
        CheckButton case_sensitive, fullname, counter;
        CheckButton advanced;    // "[高级规则]": shows the column at the right
        std::string advanced_panel;  // that column: the rule list, its editor, the batch options
        CheckButton as_previewed;
        std::string counter_order_box;
        // "冲突编号格式:" and its "位数:" and "起始:".
        std::string conflict_style_box, conflict_digits_entry, conflict_start_entry;
        std::string preset_box, save_preset_button, delete_preset_button;
        std::string preview_tree;
        std::string outcome_line;  // under the table: what applying would do
        std::string export_button;  // "导出预览…", at the end of that line
        std::string row_tip;       // the label of the rows' tooltip
        std::string name_editor;   // the entry over a new name being edited
        std::string confirm_button, apply_button, undo_button, cancel_button;
        // Shown in place of the buttons while a long batch runs.
        std::string progress_row, progress_bar, progress_label, stop_button;
    };
    const Widgets& widgets() const { return w_; }

    const std::string dialog;  // the toplevel
    // Its size at 96 dpi, without the rule list.
    static constexpr int kDialogWidth = 900;
    static constexpr int kDialogHeight = 850;
    // A batch that outlasts this shows its progress; shorter ones never flash it.
    static constexpr std::chrono::milliseconds kProgressDelay{500};

    // How long one turn of filling the table may go on; at least one batch
    // of rows goes each turn (tests set 0 to stop between any two).
    void set_fill_turn(std::chrono::milliseconds turn) { fill_turn_ = turn; }

    // Fewer files than this are previewed at once on the GUI thread, unless
    // the rules may be slow: a few milliseconds, and the dialog opens with its
    // preview in place.
    static constexpr std::size_t kInlinePreviewBelow = PreviewSession::kInlineBelow;

    // What computes the preview (tests look at its worker through it).
    PreviewSession& preview_session() { return *preview_; }

private:
    struct Batch;
    // Starts recomputation number `request` from the inputs as they stand.
    void recompute(unsigned long request);
    // Makes sure fill_step runs at the next idle moment.
    void schedule_fill();
    // One bounded piece of filling the table; all of it when `all`.
    void fill_step(bool all = false);
    void start_chunk(std::unique_ptr<PreviewChunk> chunk);
    void write_rows(std::size_t count);
    bool trim_rows(std::size_t limit);
    void fill_failed(const std::exception& e);
    void preview_complete();
    // The session has news of the latest request: rows, marks, progress or a failure.
    void preview_news();
    // "正在计算预览… {done}/{total}" under the table, once a recomputation
    // has taken a while (or at once).
    void show_preview_progress(bool at_once);
    // Keeps that line up to date while the session's worker makes the rows.
    void tick_preview_progress();
    void show_preview_failure(const std::string& why);
    void set_preview_line(const std::string& text, const char* colour);
    // Applying waits for the complete preview, showing how far it has come;
    // false when "停止" ended the wait or the dialog is gone.
    bool await_preview();
    // Exporting waits for that and then for its prediction; false as above.
    bool await_outcomes();
    // Marks the rows with the prediction for the complete preview, once both are in.
    void show_outcomes();
    void clear_outcomes();
    void files_changed(std::vector<std::string> paths);
    // Ends editing a new name in place: Return keeps the text, Escape or
    // focus gone elsewhere drop it.
    void finish_edit(bool keep);
    // Keeps the editor over its cell as the table scrolls; one scrolled out
    // of view ends, dropped.
    void follow_editor();
    void set_hand_name(std::size_t row, const std::string& path, const std::string& typed);
    // The file of an item "r<k>" of the complete preview, when there is one.
    std::optional<std::size_t> file_of_item(const std::string& item) const;
    // Runs the renames off the GUI thread while the windows stay drawn;
    // returns when the batch is over, with `files` brought up to date.
    // Nothing when the journal cannot be written and the user would rather not go on.
    std::optional<ApplyResult> run_batch(const std::vector<std::string>& new_names);
    bool begin_journal(Batch& batch);
    static void run_worker(Batch& batch, tk::Interp& interp);
    void show_progress(std::size_t done, std::size_t total);
    void stop_batch();
    void hide_progress();

    std::string make_command(std::function<void()> fn, const std::string& hint);
    std::string entry_text(const std::string& entry);
    bool flag(const std::string& var);
    std::string label(const std::string& parent, const std::string& text);
    std::string entry(const std::string& parent, int width);
    std::string check(const std::string& parent, const std::string& text, CheckButton& field, const std::string& hint);
    std::string combobox(const std::string& parent, const std::vector<const char*>& values, int width);
    std::string frame(const std::string& parent, const char* hint);
    std::string group(const std::string& parent, const char* text);
    void create_templates_row(const std::string& column);
    void create_options_row(const std::string& column);
    void create_find_lines(const std::string& right);
    void create_button_bar(const std::string& main);
    void create_preview(const std::string& column);
    void create_advanced_panel(const std::string& body);
    void create_batch_options(const std::string& panel);
    void show_rules_error(const std::string& text);
    // The list rule's "打开文件…": the chosen file's decoded text; nothing
    // when cancelled or when it cannot be read (told in a box).
    std::optional<std::string> read_list_file();
    // A size of the layout (96-dpi pixels) at the window's scale (ui::Window::px).
    int px(int size) const;
    std::string dialog_size();
    void rules_changed(RuleListView::Change how);
    void load_presets_file();
    void fill_preset_box(const std::string& selected);
    // Changes the presets on disk now (or the dialog's own, without a file)
    // and keeps the result; false (told) when it cannot be written.
    bool store_presets(const std::function<void(std::vector<RenamePreset>&)>& change);

    tk::Interp& tcl;
    ui::Prompts& prompts;
    const std::string parent;
    std::vector<std::string> files_;
    std::function<void()> refresh_files_;
    std::vector<std::string> original_names;
    std::string common_prefix;
    std::string common_ext;
    tk::Obj font_13, font_14, font_bold_14;
    Widgets w_;

    Renamer renamer_;
    std::string update_cmd_;
    unsigned long preview_requests_ = 0;  // the latest request's number: earlier ones do nothing
    unsigned long previewed_ = 0;         // the request whose preview the table shows complete
    std::vector<std::string> preview_names_;
    std::vector<RenameOutcome> outcomes_;
    // The files as a worker reads them; made again after they move.
    std::shared_ptr<const std::vector<std::string>> shared_files_;
    std::unique_ptr<PreviewSession> preview_;
    std::chrono::steady_clock::time_point preview_started_;  // of `filling_`
    std::string failure_;  // why the rows of `filling_` fell short
    bool outcomes_told_ = false;  // the complete preview's prediction, or why there is none, has come
    std::string preview_tick_cmd_, preview_tick_;  // the progress line's timer, while one is due
    // Filling the table (GUI thread): row k of the table is item "r<k>".
    unsigned long filling_ = 0;  // the request being shown; 0: none
    std::unique_ptr<PreviewChunk> chunk_;  // rows being written, from row chunk_pos_ on
    std::size_t chunk_pos_ = 0;
    std::vector<tk::Obj> chunk_dates_, chunk_locations_;
    bool rows_written_ = false;  // all rows of `filling_` are in; what is left over goes
    std::size_t rows_done_ = 0;  // rows of `filling_` in the table, at the top
    std::size_t table_rows_ = 0;
    std::vector<std::string> filling_names_;
    std::vector<bool> filling_taken_missing_, taken_missing_;  // rows whose photo date fell back
    std::vector<core::NameFault> filling_faults_, row_faults_;  // rows whose name the rules could not make
    // Rows showing a typed name, the rules' names of those rows, and each
    // row's file (its index in files_).
    std::vector<bool> filling_hand_, hand_rows_;
    std::map<std::size_t, std::string> filling_rule_names_, rule_names_;
    std::vector<std::uint32_t> filling_row_files_, row_files_;
    bool hand_tagged_ = false;  // some row of the table has the hand tag
    std::map<std::string, std::string, std::less<>> hand_names_;
    // The row whose new name is being edited, and its file then.
    std::optional<std::size_t> editing_row_;
    std::string editing_path_;
    std::optional<std::size_t> edit_next_;  // Tab's next row, edited once its preview is complete
    ui::FileOpener opener_ = ui::desktop_opener();
    std::unique_ptr<ui::RowMenu> row_menu_;
    // Each file's identity as the preview read it, for applying to check against.
    std::vector<std::optional<platform::FileIdentity>> filling_identities_, preview_identities_;
    bool fill_scheduled_ = false;
    // Filling the table takes turns of the event loop of about this long, so
    // a key waits little; each turn costs a redraw of the whole table, so not
    // shorter.
    std::chrono::milliseconds fill_turn_{20};
    bool awaiting_preview_ = false;  // applying waits for the preview to complete
    bool preview_wait_stopped_ = false;  // "停止" ended that wait
    std::string buttons_;
    bool applying_ = false;
    bool rules_invalid_ = false;  // the rule list cannot be used (its editor says why): nothing is applied
    std::shared_ptr<RenameJournal> journal_;
    bool journal_lost_ = false;  // the last batch could not be fully recorded
    bool as_previewed_ = false;  // of the rules behind the latest preview
    ConflictFormat conflict_;    // the same
    // Photo dates read for this dialog's previews: typing never reads a photo again.
    std::shared_ptr<PhotoDateCache> photo_dates_;
    bool advanced_shown_ = false;
    std::unique_ptr<RuleListView> rule_list_;
    std::optional<platform::Path> presets_file_;
    std::vector<RenamePreset> presets_;
    std::shared_ptr<Batch> batch_;  // the batch being applied, while one is
    ui::Window window_;             // last: the window goes first
};

}  // namespace renaming
