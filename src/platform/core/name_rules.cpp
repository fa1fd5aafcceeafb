#include "platform/core/name_rules.hpp"

#include <array>

#include "core/unicode_text.hpp"

namespace platform {

namespace {

constexpr std::size_t kMaxNameUnits = 255;

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool is_device_name(std::string_view name) {
    // Windows reads the device out of the part before the first dot, blanks
    // at its end ignored: "con.txt" and "NUL .log" are devices too.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string upper;
    for (char c : base) upper.push_back(ascii_upper(c));
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (upper == device) return true;
    if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
    // "COM" alone, "COM0" and "COM10" fall through both tests below and are ordinary names.
    const std::string_view digit = std::string_view(upper).substr(3);
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    // Windows counts the Latin-1 superscripts as digits too: COM¹, LPT³.
    return digit == "\u00B9" || digit == "\u00B2" || digit == "\u00B3";
}

bool is_dot_name(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

NameFault posix_name_fault(std::string_view name) {
    if (name.empty()) return NameFault::empty;
    if (is_dot_name(name)) return NameFault::dot_name;
    // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
    if (const auto at = name.find_first_of(std::string_view("/\0", 2)); at != std::string_view::npos)
        return name[at] == '/' ? NameFault::slash : NameFault::nul_character;
    // A stand-in (U+DC80..U+DCFF, three bytes here) is one byte on disk.
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < name.size(); ++k, ++bytes)
        if (static_cast<unsigned char>(name[k]) == 0xED && k + 2 < name.size() &&
            (static_cast<unsigned char>(name[k + 1]) & 0xFE) == 0xB2)
            k += 2;
    return bytes > kMaxNameUnits ? NameFault::too_long : NameFault::none;
}

NameFault windows_name_fault(std::string_view name) {
    if (name.empty()) return NameFault::empty;
    if (is_dot_name(name)) return NameFault::dot_name;
    std::size_t units = 0;
    for (char32_t cp : core::to_code_points(name)) {
        if (cp == '/') return NameFault::slash;
        if (cp == '\\') return NameFault::backslash;
        if (cp == 0) return NameFault::nul_character;
        // Without the cp < 0x80 guard the cast would cut U+013C down to 0x3C and refuse it as "<".
        if (cp < 0x20 || (cp < 0x80 && std::string_view("<>:\"|?*").find(static_cast<char>(cp)) !=
                                           std::string_view::npos))
            return NameFault::bad_character;
        units += cp > 0xFFFF ? 2 : 1;
    }
    if (units > kMaxNameUnits) return NameFault::too_long;
    // This runs before the device test, so "NUL." reports its trailing dot, not a reserved name.
    if (name.back() == '.' || name.back() == ' ') return NameFault::trailing_dot_or_blank;
    if (is_device_name(name)) return NameFault::reserved_name;
    return NameFault::none;
}

}  // namespace platform
