#include "rename/ui/rename_dialog.hpp"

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

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/apply_summary.hpp"
#include "rename/ui/batch_options.hpp"
#include "rename/services/candidate_search.hpp"
#include "rename/services/photo_dates.hpp"
#include "rename/services/preset_file.hpp"
#include "rename/services/preview_files.hpp"
#include "rename/core/preview_rows.hpp"
#include "rename/core/journal_texts.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_prediction.hpp"
#include "ui/row_tips.hpp"
#include "ui/table.hpp"
#include "ui/window_style.hpp"

namespace renaming {

namespace {

namespace colour = ui::colour;

constexpr int kProgressTickMs = 50;

// Rows written, or removed, per Tcl call, the time looked at between two.
constexpr std::size_t kFillBatch = 512;
constexpr std::size_t kTrimBatch = 4096;
// A recomputation that outlasts this says how far it has come under the table.
constexpr auto kPreviewProgressDelay = std::chrono::milliseconds(150);
constexpr int kPreviewTickMs = 50;
constexpr const char* kPreviewErrorPrefix = "更新预览时出错: ";

std::string row_id(std::size_t row) { return "r" + std::to_string(row); }

// Treeview tags of rows that applying will not rename as shown.
constexpr const char* kNumberedTag = "numbered";
constexpr const char* kFailsTag = "fails";
constexpr const char* kTakenMissingTip = "无拍摄时间，使用修改时间";
// Rows whose new name was typed into the preview.
constexpr const char* kHandTag = "手动";
constexpr const char* kHandTip = "手动修改";
constexpr const char* kNameColumn = "扩展新名称";

// Characters of a UTF-8 text before its extension's dot: an editor selects the stem.
int stem_characters(std::string_view name) {
    const auto dot = name.rfind('.');
    const std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
    int count = 0;
    for (unsigned char c : stem)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}


}  // namespace

// What the GUI thread and the worker share for one batch.
struct RenameDialog::Batch {
    std::vector<std::string> files;
    std::vector<std::string> old_files;  // as the batch began
    std::vector<std::string> new_names;
    std::vector<std::optional<platform::FileIdentity>> identities;
    std::vector<core::NameFault> refused;  // rows whose name the rules could not make
    Renamer renamer;
    bool as_previewed = false;
    ConflictFormat conflict;
    std::unique_ptr<JournalWriter> journal;  // written by the worker only, until it ends
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> journal_lost{false};
    ApplyResult result;
    std::exception_ptr error;
};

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
    preview_ = std::make_unique<PreviewSession>([interp = &tcl_](std::function<void()> fn) { interp->post(std::move(fn)); },
                                                [this] { preview_news(); }, photo_dates_);
    // A closed dialog wants no more rows: its worker stops at its next name.
    window_.on_close([this] {
        if (preview_) preview_->cancel();
    });
    tcl.call({"wm", "title", dialog, "批量重命名"});
    ui::apply_window_icon(tcl, dialog);
    tcl.call({"wm", "geometry", dialog, std::to_string(px(kDialogWidth)) + "x" + std::to_string(px(kDialogHeight))});
    tcl.call({"wm", "resizable", dialog, 0, 0});
    tcl.call({dialog, "configure", "-background", colour::dialog});

    font_13 = ui::font(13);
    font_14 = ui::font(14);
    font_bold_14 = ui::font(14, "bold");

    original_names.reserve(files_.size());
    for (const auto& f : files_) original_names.push_back(platform::file_name_text(platform::text_to_path(f)));
    auto parts = get_common_parts(original_names);
    common_prefix = std::move(parts.common_prefix);
    common_ext = std::move(parts.common_ext);

