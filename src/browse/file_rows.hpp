#pragma once
// Reading a folder into the file list's rows: regular files only, with their
// size and date texts, ordered case-insensitively by stem.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace browse {

struct FileRow {
    std::string name;       // stem (lossless text: stand-ins for non-UTF-8 bytes)
    std::string ext;        // suffix with its dot, or empty
    std::string size;       // "{n} B", "{x} KB", ...
    std::string date;       // "%Y-%m-%d %H:%M", local time
    std::string full_path;  // folder joined with the name (lossless text)
};

// "0 B", "1.0 KB", "1024.0 MB", "1.50 GB": quotients rounded half to even.
std::string size_text(std::uint64_t bytes);
// "2025-03-07 14:05": seconds dropped, not rounded.
std::string date_text(const std::tm& local);

// The rows of a folder, sorted. Throws std::system_error when the folder or
// any entry cannot be read: one unreadable file fails the whole folder.
std::vector<FileRow> read_file_rows(const std::string& folder);

// Stable sort by the Unicode lower-case form of the stem, in code point order.
void sort_rows_by_stem(std::vector<FileRow>& rows);

}  // namespace browse
