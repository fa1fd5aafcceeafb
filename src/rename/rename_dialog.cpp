/*
 * Runs the batch-rename dialog: Tk widgets hold the rules, a table previews the new names, and a
 * worker thread renames the files. An edit raises preview_requests_; recompute turns the widgets
 * into RenameRules for the PreviewSession, whose chunks fill_step writes to the table in short
 * idle turns until preview_complete publishes names and identities under that request number.
 * Applying first waits for the preview of the current inputs, then run_batch gives the worker
 * copies of paths and names in a shared Batch. Widgets belong to the GUI thread; the batch worker
 * reports through atomics and interp->post. Presets read and write the same widgets through
 * visit_inputs.
 */
#include "rename/rename_dialog.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <cstdlib>
#include <set>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "rename/apply_summary.hpp"
#include "rename/candidate_search.hpp"
#include "rename/photo_dates.hpp"
#include "rename/panel_texts.hpp"
#include "rename/preset_file.hpp"
#include "rename/preview_files.hpp"
#include "rename/preview_rows.hpp"
#include "rename/journal_texts.hpp"
#include "rename/rename_engine.hpp"
#include "rename/rename_prediction.hpp"
#include "ui/row_tips.hpp"
#include "ui/table.hpp"
#include "ui/window_style.hpp"

