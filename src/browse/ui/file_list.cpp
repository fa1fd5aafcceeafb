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
#include "ui/table.hpp"

namespace app {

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

    append_file_rows(tcl, w_.file_tree, listing);
    show_count(listing.order.size());
    // The rows hold the sizes and dates now; a row leads to its file by name alone.
    listing.status = {};
    listing_ = std::move(listing);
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
    // Row ids carry the row's position, which is also its place in the list.
    std::vector<std::size_t> indices;
    indices.reserve(selection.size());
    for (const auto& item : selection) {
        const std::string id = item.str();
        if (id.size() > 1 && id[0] == 'f') indices.push_back(std::stoul(id.substr(1)));
    }
    std::sort(indices.begin(), indices.end());
    selected_files_ = {};
    for (std::size_t i : indices) {
        if (i >= listing_.order.size()) continue;
        std::string path = listing_.full_path(i);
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
