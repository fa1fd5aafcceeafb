#pragma once
// Reading a folder for the file list: regular files only, with their status,
// in display order (case-insensitive by stem, stable), plus the row texts.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.hpp"

namespace browse {

// "0 B", "1.0 KB", "1024.0 MB", "1.50 GB": quotients rounded half to even.
std::string size_text(std::uint64_t bytes);
// "2025-03-07 14:05": seconds dropped, not rounded.
std::string date_text(const std::tm& local);

// Positions of `names` ordered by the Unicode lower-case form of their stems
// (code point order); equal keys keep their order.
std::vector<std::uint32_t> order_by_stem(const std::vector<std::string>& names);

struct FolderListing {
    std::string folder;                       // as the caller gave it
    std::vector<std::string> names;           // file names (lossless text), listing order
    std::vector<platform::FileStatus> status;  // same positions
    std::vector<std::uint32_t> order;         // display order: positions into names

    // The full path of the file shown in row `row` (folder joined with its name).
    std::string full_path(std::size_t row) const;
};

// Throws std::system_error when the folder or any entry cannot be read: one
// unreadable file fails the whole folder.
FolderListing read_folder(const std::string& folder);

}  // namespace browse
