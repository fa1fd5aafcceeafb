// Opening what the desktop hands the main window: a folder, or files of one
// folder to be selected (the command line, a drop onto the window).
#include <string>
#include <unordered_map>
#include <vector>

#include "app/ui/file_rename_tool.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"

namespace app {

namespace {

// One paragraph of the left-out box: its heading and up to five paths.
void describe(std::string& text, const std::vector<std::string>& paths, const std::string& heading) {
    if (paths.empty()) return;
    constexpr std::size_t kShown = 5;
    if (!text.empty()) text += "\n\n";
    text += heading;
    for (std::size_t i = 0; i < paths.size() && i < kShown; ++i) text += "\n" + platform::display_text(paths[i]);
    if (paths.size() > kShown) text += "\n……另有 " + std::to_string(paths.size() - kShown) + " 个";
}

std::string count_heading(const char* before, std::size_t n, const char* after) {
    return before + std::to_string(n) + after;
}

}  // namespace

void FileRenameTool::open_folder(const std::string& folder) {
    current_folder_ = folder;
    load_files(folder);
    show_folder_in_tree(folder);
    set_status("当前文件夹: " + platform::display_text(folder));
}

void FileRenameTool::open_paths(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::vector<std::string> folders, files, missing;
    for (const auto& path : paths) {
        const auto native = platform::text_to_path(path);
        if (platform::is_directory(native))
            folders.push_back(path);
        else if (platform::exists(native))
            files.push_back(path);
        else
            missing.push_back(path);
    }

    std::vector<std::string> elsewhere, unlisted, other_folders;
    if (files.empty()) {
        if (!folders.empty()) open_folder(folders.front());
        other_folders.assign(folders.begin() + (folders.empty() ? 0 : 1), folders.end());
    } else {
        other_folders = folders;
        const std::string folder = platform::parent_path_text(files.front());
        const auto native_folder = platform::text_to_path(folder);
        open_folder(folder);
        std::unordered_map<std::string, std::size_t> row_of;
        for (std::size_t at = 0; at < listing_.names.size(); ++at) row_of.emplace(listing_.names[at], at);
        std::vector<tk::Obj> ids;
        std::vector<bool> chosen(listing_.names.size(), false);
        for (const auto& file : files) {
            const auto native = platform::text_to_path(file);
            if (!platform::same_path(native.parent_path(), native_folder)) {
                elsewhere.push_back(file);
                continue;
            }
            auto found = row_of.find(platform::file_name_text(native));
            if (found == row_of.end()) {
                unlisted.push_back(file);
                continue;
            }
            if (chosen[found->second]) continue;
            chosen[found->second] = true;
            ids.emplace_back("f" + std::to_string(found->second));
        }
        select_rows(ids);
    }

    std::string text;
    describe(text, elsewhere, count_heading("以下 ", elsewhere.size(), " 个文件不在同一文件夹中，未选中:"));
    describe(text, other_folders,
             count_heading("以下 ", other_folders.size(), " 个文件夹未打开（一次只能打开一个文件夹）:"));
    describe(text, unlisted, count_heading("以下 ", unlisted.size(), " 个项目不在文件列表中，未选中:"));
    describe(text, missing, count_heading("以下 ", missing.size(), " 个路径不存在，已忽略:"));
    if (!text.empty()) prompts.warning(root, "提示", text);
}

// As if the user had clicked the rows: the status and "全选" follow, and the
// first of them is scrolled into view.
void FileRenameTool::select_rows(const std::vector<tk::Obj>& ids) {
    if (ids.empty()) return;
    // The topmost of them gets the focus.
    auto row = [this](const tk::Obj& id) {
        const auto item = browse::file_row_index(id.str());
        return item && *item < file_rows_.size() ? file_rows_[*item] : SIZE_MAX;
    };
    std::size_t first = 0;
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (row(ids[i]) < row(ids[first])) first = i;
    tcl.call({w_.file_tree, "selection", "set", tk::Obj::list(ids)});
    tcl.call({w_.file_tree, "focus", ids[first]});
    tcl.call({w_.file_tree, "see", ids[first]});
    tcl.set_var(w_.select_all_var, ids.size() == listing_.order.size() ? 1 : 0);
    // The table reports the change later, and not at all while load_files
    // has its reports ignored: the status is written now.
    set_status("已选择 " + std::to_string(ids.size()) + " 个文件");
}

void FileRenameTool::open_paths_when_shown(std::vector<std::string> paths) {
    if (paths.empty()) return;
    window_.after_idle([this, paths = std::move(paths)] {
        tcl.call({"update", "idletasks"});
        open_paths(paths);
    });
}

}  // namespace app
