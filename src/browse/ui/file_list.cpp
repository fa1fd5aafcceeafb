// The file list of the main window (right pane).
#include <algorithm>
#include <charconv>
#include <system_error>

#include "app/ui/file_rename_tool.hpp"
#include "browse/core/file_rows.hpp"
#include "browse/services/folder_listing.hpp"
#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rules/core/lexicons.hpp"
#include "ui/table.hpp"

namespace app {

namespace {

// The columns a header click sorts by, under their titles.
constexpr std::pair<const char*, browse::SortColumn> kSortColumns[] = {{"文件名", browse::SortColumn::name},
                                                                     {"扩展名", browse::SortColumn::extension},
                                                                     {"大小", browse::SortColumn::size},
                                                                     {"修改日期", browse::SortColumn::modified}};

}  // namespace

void FileRenameTool::setup_sort_headings() {
    for (const auto& [column, by] : kSortColumns)
        tcl.call({w_.file_tree, "heading", column, "-command",
                  window_.command([this, by = by] { sort_files(by); }, "sort_files")});
}

void FileRenameTool::show_sort_headings() {
    for (const auto& [column, by] : kSortColumns)
        tcl.call({w_.file_tree, "heading", column, "-text", browse::heading_text(column, by, sort_)});
}

// Texts the rows share are one Tcl object each; a row's own objects are made
// just before it goes in, straight from the listing, so the table alone holds
// them.
void append_file_rows(tk::Interp& tcl, const std::string& tree, const browse::FolderListing& listing) {
    browse::FileRows shared;
    std::vector<tk::Obj> exts, sizes, dates;
    // Shared texts get their positions in the order they first occur.
    auto object = [](std::vector<tk::Obj>& objects, const std::vector<std::string>& texts, std::uint32_t at) {
        if (at == objects.size()) objects.emplace_back(texts[at]);
        return objects[at];
    };
    ui::RowWriter table(tcl, tree);
    char id[24] = "f";
    std::size_t k = 0;
    browse::for_each_row(listing, platform::local_time, platform::display_text, shared,
                         [&](std::string_view name, std::string_view path, std::uint32_t ext, std::uint32_t size,
                             std::uint32_t date) {
                             const auto id_end = std::to_chars(id + 1, id + sizeof id, k++).ptr;
                             table.append(std::string_view(id, static_cast<std::size_t>(id_end - id)),
                                          tk::Obj::list({name, object(exts, shared.exts, ext),
                                                         object(sizes, shared.sizes, size),
                                                         object(dates, shared.dates, date), path}));
                         });
}

void FileRenameTool::load_files(const std::string& folder_path) {
    // Deleting selected rows makes Tk report a selection change later on; that
    // report must not overwrite the status text the caller is about to set.
    if (!tcl.call({w_.file_tree, "selection"}).elements().empty()) {
        ignore_selection_event_ = true;
        window_.after_idle([this] { ignore_selection_event_ = false; });
    }
    ui::clear_table(tcl, w_.file_tree);
    listing_ = {};
    file_rows_.clear();
    // Every load starts in the listing's own order.
    sort_ = {};
    awaiting_pinyin_ = false;
    show_sort_headings();
    auto show_count = [this](std::size_t n) {
        tcl.call({w_.file_count_label, "configure", "-text", std::to_string(n) + " 个文件"});
    };
    if (!platform::is_directory(platform::text_to_path(folder_path))) {
        show_count(0);
        return;
    }
    browse::FolderListing listing;
    try {
        listing = browse::read_folder(folder_path);
    } catch (const std::system_error& e) {
        if (platform::is_access_denied(e.code()))
            prompts.error(root, "错误", "无法访问该文件夹：权限被拒绝");
        else
            prompts.error(root, "错误", "无法加载文件夹: " + platform::error_text(e.code()));
        show_count(0);
        return;
    } catch (const std::exception& e) {
        prompts.error(root, "错误", std::string("无法加载文件夹: ") + e.what());
        show_count(0);
        return;
    }

    // Item "f{i}" is file i from now on, whichever way the rows are sorted.
    browse::in_display_order(listing);
    append_file_rows(tcl, w_.file_tree, listing);
    show_count(listing.order.size());
    // The sizes and dates stay for sorting by them.
    file_rows_ = listing.order;
    listing_ = std::move(listing);
}

void FileRenameTool::sort_files(browse::SortColumn column) {
    sort_ = browse::after_click(sort_, column);
    show_file_order();
}

const rules::PinyinReadings* FileRenameTool::pinyin_readings_now() {
    const rules::Lexicons* lexicons = rules::lexicons();
    if (!lexicons) return nullptr;
    if (lexicons->ready("pinyin")) return lexicons->pinyin();
    awaiting_pinyin_ = true;
    if (!pinyin_reader_.joinable()) {
        // Reading them is a file read: never on the GUI thread.
        pinyin_reader_ = std::thread([this, lexicons, alive = std::weak_ptr<char>(alive_)] {
            lexicons->pinyin();
            tcl.post([this, alive] {
                if (alive.expired()) return;
                if (pinyin_reader_.joinable()) pinyin_reader_.join();
                if (!awaiting_pinyin_) return;
                awaiting_pinyin_ = false;
                if (sort_.column == browse::SortColumn::name) show_file_order();
            });
        });
    }
    return nullptr;
}

// Only the items' order changes: each keeps its values, its selection and
// the focus, so the same files stay selected.
void FileRenameTool::show_file_order() {
    awaiting_pinyin_ = false;
    const rules::PinyinReadings* readings =
        sort_.column == browse::SortColumn::name ? pinyin_readings_now() : nullptr;
    listing_.order = browse::sorted_order(listing_, sort_, readings);
    file_rows_ = browse::rows_of(listing_.order);
    tk::ListBuilder ids;
    char id[24] = "f";
    for (const std::uint32_t at : listing_.order) {
        const auto end = std::to_chars(id + 1, id + sizeof id, at).ptr;
        ids.add(std::string_view(id, static_cast<std::size_t>(end - id)));
    }
    tcl.call({w_.file_tree, "children", "", ids.build()});
    show_sort_headings();
    const tk::Obj focus = tcl.call({w_.file_tree, "focus"});
    if (!focus.str().empty()) tcl.call({w_.file_tree, "see", focus});
}

void FileRenameTool::browse_folder() {
    std::string path = prompts.choose_directory(root, "选择文件夹");
    if (path.empty()) return;
    current_folder_ = path;
    load_files(path);
    show_folder_in_tree(path);
    set_status("当前文件夹: " + path);
}

void FileRenameTool::on_file_select() {
    if (ignore_selection_event_) return;
    auto n = tcl.call({w_.file_tree, "selection"}).elements().size();
    if (n > 0)
        set_status("已选择 " + std::to_string(n) + " 个文件");
    else
        set_status("当前文件夹: " + (current_folder_ ? *current_folder_ : std::string("未选择")));
}

void FileRenameTool::toggle_select_all() {
    if (tcl.get_var(w_.select_all_var).as_bool())
        tcl.call({w_.file_tree, "selection", "set", tcl.call({w_.file_tree, "children", ""})});
    else
        tcl.call({w_.file_tree, "selection", "remove", tcl.call({w_.file_tree, "children", ""})});
    on_file_select();
}

void FileRenameTool::refresh_files() {
    if (!current_folder_) return;
    load_files(*current_folder_);
    set_status("文件列表已刷新");
}

// The full paths of the selected rows that still exist, in row order.
void FileRenameTool::show_rename_dialog() {
    // The open dialog is applying a batch: it stays until the batch is told.
    if (rename_dialog_ && rename_dialog_->applying()) return;
    const auto selection = tcl.call({w_.file_tree, "selection"}).elements();
    if (selection.empty()) {
        prompts.warning(root, "提示", "请先选择要重命名的文件");
        return;
    }
    // The dialog gets them in the order the list shows them, which "列表顺序" counts in.
    std::vector<std::size_t> rows;
    rows.reserve(selection.size());
    for (const auto& item : selection)
        if (auto i = browse::file_row_index(item.str()); i && *i < file_rows_.size()) rows.push_back(file_rows_[*i]);
    std::sort(rows.begin(), rows.end());
    selected_files_ = {};
    for (std::size_t row : rows) {
        std::string path = listing_.full_path(row);
        if (platform::exists(platform::text_to_path(path))) selected_files_.push_back(std::move(path));
    }
    if (selected_files_.empty()) {
        prompts.warning(root, "提示", "未找到有效的文件");
        return;
    }
    open_rename_dialog();
}

}  // namespace app

namespace app {

void FileRenameTool::open_rename_dialog() {
    rename_dialog_.reset();
    rename_dialog_ = std::make_unique<renaming::RenameDialog>(tcl, prompts, root, selected_files_,
                                                              [this] { refresh_files(); });
    rename_dialog_->set_journal(journal_);
    rename_dialog_->set_file_opener(opener_);
    if (presets_file_) rename_dialog_->set_presets_file(*presets_file_);
}

}  // namespace app
