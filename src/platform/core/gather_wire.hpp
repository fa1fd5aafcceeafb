#pragma once
// What one `--gather` process hands another: its paths as one message, a
// 4-byte little-endian length and the lossless path texts, each ended by NUL
// (no path text holds one).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The largest message taken: far more than one command line can carry.
inline constexpr std::size_t kMaxGatherMessage = 1u << 20;

std::string encode_gathered_paths(const std::vector<std::string>& paths);

// The length the 4-byte head announces, or none past kMaxGatherMessage.
std::optional<std::size_t> gathered_body_length(std::string_view head);

// The paths of a message's body; none where it is not one (a path not ended
// by NUL, or an empty one).
std::optional<std::vector<std::string>> decode_gathered_paths(std::string_view body);

}  // namespace platform
