/*
 * Checks how version strings are read into numbers and ordered. The first test looks at the pieces
 * normalize_version yields, the next two compare whole strings through compare_versions, and the
 * last orders VersionNumber values directly.
 */
#include "update/core/version_compare.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using update::compare_versions;
using update::normalize_version;
using update::VersionNumber;

// Turns each number back into its digits, so tables can list pieces too long for an integer and a
// failure prints readable text.
std::vector<std::string> digits_of(const std::string& version) {
    std::vector<std::string> out;
    for (const auto& n : normalize_version(version)) out.push_back(n.digits());
    return out;
}

TEST(NormalizeVersion, ReadsEachPieceAsItsDigits) {
    struct Case {
        const char* version;
        std::vector<std::string> numbers;
    };
    // Dots separate the pieces; within one, the decimal digits are joined and the rest dropped, so
    // 7b2 reads as 72. A piece left without digits counts as 0.
    const Case cases[] = {
        {"v1.0.7", {"1", "0", "7"}},
        {"vV1.0.7", {"1", "0", "7"}},
        {"Vv", {"0"}},
        {"", {"0"}},
        {"1..2", {"1", "0", "2"}},
        {"v1.0.7b2", {"1", "0", "72"}},
        {"rc1", {"1"}},
        {"v1.02", {"1", "2"}},
        {"beta", {"0"}},
        {"1.", {"1", "0"}},
        {"x1v.2", {"1", "2"}},                  // only leading v's are removed; others are dropped
        {"v\xD9\xA3.\xEF\xBC\x91\xEF\xBC\x90", {"3", "10"}},  // Arabic-Indic 3, full-width 10
        {"v\xE0\xA5\xA8.0", {"2", "0"}},        // Devanagari 2
        {"v\xC2\xB2.1", {"0", "1"}},            // superscript two is no decimal digit
        {"v1.\xFF" "5", {"1", "5"}},            // a stray byte is just another non-digit
        {"v000.00012", {"0", "12"}},
    };
    for (const auto& c : cases) EXPECT_EQ(digits_of(c.version), c.numbers) << c.version;
}

TEST(CompareVersions, FollowsTheRecordedExamples) {
    struct Case {
        const char* v1;
        const char* v2;
        int expected;
    };
    // The shorter version is padded with zeros, so v1 equals v1.0.0.0.0. Joined digits decide too:
    // v1.0.7b2 beats v1.0.8 because 72 > 8.
    const Case cases[] = {
        {"v1.0.8", "v1.0.7", 1},
        {"v1.0.7", "v1.0.7", 0},
        {"v1.0.6", "v1.0.7", -1},
        {"1.0.7", "v1.0.7", 0},
        {"V1.0.7", "v1.0.7", 0},
        {"vV1.0.7", "v1.0.7", 0},
        {"v1.02", "v1.2", 0},
        {"v1.0", "v1.0.0", 0},
        {"v1", "v1.0.0.0.0", 0},
        {"v1.0.10", "v1.0.9", 1},
        {"v1.0.7.1", "v1.0.7", 1},
        {"v2", "v1.9.9", 1},
        {"v1.0.7b2", "v1.0.8", 1},
        {"beta", "v1.0.7", -1},
        {"", "v0", 0},
        {"v1..0", "v1.0.0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_versions(c.v1, c.v2), c.expected) << c.v1 << " vs " << c.v2;
        // Swapping the arguments must flip the sign exactly, so results are held to -1, 0 and 1.
        EXPECT_EQ(compare_versions(c.v2, c.v1), -c.expected) << c.v2 << " vs " << c.v1;
    }
}

// Pieces longer than any machine integer compare exactly by value.
TEST(CompareVersions, HugePiecesCompareByValueWithoutOverflow) {
    // The second pieces are neighbours, 10^60 - 1 here and 10^60 below, so any loss of precision
    // would make them equal.
    const std::string big = "v1." + std::string(60, '9');
    const std::string bigger = "v1.1" + std::string(60, '0');
    EXPECT_EQ(compare_versions(bigger, big), 1);
    EXPECT_EQ(compare_versions(big, big), 0);
    EXPECT_EQ(compare_versions("v1.000" + std::string(60, '9'), big), 0);
    EXPECT_EQ(compare_versions("v18446744073709551616", "v18446744073709551615"), 1);  // 2^64 vs 2^64-1
    EXPECT_EQ(compare_versions(std::string(100000, '7'), std::string(99999, '7')), 1);
}

TEST(VersionNumber, OrdersLikeTheIntegers) {
    // No digits means zero and leading zeros vanish, so numbers built from integers and from text
    // compare alike, even across the 64-bit limit.
    EXPECT_EQ(VersionNumber(0), VersionNumber::from_digits(""));
    EXPECT_EQ(VersionNumber(12), VersionNumber::from_digits("0012"));
    EXPECT_LT(VersionNumber(9), VersionNumber(10));
    EXPECT_GT(VersionNumber(UINT64_MAX), VersionNumber(UINT64_MAX - 1));
    EXPECT_LT(VersionNumber(UINT64_MAX), VersionNumber::from_digits("18446744073709551616"));
}

}  // namespace
