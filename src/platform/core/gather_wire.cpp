/*
 * Packs paths into one length-prefixed message and unpacks it in two steps: gathered_body_length
 * reads the head, then decode_gathered_paths splits the body of that length.
 */
#include "platform/core/gather_wire.hpp"

namespace platform {

std::string encode_gathered_paths(const std::vector<std::string>& paths) {
    std::string body;
    for (const auto& path : paths) {
        body += path;
        body += '\0';
    }
    std::string out;
    const auto n = static_cast<unsigned long>(body.size());
    // Lowest byte first: a body of 300 bytes starts 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
    return out + body;
}

std::optional<std::size_t> gathered_body_length(std::string_view head) {
    if (head.size() != 4) return std::nullopt;
    std::size_t n = 0;
    // The cast keeps bytes from 0x80 up from being sign-extended into the higher bits.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(head[i]);
    if (n > kMaxGatherMessage) return std::nullopt;
    return n;
}

std::optional<std::vector<std::string>> decode_gathered_paths(std::string_view body) {
    std::vector<std::string> paths;
    while (!body.empty()) {
        const auto end = body.find('\0');
        if (end == std::string_view::npos || end == 0) return std::nullopt;
        paths.emplace_back(body.substr(0, end));
        body.remove_prefix(end + 1);
    }
    return paths;
}

}  // namespace platform