    create_widgets();
    setup_bindings();
    update_preview();
    // Its width follows the rule list's column, which the general relayout only scales.
    window_.on_rescale([this] {
        const std::string size = dialog_size();
        if (!size.empty()) tcl.call({"wm", "geometry", dialog, size});
    });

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

void RenameDialog::files_moved(std::vector<std::string> paths) {
    if (paths.size() != files_.size()) throw std::invalid_argument("files_moved: one path per listed file");
    files_changed(std::move(paths));
}

void RenameDialog::files_changed(std::vector<std::string> paths) {
    // A typed name stays with its file wherever it went.
    if (!hand_names_.empty() && paths.size() == files_.size()) {
        std::map<std::string, std::string, std::less<>> moved;
        for (std::size_t k = 0; k < files_.size(); ++k)
            if (auto at = hand_names_.find(files_[k]); at != hand_names_.end()) moved.emplace(paths[k], at->second);
        hand_names_ = std::move(moved);
    }
    files_ = std::move(paths);
    shared_files_.reset();
}

// Row 3: the preview, taking the height rows 1, 2 and 4 leave.
void RenameDialog::create_preview(const std::string& column) {
    const std::string preview = group(column, "预览");
    tcl.call({"pack", preview, "-side", "top", "-fill", "both", "-expand", 1, "-pady", tk::Obj::list({px(20), px(5)})});
    tcl.call({"ttk::style", "configure", "Treeview", "-font", font_13, "-rowheight", px(32)});
    tcl.call({"ttk::style", "configure", "Treeview.Heading", "-font", font_13});
    w_.preview_tree = preview + ".tree";
    const std::string scrollbar = preview + ".scroll";
    const std::vector<std::pair<const char*, int>> columns{{"扩展新名称", 250}, {"大小", 140}, {"日期", 200}, {"位置", 300}};
    std::vector<tk::Obj> ids;
    for (const auto& c : columns) ids.emplace_back(c.first);
    // The editor of a new name follows the rows as they scroll.
    const std::string scrolled = window_.command(tk::Callback([this, scrollbar](const tk::Args& args) {
                                                  if (args.size() < 2) return;
                                                  tcl.call({scrollbar, "set", args[0], args[1]});
                                                  follow_editor();
                                              }),
                                              "rename_scrolled");
    tcl.call({"ttk::treeview", w_.preview_tree, "-columns", tk::Obj::list(ids), "-show", "headings", "-height", 8,
              "-yscrollcommand", scrolled});
    for (const auto& [id, width] : columns) {
        tcl.call({w_.preview_tree, "heading", id, "-text", id, "-anchor", "w"});
        tcl.call({w_.preview_tree, "column", id, "-width", px(width), "-anchor", "w"});
    }
    tcl.call({"ttk::scrollbar", scrollbar, "-orient", "vertical", "-command", tk::Obj::list({w_.preview_tree, "yview"})});
    tcl.call({w_.preview_tree, "tag", "configure", kNumberedTag, "-background", colour::numbered_row});
    tcl.call({w_.preview_tree, "tag", "configure", kFailsTag, "-background", colour::failed_row});
    // Made after those two: Tk gives the tags made first the upper hand, so a
    // typed name that gets a number or fails shows that colour.
    tcl.call({w_.preview_tree, "tag", "configure", kHandTag, "-background", colour::hand_row});
    w_.row_tip = ui::bind_row_tips(window_, w_.preview_tree, font_13, [this](const std::string& item) {
        const std::size_t k = item.size() > 1 && item[0] == 'r' ? std::strtoull(item.c_str() + 1, nullptr, 10) : SIZE_MAX;
        const bool current = previewed_ == preview_requests_;
        std::string tip = hand_row(k) && current ? kHandTip : "";
        if (k < outcomes_.size()) {
            const std::string outcome = outcome_tip(outcomes_[k], platform::display_text);
            if (!outcome.empty()) tip += (tip.empty() ? "" : "\n") + outcome;
        }
        if (k < taken_missing_.size() && taken_missing_[k] && current)
            tip += (tip.empty() ? "" : "\n") + std::string(kTakenMissingTip);
        return tip;
    });
    // A new name edited in place: an entry over its cell, in the table's font.
    w_.name_editor = w_.preview_tree + ".edit";
    tcl.call({"entry", w_.name_editor, "-font", font_13, "-relief", "solid", "-borderwidth", 1,
              "-highlightthickness", 0, "-background", colour::white, "-foreground", colour::text_dark});
    const std::string double_click = window_.command(tk::Callback([this](const tk::Args& args) {
                                                      if (args.size() < 2) return;
                                                      const tk::Obj x = args[0], y = args[1];
                                                      if (tcl.call({w_.preview_tree, "identify", "region", x, y}).str() != "cell" ||
                                                          tcl.call({w_.preview_tree, "identify", "column", x, y}).str() != "#1")
                                                          return;
                                                      const std::string item =
                                                          tcl.call({w_.preview_tree, "identify", "item", x, y}).str();
                                                      if (item.size() > 1 && item[0] == 'r')
                                                          edit_name(std::strtoull(item.c_str() + 1, nullptr, 10));
                                                  }),
                                                  "rename_edit_click");
    tcl.call({"bind", w_.preview_tree, "<Double-ButtonPress-1>", tk::Obj::list({double_click, "%x", "%y"}).str()});
    const std::string f2 = make_command(
        [this] {
            std::string item = tcl.call({w_.preview_tree, "focus"}).str();
            if (item.empty()) {
                const auto selected = tcl.call({w_.preview_tree, "selection"}).strings();
                if (!selected.empty()) item = selected.front();
            }
            if (item.size() > 1 && item[0] == 'r') edit_name(std::strtoull(item.c_str() + 1, nullptr, 10));
        },
        "rename_edit_key");
    tcl.call({"bind", w_.preview_tree, "<F2>", f2});
    const std::string keep = make_command([this] { finish_edit(true); }, "rename_edit_keep");
    const std::string drop = make_command([this] { finish_edit(false); }, "rename_edit_drop");
    // Break: the dialog's own Return and Escape (confirm, close) stay out of it.
    for (const char* key : {"<Return>", "<KP_Enter>"}) tcl.call({"bind", w_.name_editor, key, keep + "; break"});
    tcl.call({"bind", w_.name_editor, "<Escape>", drop + "; break"});
    // Tab keeps the name and goes on to the next row's, as in a file manager; Shift+Tab to the previous one.
    for (const auto& [event, step] : {std::pair{"<Tab>", 1}, std::pair{"<<PrevWindow>>", -1}}) {
        const std::string next = make_command(
            [this, step = step] {
                if (!editing_row_) return;
                const std::size_t k = *editing_row_;
                finish_edit(true);
                const std::size_t to = step > 0 ? k + 1 : k - 1;
                if ((step > 0 || k > 0) && to < files_.size()) {
                    // The kept name's rows may come later: the next edit waits for them.
                    if (preview_pending()) edit_next_ = to;
                    else edit_name(to);
                }
            },
            "rename_edit_next");
        tcl.call({"bind", w_.name_editor, event, next + "; break"});
    }
    // Focus gone to another widget drops the edit; the window losing focus to
    // another program does not.
    const std::string focus_out = make_command(
        [this] {
            window_.after_idle([this] {
                if (!editing_row_) return;
                const std::string now = tcl.call({"focus"}).str();
                if (!now.empty() && now != w_.name_editor) finish_edit(false);
            });
        },
        "rename_edit_focus");
    tcl.call({"bind", w_.name_editor, "<FocusOut>", focus_out});
    tcl.call({"bind", w_.preview_tree, "<Configure>", make_command([this] { follow_editor(); }, "rename_edit_follow")});

    // The rows' context menu: the file's own actions, and the rules' name back.
    ui::FileOpener opener{[this](const std::string& path) { return opener_.open && opener_.open(path); },
                          [this](const std::vector<std::string>& files) {
                              return opener_.show_in_folder && opener_.show_in_folder(files);
                          }};
    auto entries = ui::file_menu_entries(window_, prompts, dialog, std::move(opener),
                                         [this](const std::vector<std::string>& items) {
                                             std::vector<std::string> paths;
                                             for (const auto& item : items)
                                                 if (const auto file = file_of_item(item)) paths.push_back(files_[*file]);
                                             return paths;
                                         });
    entries.push_back({});
    entries.push_back({"恢复规则名称", [this](const std::vector<std::string>& items) { restore_rule_names(items); },
                       [this](const std::vector<std::string>& items) {
                           return std::any_of(items.begin(), items.end(), [this](const std::string& item) {
                               const auto file = file_of_item(item);
                               return file && hand_names_.count(files_[*file]) != 0;
                           });
                       }});
    row_menu_ = std::make_unique<ui::RowMenu>(window_, w_.preview_tree, font_13, std::move(entries));
    row_menu_->on_open = [this] { finish_edit(false); };
    // Under the table, before it in packing order so that it keeps its line;
    // "导出预览…" at its end, packed first so a long line gives way to it.
    const std::string foot = frame(preview, "foot");
    tcl.call({"pack", foot, "-side", "bottom", "-fill", "x", "-pady", tk::Obj::list({px(6), 0})});
    w_.export_button = foot + ".export";
    ui::make_button(window_, w_.export_button, "导出预览…", font_13, {colour::slate_button, nullptr, px(10), px(1)},
                    [this] { export_preview(); }, "rename_export");
    tcl.call({"pack", w_.export_button, "-side", "right"});
    w_.outcome_line = foot + ".outcome";
    tcl.call({"label", w_.outcome_line, "-text", "", "-font", font_13, "-foreground", colour::text_dark, "-background",
              colour::dialog, "-anchor", "w"});
    tcl.call({"pack", w_.outcome_line, "-side", "left", "-fill", "x", "-expand", 1});
    tcl.call({"pack", scrollbar, "-side", "right", "-fill", "y"});
    tcl.call({"pack", w_.preview_tree, "-side", "left", "-fill", "both", "-expand", 1});
}

std::optional<std::size_t> RenameDialog::file_of_item(const std::string& item) const {
    if (item.size() < 2 || item[0] != 'r') return std::nullopt;
    const std::size_t k = std::strtoull(item.c_str() + 1, nullptr, 10);
    if (previewed_ != preview_requests_ || k >= row_files_.size() || row_files_[k] >= files_.size()) return std::nullopt;
    return row_files_[k];
}

void RenameDialog::edit_name(std::size_t k) {
    if (!is_open() || applying_ || preview_pending() || k >= preview_names_.size() || k >= row_files_.size()) return;
    // A click more on the row being edited leaves the edit as it is.
    if (editing_row_ == k) return;
    finish_edit(false);
    const std::string id = row_id(k);
    tcl.call({w_.preview_tree, "see", id});
    tcl.call({"update", "idletasks"});
    if (!is_open() || preview_pending()) return;
    const std::vector<tk::Obj> box = tcl.call({w_.preview_tree, "bbox", id, kNameColumn}).elements();
    if (box.size() != 4) return;
    editing_row_ = k;
    editing_path_ = files_[row_files_[k]];
    const std::string shown = platform::display_text(preview_names_[k]);
    tcl.call({w_.name_editor, "delete", 0, "end"});
    tcl.call({w_.name_editor, "insert", 0, shown});
    tcl.call({"place", w_.name_editor, "-x", box[0], "-y", box[1], "-width", box[2], "-height", box[3]});
    tcl.call({"raise", w_.name_editor});
    // The stem selected, as file managers do: typing replaces it, the extension stays.
    const int stem = stem_characters(shown);
    tcl.call({w_.name_editor, "selection", "range", 0, stem});
    tcl.call({w_.name_editor, "icursor", stem});
    tcl.call({w_.preview_tree, "selection", "set", tk::Obj::list({id})});
    tcl.call({w_.preview_tree, "focus", id});
    // Tk gives the focus only to a window that is mapped.
    tcl.call({"update", "idletasks"});
    if (!is_open() || editing_row_ != k) return;
    tcl.call({"focus", w_.name_editor});
}

void RenameDialog::finish_edit(bool keep) {
    if (!editing_row_) return;
    const std::size_t k = *std::exchange(editing_row_, std::nullopt);
    const std::string path = std::exchange(editing_path_, std::string());
    if (!is_open()) return;
    const std::string typed = entry_text(w_.name_editor);
    tcl.call({"place", "forget", w_.name_editor});
    if (tcl.call({"focus"}).str() == w_.name_editor) tcl.call({"focus", w_.preview_tree});
    if (keep) set_hand_name(k, path, typed);
}

void RenameDialog::follow_editor() {
    if (!editing_row_ || !is_open()) return;
    const std::vector<tk::Obj> box = tcl.call({w_.preview_tree, "bbox", row_id(*editing_row_), kNameColumn}).elements();
    if (box.size() != 4) return finish_edit(false);
    tcl.call({"place", w_.name_editor, "-x", box[0], "-y", box[1], "-width", box[2], "-height", box[3]});
}

void RenameDialog::set_hand_name(std::size_t k, const std::string& path, const std::string& typed) {
    // The row as the edit began, if it is still that file's.
    const bool same_row = k < row_files_.size() && row_files_[k] < files_.size() && files_[row_files_[k]] == path;
    if (same_row) {
        // Left as shown: the name keeps its bytes, even those the screen cannot show.
        if (typed == platform::display_text(preview_names_[k])) return;
        const auto rule = rule_names_.find(k);
        const std::string& rule_name = rule != rule_names_.end() ? rule->second : preview_names_[k];
        // The rules' own name is no edit.
        if (typed == platform::display_text(rule_name)) {
            if (hand_names_.erase(path)) update_preview();
            return;
        }
    }
    hand_names_.insert_or_assign(path, typed);
    update_preview();
}

void RenameDialog::restore_rule_names(const std::vector<std::string>& items) {
    bool changed = false;
    for (const auto& item : items)
        if (const auto file = file_of_item(item)) changed = hand_names_.erase(files_[*file]) > 0 || changed;
    if (changed) update_preview();
}

void RenameDialog::safe_update_preview() {
    if (!is_open() || applying_) return;
    // A burst of key releases costs one recomputation: the last one, which
    // reads the inputs as they finally stand.
    const unsigned long key = ++preview_requests_;
    edit_next_.reset();
    // The rows of earlier inputs are not worth finishing.
    preview_->cancel();
    window_.after(10, [this, key] {
        if (key == preview_requests_) recompute(key);
    });
}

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
        r.rule_list = rule_list_->rules();
        r.counter_order = counter_order_by_text(entry_text(w_.counter_order_box)).value;
        r.as_previewed = flag(w_.as_previewed.variable);
        r.conflict = conflict_format(conflict_style_by_text(entry_text(w_.conflict_style_box)).value,
                                     entry_text(w_.conflict_digits_entry), entry_text(w_.conflict_start_entry));
        r.now = platform::now_seconds();
    }
    r.hand_names = hand_names_;
    show_rules_error(prepare_rules(r));
    return r;
}

