/*
 * Exact strings pin the texts of a running transfer: a duration, the percent with its sizes, the
 * waiting line, and the speed with the time left. Rounding and the cases at zero or past the total
 * are part of what is fixed here.
 */
#include "update/core/progress_texts.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace update;

// The unit is chosen before rounding: 59.6 is below 60, so it stays in seconds and rounds to 60秒.
// Halves go to even, 0.5 to 0 and 1.5 to 2. From an hour on, seconds are dropped and hours do not
// turn into days.
TEST(FormatTime, SplitsIntoUnitsOnTheRawValue) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0秒"},      {0.4, "0秒"},      {0.5, "0秒"},       {1.5, "2秒"},
        {59.4, "59秒"},  {59.6, "60秒"},    {60, "1分0秒"},     {119.6, "1分60秒"},
        {3599.9, "59分60秒"}, {3600, "1时0分"}, {7199.9, "1时59分"}, {90061, "25时1分"},
        {1e7, "2777时46分"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_time(c.seconds), c.text) << c.seconds;
}

// The percent is cut, not rounded: 98304 of 100000 is 98. Past the total it stops at 100, while
// the sizes beside it stay as counted.
TEST(TransferStatus, PercentIsWholeAndCappedAt100) {
    struct Case {
        std::int64_t downloaded, total;
        const char* text;
    };
    const Case cases[] = {
        {0, 100000, "已下载 0% (0 B / 97.7 KB)"},
        {13 * 8192, 100000, "已下载 100% (104.0 KB / 97.7 KB)"},
        {12 * 8192, 100000, "已下载 98% (96.0 KB / 97.7 KB)"},
        {999, 1000, "已下载 99% (999 B / 1000 B)"},
    };
    for (const auto& c : cases) EXPECT_EQ(transfer_status_text(c.downloaded, c.total), c.text);
    // Sizes where downloaded * 100 does not fit 64 bits.
    EXPECT_EQ(download_percent(INT64_MAX / 2, INT64_MAX), 49);
    // As doubles both numbers would round to 2^63 and give 100.
    EXPECT_EQ(download_percent(INT64_MAX - 1, INT64_MAX), 99);
}

TEST(WaitingStatus, NamesTheProbedSizeWhenThereIsOne) {
    EXPECT_EQ(waiting_status_text(0), "正在连接服务器...");
    EXPECT_EQ(waiting_status_text(4718592), "开始下载 (4.5 MB)");
}

// The time left is the missing bytes over the average speed: 1572864 bytes in one second leave
// 3145728, so 2 seconds.
TEST(SpeedText, IsTheAverageWithTheRemainingTimeWhenAny) {
    struct Case {
        std::int64_t downloaded;
        double elapsed;
        std::int64_t total;
        const char* text;
    };
    const Case cases[] = {
        {1572864, 1.0, 4718592, "1.5 MB/s - 剩余: 2秒"},
        {0, 0.6, 100000, "0 B/s"},                  // slow probe: no remaining time
        {8192, 0.0, 100000, "0 B/s"},               // no time passed yet
        {106496, 2.0, 100000, "52.0 KB/s"},          // past the total: no remaining time
        {100000, 2.0, 100000, "48.8 KB/s"},
        {1024, 1.0, 1024 + 1024 * 90, "1.0 KB/s - 剩余: 1分30秒"},
    };
    for (const auto& c : cases) EXPECT_EQ(speed_text(c.downloaded, c.elapsed, c.total), c.text);
}

}  // namespace
