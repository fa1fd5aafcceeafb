#include "update/core/version_compare.hpp"

#include <algorithm>

#include "core/unicode_text.hpp"

namespace update {

VersionNumber::VersionNumber(std::uint64_t value) : digits_(std::to_string(value)) {}

VersionNumber VersionNumber::from_digits(std::string_view ascii_digits) {
    VersionNumber n;
    auto first = ascii_digits.find_first_not_of('0');
    if (first != std::string_view::npos) n.digits_.assign(ascii_digits.substr(first));
    return n;
}

std::strong_ordering VersionNumber::operator<=>(const VersionNumber& other) const {
    // Without leading zeros, more digits means a larger number.
    if (auto c = digits_.size() <=> other.digits_.size(); c != 0) return c;
    int c = digits_.compare(other.digits_);
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

std::vector<VersionNumber> normalize_version(std::string_view version) {
    std::u32string text = core::to_code_points(version);
    std::size_t start = text.find_first_not_of(U"vV");
    if (start == std::u32string::npos) start = text.size();

    std::vector<VersionNumber> numbers;
    std::string digits;
    auto end_piece = [&] {
        numbers.push_back(VersionNumber::from_digits(digits));
        digits.clear();
    };
    for (std::size_t i = start; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp == U'.') {
            end_piece();
        } else if (auto d = core::decimal_digit_value(cp)) {
            digits.push_back(static_cast<char>('0' + *d));
        }
    }
    end_piece();
    return numbers;
}

int compare_versions(std::string_view v1, std::string_view v2) {
    auto a = normalize_version(v1);
    auto b = normalize_version(v2);
    std::size_t n = std::max(a.size(), b.size());
    const VersionNumber zero;
    for (std::size_t i = 0; i < n; ++i) {
        const VersionNumber& x = i < a.size() ? a[i] : zero;
        const VersionNumber& y = i < b.size() ? b[i] : zero;
        if (x > y) return 1;
        if (x < y) return -1;
    }
    return 0;
}

}  // namespace update
