/*
 * Checks the texts of a file's details, from the byte count with its rounded unit to the full list
 * of captions and values. The time conversion is passed in as a function, so the expected dates
 * don't depend on the machine's time zone.
 */
#include <gtest/gtest.h>

#include "browse/core/file_details_texts.hpp"

namespace {

TEST(ByteCountText, GroupsOfThreeThenTheListsUnit) {
    // GB is the largest unit used, so the greatest count is not shortened further: 2^64 / 2^30 =
    // 2^34 = 17179869184.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 字节（0 B）"},
        {999, "999 字节（999 B）"},
        {1000, "1,000 字节（1000 B）"},
        {1234567, "1,234,567 字节（1.2 MB）"},
        {1073741824, "1,073,741,824 字节（1.00 GB）"},
        {UINT64_MAX, "18,446,744,073,709,551,615 字节（17179869184.00 GB）"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(browse::byte_count_text(bytes), text) << bytes;
}

// Seconds read as minutes and seconds of one day, so each time has its own text.
std::tm fake_local(std::int64_t seconds) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 mean March 2025.
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 14;
    t.tm_min = static_cast<int>(seconds / 60);
    t.tm_sec = static_cast<int>(seconds % 60);
    return t;
}

TEST(FileDetailLines, EveryFactInItsPlace) {
    // The times differ so that swapped fields would show: 5 * 60 + 9 = 309 seconds reads as
    // 14:05:09.
    core::FileDetails known{2048, 5 * 60 + 9, 7 * 60 + 1, 59, true};
    core::FileDetails unknown_birth{1, 0, 0, std::nullopt, false};
    struct Case {
        core::FileDetails details;
        std::vector<std::pair<std::string, std::string>> lines;
    };
    const Case cases[] = {
        {known,
         {{"名称：", "a.txt"},
          {"完整路径：", "/d/a.txt"},
          {"大小：", "2,048 字节（2.0 KB）"},
          {"修改时间：", "2025-03-07 14:05:09"},
          {"访问时间：", "2025-03-07 14:07:01"},
          {"创建时间：", "2025-03-07 14:00:59"},
          {"只读：", "是"}}},
        {unknown_birth,
         {{"名称：", "a.txt"},
          {"完整路径：", "/d/a.txt"},
          {"大小：", "1 字节（1 B）"},
          {"修改时间：", "2025-03-07 14:00:00"},
          {"访问时间：", "2025-03-07 14:00:00"},
          {"创建时间：", "不可用"},
          {"只读：", "否"}}},
    };
    // Comparing whole vectors checks the order and number of lines as well as their texts.
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& line : browse::file_detail_lines("a.txt", "/d/a.txt", c.details, fake_local))
            got.emplace_back(line.caption, line.value);
        EXPECT_EQ(got, c.lines);
    }
}

}  // namespace
