/*
 * Tables of inputs and exact expected strings pin the three preview texts: a file size, a date and
 * a folder. The size and the folder are both shortened with three dots, but from opposite ends: a
 * size keeps its first characters, a folder its last.
 */
#include <gtest/gtest.h>

#include "rename/core/preview_texts.hpp"

namespace {

// The limit counts the grouped text, commas included: 1000000000 groups to 13 characters, of which
// 12 stay before the dots.
TEST(PreviewTexts, SizeIsGroupedAndCutAfterTwelveCharacters) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {999'999'999, "999,999,999"},               // 11 characters: in full
        {1'000'000'000, "1,000,000,00..."},
        {1234567890, "1,234,567,89..."},
        {18446744073709551615ULL, "18,446,744,0..."},
    };
    for (const auto& c : cases) EXPECT_EQ(renaming::preview_size_text(c.bytes), c.text) << c.bytes;
}

TEST(PreviewTexts, DateIsZeroPadded) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so tm_mon 2 prints as 03.
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 1;
    EXPECT_EQ(renaming::preview_date_text(t), "2025/03/07 09:05:01");
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 60;  // a leap second stays as the clock gives it
    EXPECT_EQ(renaming::preview_date_text(t), "2025/12/31 23:59:60");
}

TEST(PreviewTexts, LocationKeepsItsLastTwentySevenCharactersBeyondThirty) {
    const std::string thirty = "/home/user/Pictures/Holiday/ab";  // 30
    // The cut case below adds one character to this text, so it must sit exactly on the limit: 31
    // characters become three dots and the last 27.
    ASSERT_EQ(thirty.size(), 30u);
    std::string thirty_chinese;
    for (int i = 0; i < 30; ++i) thirty_chinese += "文";
    struct Case {
        std::string folder;
        std::string text;
    } cases[] = {
        {"/", "/"},
        {thirty, thirty},
        {thirty + "c", "..." + (thirty + "c").substr(4)},
        {"/home/user/Pictures/Holiday 2024/Day 1", "...Pictures/Holiday 2024/Day 1"},
        // Characters, not bytes: 30 Chinese characters (90 bytes) stay whole...
        {thirty_chinese, thirty_chinese},
        // ...and a cut never splits one (nor a stand-in for a raw byte).
        {"/" + std::string("\xED\xB2\x80") + "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
         "...四五六七八九十一二三四五六七八九十一二三四五六七八九十"},
    };
    for (const auto& c : cases) EXPECT_EQ(renaming::preview_location_text(c.folder), c.text) << c.folder;
}

}  // namespace
