#pragma once
// Version texts such as "v1.0.7" read as lists of whole numbers and compared
// piece by piece.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace update {

// One piece of a version: a non-negative whole number of any size. It keeps
// its decimal digits (leading zeros dropped), so a piece of fifty digits
// compares exactly by value instead of overflowing or saturating.
class VersionNumber {
public:
    VersionNumber() = default;  // zero
    explicit VersionNumber(std::uint64_t value);
    // From ASCII digits "0".."9" (leading zeros allowed); empty reads as zero.
    static VersionNumber from_digits(std::string_view ascii_digits);

    const std::string& digits() const { return digits_; }  // "0" for zero

    std::strong_ordering operator<=>(const VersionNumber& other) const;
    bool operator==(const VersionNumber& other) const = default;

private:
    std::string digits_ = "0";
};

// "v1.0.7b2" -> [1, 0, 72]: leading "v"/"V" removed, split at every "."
// (empty pieces count), each piece keeps its decimal digits (any Unicode
// decimal digit, by its value) and reads 0 when it has none.
std::vector<VersionNumber> normalize_version(std::string_view version);

// 1 when v1 is newer, 0 when equal, -1 when older; the shorter list is
// padded with zeros.
int compare_versions(std::string_view v1, std::string_view v2);

}  // namespace update