std::string RenameDialog::entry_text(const std::string& e) { return tcl.call({e, "get"}).str(); }

bool RenameDialog::flag(const std::string& var) { return tcl.get_var(var).as_bool(); }

void RenameDialog::update_preview() {
    // While a batch runs the preview stays what is being applied.
    if (!is_open() || applying_) return;
    recompute(++preview_requests_);
}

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
    filling_faults_.clear();
    filling_identities_.clear();
    filling_hand_.clear();
    filling_rule_names_.clear();
    filling_row_files_.clear();
    clear_outcomes();
    if (hand_tagged_) {
        tcl.call({w_.preview_tree, "tag", "remove", kHandTag});
        hand_tagged_ = false;
    }
    RenameRules rules;
    try {
        rules = rules_snapshot();
        as_previewed_ = rules.advanced && rules.as_previewed;
        conflict_ = rules.advanced ? rules.conflict : ConflictFormat{};
    } catch (const std::exception& e) {
        // Nothing to show: the table empties.
        rows_written_ = true;
        fill_step(true);
        show_preview_failure(e.what());
        return;
    }
    if (!shared_files_) shared_files_ = std::make_shared<const std::vector<std::string>>(files_);
    // Made at once here, or on the session's worker (many files, or rules that may be slow).
    if (preview_->request(request, shared_files_, std::move(rules))) fill_step(true);
    else tick_preview_progress();
}

