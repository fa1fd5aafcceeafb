#pragma once
// The rename journal's file format: one file per applied batch, one record
// per line, written as the batch goes so that a crash leaves a usable record.
//
//   filora-journal 2              first line: format and version
//   time <seconds since epoch>
//   folder <path>
//   count <n>
//   file <old> <asked> <planned>  n lines, in list order: the plan, with the
//                                 final path the preview predicted
//   try <i> <final path>          before file i is renamed
//   done <i>                      after it was
//   failed <i>                    after that rename failed: it stayed
//   hop <i> <from> <to>           before file i moves where it does not stay:
//                                 a temporary name, or back where it was
//   hopped <i>                    after it did
//   back <i>                      after it was renamed back by an undo
//   undone                        (format 1 only) an undo ran
//
// Format 1, still read, has no planned path ("file <old> <asked>"), no
// "failed", and hops with their destination only ("hop <i> <to>").
//
// Paths are the lossless texts of platform/services/file_names.hpp, byte for byte,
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

inline constexpr int kFormatVersion = 2;

struct Entry {
    std::string old_path;
    std::string asked_path;                 // the target before any "_n"
    std::optional<std::string> tried_path;  // where the rename went, if it began
    bool done = false;                      // the rename is known to have happened
    bool restored = false;                  // renamed back since
    std::optional<std::string> hop_path;    // the last place it moved to on the way
    bool hopped = false;                    // that move is known to have happened
    bool hop_last = false;                  // that move came after the try, if any
    std::string planned_path;               // the final path predicted (format 1: the asked one)
    bool failed = false;                    // the try failed: the file stayed where it was
    std::optional<std::string> hop_from;    // where the last hop left from (format 1: not told)
    bool hopped_since_back = false;         // a hop was recorded after the last "back", if any
};

struct Batch {
    std::int64_t time = 0;
    std::string folder;
    std::vector<Entry> entries;
    bool undone = false;  // format 1: an undo ran, whatever it restored
};

// How far a batch is undone, as its records and the disk tell.
struct Tally {
    std::size_t renamed = 0;  // files the batch moved away from their names
    std::size_t back = 0;     // of those, renamed back since
    std::size_t pending() const { return renamed - back; }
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
std::string format_failed(std::size_t index);
std::string format_hop(std::size_t index, std::string_view from, std::string_view to);
std::string format_hopped(std::size_t index);

struct ParseResult {
    std::optional<Batch> batch;  // nothing: damaged
    std::string error;           // why, when damaged
    bool cut_short = false;      // the last line had no newline and was left out
};
ParseResult parse_batch(std::string_view content);

// Why a batch asks for more than its own files, empty when it does not: each
// entry's paths must name a plain entry (not "." or "..", no character of
// `forbidden`, no NUL) in the folder of its old path, and that folder must
// hold no "." or ".." step. `separators` are the platform's.
std::string path_fault(const Batch& batch, std::string_view separators, std::string_view forbidden);

}  // namespace renaming::journal
