#pragma once
// Reading the rename dialog's files for its preview.
#include <optional>
#include <string>
#include <vector>

#include "rename/preview_rows.hpp"

namespace renaming {

// One status read per file (full-path texts), in list order: its size and
// modification time, or nothing for a file that is gone.
std::vector<std::optional<PreviewFile>> read_preview_files(const std::vector<std::string>& files);

}  // namespace renaming
