#pragma once
// What the details window tells of one file, read when it opens.
#include <cstdint>
#include <optional>

namespace core {

struct FileDetails {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds since the epoch
    std::int64_t atime = 0;
    std::optional<std::int64_t> btime;  // creation, where the system and the file system keep it
    bool read_only = false;             // the user may not write to it
};

}  // namespace core
