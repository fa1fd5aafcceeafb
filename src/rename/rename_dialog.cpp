#include "rename/rename_dialog.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "rename/apply_summary.hpp"
#include "rename/preview_files.hpp"
#include "rename/preview_rows.hpp"
#include "rename/rename_engine.hpp"
#include "ui/table.hpp"
#include "ui/window_style.hpp"

namespace renaming {

namespace {

namespace colour = ui::colour;

constexpr int kWidth = 900;
constexpr int kHeight = 850;
// A batch that outlasts this shows its progress; shorter ones never flash it.
constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr int kProgressTickMs = 50;

}  // namespace

// What the GUI thread and the worker share for one batch.
struct RenameDialog::Batch {
    std::vector<std::string> files;
    std::vector<std::string> new_names;
    Renamer renamer;
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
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
      window_(tcl_, dialog) {
    tcl.call({"wm", "title", dialog, "批量重命名"});
    ui::apply_window_icon(tcl, dialog);
    tcl.call({"wm", "geometry", dialog, std::to_string(kWidth) + "x" + std::to_string(kHeight)});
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

    // Placement and modality wait until the window manager has shown the dialog.
    window_.after(100, [this] { center_window(); });
    window_.after(150, [this] { select_default_text(); });
}

RenameDialog::~RenameDialog() = default;

std::string RenameDialog::make_command(std::function<void()> fn, const std::string& hint) {
    return window_.command(std::move(fn), hint);
}

bool RenameDialog::is_open() const { return window_.is_open(); }

void RenameDialog::files_moved(std::vector<std::string> paths) {
    if (paths.size() != files_.size()) throw std::invalid_argument("files_moved: one path per listed file");
    files_ = std::move(paths);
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
        if (batch_) batch_->stop = true;
    }, "rename_stop");
    pack({w_.stop_button, "-side", "left"});

    // Row 3: the preview.
    const std::string preview = group(main, "预览");
    pack({preview, "-side", "top", "-fill", "both", "-expand", 1, "-pady", tk::Obj::list({20, 5})});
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
    pack({scrollbar, "-side", "right", "-fill", "y"});
    pack({w_.preview_tree, "-side", "left", "-fill", "both", "-expand", 1});
}

void RenameDialog::setup_bindings() {
    const std::string key = make_command([this] { safe_update_preview(); }, "rename_key");
    for (const auto* e : {&w_.filename_entry, &w_.extension_entry, &w_.find_entry, &w_.replace_entry, &w_.range_entry, &w_.start_entry,
                          &w_.step_entry, &w_.digits_entry})
        tcl.call({"bind", *e, "<KeyRelease>", key});
    const std::string confirm = make_command([this] { confirm_rename(); }, "rename_confirm");
    for (const char* ev : {"<Control-m>", "<Control-M>", "<Return>"}) tcl.call({"bind", dialog, ev, confirm});
    tcl.call({"wm", "protocol", dialog, "WM_DELETE_WINDOW", make_command([this] { close(); }, "rename_close")});
}

void RenameDialog::safe_update_preview() {
    if (!is_open() || applying_) return;
    // A burst of key releases costs one recomputation: the last one, which
    // reads the inputs as they finally stand.
    const unsigned long key = ++preview_requests_;
    window_.after(10, [this, key] {
        if (key != preview_requests_) return;
        previewed_ = key;
        update_preview();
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
    return r;
}

std::string RenameDialog::entry_text(const std::string& e) { return tcl.call({e, "get"}).str(); }

bool RenameDialog::flag(const std::string& var) { return tcl.get_var(var).as_bool(); }

void RenameDialog::update_preview() {
    // While a batch runs the preview stays what is being applied.
    if (!is_open() || applying_) return;
    preview_names_.clear();
    // Rows made before a failure still go into the table, as far as they got.
    tk::ListBuilder rows;
    try {
        ui::clear_table(tcl, w_.preview_tree);
        const RenameRules rules = rules_snapshot();
        const PreviewRows model =
            preview_rows(files_, read_preview_files(files_), rules,
                         {platform::display_text, platform::parent_path_text, platform::path_separator()},
                         platform::local_time);
        // Runs of files of one folder, or saved in one second, share one Tcl object for that text.
        const std::vector<tk::Obj> dates(model.dates.begin(), model.dates.end());
        const std::vector<tk::Obj> locations(model.locations.begin(), model.locations.end());
        const tk::Obj not_available("N/A");
        preview_names_.reserve(model.rows.size());
        for (std::size_t k = 0; k < model.rows.size(); ++k) {
            const auto& row = model.rows[k];
            const auto texts = model.texts(k);
            if (row.date == PreviewRows::kNotAvailable)
                rows.add(tk::Obj::list({texts[0], not_available, not_available, not_available}));
            else
                rows.add(tk::Obj::list({texts[0], texts[1], dates[row.date], locations[row.location]}));
            preview_names_.emplace_back(model.new_name(k));
        }
        if (!model.error.empty()) std::cout << "更新预览时出错: " << model.error << std::endl;
    } catch (const std::exception& e) {
        std::cout << "更新预览时出错: " << e.what() << std::endl;
    }
    try {
        ui::fill_table(tcl, w_.preview_tree, rows.build());
    } catch (const std::exception& e) {
        std::cout << "更新预览时出错: " << e.what() << std::endl;
        // Keep the names in step with the rows that made it into the table.
        auto shown = tcl.call({w_.preview_tree, "children", ""}).elements().size();
        if (shown < preview_names_.size()) preview_names_.resize(shown);
    }
}

void RenameDialog::center_window() {
    try {
        if (!is_open()) return;
        ui::center_window(tcl, dialog, std::to_string(kWidth) + "x" + std::to_string(kHeight));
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
    if (!is_open() || applying_) return;
    if (prompts.ask_yes_no(dialog, "确认", "确定要应用重命名吗？") && is_open()) apply_rename();
}

void RenameDialog::apply_rename() {
    if (!is_open() || applying_) return;
    try {
        const std::vector<std::string> rename_operations = preview_names_;
        if (rename_operations.size() != files_.size()) {
            prompts.error(dialog, "错误", "预览文件数量不匹配！");
            return;
        }
        const ApplyResult result = run_batch(rename_operations);
        // The application may have been closed while the batch ran.
        if (!is_open()) return;
        const ApplySummary summary = apply_summary(result, platform::display_text);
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

ApplyResult RenameDialog::run_batch(const std::vector<std::string>& new_names) {
    auto batch = std::make_shared<Batch>();
    batch->files = files_;
    batch->new_names = new_names;
    batch->renamer = renamer_;
    tk::Interp* interp = &tcl;  // outlives the worker: joined below
    std::thread worker([batch, interp] {
        try {
            ApplyControl control;
            control.progress = [&](std::size_t done) { batch->done.store(done, std::memory_order_relaxed); };
            control.stop = &batch->stop;
            batch->result = apply_renames(batch->files, batch->new_names, control, batch->renamer);
        } catch (...) {
            batch->error = std::current_exception();
        }
        batch->finished.store(true);
        interp->post([] {});  // wakes the waiting GUI thread at once
    });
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
            dialog.files_ = std::move(batch.files);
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

}  // namespace renaming
