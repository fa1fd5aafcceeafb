/*
 * Accepts a link only if it starts with a listed scheme, has something after it and holds no
 * control character.
 */
#include "platform/services/url_opener.hpp"

#include <array>

namespace platform {

namespace {

// Only text is folded, and only A to Z, so prefix must be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool is_openable_url(std::string_view url) {
    static constexpr std::array<std::string_view, 3> kSchemes = {"https://", "http://", "mailto:"};
    bool known = false;
    for (auto scheme : kSchemes)
        if (url.size() > scheme.size() && starts_with_ignoring_case(url, scheme)) known = true;
    if (!known) return false;
    // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and fall below 0x20.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace platform
