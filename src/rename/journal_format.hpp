#pragma once
// The rename journal's file format: one file per applied batch, one record
// per line, written as the batch goes so that a crash leaves a usable record.
//
//   filora-journal 1              first line: format and version
//   time <seconds since epoch>
//   folder <path>
//   count <n>
//   file <old path> <asked path>  n lines, in list order
//   try <i> <final path>          before file i is renamed
//   done <i>                      after it was
//   hop <i> <path>                before file i moves where it does not stay:
//                                 a temporary name, or back where it was
//   hopped <i>                    after it did
//   back <i>                      after it was renamed back
//   undone                        the batch was undone
//
// Paths are the lossless texts of platform/file_names.hpp, byte for byte,
// with every byte outside '!'..'~' and every '%' written as %XX. Each line
// ends in a blank, the CRC-32 of what stands before it as eight hex digits,
// and a newline. A last line without its newline was cut off by a crash and
// is left out; any other fault makes the whole file damaged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace renaming::journal {

inline constexpr int kFormatVersion = 1;

struct Entry {
    std::string old_path;
    std::string asked_path;                 // the target before any "_n"
    std::optional<std::string> tried_path;  // where the rename went, if it began
    bool done = false;                      // the rename is known to have happened
    bool restored = false;                  // renamed back since
    std::optional<std::string> hop_path;    // the last place it moved to on the way
    bool hopped = false;                    // that move is known to have happened
    bool hop_last = false;                  // that move came after the try, if any
};

struct Batch {
    std::int64_t time = 0;
    std::string folder;
    std::vector<Entry> entries;
    bool undone = false;
};

std::string escape_field(std::string_view bytes);
// Nothing when the field holds a stray '%' or a byte that is never written.
std::optional<std::string> unescape_field(std::string_view field);

std::uint32_t crc32(std::string_view bytes);

// The header of a batch (its first lines up to the last "file"), ready to write.
std::string format_header(const Batch& batch);
std::string format_try(std::size_t index, std::string_view path);
std::string format_done(std::size_t index);
std::string format_back(std::size_t index);
std::string format_hop(std::size_t index, std::string_view path);
std::string format_hopped(std::size_t index);
std::string format_undone();

struct ParseResult {
    std::optional<Batch> batch;  // nothing: damaged
    std::string error;           // why, when damaged
    bool cut_short = false;      // the last line had no newline and was left out
};
ParseResult parse_batch(std::string_view content);

}  // namespace renaming::journal
