/*
 * Builds display strings for a size, a date and a folder, each a pure function of its argument
 * with no shared state. Sizes and dates are formatted with std::to_chars and padding by hand, so
 * no locale enters the result. The folder text is cut by counting decoded code points, not bytes.
 */
#include "rename/core/preview_texts.hpp"

#include <charconv>

#include "core/unicode_text.hpp"

namespace renaming {

namespace {

constexpr std::size_t kSizeTextMax = 12;
constexpr std::size_t kLocationMax = 30;
constexpr std::size_t kLocationTail = 27;

void append_padded(std::string& out, int value, int width) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    // A value already as wide as asked is written whole: 7 at width 2 gives "07", 2024 at width 4
    // stays as it is.
    for (auto len = static_cast<int>(end - buf); len < width; ++len) out.push_back('0');
    out.append(buf, end);
}

}  // namespace

std::string preview_size_text(std::uint64_t bytes) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, bytes);
    (void)ec;
    const auto n = static_cast<std::size_t>(end - digits);
    std::string text;
    text.reserve(n + n / 3 + 3);
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits left are a multiple of three: for 1234567,
        // at i = 1 and i = 4.
        if (i > 0 && (n - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    // The cut counts commas too, so 1,234,567,890 becomes "1,234,567,89...".
    if (text.size() > kSizeTextMax) {
        text.resize(kSizeTextMax);
        text += "...";
    }
    return text;
}

std::string preview_date_text(const std::tm& t) {
    std::string text;
    text.reserve(19);
    // std::tm counts years from 1900 and months from 0.
    append_padded(text, t.tm_year + 1900, 4);
    text.push_back('/');
    append_padded(text, t.tm_mon + 1, 2);
    text.push_back('/');
    append_padded(text, t.tm_mday, 2);
    text.push_back(' ');
    append_padded(text, t.tm_hour, 2);
    text.push_back(':');
    append_padded(text, t.tm_min, 2);
    text.push_back(':');
    append_padded(text, t.tm_sec, 2);
    return text;
}

std::string preview_location_text(std::string_view folder) {
    // Characters are code points, so a Chinese folder name is not cut mid-character.
    std::size_t count = 0;
    std::size_t tail_start = 0;
    for (std::size_t i = 0; i < folder.size();) {
        char32_t cp = 0;
        i += core::decode_at(folder, i, cp);
        ++count;
    }
    if (count <= kLocationMax) return std::string(folder);
    // With 31 code points, 4 are skipped and 27 kept, so the result with its dots is 30 long.
    std::size_t skip = count - kLocationTail;
    for (std::size_t i = 0; skip > 0; --skip) {
        char32_t cp = 0;
        i += core::decode_at(folder, i, cp);
        tail_start = i;
    }
    std::string text = "...";
    text.append(folder.substr(tail_start));
    return text;
}

}  // namespace renaming
