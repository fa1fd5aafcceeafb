#pragma once
// The file list's rows as texts: size and date texts, the display order, and
// the rows of a whole listing.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_status.hpp"

namespace browse {

// A folder's files as read: what the rows are made from.
struct FolderListing {
    std::string folder;                    // as the caller gave it
    std::string folder_prefix;             // the folder with the separator a name follows
    std::vector<std::string> names;        // file names (lossless text), listing order
    std::vector<core::FileStatus> status;  // same positions
    std::vector<std::uint32_t> order;      // display order: positions into names

    // The full path of the file shown in row `row` (folder joined with its name).
    std::string full_path(std::size_t row) const { return folder_prefix + names[order[row]]; }
};

// "2025-03-07 14:05": seconds dropped, not rounded.
std::string date_text(const std::tm& local);

// Positions of `names` ordered by the Unicode lower-case form of their stems
// (code point order); equal keys keep their order.
std::vector<std::uint32_t> order_by_stem(const std::vector<std::string>& names);

// The rows of a listing in display order. Extensions, sizes and dates repeat
// across a folder, so each distinct text is held once and rows refer to it by
// position: the view makes one object of it. Names and full paths lie one
// after another in one text, which leaves no scattered blocks behind.
struct FileRows {
    struct Row {
        std::uint32_t at = 0;  // where the name starts in `text`; the full path follows it
        std::uint32_t name_size = 0;
        std::uint32_t path_size = 0;
        std::uint32_t ext = 0;  // positions into exts, sizes and dates
        std::uint32_t size = 0;
        std::uint32_t date = 0;
    };
    std::vector<Row> rows;
    std::string text;
    std::vector<std::string> exts;
    std::vector<std::string> sizes;
    std::vector<std::string> dates;

    // Row k's texts in column order: name (the stem), extension, size, date, full path.
    std::array<std::string_view, 5> texts(std::size_t k) const;
};

// Names, extensions and paths are shown as `display` gives their lossless
// text (ASCII shows as itself); dates come from `local_time`, asked once per
// minute that occurs.
FileRows file_rows(const FolderListing& listing, std::tm (*local_time)(std::int64_t seconds),
                   std::string (*display)(std::string_view text));

// The same rows one at a time, for a view that makes its own objects of them
// and keeps no texts of its own: `row` gets the row's name (the stem) and
// full path as shown, good until the next row, and its positions into the
// shared texts of `shared` (exts, sizes, dates), which grow as rows first
// need them.
using RowSink = std::function<void(std::string_view name, std::string_view path, std::uint32_t ext,
                                   std::uint32_t size, std::uint32_t date)>;
void for_each_row(const FolderListing& listing, std::tm (*local_time)(std::int64_t seconds),
                  std::string (*display)(std::string_view text), FileRows& shared, const RowSink& row);

// The file list's item ids "f{k}": k is the file's position in the listing
// as loaded (its display order then), whichever way the list is sorted since.
std::optional<std::size_t> file_row_index(std::string_view id);

}  // namespace browse
