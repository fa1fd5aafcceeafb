#pragma once
// Reading the rename dialog's files for its preview.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rename/core/preview_rows.hpp"

namespace renaming {

// One status read per file (full-path texts), in list order: its size,
// modification time and identity, or nothing for a file that is gone.
std::vector<std::optional<PreviewFile>> read_preview_files(std::span<const std::string> files);

}  // namespace renaming
