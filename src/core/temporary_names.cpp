/*
 * Builds the two forms of temporary file name and recognises them again. The builders and
 * is_temporary_name share the prefix and suffix constants, so those change together; the digit
 * count does not, because kHexDigits serves the check alone while temporary_name fixes its length
 * by the starting shift.
 */
#include "core/temporary_names.hpp"

namespace core {

namespace {

constexpr std::string_view kHopPrefix = ".filora-tmp-";
constexpr std::string_view kTwoStepPrefix = ".filora-rename-";
constexpr std::string_view kTwoStepSuffix = ".tmp";
constexpr std::size_t kHexDigits = 16;

bool all_of(std::string_view text, bool (*accept)(char)) {
    for (char c : text)
        if (!accept(c)) return false;
    return true;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string temporary_name(std::uint64_t bits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(kHopPrefix);
    // Leading zeros are kept, so the length is fixed at 16 digits: 0x2A gives fourteen zeros, then
    // "2a".
    for (int shift = 60; shift >= 0; shift -= 4) name.push_back(kHex[(bits >> shift) & 0xF]);
    return name;
}

std::string two_step_name(std::uint64_t process, std::uint64_t count) {
    return std::string(kTwoStepPrefix) + std::to_string(process) + "-" + std::to_string(count) +
           std::string(kTwoStepSuffix);
}

bool is_temporary_name(std::string_view name) {
    if (name.starts_with(kHopPrefix)) {
        const std::string_view rest = name.substr(kHopPrefix.size());
        return rest.size() == kHexDigits && all_of(rest, is_hex);
    }
    if (!name.starts_with(kTwoStepPrefix) || !name.ends_with(kTwoStepSuffix)) return false;
    std::string_view rest = name.substr(kTwoStepPrefix.size());
    rest.remove_suffix(kTwoStepSuffix.size());
    // The first dash splits the numbers; a second one lands in count and fails is_digit, so
    // "12-3-4" is refused.
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view process = rest.substr(0, dash), count = rest.substr(dash + 1);
    return !process.empty() && !count.empty() && all_of(process, is_digit) && all_of(count, is_digit);
}

}  // namespace core