void RenameDialog::preview_news() {
    schedule_fill();
    show_outcomes();
}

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
        window_.on_close([this] {
            if (!preview_tick_.empty()) tcl.call({"after", "cancel", std::exchange(preview_tick_, std::string())});
        });
    }
    preview_tick_ = tcl.call({"after", kPreviewTickMs, preview_tick_cmd_}).str();
}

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

void RenameDialog::start_chunk(std::unique_ptr<PreviewChunk> chunk) {
    chunk_ = std::move(chunk);
    chunk_pos_ = 0;
    filling_identities_.insert(filling_identities_.end(), chunk_->identities.begin(), chunk_->identities.end());
    chunk_dates_.assign(chunk_->model.dates.begin(), chunk_->model.dates.end());
    chunk_locations_.assign(chunk_->model.locations.begin(), chunk_->model.locations.end());
}

void RenameDialog::schedule_fill() {
    if (fill_scheduled_ || !filling_ || !is_open()) return;
    fill_scheduled_ = true;
    // At idle time, so keys and redrawing go first.
    window_.after_idle([this] {
        fill_scheduled_ = false;
        fill_step();
    });
}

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
            write_rows(std::min(all ? SIZE_MAX : kFillBatch, chunk_->model.rows.size() - chunk_pos_));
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
        if (row.hand) {
            table.set_tags(row_id(at), tk::Obj(kHandTag));
            hand_tagged_ = true;
        }
    }
    for (std::size_t k = chunk_pos_; k < chunk_pos_ + count; ++k) {
        filling_names_.emplace_back(model.new_name(k));
        filling_taken_missing_.push_back(model.rows[k].taken_missing);
        filling_faults_.push_back(model.rows[k].fault);
        filling_hand_.push_back(model.rows[k].hand);
        if (model.rows[k].hand) filling_rule_names_.emplace(filling_names_.size() - 1, model.rule_name(k));
        filling_row_files_.push_back(model.rows[k].file);
    }
    rows_done_ += count;
    chunk_pos_ += count;
}

