#include "rename/services/candidate_search.hpp"

#include "platform/services/file_names.hpp"
#include "platform/core/name_rules.hpp"

namespace renaming {

std::string last_component(std::string_view path) {
    // The common case without the cost of a path object: a name after the last separator.
    const char separators[2] = {'/', platform::path_separator()};
    const auto at = path.find_last_of(std::string_view(separators, 2));
    if (at != std::string_view::npos && at + 1 < path.size()) return std::string(path.substr(at + 1));
    return platform::file_name_text(platform::text_to_path(path));
}

core::NameFault new_name_fault(std::string_view new_name) { return platform::name_fault(new_name); }

core::NameFault found_name_fault(const CandidateSearch::Found& found) {
    // The target itself was judged as the new name.
    return found.number ? platform::name_fault(last_component(found.path)) : core::NameFault::none;
}

CandidateSearch::Found CandidateSearch::find(const std::string& old_path, const std::string& target,
                                             const FreeOrOwn& free_or_own) {
    if (free_or_own(target)) return {target, 0};
    const std::string folder = platform::parent_path_text(target);
    const std::string name = last_component(target);
    const ConflictFormat& format = taken_.format();
    unsigned long long n = taken_.first_untried(folder, name);
    // From the start below n everything is taken, unless one of those is the file itself.
    if (n > format.start && platform::parent_path_text(old_path) == folder) {
        if (auto own = split_numbered(last_component(old_path), format);
            own && own->second >= format.start && own->second < n && same_folded_name(own->first, name)) {
            std::string candidate = platform::join_path_text(folder, numbered_name(name, own->second, format));
            if (free_or_own(candidate)) return {std::move(candidate), own->second};
        }
    }
    for (;; ++n) {
        std::string candidate = platform::join_path_text(folder, numbered_name(name, n, format));
        if (free_or_own(candidate)) return {std::move(candidate), n};
    }
}

void CandidateSearch::settle(const std::string& old_path, const std::string& target, const Found& found,
                             bool renamed) {
    // Distinct free names, the common batch, teach nothing.
    if (found.number == 0 && taken_.empty()) return;
    const std::string folder = platform::parent_path_text(target);
    const std::string name = last_component(target);
    if (found.number > 0) taken_.taken_below(folder, name, renamed ? found.number + 1 : found.number);
    if (renamed && found.path != old_path) taken_.freed(platform::parent_path_text(old_path), last_component(old_path));
}

}  // namespace renaming
