#pragma once
// Reading a folder for the file list: its regular files with their status,
// and the order they are shown in.
#include <cstdint>
#include <string>
#include <vector>

#include "browse/core/file_rows.hpp"

namespace browse {

// The tool's own temporary names (core/temporary_names.hpp) are left out.
// Throws std::system_error when the folder or any entry cannot be read: one
// unreadable file fails the whole folder.
FolderListing read_folder(const std::string& folder);

}  // namespace browse