// Removes up to `limit` rows left over below the new ones, from the bottom;
// true when none is left.
bool RenameDialog::trim_rows(std::size_t limit) {
    if (table_rows_ > rows_done_) {
        const std::size_t from = table_rows_ - std::min(limit, table_rows_ - rows_done_);
        tk::ListBuilder ids;
        for (std::size_t k = from; k < table_rows_; ++k) ids.add(std::string_view(row_id(k)));
        tcl.call({w_.preview_tree, "delete", ids.build()});
        table_rows_ = from;
    }
    return table_rows_ == rows_done_;
}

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
        filling_faults_.resize(filling_names_.size());
        filling_hand_.resize(filling_names_.size());
        filling_row_files_.resize(filling_names_.size());
        table_rows_ = std::min(shown.size(), rows_done_);
    } catch (const std::exception&) {
        filling_names_.clear();
        table_rows_ = 0;
    }
    preview_complete();
}

void RenameDialog::preview_complete() {
    preview_names_ = std::move(filling_names_);
    filling_names_.clear();
    taken_missing_ = std::move(filling_taken_missing_);
    filling_taken_missing_.clear();
    row_faults_ = std::move(filling_faults_);
    filling_faults_.clear();
    preview_identities_ = std::move(filling_identities_);
    filling_identities_.clear();
    hand_rows_ = std::exchange(filling_hand_, {});
    rule_names_ = std::exchange(filling_rule_names_, {});
    row_files_ = std::exchange(filling_row_files_, {});
    previewed_ = filling_;
    filling_ = 0;
    // The progress line gives way to the rows' marks, or to why they fell short.
    set_preview_line("", colour::text_dark);
    if (!failure_.empty()) show_preview_failure(std::exchange(failure_, std::string()));
    show_outcomes();
    if (const auto next = std::exchange(edit_next_, std::nullopt); next && previewed_ == preview_requests_)
        edit_name(*next);
}

