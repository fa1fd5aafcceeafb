#include "rename/rename_engine.hpp"

#include <iostream>
#include <stdexcept>
#include <system_error>

#include "core/file_name_parts.hpp"
#include "platform/file_names.hpp"
#include "platform/file_system.hpp"

namespace renaming {

namespace {

std::string last_component(std::string_view path) {
    return platform::file_name_text(platform::text_to_path(path));
}

std::string error_text(const std::exception& e) {
    if (auto* se = dynamic_cast<const std::system_error*>(&e)) return se->code().message();
    return e.what();
}

}  // namespace

std::string free_candidate(std::string_view old_path, std::string_view target) {
    const platform::Path old_native = platform::text_to_path(old_path);
    std::string candidate(target);
    const std::string folder = platform::parent_path_text(target);
    const std::string name = last_component(target);
    const core::NameParts parts = core::split_name(name);
    for (unsigned long long n = 1;; ++n) {
        const platform::Path native = platform::text_to_path(candidate);
        if (!platform::exists(native) || platform::same_path(native, old_native)) return candidate;
        std::string numbered(parts.stem);
        numbered += '_';
        numbered += std::to_string(n);
        numbered += parts.suffix;
        candidate = platform::join_path_text(folder, numbered);
    }
}

ApplyResult apply_renames(std::vector<std::string>& files, const std::vector<std::string>& new_names) {
    if (files.size() != new_names.size())
        throw std::invalid_argument("apply_renames: one new name per file is needed");
    ApplyResult result;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& old_path = files[i];
        try {
            // The OS would cut a name at a NUL and rename to what is left.
            if (new_names[i].find('\0') != std::string::npos)
                throw std::system_error(std::make_error_code(std::errc::invalid_argument));
            const std::string target =
                platform::join_path_text(platform::parent_path_text(old_path), new_names[i]);
            std::string candidate = free_candidate(old_path, target);
            // Between the test above and this rename another program may take
            // the name; the rename then fails instead of replacing that file.
            platform::rename_no_replace(platform::text_to_path(old_path),
                                        platform::text_to_path(candidate));
            ++result.success_count;
            files[i] = std::move(candidate);
        } catch (const std::exception& e) {
            result.failed_files.push_back(last_component(old_path) + ": " + error_text(e));
        }
    }
    return result;
}

UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names,
                        std::ostream& console) {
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
            platform::rename_no_replace(current, restored_native);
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
