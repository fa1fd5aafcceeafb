#pragma once
// Reading a folder for the file list: its regular files with their status,
// and the order they are shown in.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.hpp"

namespace browse {

struct FolderListing {
    std::string folder;                        // as the caller gave it
    std::string folder_prefix;                 // the folder with the separator a name follows
    std::vector<std::string> names;            // file names (lossless text), listing order
    std::vector<platform::FileStatus> status;  // same positions
    std::vector<std::uint32_t> order;          // display order: positions into names

    // The full path of the file shown in row `row` (folder joined with its name).
    std::string full_path(std::size_t row) const { return folder_prefix + names[order[row]]; }
};

// Throws std::system_error when the folder or any entry cannot be read: one
// unreadable file fails the whole folder.
FolderListing read_folder(const std::string& folder);

}  // namespace browse
