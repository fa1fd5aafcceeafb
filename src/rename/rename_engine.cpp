#include "rename/rename_engine.hpp"

#include <iostream>
#include <stdexcept>
#include <system_error>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "rename/taken_numbers.hpp"

namespace renaming {

namespace {

std::string last_component(std::string_view path) {
    return platform::file_name_text(platform::text_to_path(path));
}

std::string error_text(const std::exception& e) {
    if (auto* se = dynamic_cast<const std::system_error*>(&e)) return se->code().message();
    return e.what();
}

bool holds_separator(std::string_view name) {
    return name.find('/') != std::string_view::npos || name.find(platform::path_separator()) != std::string_view::npos;
}

// Finds the free name for each file of a batch, starting each search where
// the batch's earlier searches for the same target left off.
class CandidateSearch {
public:
    struct Found {
        std::string path;
        unsigned long long number = 0;  // 0: the target itself
    };

    // `remember` is false for a new name given with a sub-folder ("./a.txt",
    // "sub/a.txt"): its folder text need not match the one the batch frees
    // names in, so it is searched from 1 and teaches nothing.
    Found find(const std::string& old_path, const std::string& target, bool remember) {
        const platform::Path old_native = platform::text_to_path(old_path);
        auto free_or_own = [&](const std::string& candidate) {
            const platform::Path native = platform::text_to_path(candidate);
            return !platform::exists(native) || platform::same_path(native, old_native);
        };
        if (free_or_own(target)) return {target, 0};
        const std::string folder = platform::parent_path_text(target);
        const std::string name = last_component(target);
        unsigned long long n = 1;
        if (remember) {
            n = taken_.first_untried(folder, name);
            // Below n everything is taken, unless one of those is the file itself.
            if (n > 1 && platform::parent_path_text(old_path) == folder) {
                if (auto own = split_numbered(last_component(old_path));
                    own && own->second < n && same_folded_name(own->first, name)) {
                    std::string candidate = platform::join_path_text(folder, numbered_name(name, own->second));
                    if (free_or_own(candidate)) return {std::move(candidate), own->second};
                }
            }
        }
        for (;; ++n) {
            std::string candidate = platform::join_path_text(folder, numbered_name(name, n));
            if (free_or_own(candidate)) return {std::move(candidate), n};
        }
    }

    // What the rename of old_path to `found` (for `target`) teaches.
    void settle(const std::string& old_path, const std::string& target, const Found& found, bool remember,
                bool renamed) {
        // Distinct free names, the common batch, teach nothing.
        if (found.number == 0 && taken_.empty()) return;
        const std::string folder = platform::parent_path_text(target);
        const std::string name = last_component(target);
        if (found.number > 0 && remember)
            taken_.taken_below(folder, name, renamed ? found.number + 1 : found.number);
        if (renamed && found.path != old_path)
            taken_.freed(platform::parent_path_text(old_path), last_component(old_path));
    }

private:
    TakenNumbers taken_;
};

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
            // The OS would cut a name at a NUL and rename to what is left.
            if (new_names[i].find('\0') != std::string::npos)
                throw std::system_error(std::make_error_code(std::errc::invalid_argument));
            const std::string target =
                platform::join_path_text(platform::parent_path_text(old_path), new_names[i]);
            const bool remember = !holds_separator(new_names[i]);
            CandidateSearch::Found found = search.find(old_path, target, remember);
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