namespace renaming {

namespace {

namespace colour = ui::colour;

constexpr int kWidth = 900;
// The height without the advanced panel; dialog_height() adds the panel's requested height and
// kPanelGap while the panel is shown.
constexpr int kHeight = 850;
// Between the input rows and the advanced panel.
constexpr int kPanelGap = 10;
// A batch that outlasts this shows its progress; shorter ones never flash it.
constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr int kProgressTickMs = 50;

// Rows written, or removed, per Tcl call, the time looked at between two.
constexpr std::size_t kFillBatch = 512;
constexpr std::size_t kTrimBatch = 4096;
// A recomputation that outlasts this says how far it has come under the table.
constexpr auto kPreviewProgressDelay = std::chrono::milliseconds(150);
// Ticks come 50 ms apart, so with the 150 ms delay above the progress line first appears at about
// the third tick.
constexpr int kPreviewTickMs = 50;
// Shared between show_preview_failure, which writes it, and show_outcomes, which compares the line
// with prefix plus reason to see whether a failure is already on display.
constexpr const char* kPreviewErrorPrefix = "更新预览时出错: ";

// Table items are named after their row, so row 12 is "r12". write_rows, trim_rows and
// show_outcomes build the name, and the row tips turn it back into a number, so the scheme has to
// stay the same in all of them.
std::string row_id(std::size_t row) { return "r" + std::to_string(row); }

// Treeview tags of rows that applying will not rename as shown.
constexpr const char* kNumberedTag = "numbered";
constexpr const char* kFailsTag = "fails";
constexpr const char* kTakenMissingTip = "无拍摄时间，使用修改时间";

// One entry of a fixed combobox. The key is what preset files hold, so changing one makes saved
// presets fall back to the default, while the text can be reworded freely. The first entry of a
// table is its default: the box starts with it, and lookups that find nothing return it.
template <typename T>
struct Choice {
    const char* text;  // as the combobox shows it
    const char* key;   // as a preset keeps it
    T value;
};
constexpr Choice<LetterCase> kStemCases[] = {{"不变", "keep", LetterCase::keep},
                                             {"全部小写", "lower", LetterCase::lower},
                                             {"全部大写", "upper", LetterCase::upper},
                                             {"首字母大写", "capitalized", LetterCase::capitalized}};
// There is no "capitalized" here, so a preset that asks for it as extension_case gets the first
// entry, 不变.
constexpr Choice<LetterCase> kExtensionCases[] = {{"不变", "keep", LetterCase::keep},
                                                  {"全部小写", "lower", LetterCase::lower},
                                                  {"全部大写", "upper", LetterCase::upper}};
constexpr Choice<DateSource> kDateSources[] = {{"修改时间", "modified", DateSource::modified},
                                               {"拍摄时间", "taken", DateSource::taken},
                                               {"当前时间", "now", DateSource::now}};
constexpr Choice<DatePosition> kDatePositions[] = {{"前缀", "prefix", DatePosition::prefix},
                                                   {"后缀", "suffix", DatePosition::suffix}};
constexpr Choice<CounterOrder> kCounterOrders[] = {{"列表顺序", "list", CounterOrder::list},
                                                   {"自然顺序", "natural", CounterOrder::natural},
                                                   {"修改时间", "modified", CounterOrder::modified},
                                                   {"拍摄时间", "taken", CounterOrder::taken}};
// Plain strings without keys: the format box is editable, so a preset stores its text as it stands
// rather than a choice from a table.
const std::vector<const char*> kDateFormats{"YYYYMMDD", "YYYY-MM-DD", "YYYYMMDD_HHMMSS", "YYYY-MM-DD_HH-MM-SS"};

// The value a combobox's text stands for; the first one for any other text.
template <typename T, std::size_t N>
T choice_value(const Choice<T> (&choices)[N], const std::string& text) {
    for (const auto& c : choices)
        if (text == c.text) return c.value;
    return choices[0].value;
}
template <typename T, std::size_t N>
std::vector<const char*> choice_texts(const Choice<T> (&choices)[N]) {
    std::vector<const char*> out;
    for (const auto& c : choices) out.push_back(c.text);
    return out;
}
// From the text on screen to the preset key: "拍摄时间" in kDateSources gives "taken", and a text the
// table does not hold gives the first key, "modified".
template <typename T, std::size_t N>
std::string choice_key(const Choice<T> (&choices)[N], const std::string& text) {
    for (const auto& c : choices)
        if (text == c.text) return c.key;
    return choices[0].key;
}
// The way back, from a preset's key to the text to show. A key the table does not know, as from an
// edited preset file, shows the first entry instead of an empty box.
template <typename T, std::size_t N>
const char* choice_text(const Choice<T> (&choices)[N], const std::string& key) {
    for (const auto& c : choices)
        if (key == c.key) return c.text;
    return choices[0].text;
}

}  // namespace

// What the GUI thread and the worker share for one batch.
struct RenameDialog::Batch {
    // The paths apply_renames works on. They belong to the worker until it is joined; then Finish
    // moves them into the dialog as its new files_.
    std::vector<std::string> files;
    std::vector<std::string> old_files;  // as the batch began
    // The GUI thread reads its size for the progress total while the worker runs, so nothing may
    // resize it during the batch.
    std::vector<std::string> new_names;
    // Either one per file or empty, as run_batch fills it; the worker moves it into its
    // ApplyControl, so it is not to be read afterwards.
    std::vector<std::optional<platform::FileIdentity>> identities;
    Renamer renamer;
    bool as_previewed = false;
    std::unique_ptr<JournalWriter> journal;  // written by the worker only, until it ends
    // How many files are done, for display only. Nothing else is read on the strength of it, which
    // is why relaxed order is enough.
    std::atomic<std::size_t> done{0};
    // Set by the stop button on the GUI thread, or by the worker itself when the journal can no
    // longer be written.
    std::atomic<bool> stop{false};
    // Set after result, error and files have their final values, so a GUI thread that sees true
    // may end its wait.
    std::atomic<bool> finished{false};
    std::atomic<bool> journal_lost{false};
    ApplyResult result;
    // What the worker caught, empty if nothing; run_batch throws it again on the GUI thread.
    std::exception_ptr error;
};

// The order of the body matters: the common parts are found before create_widgets puts them in the
// entries, setup_bindings needs the widget paths that create_widgets stores, and the first
// update_preview needs both the widgets and preview_.
RenameDialog::RenameDialog(tk::Interp& tcl_, ui::Prompts& prompts_, const std::string& parent_path,
                           std::vector<std::string> files, std::function<void()> refresh_files,
                           Renamer renamer)
    : dialog(tcl_.child(parent_path, "rename")),
      tcl(tcl_),
      prompts(prompts_),
      parent(parent_path),
      files_(std::move(files)),
      refresh_files_(std::move(refresh_files)),
      renamer_(std::move(renamer)),
      photo_dates_(std::make_shared<PhotoDateCache>()),
      window_(tcl_, dialog) {
    // The posting callback captures the interpreter and not the dialog, so posting itself touches
    // no member. preview_news works on widgets and therefore has to run on the GUI thread.
    preview_ = std::make_unique<PreviewSession>([interp = &tcl_](std::function<void()> fn) { interp->post(std::move(fn)); },
                                                [this] { preview_news(); }, photo_dates_);
    // A closed dialog wants no more rows: its worker stops at its next name.
    window_.on_close([this] {
        // The destructor empties preview_ before the members go, so a close that comes that late
        // finds null here.
        if (preview_) preview_->cancel();
    });
    tcl.call({"wm", "title", dialog, "批量重命名"});
    ui::apply_window_icon(tcl, dialog);
    tcl.call({"wm", "geometry", dialog, std::to_string(kWidth) + "x" + std::to_string(kHeight)});
    tcl.call({"wm", "resizable", dialog, 0, 0});
    tcl.call({dialog, "configure", "-background", colour::dialog});

    font_13 = ui::font(13);
    font_14 = ui::font(14);
    font_bold_14 = ui::font(14, "bold");

    // File names as the dialog opened, in the order of files_. undo_rename pairs them with files_
    // by index, so neither list may be reordered alone.
    original_names.reserve(files_.size());
    for (const auto& f : files_) original_names.push_back(platform::file_name_text(platform::text_to_path(f)));
    auto parts = get_common_parts(original_names);
    common_prefix = std::move(parts.common_prefix);
    common_ext = std::move(parts.common_ext);

    create_widgets();
    setup_bindings();
    update_preview();

    // Placement and modality wait until the window manager has shown the dialog.
    window_.after(100, [this] { center_window(); });
    window_.after(150, [this] { select_default_text(); });
}

RenameDialog::~RenameDialog() {
    // First, while the rest stands: its news never reaches a dialog half gone.
    preview_.reset();
}

std::string RenameDialog::make_command(std::function<void()> fn, const std::string& hint) {
    return window_.command(std::move(fn), hint);
}

bool RenameDialog::is_open() const { return window_.is_open(); }

// Takes new paths for the listed files, in the list's own order, since rows, identities and
// original_names are matched by index. A different count throws before anything has changed. The
// table is not recomputed here.
void RenameDialog::files_moved(std::vector<std::string> paths) {
    if (paths.size() != files_.size()) throw std::invalid_argument("files_moved: one path per listed file");
    files_changed(std::move(paths));
}

// Dropping shared_files_ makes the next recompute copy the new list. A preview still at work keeps
// the old one through its own shared pointer, so the list is not changed beneath it.
void RenameDialog::files_changed(std::vector<std::string> paths) {
    files_ = std::move(paths);
    shared_files_.reset();
}

std::string RenameDialog::label(const std::string& parent_frame, const std::string& text) {
    std::string path = tcl.child(parent_frame, "l");
    tcl.call({"label", path, "-text", text, "-font", font_13, "-background", colour::dialog});
    return path;
}

std::string RenameDialog::entry(const std::string& parent_frame, int width) {
    std::string path = tcl.child(parent_frame, "e");
    tcl.call({"entry", path, "-width", width, "-font", font_13});
    return path;
}

// Makes a checkbutton and fills `field` with its widget path and the name of its Tcl variable;
// flag() later reads the state through that variable, not through the widget.
std::string RenameDialog::check(const std::string& parent_frame, const std::string& text, CheckButton& field,
                                const std::string& hint) {
    field.variable = window_.variable(hint, 0);
    const std::string& var = field.variable;
    std::string path = tcl.child(parent_frame, "c");
    // Toggling recomputes at once.
    tcl.call({"checkbutton", path, "-text", text, "-variable", var, "-command", update_cmd_, "-font", font_13,
              "-background", colour::dialog, "-activebackground", colour::dialog, "-highlightbackground",
              colour::dialog});
    field.button = path;
    return path;
}

// Creates the widgets and stores their paths in w_, partly by way of create_advanced_panel. It has
// to run before setup_bindings binds them and before rules_snapshot reads them.
void RenameDialog::create_widgets() {
    auto frame = [&](const std::string& parent_frame, const char* hint) {
        std::string path = tcl.child(parent_frame, hint);
        tcl.call({"frame", path, "-background", colour::dialog});
        return path;
    };
    auto pack = [&](std::initializer_list<tk::Obj> words) {
        std::vector<tk::Obj> w{"pack"};
        w.insert(w.end(), words);
        tcl.call(w);
    };
    auto group = [&](const std::string& parent_frame, const char* text) {
        std::string path = tcl.child(parent_frame, "g");
        tcl.call({"labelframe", path, "-text", text, "-font", font_bold_14, "-foreground", colour::text_dark,
                  "-background", colour::dialog, "-padx", 15, "-pady", 15});
        return path;
    };

    // Made before the first check(), which gives this command to the button it creates.
    update_cmd_ = make_command([this] { update_preview(); }, "rename_preview");

    const std::string main = frame(dialog, "main");
    pack({main, "-fill", "both", "-expand", 1, "-padx", 15, "-pady", 15});

    // Row 1: the two templates.
    const std::string row1 = frame(main, "row");
    pack({row1, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, 15})});
    pack({label(row1, "文件名(N):"), "-side", "left", "-padx", tk::Obj::list({0, 10})});
    w_.filename_entry = entry(row1, 30);
    pack({w_.filename_entry, "-side", "left", "-padx", tk::Obj::list({0, 30})});
    pack({label(row1, "扩展名(E):"), "-side", "left", "-padx", tk::Obj::list({0, 10})});
    w_.extension_entry = entry(row1, 15);
    pack({w_.extension_entry, "-side", "left"});
    // The entry shows the stem readably; rules_snapshot maps it back to its bytes.
    tcl.call({w_.filename_entry, "insert", 0, platform::display_text(common_prefix)});
    tcl.call({w_.extension_entry, "insert", 0, common_ext});

    // Row 2: options at the left, find/replace and counter at the right.
    const std::string row2 = frame(main, "row");
    pack({row2, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, 15})});
    const std::string left = frame(row2, "left");
    pack({left, "-side", "left", "-anchor", "n", "-padx", tk::Obj::list({0, 30})});
    pack({check(left, "[扩展名]", w_.extension, "rename_ext"), "-anchor", "w", "-pady", 8});
    pack({check(left, "[日期]", w_.date, "rename_date"), "-anchor", "w", "-pady", 8});
    pack({check(left, "[时间]", w_.time, "rename_time"), "-anchor", "w", "-pady", 8});
    pack({check(left, "[高级规则]", w_.advanced, "rename_advanced"), "-anchor", "w", "-pady", 8});
    // Replaces the plain update command that check() set, since this button also shows or hides
    // the panel. The rules themselves follow the variable and not the panel's visibility.
    tcl.call({w_.advanced.button, "configure", "-command", make_command([this] {
                  show_advanced();
                  update_preview();
              }, "rename_advanced")});

    const std::string right = frame(row2, "right");
    pack({right, "-side", "left", "-fill", "both", "-expand", 1});
    const std::string find_group = group(right, "查找并替换(H)");
    pack({find_group, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, 15})});
    pack({label(find_group, "查找(E):"), "-side", "left"});
    w_.find_entry = entry(find_group, 20);
    pack({w_.find_entry, "-side", "left", "-padx", tk::Obj::list({0, 30})});
    pack({label(find_group, "替换为(W):"), "-side", "left"});
    w_.replace_entry = entry(find_group, 20);
    pack({w_.replace_entry, "-side", "left"});
    // Packed below the find line only while it has something to say.
    w_.find_error = tcl.child(right, "error");
    tcl.call({"label", w_.find_error, "-text", "", "-font", font_13, "-foreground", colour::error_text, "-background",
              colour::dialog, "-anchor", "w", "-justify", "left", "-wraplength", 600});
    // Kept because show_rules_error packs the red line directly after this group, long after this
    // method has returned.
    find_group_ = find_group;

    const std::string line2 = frame(right, "line");
    pack({line2, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, 25})});
    pack({label(line2, "[N###] 范围(A):"), "-side", "left"});
    w_.range_entry = entry(line2, 20);
    pack({w_.range_entry, "-side", "left", "-padx", tk::Obj::list({0, 20})});
    pack({check(line2, "[大小写(P)]", w_.case_sensitive, "rename_case"), "-side", "left", "-padx", tk::Obj::list({0, 10})});
    pack({check(line2, "[全名替换]", w_.fullname, "rename_fullname"), "-side", "left"});

    const std::string line3 = frame(right, "line");
    pack({line3, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({10, 0})});
    pack({check(line3, "[C] 计数器(C)", w_.counter, "rename_counter"), "-side", "left"});
    auto number = [&](const char* text, int gap, std::string& field) {
        pack({label(line3, text), "-side", "left", "-padx", tk::Obj::list({gap, 0})});
        field = entry(line3, 10);
        pack({field, "-side", "left", "-padx", tk::Obj::list({5, 0})});
        tcl.call({field, "insert", 0, "1"});
    };
    number("起始:", 20, w_.start_entry);
    number("步长:", 20, w_.step_entry);
    number("位数:", 10, w_.digits_entry);

    // Row 4 is packed before row 3 so that the preview takes what is left.
    const std::string bar = frame(main, "bar");
    tcl.call({bar, "configure", "-height", 80});
    pack({bar, "-side", "bottom", "-fill", "x"});
    // The bar keeps its 80 pixels whatever it holds, so swapping the buttons for the progress row
    // does not move the preview above it.
    tcl.call({"pack", "propagate", bar, 0});
    const std::string buttons = frame(bar, "buttons");
    tcl.call({"place", buttons, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
    auto button = [&](const char* text, const char* background, std::function<void()> action, std::string& field) {
        field = tcl.child(buttons, "b");
        ui::make_button(window_, field, text, font_14, {background, nullptr, 40, 6}, std::move(action),
                        "rename_button");
        pack({field, "-side", "left", "-padx", 5});
    };
    button("确定", colour::confirm_green, [this] { confirm_rename(); }, w_.confirm_button);
    button("应用", colour::apply_blue, [this] { apply_rename(); }, w_.apply_button);
    button("撤消(U)", colour::undo_red, [this] { undo_rename(); }, w_.undo_button);
    button("取消", colour::slate_button, [this] { close(); }, w_.cancel_button);
    buttons_ = buttons;

    // Takes the buttons' place while a long batch runs.
    w_.progress_row = frame(bar, "progress");
    tcl.call({"ttk::style", "configure", "Rename.Horizontal.TProgressbar", "-background", colour::apply_blue,
              "-troughcolor", colour::trough, "-bordercolor", colour::dialog, "-lightcolor", colour::apply_blue,
              "-darkcolor", colour::apply_blue_dark});
    w_.progress_bar = tcl.child(w_.progress_row, "bar");
    tcl.call({"ttk::progressbar", w_.progress_bar, "-style", "Rename.Horizontal.TProgressbar", "-orient", "horizontal",
              "-mode", "determinate", "-length", 450});
    pack({w_.progress_bar, "-side", "left"});
    w_.progress_label = label(w_.progress_row, "");
    tcl.call({w_.progress_label, "configure", "-font", font_14, "-foreground", colour::text_dark, "-width", 13});
    pack({w_.progress_label, "-side", "left", "-padx", 10});
    w_.stop_button = tcl.child(w_.progress_row, "stop");
    ui::make_button(window_, w_.stop_button, "停止", font_14, {colour::slate_button, nullptr, 20, 6}, [this] {
        // One button serves two waits. A running batch is stopped through its atomic flag, which
        // the worker reads; a wait for the preview ends through a plain bool, since both the
        // button and that wait live on the GUI thread.
        if (batch_) batch_->stop = true;
        else if (awaiting_preview_) preview_wait_stopped_ = true;
    }, "rename_stop");
    pack({w_.stop_button, "-side", "left"});

    // Row 3: the preview.
    const std::string preview = group(main, "预览");
    pack({preview, "-side", "top", "-fill", "both", "-expand", 1, "-pady", tk::Obj::list({20, 5})});
    create_advanced_panel(main, preview);
    tcl.call({"ttk::style", "configure", "Treeview", "-font", font_13, "-rowheight", 32});
    tcl.call({"ttk::style", "configure", "Treeview.Heading", "-font", font_13});
    w_.preview_tree = preview + ".tree";
    const std::string scrollbar = preview + ".scroll";
    const std::vector<std::pair<const char*, int>> columns{{"扩展新名称", 250}, {"大小", 140}, {"日期", 200}, {"位置", 300}};
    std::vector<tk::Obj> ids;
    for (const auto& c : columns) ids.emplace_back(c.first);
    tcl.call({"ttk::treeview", w_.preview_tree, "-columns", tk::Obj::list(ids), "-show", "headings", "-height", 8,
              "-yscrollcommand", tk::Obj::list({scrollbar, "set"})});
    for (const auto& [id, width] : columns) {
        tcl.call({w_.preview_tree, "heading", id, "-text", id, "-anchor", "w"});
        tcl.call({w_.preview_tree, "column", id, "-width", width, "-anchor", "w"});
    }
    tcl.call({"ttk::scrollbar", scrollbar, "-orient", "vertical", "-command", tk::Obj::list({w_.preview_tree, "yview"})});
    tcl.call({w_.preview_tree, "tag", "configure", kNumberedTag, "-background", colour::numbered_row});
    tcl.call({w_.preview_tree, "tag", "configure", kFailsTag, "-background", colour::failed_row});
    w_.row_tip = ui::bind_row_tips(window_, w_.preview_tree, font_13, [this](const std::string& item) {
        // Undoes row_id: "r12" gives 12. An empty item, or one that does not begin with r, gives
        // SIZE_MAX, which fails both range checks below and leaves the tip empty.
        const std::size_t k = item.size() > 1 && item[0] == 'r' ? std::strtoull(item.c_str() + 1, nullptr, 10) : SIZE_MAX;
        std::string tip = k < outcomes_.size() ? outcome_tip(outcomes_[k], platform::display_text) : std::string();
        // taken_missing_ keeps the flags of the last complete preview until the next one
        // completes, so they are shown only while that preview is still the one for the current
        // inputs. outcomes_ is emptied by recompute instead.
        if (k < taken_missing_.size() && taken_missing_[k] && previewed_ == preview_requests_)
            tip += (tip.empty() ? "" : "\n") + std::string(kTakenMissingTip);
        return tip;
    });
    // Under the table, before it in packing order so that it keeps its line.
    w_.outcome_line = preview + ".outcome";
    tcl.call({"label", w_.outcome_line, "-text", "", "-font", font_13, "-foreground", colour::text_dark, "-background",
              colour::dialog, "-anchor", "w"});
    pack({w_.outcome_line, "-side", "bottom", "-fill", "x", "-pady", tk::Obj::list({6, 0})});
    pack({scrollbar, "-side", "right", "-fill", "y"});
    pack({w_.preview_tree, "-side", "left", "-fill", "both", "-expand", 1});
}

// Keys go through safe_update_preview, which waits for a pause in typing, while picking from a box
// recomputes at once. The date format box gets both bindings because it can be typed into as well.
void RenameDialog::setup_bindings() {
    const std::string key = make_command([this] { safe_update_preview(); }, "rename_key");
    for (const auto* e : {&w_.filename_entry, &w_.extension_entry, &w_.find_entry, &w_.replace_entry, &w_.range_entry, &w_.start_entry,
                          &w_.step_entry, &w_.digits_entry})
        tcl.call({"bind", *e, "<KeyRelease>", key});
    for (const auto* e : {&w_.insert_entry, &w_.insert_at_entry, &w_.delete_entry, &w_.delete_at_entry, &w_.date_format_box})
        tcl.call({"bind", *e, "<KeyRelease>", key});
    for (const auto* box : {&w_.stem_case_box, &w_.extension_case_box, &w_.date_source_box, &w_.date_format_box,
                            &w_.date_position_box, &w_.counter_order_box})
        tcl.call({"bind", *box, "<<ComboboxSelected>>", update_cmd_});
    tcl.call({"bind", w_.preset_box, "<<ComboboxSelected>>", make_command([this] { choose_preset(); }, "rename_preset")});
    const std::string confirm = make_command([this] { confirm_rename(); }, "rename_confirm");
    // Bound on the dialog's toplevel, which is by default in the bind tags of the widgets inside
    // it, so the keys work wherever the focus stands.
    for (const char* ev : {"<Control-m>", "<Control-M>", "<Return>"}) tcl.call({"bind", dialog, ev, confirm});
    // The window's own close button takes the same way as "取消", so close() can refuse while a
    // batch runs.
    tcl.call({"wm", "protocol", dialog, "WM_DELETE_WINDOW", make_command([this] { close(); }, "rename_close")});
}

// The request number goes up at once, not when the timer fires: fill_step then leaves the older
// rows alone, and a preview finished earlier no longer counts as the current one.
void RenameDialog::safe_update_preview() {
    if (!is_open() || applying_) return;
    // A burst of key releases costs one recomputation: the last one, which
    // reads the inputs as they finally stand.
    const unsigned long key = ++preview_requests_;
    // The rows of earlier inputs are not worth finishing.
    preview_->cancel();
    // Keys at 0, 4 and 8 ms might take numbers 5, 6 and 7. The timers due at 10 and 14 ms find 7
    // as the latest number and do nothing; the one due at 18 ms recomputes.
    window_.after(10, [this, key] {
        if (key == preview_requests_) recompute(key);
    });
}

// Reads the widgets into plain values on the GUI thread, so the preview session gets rules that
// need no widget. It also has a side effect: the red line, rules_invalid_ and the two apply
// buttons follow from the result. An exception goes to recompute, which empties the table.
RenameRules RenameDialog::rules_snapshot() {
    RenameRules r;
    r.filename_text = entry_text(w_.filename_entry);
    // The entry shows a stem with undecodable bytes as U+FFFD; left as shown,
    // it stands for the stem itself, bytes and all.
    if (r.filename_text == platform::display_text(common_prefix)) r.filename_text = common_prefix;
    r.extension_text = entry_text(w_.extension_entry);
    r.find_text = entry_text(w_.find_entry);
    r.replace_text = entry_text(w_.replace_entry);
    r.case_sensitive = flag(w_.case_sensitive.variable);
    r.fullname_replace = flag(w_.fullname.variable);
    r.use_counter = flag(w_.counter.variable);
    r.start = read_number_text(entry_text(w_.start_entry));
    r.step = read_number_text(entry_text(w_.step_entry));
    r.digits = read_number_text(entry_text(w_.digits_entry), kMaxCounterDigits);
    r.use_date = flag(w_.date.variable);
    r.use_time = flag(w_.time.variable);
    r.advanced = flag(w_.advanced.variable);
    if (r.advanced) {
        // The panel's inputs as the rule list they stand for.
        const MigratedInputs migrated = migrate_panel_inputs(inputs());
        r.rule_list = migrated.rules;
        // When migration leaves no find text, the pair read from the entries above is cleared as
        // well; left in place, it would go along with the rule list.
        if (migrated.inputs.at("find").empty()) r.find_text.clear(), r.replace_text.clear();
        // The migrated flags replace those read from the checkbuttons above, since migration may
        // have turned a date or time input into something else.
        r.use_date = migrated.inputs.at("use_date") == "1";
        r.use_time = migrated.inputs.at("use_time") == "1";
        r.counter_order = counter_order_of(migrated.inputs.at("counter_order"));
        r.as_previewed = flag(w_.as_previewed.variable);
        // One reading of the clock for the whole set of rules, so rows computed at different
        // moments work with the same current time.
        r.now = platform::now_seconds();
    }
    // prepare_rules returns the error text, empty when the rules can be used. The rules are
    // returned in either case; what stops them from being applied is rules_invalid_.
    show_rules_error(prepare_rules(r));
    return r;
}

std::string RenameDialog::entry_text(const std::string& e) { return tcl.call({e, "get"}).str(); }

bool RenameDialog::flag(const std::string& var) { return tcl.get_var(var).as_bool(); }

// Recomputes without delay. The new number also outdates a key's timer that is still waiting, so
// the same inputs are not computed twice.
void RenameDialog::update_preview() {
    // While a batch runs the preview stays what is being applied.
    if (!is_open() || applying_) return;
    recompute(++preview_requests_);
}

// Starts a new fill under the number `request`; a non-zero filling_ means that one is under way.
// The old rows stay in the table to be overwritten in place, and preview_names_ keeps the last
// complete names until preview_complete replaces them, so what is reset here is the state of the
// fill alone.
void RenameDialog::recompute(unsigned long request) {
    if (!is_open() || applying_) return;
    preview_->cancel();
    filling_ = request;
    preview_started_ = std::chrono::steady_clock::now();
    chunk_.reset();
    rows_written_ = false;
    rows_done_ = 0;
    filling_names_.clear();
    filling_taken_missing_.clear();
    filling_identities_.clear();
    clear_outcomes();
    RenameRules rules;
    try {
        rules = rules_snapshot();
        as_previewed_ = rules.advanced && rules.as_previewed;
    } catch (const std::exception& e) {
        // Nothing to show: the table empties.
        rows_written_ = true;
        // With rows_written_ set and rows_done_ at 0 this only trims: the table empties and
        // preview_complete publishes empty lists. The message has to come afterwards, because
        // preview_complete blanks the line first.
        fill_step(true);
        show_preview_failure(e.what());
        return;
    }
    // Copied once and shared by the requests that follow, until files_changed drops it. The list
    // is const, so the session's worker can read it while files_ itself is replaced.
    if (!shared_files_) shared_files_ = std::make_shared<const std::vector<std::string>>(files_);
    // Made at once here, or on the session's worker (many files, or rules that may be slow).
    if (preview_->request(request, shared_files_, std::move(rules))) fill_step(true);
    else tick_preview_progress();
}

// The news may be rows or outcomes, and it does not say which. While a fill is under way
// show_outcomes returns at once, and without one schedule_fill does, so calling both is right in
// either case.
void RenameDialog::preview_news() {
    schedule_fill();
    show_outcomes();
}

// Keeps a single timer that arms itself again. A non-empty preview_tick_ means one is pending, so
// repeated recomputations do not add more. The chain ends at the first tick that finds no current
// fill, and the next recompute that has to wait starts it again.
void RenameDialog::tick_preview_progress() {
    // A timer of its own, not one of window_.after's: settling() tells of the
    // opening and of keys, and a key's recomputation must not seem to be one.
    if (!preview_tick_.empty() || !is_open()) return;
    if (preview_tick_cmd_.empty()) {
        preview_tick_cmd_ = make_command([this] {
            preview_tick_.clear();
            if (!filling_ || filling_ != preview_requests_) return;
            show_preview_progress(false);
            tick_preview_progress();
        }, "rename_preview_tick");
        // Registered along with the command, so once per dialog. It cancels the pending timer,
        // which Tk would otherwise still fire after the window has closed.
        window_.on_close([this] {
            if (!preview_tick_.empty()) tcl.call({"after", "cancel", std::exchange(preview_tick_, std::string())});
        });
    }
    preview_tick_ = tcl.call({"after", kPreviewTickMs, preview_tick_cmd_}).str();
}

// Writes the count under the table if the fill is still for the current inputs. `at_once` skips
// the delay for a user who has pressed apply and is waiting. A total of 0 leaves the line as it
// is.
void RenameDialog::show_preview_progress(bool at_once) {
    if (!is_open() || !filling_ || filling_ != preview_requests_) return;
    if (!at_once && std::chrono::steady_clock::now() - preview_started_ < kPreviewProgressDelay) return;
    const auto progress = preview_->progress(filling_);
    if (!progress.total) return;
    set_preview_line("正在计算预览… " + std::to_string(progress.done) + "/" + std::to_string(progress.total),
                     colour::text_dark);
}

void RenameDialog::show_preview_failure(const std::string& why) {
    std::cout << kPreviewErrorPrefix << why << std::endl;
    if (is_open()) set_preview_line(kPreviewErrorPrefix + why, colour::error_text);
}

void RenameDialog::set_preview_line(const std::string& text, const char* colour) {
    tcl.call({w_.outcome_line, "configure", "-text", text, "-foreground", colour});
}

// Takes over a chunk and turns its dates and locations into the shared values that rows refer to
// by index. The identities of the whole chunk are added here, ahead of its rows, so after a failed
// fill there can be more identities than names.
void RenameDialog::start_chunk(std::unique_ptr<PreviewChunk> chunk) {
    chunk_ = std::move(chunk);
    chunk_pos_ = 0;
    filling_identities_.insert(filling_identities_.end(), chunk_->identities.begin(), chunk_->identities.end());
    chunk_dates_.assign(chunk_->model.dates.begin(), chunk_->model.dates.end());
    chunk_locations_.assign(chunk_->model.locations.begin(), chunk_->model.locations.end());
}

// Asks for one more turn of fill_step. fill_scheduled_ keeps it to one pending idle callback
// however often the worker reports news.
void RenameDialog::schedule_fill() {
    if (fill_scheduled_ || !filling_ || !is_open()) return;
    fill_scheduled_ = true;
    // At idle time, so keys and redrawing go first.
    window_.after_idle([this] {
        // Cleared before the turn, because fill_step asks for the next turn itself and a flag
        // still set would swallow that request.
        fill_scheduled_ = false;
        fill_step();
    });
}

// One turn of filling: write rows from the chunks at hand, then remove what a longer earlier
// preview left below, then publish. Without `all` the turn ends once fill_turn_ is used up, which
// is looked at between batches only, and another turn is queued. With `all` the clock is ignored
// and the batches have no limit.
void RenameDialog::fill_step(bool all) {
    if (!filling_ || filling_ != preview_requests_ || !is_open()) return;
    const auto turn_end = std::chrono::steady_clock::now() + fill_turn_;
    auto turn_over = [&] { return !all && std::chrono::steady_clock::now() >= turn_end; };
    try {
        while (!rows_written_) {
            if (!chunk_) {
                auto next = preview_->take_chunk(filling_);
                if (!next) return;  // the worker's next chunk wakes this again
                start_chunk(std::move(next));
            }
            // A chunk of 1300 rows goes in as 512, 512 and 276, with the clock read after each
            // batch; chunk_pos_ carries the place over to the next turn.
            write_rows(std::min(all ? SIZE_MAX : kFillBatch, chunk_->model.rows.size() - chunk_pos_));
            // An empty chunk gets here at once, as write_rows does nothing for 0 rows, and can
            // still bring an error or mark the end. The error waits in failure_ until
            // preview_complete, so the rows that did arrive are shown with it.
            if (chunk_pos_ == chunk_->model.rows.size()) {
                if (!chunk_->model.error.empty()) failure_ = chunk_->model.error;
                rows_written_ = chunk_->last;
                chunk_.reset();
            }
            if (turn_over()) break;
        }
        // At least one batch of rows goes each turn, or removing them stalls.
        bool trimmed = false;
        while (rows_written_ && (!trimmed || !turn_over())) {
            // True also when there was nothing to remove, so a preview as long as the last one
            // completes on the first pass.
            if (trim_rows(all ? SIZE_MAX : kTrimBatch)) {
                preview_complete();
                return;
            }
            trimmed = true;
        }
    } catch (const std::exception& e) {
        fill_failed(e);
        return;
    }
    schedule_fill();
}

// Rows chunk_pos_.. of the chunk go in at table row rows_done_ on: rows
// there take the new values, the rest are appended.
void RenameDialog::write_rows(std::size_t count) {
    if (!count) return;
    const PreviewRows& model = chunk_->model;
    const tk::Obj not_available("N/A");
    ui::RowWriter table(tcl, w_.preview_tree);
    // k counts within the chunk and `at` within the table: with 1024 rows already written from
    // earlier chunks, row 0 of a new chunk goes to r1024.
    for (std::size_t k = chunk_pos_, at = rows_done_; k < chunk_pos_ + count; ++k, ++at) {
        const auto& row = model.rows[k];
        const auto texts = model.texts(k);
        // Runs of files of one folder, or saved in one second, share one Tcl object for that text.
        const tk::Obj values = row.date == PreviewRows::kNotAvailable
                                   ? tk::Obj::list({texts[0], not_available, not_available, not_available})
                                   : tk::Obj::list({texts[0], texts[1], chunk_dates_[row.date], chunk_locations_[row.location]});
        if (at < table_rows_) {
            table.set_values(row_id(at), values);
        } else {
            table.append(row_id(at), values);
            table_rows_ = at + 1;
        }
    }
    // Names and flags follow once the rows have gone in. If writing a row throws, rows_done_ still
    // stands at the start of this slice, and fill_failed takes that as the length to cut back to.
    for (std::size_t k = chunk_pos_; k < chunk_pos_ + count; ++k) {
        filling_names_.emplace_back(model.new_name(k));
        filling_taken_missing_.push_back(model.rows[k].taken_missing);
    }
    rows_done_ += count;
    chunk_pos_ += count;
}

// Removes up to `limit` rows left over below the new ones, from the bottom;
// true when none is left.
bool RenameDialog::trim_rows(std::size_t limit) {
    if (table_rows_ > rows_done_) {
        // With 10000 rows in the table, 3000 new ones and a limit of 4096, the first call removes
        // rows 5904 to 9999 and the second, its limit cut to 2904, rows 3000 to 5903. The min
        // keeps new rows from being removed.
        const std::size_t from = table_rows_ - std::min(limit, table_rows_ - rows_done_);
        tk::ListBuilder ids;
        for (std::size_t k = from; k < table_rows_; ++k) ids.add(std::string_view(row_id(k)));
        tcl.call({w_.preview_tree, "delete", ids.build()});
        table_rows_ = from;
    }
    return table_rows_ == rows_done_;
}

// Ends a fill that threw, still by way of preview_complete. It counts the rows by asking the
// table, since table_rows_ may be wrong after a failure. If names are missing in the end, the
// count check in apply_rename refuses to rename.
void RenameDialog::fill_failed(const std::exception& e) {
    failure_ = e.what();
    preview_->cancel();
    chunk_.reset();
    // Keep the names in step with the rows that made it into the table: the
    // failed slice may stand in part, and older rows may stand below.
    try {
        const auto shown = tcl.call({w_.preview_tree, "children", ""}).elements();
        if (shown.size() > rows_done_)
            tcl.call({w_.preview_tree, "delete", tk::Obj::list(std::vector<tk::Obj>(shown.begin() + rows_done_, shown.end()))});
        else
            filling_names_.resize(shown.size());
        filling_taken_missing_.resize(filling_names_.size());
        table_rows_ = std::min(shown.size(), rows_done_);
    } catch (const std::exception&) {
        // The table cannot even be asked, so no names are kept: an empty list cannot be applied to
        // the files, while a guessed one might pair names with the wrong rows.
        filling_names_.clear();
        table_rows_ = 0;
    }
    preview_complete();
}

// Publishes the finished fill: names, flags and identities move from the filling_ members to those
// that applying reads, and previewed_ takes the request number they belong to.
void RenameDialog::preview_complete() {
    preview_names_ = std::move(filling_names_);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly
    // before the next fill adds to it.
    filling_names_.clear();
    taken_missing_ = std::move(filling_taken_missing_);
    filling_taken_missing_.clear();
    preview_identities_ = std::move(filling_identities_);
    filling_identities_.clear();
    previewed_ = filling_;
    // Has to be 0 before show_outcomes below, which returns at once while a fill is under way.
    filling_ = 0;
    // The progress line gives way to the rows' marks, or to why they fell short.
    set_preview_line("", colour::text_dark);
    if (!failure_.empty()) show_preview_failure(std::exchange(failure_, std::string()));
    show_outcomes();
}

// Takes the previous marks and message away before a recomputation. With no outcomes and an empty
// line there is nothing to undo, which spares the table two passes over its rows.
void RenameDialog::clear_outcomes() {
    failure_.clear();
    if (outcomes_.empty() && tcl.call({w_.outcome_line, "cget", "-text"}).str().empty()) return;
    outcomes_.clear();
    // Given no items, Tk's "tag remove" takes the tag off the whole table.
    tcl.call({w_.preview_tree, "tag", "remove", kNumberedTag});
    tcl.call({w_.preview_tree, "tag", "remove", kFailsTag});
    set_preview_line("", colour::text_dark);
}

// Colours the rows and writes the summary line. Called both when news arrives and when the rows
// are complete, because the prediction may be ready before the last row is written or after it;
// whichever comes second does the work.
void RenameDialog::show_outcomes() {
    // Only over the complete rows they were made for.
    if (!is_open() || filling_ || previewed_ != preview_requests_) return;
    if (const std::string why = preview_->failure(previewed_); !why.empty()) {
        // Shown once: a chunk's own failure was told as the rows ended.
        if (tcl.call({w_.outcome_line, "cget", "-text"}).str() != kPreviewErrorPrefix + why) show_preview_failure(why);
        return;
    }
    auto outcomes = preview_->take_outcomes(previewed_);
    // Outcomes are matched to rows by index, so a set of another length would mark the wrong rows
    // and is dropped.
    if (!outcomes || outcomes->size() != table_rows_) return;
    outcomes_ = std::move(*outcomes);
    // Row by row: Tk 8.6's "tag add" never frees the item array it makes of
    // its list, which would leak with every recomputation.
    ui::RowWriter rows(tcl, w_.preview_tree);
    const tk::Obj numbered(kNumberedTag), fails(kFailsTag);
    for (std::size_t k = 0; k < outcomes_.size(); ++k) {
        if (outcomes_[k].kind == RenameOutcome::Kind::numbered) rows.set_tags(row_id(k), numbered);
        else if (outcomes_[k].kind == RenameOutcome::Kind::fails) rows.set_tags(row_id(k), fails);
    }
    set_preview_line(outcome_line(outcomes_), colour::text_dark);
}

void RenameDialog::center_window() {
    try {
        if (!is_open()) return;
        // Whether the dialog is open is asked again after this call, since it can close while it
        // is being placed, and a closed window cannot be made modal.
        ui::center_window(tcl, dialog, std::to_string(kWidth) + "x" + std::to_string(dialog_height()));
        if (!is_open()) return;
        ui::make_modal(tcl, dialog, parent);
    } catch (const tk::TclError&) {
        // Closed while waiting to become visible: nothing left to place.
        if (is_open()) throw;
    }
}

// Acts only where the entries hold the bare "N" or "E", so a real common stem or extension is left
// unselected. Typing over a selected "N" replaces it. The extension's turn waits until its entry
// gets the focus.
void RenameDialog::select_default_text() {
    if (!is_open()) return;
    try {
        if (entry_text(w_.filename_entry) == "N") {
            tcl.call({w_.filename_entry, "selection", "range", 0, "end"});
            tcl.call({"focus", w_.filename_entry});
        }
        if (entry_text(w_.extension_entry) == "E")
            tcl.call({"bind", w_.extension_entry, "<FocusIn>",
                      make_command([this] { select_extension(); }, "rename_select_ext")});
    } catch (const std::exception& e) {
        std::cout << "选择默认文本时出错: " << e.what() << std::endl;
    }
}

void RenameDialog::select_extension() {
    if (!is_open()) return;
    // Checked again on each focus, as the text may have been edited since the binding was made; an
    // extension the user typed is not selected.
    if (entry_text(w_.extension_entry) == "E") tcl.call({w_.extension_entry, "selection", "range", 0, "end"});
}

void RenameDialog::confirm_rename() {
    if (!is_open() || applying_ || awaiting_preview_) return;
    // A red line under the find entry: the rules cannot be used. While a
    // preview is pending the line may be about to change; apply_rename looks again.
    if (rules_invalid_ && !preview_pending()) return;
    // Events are served while the question is up, so the dialog may be gone by the time the answer
    // comes.
    if (prompts.ask_yes_no(dialog, "确认", "确定要应用重命名吗？") && is_open()) apply_rename();
}

void RenameDialog::apply_rename() {
    // awaiting_preview_ matters because await_preview serves events while it waits: without this
    // check, a second click or key could start another apply inside the first.
    if (!is_open() || applying_ || awaiting_preview_) return;
    // The count check and the names below are those of the complete
    // preview of the inputs as they stand.
    if (preview_pending() && !await_preview()) return;
    // Never the last good rules in place of the ones the red line faults.
    if (rules_invalid_) return;
    try {
        const std::vector<std::string> rename_operations = preview_names_;
        // The lists differ when the preview failed and stands in part or not at all. Going on
        // would pair names with the wrong files.
        if (rename_operations.size() != files_.size()) {
            prompts.error(dialog, "错误", "预览文件数量不匹配！");
            return;
        }
        // Copied now, because run_batch replaces files_ with the paths after renaming, and
        // unexpected_names compares the two.
        const std::vector<std::string> before = files_;
        // What the rows' marks told; none when the prediction had not come in.
        std::vector<RenameOutcome> predicted;
        if (outcomes_.size() == files_.size()) predicted = outcomes_;
        // Empty when the user would not go on without an undo record, or the dialog closed at that
        // question; no file has been renamed then.
        const std::optional<ApplyResult> ran = run_batch(rename_operations);
        // The application may have been closed while the batch ran.
        if (!ran || !is_open()) return;
        const ApplyResult& result = *ran;
        const std::vector<UnexpectedName> unexpected =
            unexpected_names(before, files_, rename_operations, predicted, last_component);
        ApplySummary summary = apply_summary(result, before.size(), unexpected, platform::display_text);
        if (journal_lost_) summary.text += kNoUndoRecordNote;
        if (summary.kind == ApplySummary::Kind::warning)
            prompts.warning(dialog, summary.title, summary.text);
        else
            prompts.info(dialog, summary.title, summary.text);
        // Works here because run_batch has already cleared applying_; with that flag set, close()
        // does nothing.
        close();
        if (refresh_files_) refresh_files_();
    } catch (const std::exception& e) {
        // The dialog stays open after an error, so the buttons must come back. If the batch had
        // started, files_ already holds the paths it reached.
        hide_progress();
        prompts.error(dialog, "错误", std::string("重命名过程中出错: ") + e.what());
    }
}

// Serves events until the preview is complete, the dialog closes, a batch starts or "停止" is
// pressed, and returns true if applying may go on. Stopping gives up the apply alone; the preview
// goes on filling.
bool RenameDialog::await_preview() {
    awaiting_preview_ = true;
    preview_wait_stopped_ = false;
    // How far the preview has come, under the table and in place of the buttons, with "停止".
    const auto tick = [&] {
        if (!is_open() || !filling_ || filling_ != preview_requests_) return;
        show_preview_progress(true);
        const auto progress = preview_->progress(filling_);
        if (progress.total) show_progress(progress.done, progress.total);
    };
    // Called once by hand so that the progress shows at once and not a tick later.
    tick();
    tcl.wait_until([&] { return !preview_pending() || !is_open() || applying_ || preview_wait_stopped_; },
                   kProgressTickMs, tick);
    awaiting_preview_ = false;
    hide_progress();
    const bool stopped = std::exchange(preview_wait_stopped_, false);
    return is_open() && !applying_ && !stopped;
}

// Renames on a worker while this thread goes on serving events, and returns after the worker has
// been joined. `new_names` needs one name per file, which apply_rename has checked. Returns
// nullopt if nothing was started, and throws what the worker threw.
std::optional<ApplyResult> RenameDialog::run_batch(const std::vector<std::string>& new_names) {
    auto batch = std::make_shared<Batch>();
    batch->files = files_;
    batch->old_files = files_;
    batch->new_names = new_names;
    batch->renamer = renamer_;
    // The flag as the previewed rules had it, not a fresh look at the checkbutton, so the batch
    // runs under the terms the names were made for.
    batch->as_previewed = as_previewed_;
    // The files as the names were made for them; without a whole set the
    // engine reads each file before its first rename.
    if (preview_identities_.size() == files_.size()) batch->identities = preview_identities_;
    journal_lost_ = false;
    if (journal_) {
        // The plan is the names the preview predicts; where it has none, the names asked.
        std::vector<std::string> predicted(files_.size());
        if (outcomes_.size() == files_.size()) {
            for (std::size_t k = 0; k < files_.size(); ++k) {
                // Index k gets the present name for an unchanged file, final_name where a rename
                // is foreseen, and stays empty for one that is expected to fail.
                const RenameOutcome& o = outcomes_[k];
                if (o.kind == RenameOutcome::Kind::unchanged)
                    predicted[k] = platform::file_name_text(platform::text_to_path(files_[k]));
                else if (o.kind != RenameOutcome::Kind::fails) predicted[k] = o.final_name;
            }
        }
        // On the disk before the first rename; one that cannot be written is
        // told now, while nothing has moved.
        batch->journal = journal_->begin(platform::now_seconds(), files_, new_names, predicted);
        if (!batch->journal->kept()) {
            if (!prompts.ask_yes_no(dialog, "撤消记录",
                                    "无法保存撤消记录：" + batch->journal->failure() +
                                        "。继续重命名的话，这次将无法撤消。是否继续？"))
                return std::nullopt;
            // Without a journal the worker sets none of the recording callbacks below, so the
            // batch runs unrecorded instead of stopping at its first file.
            batch->journal.reset();
            journal_lost_ = true;
            if (!is_open()) return std::nullopt;
        }
    }
    tk::Interp* interp = &tcl;  // outlives the worker: joined below
    // Captures the batch and the interpreter but not the dialog. The shared pointer keeps the
    // batch alive for the thread, and what the dialog needs back travels through it.
    std::thread worker([batch, interp] {
        try {
            ApplyControl control;
            control.as_previewed = batch->as_previewed;
            control.identities = std::move(batch->identities);
            control.progress = [&](std::size_t done) { batch->done.store(done, std::memory_order_relaxed); };
            control.stop = &batch->stop;
            if (JournalWriter* journal = batch->journal.get()) {
                // A journal that fails midway (a full disk) stops the batch at
                // the file it could not record, which keeps its name.
                const auto refuse = [b = batch.get(), journal] {
                    b->journal_lost.store(true);
                    b->stop.store(true);
                    throw std::runtime_error("无法保存撤消记录：" + journal->failure());
                };
                // The intent is recorded before the file is touched, and the rename is refused if
                // that fails, so with a journal in use no rename goes ahead without its entry.
                control.renaming = [journal, refuse](std::size_t i, const std::string& path) {
                    journal->trying(i, path);
                    if (!journal->kept()) refuse();
                };
                // The rename has already happened, so a failed write cannot refuse it here; kept()
                // is looked at again before the next file and after the commit.
                control.renamed = [journal](std::size_t i) { journal->done(i); };
                control.moving = [journal, refuse, b = batch.get()](std::size_t i, const std::string& from,
                                                                   const std::string& to) {
                    journal->hop(i, from, to);
                    // A file going back where it was goes, recorded or not.
                    if (!journal->kept() && to != b->old_files[i]) refuse();
                };
                control.moved = [journal](std::size_t i) { journal->hopped(i); };
            }
            batch->result = apply_renames(batch->files, batch->new_names, control, batch->renamer);
        } catch (...) {
            // An exception that leaves a thread's function ends the program, so it is stored here
            // and thrown again on the GUI thread.
            batch->error = std::current_exception();
        }
        if (batch->journal) {
            // Reached after an error too, because files may have been renamed before it and their
            // entries still count.
            batch->journal->commit();
            if (!batch->journal->kept()) batch->journal_lost.store(true);
        }
        // The worker's last write to the batch. The order matters: the GUI thread ends its wait on
        // this flag, and the post below makes it look without waiting for the next tick.
        batch->finished.store(true);
        interp->post([] {});  // wakes the waiting GUI thread at once
    });
    // Lets the stop button reach the batch. applying_ then holds off previews, presets, undo and
    // closing until Finish clears it.
    batch_ = batch;
    applying_ = true;
    // Whatever happens here, the batch ends before this returns and the list
    // learns the files' new paths.
    struct Finish {
        RenameDialog& dialog;
        std::thread& worker;
        Batch& batch;
        // Runs on a normal end and when the wait throws. The join has to come first: until then
        // the worker may still write the paths that the next line moves away.
        ~Finish() {
            worker.join();
            dialog.files_changed(std::move(batch.files));
            dialog.applying_ = false;
            dialog.batch_.reset();
        }
    };
    const auto started = std::chrono::steady_clock::now();
    bool shown = false;
    {
        Finish finish{*this, worker, *batch};
        tcl.wait_until([&] { return batch->finished.load(); }, kProgressTickMs, [&] {
            if (!is_open()) return;
            if (!shown && std::chrono::steady_clock::now() - started < kProgressDelay) return;
            shown = true;
            show_progress(batch->done.load(std::memory_order_relaxed), batch->new_names.size());
        });
    }
    // Lost either before the start, when the user chose to go on, or midway, as the worker tells;
    // each leads to the note in the summary.
    journal_lost_ = journal_lost_ || batch->journal_lost.load();
    // Finish has run by now, so whoever catches this finds files_ up to date and applying_ off.
    if (batch->error) std::rethrow_exception(batch->error);
    if (shown && is_open()) {
        // The wait can end between two ticks, so the last count shown may be short. It is set from
        // the result and drawn now, before the message box opens.
        show_progress(batch->result.done, batch->new_names.size());
        tcl.call({"update", "idletasks"});
    }
    return batch->result;
}

// The progress row has no geometry manager until it is placed, which is how the first call is told
// from later ones. That first call swaps the rows and sets the maximum, at least 1, so a new total
// needs a hide_progress first, as await_preview does.
void RenameDialog::show_progress(std::size_t done, std::size_t total) {
    if (tcl.call({"winfo", "manager", w_.progress_row}).str().empty()) {
        tcl.call({"place", "forget", buttons_});
        tcl.call({"place", w_.progress_row, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
        tcl.call({w_.progress_bar, "configure", "-maximum", static_cast<double>(std::max<std::size_t>(total, 1))});
    }
    tcl.call({w_.progress_bar, "configure", "-value", static_cast<double>(done)});
    tcl.call({w_.progress_label, "configure", "-text", std::to_string(done) + "/" + std::to_string(total)});
}

// Does nothing when the buttons are already in place, so callers need not know whether the
// progress was ever shown.
void RenameDialog::hide_progress() {
    if (!is_open() || tcl.call({"winfo", "manager", w_.progress_row}).str().empty()) return;
    tcl.call({"place", "forget", w_.progress_row});
    tcl.call({"place", buttons_, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
}

void RenameDialog::undo_rename() {
    if (!is_open() || applying_) return;
    try {
        if (!prompts.ask_yes_no(dialog, "撤消", "确定要撤消重命名操作吗？")) return;
        // Goes by the names the dialog opened with, not by the journal, and runs on this thread,
        // so the window does not respond until it returns.
        const UndoResult result = undo_renames(files_, original_names, std::cout, renamer_);
        prompts.info(dialog, "撤消完成", "已撤消 " + std::to_string(result.success_count) + " 个文件的重命名");
        close();
        if (refresh_files_) refresh_files_();
    } catch (const std::exception& e) {
        prompts.error(dialog, "错误", std::string("撤消过程中出错: ") + e.what());
    }
}

void RenameDialog::close() {
    // A running batch ends first: its files must not leave the dialog half-told.
    if (is_open() && !applying_) window_.close();
}

// A box that is not editable is "readonly": the user picks from the list, but "set" still works
// from code. The first value becomes the initial one; an empty list, as for the presets, leaves
// the box empty.
std::string RenameDialog::combobox(const std::string& parent_frame, const std::vector<const char*>& values,
                                   bool editable, int width) {
    std::string path = tcl.child(parent_frame, "cb");
    std::vector<tk::Obj> items(values.begin(), values.end());
    tcl.call({"ttk::combobox", path, "-values", tk::Obj::list(items), "-state", editable ? "normal" : "readonly",
              "-width", width, "-font", font_13});
    if (!values.empty()) tcl.call({path, "set", values.front()});
    return path;
}

// Creates the panel and its widgets but does not pack the panel itself; show_advanced does that.
// The widgets exist while hidden, so setup_bindings and visit_inputs can use them at any time.
void RenameDialog::create_advanced_panel(const std::string& main, const std::string& before) {
    auto frame = [&](const std::string& parent_frame, const char* hint) {
        std::string path = tcl.child(parent_frame, hint);
        tcl.call({"frame", path, "-background", colour::dialog});
        return path;
    };
    auto pack_left = [&](const std::string& widget, int gap) {
        tcl.call({"pack", widget, "-side", "left", "-padx", tk::Obj::list({gap, 0})});
    };
    auto small_entry = [&](const std::string& parent_frame, int width, const char* initial) {
        std::string path = entry(parent_frame, width);
        tcl.call({path, "insert", 0, initial});
        return path;
    };
    w_.advanced_panel = tcl.child(main, "advanced");
    tcl.call({"labelframe", w_.advanced_panel, "-text", "高级规则", "-font", font_bold_14, "-foreground",
              colour::text_dark, "-background", colour::dialog, "-padx", 15, "-pady", 8});
    (void)before;

    const std::string edits = frame(w_.advanced_panel, "edits");
    tcl.call({"pack", edits, "-side", "top", "-fill", "x"});
    pack_left(check(edits, "[正则表达式]", w_.regex, "rename_regex"), 0);
    pack_left(label(edits, "插入:"), 20);
    w_.insert_entry = small_entry(edits, 12, "");
    pack_left(w_.insert_entry, 5);
    pack_left(label(edits, "位置:"), 10);
    w_.insert_at_entry = small_entry(edits, 5, "0");
    pack_left(w_.insert_at_entry, 5);
    pack_left(label(edits, "删除:"), 20);
    w_.delete_entry = small_entry(edits, 5, "0");
    pack_left(w_.delete_entry, 5);
    pack_left(label(edits, "位置:"), 10);
    w_.delete_at_entry = small_entry(edits, 5, "0");
    pack_left(w_.delete_at_entry, 5);

    // Six columns, label and box thrice, so the boxes of the two lines align.
    const std::string boxes = frame(w_.advanced_panel, "boxes");
    tcl.call({"pack", boxes, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({8, 0})});
    // Puts a label and its box side by side: logical column 2 takes grid columns 4 and 5. Columns
    // after the first get 12 pixels to the left of the label.
    auto cell = [&](int row, int column, const char* text, std::string& field, std::string box) {
        const std::string l = label(boxes, text);
        tcl.call({"grid", l, "-row", row, "-column", column * 2, "-sticky", "w", "-padx", tk::Obj::list({column ? 12 : 0, 5}),
                  "-pady", 3});
        field = std::move(box);
        tcl.call({"grid", field, "-row", row, "-column", column * 2 + 1, "-sticky", "w", "-pady", 3});
    };
    cell(0, 0, "文件名大小写:", w_.stem_case_box, combobox(boxes, choice_texts(kStemCases), false, 10));
    cell(0, 1, "扩展名大小写:", w_.extension_case_box, combobox(boxes, choice_texts(kExtensionCases), false, 8));
    cell(0, 2, "日期来源:", w_.date_source_box, combobox(boxes, choice_texts(kDateSources), false, 8));
    cell(1, 0, "日期格式:", w_.date_format_box, combobox(boxes, kDateFormats, true, 22));
    cell(1, 1, "日期位置:", w_.date_position_box, combobox(boxes, choice_texts(kDatePositions), false, 8));
    cell(1, 2, "编号顺序:", w_.counter_order_box, combobox(boxes, choice_texts(kCounterOrders), false, 8));

    const std::string saved = frame(w_.advanced_panel, "presets");
    tcl.call({"pack", saved, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({8, 0})});
    pack_left(label(saved, "预设:"), 0);
    w_.preset_box = combobox(saved, {}, false, 24);
    pack_left(w_.preset_box, 5);
    w_.save_preset_button = tcl.child(saved, "save");
    ui::make_button(window_, w_.save_preset_button, "保存预设…", font_13, {colour::apply_blue, nullptr, 12, 2},
                    [this] { save_preset(); }, "rename_save_preset");
    pack_left(w_.save_preset_button, 15);
    w_.delete_preset_button = tcl.child(saved, "delete");
    ui::make_button(window_, w_.delete_preset_button, "删除预设", font_13, {colour::slate_button, nullptr, 12, 2},
                    [this] { delete_preset(); }, "rename_delete_preset");
    pack_left(w_.delete_preset_button, 10);
    tcl.call({"pack", check(saved, "[按预览执行]", w_.as_previewed, "rename_as_previewed"), "-side", "right"});
}

// Pending layout is run first, or reqheight could still be that of an empty panel. A panel asking
// for 180 pixels gives 850 + 180 + 10 = 1040.
int RenameDialog::dialog_height() {
    if (!advanced_shown_) return kHeight;
    tcl.call({"update", "idletasks"});
    if (!is_open()) return kHeight;
    return kHeight + static_cast<int>(tcl.call({"winfo", "reqheight", w_.advanced_panel}).as_int()) + kPanelGap;
}

// Brings the panel in line with its variable instead of toggling it, so choose_preset can call it
// after setting the variable and nothing happens if the state is already right. advanced_shown_ is
// set before dialog_height reads it.
void RenameDialog::show_advanced() {
    if (!is_open()) return;
    const bool on = flag(w_.advanced.variable);
    if (on == advanced_shown_) return;
    advanced_shown_ = on;
    if (on) {
        // Before the preview in packing order: on a small screen the table gives up its height, not the panel.
        const std::string preview = tcl.call({"winfo", "parent", w_.preview_tree}).str();
        tcl.call({"pack", w_.advanced_panel, "-before", preview, "-side", "top", "-fill", "x", "-pady",
                  tk::Obj::list({kPanelGap, 0})});
    } else {
        tcl.call({"pack", "forget", w_.advanced_panel});
    }
    ui::center_window(tcl, dialog, std::to_string(kWidth) + "x" + std::to_string(dialog_height()));
}

// An empty text means usable rules. rules_invalid_ is set before the early return; the same text
// as before means the label and both buttons already stand as they should, which saves Tcl calls
// on most keystrokes.
void RenameDialog::show_rules_error(const std::string& text) {
    rules_invalid_ = !text.empty();
    if (tcl.call({w_.find_error, "cget", "-text"}).str() == text) return;
    // Applying waits for rules it can use.
    for (const auto* button : {&w_.confirm_button, &w_.apply_button})
        tcl.call({*button, "configure", "-state", rules_invalid_ ? "disabled" : "normal"});
    tcl.call({w_.find_error, "configure", "-text", text});
    if (text.empty()) tcl.call({"pack", "forget", w_.find_error});
    else tcl.call({"pack", w_.find_error, "-after", find_group_, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, 8})});
}

namespace {

// A box's fixed choices as a preset stores them: by key, not by their text.
struct ChoiceKeys {
    // Two plain function pointers hide the type and length of a choice table, so the visitors'
    // box() need not be a template.
    std::string (*key)(const std::string& text);
    const char* (*text)(const std::string& key);
};
// One ChoiceKeys for each table, bound at compile time. The lambdas capture nothing, which is what
// lets them become function pointers.
template <const auto& Choices>
constexpr ChoiceKeys keys_of{[](const std::string& t) { return choice_key(Choices, t); },
                             [](const std::string& k) { return choice_text(Choices, k); }};

// Every input a preset keeps, under its name in the file.
template <class Visitor>
void visit_inputs(const RenameDialog::Widgets& w, Visitor&& v) {
    // inputs() and set_inputs() both walk this one list, so what is saved can also be restored.
    // The names reach preset files, and rules_snapshot looks up "find", "use_date", "use_time" and
    // "counter_order" by them, so renaming one loses the value in older presets.
    v.text("filename", w.filename_entry);
    v.text("extension", w.extension_entry);
    v.text("find", w.find_entry);
    v.text("replace", w.replace_entry);
    v.text("range", w.range_entry);
    v.text("start", w.start_entry);
    v.text("step", w.step_entry);
    v.text("digits", w.digits_entry);
    v.check("use_extension", w.extension);
    v.check("use_date", w.date);
    v.check("use_time", w.time);
    v.check("case_sensitive", w.case_sensitive);
    v.check("fullname_replace", w.fullname);
    v.check("counter", w.counter);
    v.check("advanced", w.advanced);
    v.check("regex", w.regex);
    v.check("as_previewed", w.as_previewed);
    v.text("insert", w.insert_entry);
    v.text("insert_at", w.insert_at_entry);
    v.text("delete", w.delete_entry);
    v.text("delete_at", w.delete_at_entry);
    // Handled as text although it is a combobox: it is editable, so its content need not be in
    // kDateFormats, and set_inputs can delete and insert in it, which a readonly box would ignore.
    v.text("date_format", w.date_format_box);
    v.box("stem_case", w.stem_case_box, keys_of<kStemCases>);
    v.box("extension_case", w.extension_case_box, keys_of<kExtensionCases>);
    v.box("date_source", w.date_source_box, keys_of<kDateSources>);
    v.box("date_position", w.date_position_box, keys_of<kDatePositions>);
    v.box("counter_order", w.counter_order_box, keys_of<kCounterOrders>);
}

}  // namespace

// The present state of the inputs by name, with checkbuttons as "1" or "0" and fixed boxes as
// keys. The advanced inputs are included even while their panel is hidden.
std::map<std::string, std::string> RenameDialog::inputs() {
    struct Reader {
        RenameDialog& d;
        std::map<std::string, std::string> values;
        void text(const char* name, const std::string& widget) { values[name] = d.entry_text(widget); }
        void check(const char* name, const CheckButton& c) { values[name] = d.flag(c.variable) ? "1" : "0"; }
        void box(const char* name, const std::string& widget, const ChoiceKeys& keys) {
            values[name] = keys.key(d.entry_text(widget));
        }
    } reader{*this, {}};
    visit_inputs(w_, reader);
    // The move is spelled out because a member of a local object is not moved on return by itself;
    // without it the map would be copied.
    return std::move(reader.values);
}

// Names missing from `values` leave their widgets as they are, and a check value other than "1"
// unticks. Changes made from code fire neither the key bindings nor the buttons' commands, so the
// caller has to refresh the panel and the preview.
void RenameDialog::set_inputs(const std::map<std::string, std::string>& values) {
    struct Writer {
        tk::Interp& tcl;
        const std::map<std::string, std::string>& values;
        const std::string* find(const char* name) const {
            auto it = values.find(name);
            return it == values.end() ? nullptr : &it->second;
        }
        void text(const char* name, const std::string& widget) {
            if (const auto* value = find(name)) {
                tcl.call({widget, "delete", 0, "end"});
                tcl.call({widget, "insert", 0, *value});
            }
        }
        void check(const char* name, const CheckButton& c) {
            if (const auto* value = find(name)) tcl.set_var(c.variable, *value == "1" ? 1 : 0);
        }
        void box(const char* name, const std::string& widget, const ChoiceKeys& keys) {
            if (const auto* value = find(name)) tcl.call({widget, "set", keys.text(*value)});
        }
    } writer{tcl, values};
    visit_inputs(w_, writer);
}

void RenameDialog::set_presets_file(platform::Path file) {
    presets_file_ = std::move(file);
    load_presets_file();
}

void RenameDialog::load_presets_file() {
    // A file that cannot be used is told of once a session; it stays as it is until a save.
    static std::set<platform::Path> reported;
    if (!presets_file_) return;
    const platform::Path& file = *presets_file_;
    LoadedPresets loaded = load_presets(file);
    presets_ = std::move(loaded.presets);
    // insert() reports false for a path already in the set, so the warning comes once per file
    // however many dialogs open. The test for damage comes first, so a file read without trouble
    // is not entered and can still be reported later.
    if (!loaded.damage.empty() && reported.insert(file).second) {
        const std::string shown = platform::display_text(platform::path_to_text(file));
        prompts.warning(dialog, "预设",
                        loaded.too_large ? "预设文件过大（超过 16 MiB），已忽略：" + shown
                                         : "预设文件无法读取，已忽略：\n" + shown +
                                               "\n保存预设时，它将改名保留（presets.json.damaged-日期-时间）。");
    }
    fill_preset_box("");
}

void RenameDialog::fill_preset_box(const std::string& selected) {
    std::vector<tk::Obj> names;
    for (const auto& p : presets_) names.emplace_back(p.name);
    tcl.call({w_.preset_box, "configure", "-values", tk::Obj::list(names)});
    tcl.call({w_.preset_box, "set", selected});
}

// Saves the inputs under a name the user gives, with the chosen preset's name offered. A name of
// blanks and tabs alone counts as cancelling; other names are kept as typed, outer blanks
// included.
void RenameDialog::save_preset() {
    if (!is_open() || applying_) return;
    const std::string current = entry_text(w_.preset_box);
    const auto name = prompts.ask_text(dialog, "保存预设", "预设名称:", current);
    if (!name || name->find_first_not_of(" \t") == std::string::npos || !is_open()) return;
    // Another dialog may have saved one of that name meanwhile.
    const auto named = [&](const RenamePreset& p) { return p.name == *name; };
    // Looks in memory first and reads the file only if the name is not there, so the question
    // about replacing also covers presets that another dialog has saved.
    bool exists = std::any_of(presets_.begin(), presets_.end(), named);
    if (!exists && presets_file_) {
        const auto on_disk = load_presets(*presets_file_).presets;
        exists = std::any_of(on_disk.begin(), on_disk.end(), named);
    }
    if (exists && !prompts.ask_yes_no(dialog, "保存预设", "预设“" + *name + "”已存在，要替换它吗？")) return;
    if (!is_open()) return;
    // The same migration as in rules_snapshot, so the preset stores the inputs together with the
    // rule list they stand for.
    MigratedInputs migrated = migrate_panel_inputs(inputs());
    RenamePreset preset{*name, std::move(migrated.inputs), std::move(migrated.rules)};
    if (!store_presets([&](std::vector<RenamePreset>& list) { put_preset(list, preset); })) return;
    fill_preset_box(*name);
}

// Applies `change` to the stored presets, or to those in memory if no file is set. If saving
// throws, presets_ keeps its old content, the user is told, and false tells the caller to leave
// the box alone.
bool RenameDialog::store_presets(const std::function<void(std::vector<RenamePreset>&)>& change) {
    try {
        // What is on disk now, changed: presets other dialogs saved stay.
        if (presets_file_) presets_ = save_presets(*presets_file_, change);
        else change(presets_);
    } catch (const std::exception& e) {
        prompts.error(dialog, "错误", std::string("无法保存预设: ") + e.what());
        return false;
    }
    return true;
}

void RenameDialog::delete_preset() {
    if (!is_open() || applying_) return;
    const std::string name = entry_text(w_.preset_box);
    const auto named = [&](const RenamePreset& p) { return p.name == name; };
    // Covers an empty box and a preset that is no longer in the list: there is nothing to delete,
    // so no question is asked.
    if (std::none_of(presets_.begin(), presets_.end(), named)) return;
    if (!prompts.ask_yes_no(dialog, "删除预设", "确定要删除预设“" + name + "”吗？") || !is_open()) return;
    if (!store_presets([&](std::vector<RenamePreset>& list) { std::erase_if(list, named); })) return;
    fill_preset_box("");
}

void RenameDialog::choose_preset() {
    if (!is_open() || applying_) return;
    const std::string name = entry_text(w_.preset_box);
    for (const auto& p : presets_) {
        if (p.name != name) continue;
        // The order counts: set_inputs sets the advanced variable, show_advanced brings the panel
        // in line with it, and update_preview reads the finished inputs once.
        set_inputs(panel_inputs(p));
        show_advanced();
        update_preview();
        return;
    }
}

}  // namespace renaming
