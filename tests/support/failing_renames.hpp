#pragma once
// Renames that fail on chosen files, for the rename engine and the dialog.
#include <filesystem>
#include <functional>
#include <system_error>

#include "rename/services/rename_engine.hpp"

namespace testsupport {

// The error the rename of `from` to `to` fails with; none lets it go through.
using RenameFault = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Throws each fault's error as std::system_error, as a refusing system would;
// a rename with no fault is the real one.
renaming::Renamer failing_renamer(RenameFault fault);

}  // namespace testsupport