void RenameDialog::clear_outcomes() {
    failure_.clear();
    outcomes_told_ = false;
    if (outcomes_.empty() && tcl.call({w_.outcome_line, "cget", "-text"}).str().empty()) return;
    outcomes_.clear();
    tcl.call({w_.preview_tree, "tag", "remove", kNumberedTag});
    tcl.call({w_.preview_tree, "tag", "remove", kFailsTag});
    set_preview_line("", colour::text_dark);
}

void RenameDialog::show_outcomes() {
    // Only over the complete rows they were made for.
    if (!is_open() || filling_ || previewed_ != preview_requests_) return;
    if (const std::string why = preview_->failure(previewed_); !why.empty()) {
        // Shown once: a chunk's own failure was told as the rows ended.
        if (tcl.call({w_.outcome_line, "cget", "-text"}).str() != kPreviewErrorPrefix + why) show_preview_failure(why);
        outcomes_told_ = true;
        return;
    }
    auto outcomes = preview_->take_outcomes(previewed_);
    if (!outcomes) return;
    outcomes_told_ = true;
    if (outcomes->size() != table_rows_) return;
    outcomes_ = std::move(*outcomes);
    // Row by row: Tk 8.6's "tag add" never frees the item array it makes of
    // its list, which would leak with every recomputation.
    ui::RowWriter rows(tcl, w_.preview_tree);
    const tk::Obj numbered(kNumberedTag), fails(kFailsTag);
    const tk::Obj hand_numbered = tk::Obj::list({kHandTag, kNumberedTag}), hand_fails = tk::Obj::list({kHandTag, kFailsTag});
    for (std::size_t k = 0; k < outcomes_.size(); ++k) {
        if (outcomes_[k].kind == RenameOutcome::Kind::numbered) rows.set_tags(row_id(k), hand_row(k) ? hand_numbered : numbered);
        else if (outcomes_[k].kind == RenameOutcome::Kind::fails) rows.set_tags(row_id(k), hand_row(k) ? hand_fails : fails);
    }
    std::string line = outcome_line(outcomes_);
    // What the rules would have the user know of this preview ("列表有 3 行，选中了 5 个文件").
    if (flag(w_.advanced.variable))
        if (const std::string notes = rules::list_notes(rule_list_->rules(), files_.size()); !notes.empty())
            line += "；" + notes;
    set_preview_line(line, colour::text_dark);
}

