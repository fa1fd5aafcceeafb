#include <gtest/gtest.h>

#include "browse/file_rows.hpp"
#include "ui/window_style.hpp"

namespace {

TEST(SizeText, UnitsAndHalfEvenRounding) {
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
    for (const auto& [bytes, text] : cases) EXPECT_EQ(browse::size_text(bytes), text) << bytes;
}

TEST(DateText, DropsSeconds) {
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 59;
    EXPECT_EQ(browse::date_text(t), "2025-03-07 14:05");
}

TEST(OrderByStem, CaseInsensitiveStableAndIgnoresExtension) {
    const std::vector<std::string> names = {"b.txt", "A.txt", "a.jpg", "Äb", "äa", "Z", "a"};
    EXPECT_EQ(browse::order_by_stem(names), (std::vector<std::uint32_t>{1, 2, 6, 0, 5, 4, 3}));
    // Beyond ASCII the full lower-case mapping applies; ASCII and other stems mix in code point order.
    const std::vector<std::string> mixed = {"ΣΑ.txt", "σα.txt", "z", "İ", "i"};
    EXPECT_EQ(browse::order_by_stem(mixed), (std::vector<std::uint32_t>{4, 3, 2, 0, 1}));
}

TEST(CentreOffset, FloorsEachHalfAndNeverClamps) {
    auto big = ui::centre_offset(1200, 900, 1366, 768);
    EXPECT_EQ(big.x, 83);
    EXPECT_EQ(big.y, -66);
    EXPECT_EQ(ui::position_text(big), "+83+-66");
    EXPECT_EQ(ui::centre_offset(681, 10, 1366, 10).x, 343);
    EXPECT_EQ(ui::centre_offset(1367, 0, 1366, 0).x, 683 - 683);
}

TEST(WheelUnits, TruncatesTowardZero) {
    const std::pair<int, int> cases[] = {{120, -1}, {-120, 1}, {240, -2}, {60, 0}, {-90, 0}, {-200, 1}, {0, 0}};
    for (const auto& [delta, units] : cases) EXPECT_EQ(ui::wheel_units(delta), units) << delta;
}

}  // namespace
