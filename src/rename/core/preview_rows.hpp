#pragma once
// The rename dialog's preview as texts: for each file still there, its new
// name and the row that shows it.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_identity.hpp"
#include "rename/core/naming_rules.hpp"

namespace renaming {

// What one status read tells the preview about a file that is still there.
struct PreviewFile {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds since the epoch
    // When a photo was taken (EXIF DateTimeOriginal) as its camera's clock
    // read, no time zone: seconds from 1970-01-01 00:00:00 on that clock.
    // Read only when the rules ask for it; nothing for a file without one.
    std::optional<std::int64_t> taken;
    // The entry itself as read (a link's own): applying checks that the file
    // it renames is still this one. Nothing where it could not be read.
    std::optional<core::FileIdentity> identity;
};

// The platform's ways with path texts, handed in so the rows stay a function
// of values.
struct PathTexts {
    std::string (*display)(std::string_view text);  // what the screen shows of a lossless text
    std::string (*folder)(std::string_view path);   // the folder of a full path
    char separator;                                  // the one before a file's name
};

struct PreviewRows {
    static constexpr std::uint32_t kNotAvailable = UINT32_MAX;
    struct Row {
        std::uint32_t at = 0;  // where the new name starts in `text`; the shown name and the size follow
        std::uint32_t new_name_size = 0;
        std::uint32_t name_size = 0;
        std::uint32_t size_size = 0;
        // Positions into dates and locations; kNotAvailable in both when the
        // row's texts could not be made, and the row reads "N/A" for them.
        std::uint32_t date = 0;
        std::uint32_t location = 0;
        // The rules asked for the photo's date and the file has none: its
        // modification time stands in.
        bool taken_missing = false;
        // too_complex, no_dictionary: the name could not be computed and stays as it is.
        core::NameFault fault = core::NameFault::none;
        // The new name is the one typed for the file (RenameRules::hand_names);
        // the rules' own follows the row's other texts.
        bool hand = false;
        std::uint32_t rule_name_size = 0;
        // The file's index in the whole list.
        std::uint32_t file = 0;
    };
    std::vector<Row> rows;
    // The rows' own texts one after another, which leaves no scattered blocks behind.
    std::string text;
    // A run of rows with one modification time, or one folder, shares its text.
    std::vector<std::string> dates;
    std::vector<std::string> locations;
    // Why the rows stop short, when they do; the rows before it stand.
    std::string error;

    // Row k's new name, exact: what applying renames to.
    std::string_view new_name(std::size_t k) const;
    // The name the rules give row k's file: its new name, but for a hand row.
    std::string_view rule_name(std::size_t k) const;
    // Row k's texts in column order: new name as shown, size, date, location.
    std::array<std::string_view, 4> texts(std::size_t k) const;
};

// One row per file found, in list order. found[i] is files[i] as read, or
// nothing when it is gone: it gets no row and its index stays used. The
// modification time in `local_time` is the date text and the stamp; it is
// asked once per run of files saved in the same second. `files` may be a
// stretch of a longer list that starts at index `first`: the rows of
// consecutive stretches, one after another, are the rows of the whole.
// With rules.advanced the list's dates may be the photo's date, read as
// calendar fields (no time zone; a file without one keeps its modification
// time and its row says taken_missing, whenever the list needs it), or
// local_time(rules.now). The date column always shows the modification time.
// `ranks`, when given, holds for each file of the whole list the position
// its counter value is given out at (counter_ranks); else it is the index.
// `go_on`, when given, is asked before each file's name is made, with the
// file's index in the whole list; false stops the rows there, as far as they
// came (one name may cost milliseconds: a caller that is no longer wanted
// ends between two names).
PreviewRows preview_rows(std::span<const std::string> files, std::span<const std::optional<PreviewFile>> found,
                         const RenameRules& rules, const PathTexts& paths,
                         std::tm (*local_time)(std::int64_t seconds), std::size_t first = 0,
                         std::span<const std::uint32_t> ranks = {},
                         const std::function<bool(std::size_t index)>& go_on = {});

// The position each file of the whole list takes in the counter's order
// (rules.counter_order when rules.advanced; else the list order). Sorting
// is stable, ties keep list order, and files that are gone come after the
// others, in list order, in every order but the list's own.
//  - natural: file names (after the last / or \) with digit runs of any
//    script by value ("img2" before "img10") and before any other character,
//    else code points under case folding; then the names' bytes, then the
//    paths: the same files get the same order from every list order;
//  - modified: modification time;
//  - taken: the photo's date, or the modification time of a file without one.
std::vector<std::uint32_t> counter_ranks(std::span<const std::string> files,
                                         std::span<const std::optional<PreviewFile>> found,
                                         const RenameRules& rules);

// The natural order of two names (<0, 0, >0), as "自然顺序" counts: digit runs
// by value, other characters under case folding. `ra` and `rb` are the
// caller's buffers, kept across a sort.
int natural_compare(std::string_view a, std::string_view b, std::vector<int>& ra, std::vector<int>& rb);

}  // namespace renaming
