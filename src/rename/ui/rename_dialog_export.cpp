// "导出预览…" and the list rule's "打开文件…": the preview written out as
// CSV, and a list of names read in, both through the dialog's prompts.
#include <system_error>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rename/core/preview_export.hpp"
#include "rename/services/candidate_search.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rules/services/list_file.hpp"

namespace renaming {

std::optional<std::string> RenameDialog::read_list_file() {
    const std::string chosen = prompts.choose_open_file(dialog, "打开列表文件", ".txt .csv .tsv");
    if (chosen.empty() || !is_open()) return std::nullopt;
    const rules::ListFile read = rules::read_list_file(platform::text_to_path(chosen));
    if (!read.error.empty()) {
        prompts.error(dialog, "错误", "无法读取列表文件“" + platform::display_text(chosen) + "”: " + read.error);
        return std::nullopt;
    }
    return read.text;
}

void RenameDialog::export_preview() {
    if (!is_open() || applying_ || awaiting_preview_) return;
    // The rows of the inputs as they stand, as applying would take them.
    if (preview_pending() && !await_preview()) return;
    if (preview_names_.size() != files_.size()) {
        prompts.error(dialog, "错误", "预览文件数量不匹配！");
        return;
    }
    const std::string chosen = prompts.choose_save_file(dialog, "导出预览", "预览.csv");
    // And what applying would do to them: every row is there, so it comes.
    if (chosen.empty() || !await_outcomes() || preview_names_.size() != files_.size()) return;
    // None when the prediction failed: those columns then stay empty.
    const bool predicted = outcomes_.size() == files_.size();
    std::vector<std::string> old_names, locations;
    old_names.reserve(files_.size());
    locations.reserve(files_.size());
    std::vector<ExportedRow> rows;
    rows.reserve(files_.size());
    for (std::size_t k = 0; k < files_.size(); ++k) {
        old_names.push_back(last_component(files_[k]));
        locations.push_back(platform::display_text(platform::parent_path_text(files_[k])));
    }
    for (std::size_t k = 0; k < files_.size(); ++k)
        rows.push_back({old_names[k], preview_names_[k], predicted ? &outcomes_[k] : nullptr, locations[k]});
    try {
        rules::write_list_file(platform::text_to_path(chosen), preview_csv(rows, platform::display_text));
    } catch (const std::exception& e) {
        prompts.error(dialog, "错误", "无法导出预览“" + platform::display_text(chosen) + "”: " + e.what());
    }
}

}  // namespace renaming
