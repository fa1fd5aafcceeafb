#include "rename/rename_engine.hpp"

#include <iostream>
#include <stdexcept>
#include <system_error>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "platform/name_rules.hpp"
#include "rename/candidate_search.hpp"

namespace renaming {

namespace {

std::string error_text(const std::exception& e) {
    if (auto* se = dynamic_cast<const std::system_error*>(&e)) return se->code().message();
    return e.what();
}

}  // namespace

ApplyResult apply_renames(std::vector<std::string>& files, const std::vector<std::string>& new_names,
                          const ApplyControl& control, const Renamer& renamer) {
    if (files.size() != new_names.size())
        throw std::invalid_argument("apply_renames: one new name per file is needed");
    ApplyResult result;
    CandidateSearch search;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (control.stop && control.stop->load()) break;
        const std::string& old_path = files[i];
        try {
            // Refused before the OS sees it: it would cut a name at a NUL, and
            // Windows drops a trailing dot or opens a device instead.
            if (const auto fault = new_name_fault(new_names[i]); fault != platform::NameFault::none)
                throw std::system_error(std::make_error_code(
                    fault == platform::NameFault::too_long ? std::errc::filename_too_long : std::errc::invalid_argument));
            const std::string target =
                platform::join_path_text(platform::parent_path_text(old_path), new_names[i]);
            const bool remember = !holds_separator(new_names[i]);
            const platform::Path old_native = platform::text_to_path(old_path);
            CandidateSearch::Found found = search.find(old_path, target, remember, [&](const std::string& candidate) {
                const platform::Path native = platform::text_to_path(candidate);
                return !platform::entry_exists(native) || platform::same_path(native, old_native);
            });
            if (control.renaming) control.renaming(i, found.path);
            try {
                // Between the test above and this rename another program may take
                // the name; the rename then fails instead of replacing that file.
                renamer(platform::text_to_path(old_path), platform::text_to_path(found.path));
            } catch (...) {
                search.settle(old_path, target, found, remember, false);
                throw;
            }
            search.settle(old_path, target, found, remember, true);
            if (control.renamed) control.renamed(i);
            ++result.success_count;
            if (found.number) result.differences.push_back({new_names[i], last_component(found.path)});
            files[i] = std::move(found.path);
        } catch (const std::exception& e) {
            result.failed_files.push_back(last_component(old_path) + ": " + error_text(e));
        }
        result.done = i + 1;
        if (control.progress) control.progress(result.done);
    }
    return result;
}

UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names,
                        std::ostream& console, const Renamer& renamer) {
    if (files.size() != original_names.size())
        throw std::invalid_argument("undo_renames: one original name per file is needed");
    UndoResult result;
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            const platform::Path current = platform::text_to_path(files[i]);
            std::string restored =
                platform::join_path_text(platform::parent_path_text(files[i]), original_names[i]);
            const platform::Path restored_native = platform::text_to_path(restored);
            if (!platform::exists(current) || platform::exists(restored_native)) continue;
            renamer(current, restored_native);
            ++result.success_count;
            files[i] = std::move(restored);
        } catch (const std::exception& e) {
            std::string message = error_text(e);
            console << "撤消失败: " << message << std::endl;
            result.errors.push_back(std::move(message));
        }
    }
    return result;
}

UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names) {
    return undo_renames(files, original_names, std::cout);
}

}  // namespace renaming