void RenameDialog::center_window() {
    try {
        if (!is_open()) return;
        const std::string size = dialog_size();
        if (size.empty()) return;
        ui::center_window(tcl, dialog, size);
        if (!is_open()) return;
        ui::make_modal(tcl, dialog, parent);
    } catch (const tk::TclError&) {
        // Closed while waiting to become visible: nothing left to place.
        if (is_open()) throw;
    }
}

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
    if (entry_text(w_.extension_entry) == "E") tcl.call({w_.extension_entry, "selection", "range", 0, "end"});
}

void RenameDialog::confirm_rename() {
    if (!is_open() || applying_ || awaiting_preview_) return;
    // A red line under the find entry: the rules cannot be used. While a
    // preview is pending the line may be about to change; apply_rename looks again.
    if (rules_invalid_ && !preview_pending()) return;
    if (prompts.ask_yes_no(dialog, "确认", "确定要应用重命名吗？") && is_open()) apply_rename();
}

void RenameDialog::apply_rename() {
    if (!is_open() || applying_ || awaiting_preview_) return;
    // A name still in its editor was never kept: what is applied is what the rows show.
    finish_edit(false);
    // The count check and the names below are those of the complete
    // preview of the inputs as they stand.
    if (preview_pending() && !await_preview()) return;
    // Never the last good rules in place of the ones the red line faults.
    if (rules_invalid_) return;
    try {
        const std::vector<std::string> rename_operations = preview_names_;
        if (rename_operations.size() != files_.size()) {
            prompts.error(dialog, "错误", "预览文件数量不匹配！");
            return;
        }
        const std::vector<std::string> before = files_;
        // What the rows' marks told; none when the prediction had not come in.
        std::vector<RenameOutcome> predicted;
        if (outcomes_.size() == files_.size()) predicted = outcomes_;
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
        close();
        if (refresh_files_) refresh_files_();
    } catch (const std::exception& e) {
        hide_progress();
        prompts.error(dialog, "错误", std::string("重命名过程中出错: ") + e.what());
    }
}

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
    tick();
    tcl.wait_until([&] { return !preview_pending() || !is_open() || applying_ || preview_wait_stopped_; },
                   kProgressTickMs, tick);
    awaiting_preview_ = false;
    hide_progress();
    const bool stopped = std::exchange(preview_wait_stopped_, false);
    return is_open() && !applying_ && !stopped;
}

bool RenameDialog::await_outcomes() {
    for (;;) {
        if (preview_pending() && !await_preview()) return false;
        if (outcomes_told_) return true;
        // The prediction of many files comes a little after their rows.
        awaiting_preview_ = true;
        tcl.wait_until([&] { return outcomes_told_ || preview_pending() || !is_open() || applying_; }, kProgressTickMs,
                       [] {});
        awaiting_preview_ = false;
        if (!is_open() || applying_) return false;
    }
}

// On the disk before the first rename; one that cannot be written is told
// now, while nothing has moved. False: the user would rather not go on.
bool RenameDialog::begin_journal(Batch& batch) {
    // The plan is the names the preview predicts; where it has none, the names asked.
    std::vector<std::string> predicted(files_.size());
    if (outcomes_.size() == files_.size()) {
        for (std::size_t k = 0; k < files_.size(); ++k) {
            const RenameOutcome& o = outcomes_[k];
            if (o.kind == RenameOutcome::Kind::unchanged)
                predicted[k] = platform::file_name_text(platform::text_to_path(files_[k]));
            else if (o.kind != RenameOutcome::Kind::fails) predicted[k] = o.final_name;
        }
    }
    batch.journal = journal_->begin(platform::now_seconds(), files_, batch.new_names, predicted);
    if (batch.journal->kept()) return true;
    if (!prompts.ask_yes_no(dialog, "撤消记录",
                            "无法保存撤消记录：" + batch.journal->failure() + "。继续重命名的话，这次将无法撤消。是否继续？"))
        return false;
    batch.journal.reset();
    journal_lost_ = true;
    return is_open();
}

