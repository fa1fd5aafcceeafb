#pragma once
// Which entry of which disk a name leads to, as the platform layer reads it
// (device and inode; volume serial and file ID on Windows): two reads of one
// name that give the same identity saw the same file.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace core {

struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool operator==(const FileIdentity&) const = default;
};

}  // namespace core

template <>
struct std::hash<core::FileIdentity> {
    std::size_t operator()(const core::FileIdentity& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.file * 0x9E3779B97F4A7C15ull ^ id.volume);
    }
};
