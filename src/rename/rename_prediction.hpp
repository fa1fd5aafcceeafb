#pragma once
// What applying a batch would do now, told without renaming anything: the
// same numbering rule as apply_renames, run against each involved folder as
// one listing shows it plus the renames before it in the batch.
#include <span>
#include <string>
#include <vector>

#include "rename/rename_outcome.hpp"

namespace renaming {

// files[i] (full-path texts) renamed to new_names[i] in list order, as
// apply_renames would do it if nothing else changed the folders meanwhile.
// Each involved folder is listed once. Throws std::invalid_argument when the
// lists differ in length.
std::vector<RenameOutcome> predict_renames(std::span<const std::string> files,
                                           std::span<const std::string> new_names);

}  // namespace renaming
