#include "core/size_text.hpp"

#include <charconv>

namespace core {

std::string fixed_text(double value, int decimals) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return "?";
    return std::string(buf, res.ptr);
}

std::string size_text(double bytes) {
    // Dividing by a power of two is exact, so whole byte counts round as
    // their exact quotients do.
    if (bytes < 1024.0) return fixed_text(bytes, 0) + " B";
    if (bytes < 1048576.0) return fixed_text(bytes / 1024.0, 1) + " KB";
    if (bytes < 1073741824.0) return fixed_text(bytes / 1048576.0, 1) + " MB";
    return fixed_text(bytes / 1073741824.0, 2) + " GB";
}

}  // namespace core
