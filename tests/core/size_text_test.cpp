/*
 * Checks the text a byte count is shown as, from plain bytes up to GB with two decimals. Both
 * tests walk a table of sizes and expected strings, one starting from doubles and the other from
 * 64-bit integers.
 */
#include "core/size_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

TEST(SizeText, PicksTheUnitOnTheRawValueAndRoundsHalfToEven) {
    struct Case {
        double size;
        const char* text;
    };
    // The unit is settled before rounding, so 1048575, one short of 1 MB, stays in KB and its
    // 1023.999 prints as 1024.0 KB.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1023.6, "1024 B"},
        {0.5, "0 B"},        // exact half: to the even neighbour
        {1.5, "2 B"},
        {2.5, "2 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1024 * 1.25, "1.2 KB"},  // 1.25 is exact in binary: the tie goes to even
        {1024 * 1.35, "1.4 KB"},  // 1.35 is a little above in binary
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {106496, "104.0 KB"},
        {100000, "97.7 KB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.00 GB"},
        {1073741824.0 * 1.125, "1.12 GB"},
        {1073741824.0 * 1024 * 1024, "1048576.00 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::size_text(c.size), c.text) << c.size;
}

TEST(SizeText, WholeByteCountsRoundAsTheirExactQuotients) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1280, "1.2 KB"},  // 1.25 rounds to the even digit
        {1331, "1.3 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.00 GB"},
        {1610612736, "1.50 GB"},
        {1073741824ull * 1024 * 1024, "1048576.00 GB"},
        {UINT64_MAX, "17179869184.00 GB"},
    };
    // The cast rounds UINT64_MAX up to 2^64, and 2^64 / 2^30 gives exactly the 17179869184.00 GB
    // in the table.
    for (const auto& [bytes, text] : cases) EXPECT_EQ(core::size_text(static_cast<double>(bytes)), text) << bytes;
}

}  // namespace