// The batch's worker thread: the renames, each journalled before it happens.
void RenameDialog::run_worker(Batch& work, tk::Interp& interp) {
    Batch* batch = &work;
    try {
        ApplyControl control;
        control.as_previewed = batch->as_previewed;
        control.conflict = batch->conflict;
        control.identities = std::move(batch->identities);
        control.refused = std::move(batch->refused);
        control.progress = [&](std::size_t done) { batch->done.store(done, std::memory_order_relaxed); };
        control.stop = &batch->stop;
        if (JournalWriter* journal = batch->journal.get()) {
            // A journal that fails midway (a full disk) stops the batch at
            // the file it could not record, which keeps its name.
            const auto refuse = [b = batch, journal] {
                b->journal_lost.store(true);
                b->stop.store(true);
                throw std::runtime_error("无法保存撤消记录：" + journal->failure());
            };
            control.renaming = [journal, refuse](std::size_t i, const std::string& path) {
                journal->trying(i, path);
                if (!journal->kept()) refuse();
            };
            control.renamed = [journal](std::size_t i) { journal->done(i); };
            control.moving = [journal, refuse, b = batch](std::size_t i, const std::string& from,
                                                               const std::string& to) {
                journal->hop(i, from, to);
                // A file going back where it was goes, recorded or not.
                if (!journal->kept() && to != b->old_files[i]) refuse();
            };
            control.moved = [journal](std::size_t i) { journal->hopped(i); };
        }
        batch->result = apply_renames(batch->files, batch->new_names, control, batch->renamer);
    } catch (...) {
        batch->error = std::current_exception();
    }
    if (batch->journal) {
        batch->journal->commit();
        if (!batch->journal->kept()) batch->journal_lost.store(true);
    }
    batch->finished.store(true);
    interp.post([] {});  // wakes the waiting GUI thread at once
}

std::optional<ApplyResult> RenameDialog::run_batch(const std::vector<std::string>& new_names) {
    auto batch = std::make_shared<Batch>();
    batch->files = files_;
    batch->old_files = files_;
    batch->new_names = new_names;
    batch->renamer = renamer_;
    batch->as_previewed = as_previewed_;
    batch->conflict = conflict_;
    // The files as the names were made for them; without a whole set the
    // engine reads each file before its first rename.
    if (preview_identities_.size() == files_.size()) batch->identities = preview_identities_;
    if (row_faults_.size() == files_.size()) batch->refused = row_faults_;
    journal_lost_ = false;
    if (journal_ && !begin_journal(*batch)) return std::nullopt;
    tk::Interp* interp = &tcl;  // outlives the worker: joined below
    std::thread worker([batch, interp] { run_worker(*batch, *interp); });
    batch_ = batch;
    applying_ = true;
    // Whatever happens here, the batch ends before this returns and the list
    // learns the files' new paths.
    struct Finish {
        RenameDialog& dialog;
        std::thread& worker;
        Batch& batch;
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
    journal_lost_ = journal_lost_ || batch->journal_lost.load();
    if (batch->error) std::rethrow_exception(batch->error);
    if (shown && is_open()) {
        show_progress(batch->result.done, batch->new_names.size());
        tcl.call({"update", "idletasks"});
    }
    return batch->result;
}

void RenameDialog::show_progress(std::size_t done, std::size_t total) {
    if (tcl.call({"winfo", "manager", w_.progress_row}).str().empty()) {
        tcl.call({"place", "forget", buttons_});
        tcl.call({"place", w_.progress_row, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
        tcl.call({w_.progress_bar, "configure", "-maximum", static_cast<double>(std::max<std::size_t>(total, 1))});
    }
    tcl.call({w_.progress_bar, "configure", "-value", static_cast<double>(done)});
    tcl.call({w_.progress_label, "configure", "-text", std::to_string(done) + "/" + std::to_string(total)});
}

// "停止": ends a running batch, or the wait for the preview before one.
void RenameDialog::stop_batch() {
    if (batch_) batch_->stop = true;
    else if (awaiting_preview_) preview_wait_stopped_ = true;
}

void RenameDialog::hide_progress() {
    if (!is_open() || tcl.call({"winfo", "manager", w_.progress_row}).str().empty()) return;
    tcl.call({"place", "forget", w_.progress_row});
    tcl.call({"place", buttons_, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
}

void RenameDialog::undo_rename() {
    if (!is_open() || applying_) return;
    try {
        if (!prompts.ask_yes_no(dialog, "撤消", "确定要撤消重命名操作吗？")) return;
        const UndoResult result = undo_renames(files_, original_names, std::cout, renamer_);
        if (result.errors.empty()) {
            prompts.info(dialog, "撤消完成", "已撤消 " + std::to_string(result.success_count) + " 个文件的重命名");
        } else {
            // As the main window's undo tells a partial one.
            const UndoSummary summary = undo_summary(result.success_count, result.errors, true, platform::display_text);
            prompts.warning(dialog, summary.title, summary.text);
        }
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


}  // namespace renaming
