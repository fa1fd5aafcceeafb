#pragma once
// The numbering rule of a batch: the first free "{stem}_{n}{suffix}" (or the
// batch's conflict format; n from its start) beside a taken target. Applying asks the disk whether a name is free; the preview's
// prediction asks its picture of the folders. Both go through this one search.
#include <functional>
#include <string>
#include <string_view>

#include "core/name_fault.hpp"
#include "rename/core/taken_numbers.hpp"

namespace renaming {

// The last component of a full-path text.
std::string last_component(std::string_view path);

// Why the file system would refuse a new name. The whole text is judged: a
// new name is one name beside the file, never a path.
core::NameFault new_name_fault(std::string_view new_name);

// Finds the free name for each file of a batch, starting each search where
// the batch's earlier searches for the same target left off.
class CandidateSearch {
public:
    explicit CandidateSearch(ConflictFormat format = {}) : taken_(format) {}

    // Whether the file may take `candidate` (a full-path text): nothing is
    // there, or it is the file itself.
    using FreeOrOwn = std::function<bool(const std::string& candidate)>;

    struct Found {
        std::string path;
        unsigned long long number = 0;  // 0: the target itself
    };

    Found find(const std::string& old_path, const std::string& target, const FreeOrOwn& free_or_own);

    // What the rename of old_path to `found` (for `target`) teaches.
    void settle(const std::string& old_path, const std::string& target, const Found& found, bool renamed);

private:
    TakenNumbers taken_;
};

// Why the file system would refuse the name found: a numbered form may
// outgrow the limit its target kept.
core::NameFault found_name_fault(const CandidateSearch::Found& found);

}  // namespace renaming
