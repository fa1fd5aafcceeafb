/*
 * Checks what the file list shows and how it is placed: date texts, the order of names, the row
 * texts, the window position, wheel steps and row ids. The row test takes the longest path: a
 * listing is ordered by stem, then turned into rows with a time converter and a text converter
 * passed in. The time converter counts its calls in a global, which lets the test see that
 * repeated minutes are not converted again.
 */
#include <gtest/gtest.h>

#include "browse/core/file_rows.hpp"
#include "ui/window_style.hpp"

namespace {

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
    // Entries 1, 2 and 6 all have the stem "a" when case is ignored, so they keep their input
    // order.
    EXPECT_EQ(browse::order_by_stem(names), (std::vector<std::uint32_t>{1, 2, 6, 0, 5, 4, 3}));
    // Beyond ASCII the full lower-case mapping applies; ASCII and other stems mix in code point order.
    const std::vector<std::string> mixed = {"ΣΑ.txt", "σα.txt", "z", "İ", "i"};
    // The full lower-case form of İ is i followed by a combining dot, which places it after plain
    // i and before z.
    EXPECT_EQ(browse::order_by_stem(mixed), (std::vector<std::uint32_t>{4, 3, 2, 0, 1}));
    // Long stems that agree in their first 16 bytes, or end there.
    const std::vector<std::string> long_stems = {
        "holiday_photo_2024_b.jpg",  // 0
        "HOLIDAY_PHOTO_2024_A.png",  // 1
        "holiday_photo_20.txt",      // 2: ends at byte 16
        "Holiday_Photo_2024_a.jpg",  // 3: equal to 1 ignoring case
        "holiday_photo_2",           // 4: ends at byte 15
        "holiday_photo_20",          // 5: equal to 2
        "holiday_photo_2024_ab",     // 6
        "holiday_photo_2024_Ä",      // 7: beyond ASCII from byte 19
        "holiday_photo_2024_ä",      // 8
    };
    // A stem that is the beginning of another comes first: 4, then 2 and 5, then the longer ones.
    EXPECT_EQ(browse::order_by_stem(long_stems), (std::vector<std::uint32_t>{4, 2, 5, 1, 3, 6, 0, 7, 8}));
}

// Minutes and seconds of the day 2025-03-07, counted in the test's own zone.
int local_time_calls = 0;
std::tm day_time(std::int64_t seconds) {
    ++local_time_calls;
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = static_cast<int>(seconds / 3600);
    t.tm_min = static_cast<int>(seconds / 60 % 60);
    t.tm_sec = static_cast<int>(seconds % 60);
    return t;
}
// The marks show which texts went through the converter. In the last row the stem and the full
// path are wrapped, while its ASCII extension is not.
std::string shown(std::string_view text) { return "«" + std::string(text) + "»"; }

TEST(FileRows, TextsInDisplayOrderWithRepeatsSharedAndOnlyNonAsciiConverted) {
    browse::FolderListing listing;
    listing.folder = "/f";
    listing.folder_prefix = "/f/";
    // A stand-in for the raw byte 0x80 in the last name.
    listing.names = {"b.txt", "A.txt", "a.jpg", "README", "x\xED\xB2\x80.txt"};
    // Each pair is size and modification time in seconds. Times 60, 119 and 61 fall in the same
    // minute, 120 and 3599 in two others, so five files need three dates.
    listing.status = {{1024, 60}, {0, 119}, {1536, 120}, {1024, 3599}, {0, 61}};
    listing.order = browse::order_by_stem(listing.names);
    // The counter is global, so calls made before this point must not count.
    local_time_calls = 0;
    const browse::FileRows model = browse::file_rows(listing, day_time, shown);

    using Texts = std::vector<std::string>;
    Texts rows;
    for (std::size_t k = 0; k < model.rows.size(); ++k)
        for (auto text : model.texts(k)) rows.emplace_back(text);
    EXPECT_EQ(rows, (Texts{"A", ".txt", "0 B", "2025-03-07 00:01", "/f/A.txt",
                           "a", ".jpg", "1.5 KB", "2025-03-07 00:02", "/f/a.jpg",
                           "b", ".txt", "1.0 KB", "2025-03-07 00:01", "/f/b.txt",
                           "README", "", "1.0 KB", "2025-03-07 00:59", "/f/README",
                           "«x\xED\xB2\x80»", ".txt", "0 B", "2025-03-07 00:01", "«/f/x\xED\xB2\x80.txt»"}));
    for (std::size_t k = 0; k < model.rows.size(); ++k)
        EXPECT_EQ(listing.full_path(k), "/f/" + listing.names[listing.order[k]]);
    // Equal texts are one entry each, and each minute is converted once.
    EXPECT_EQ(model.exts.size(), 3u);
    EXPECT_EQ(model.sizes.size(), 3u);
    EXPECT_EQ(model.dates.size(), 3u);
    EXPECT_EQ(local_time_calls, 3);
}

TEST(CentreOffset, FloorsEachHalfAndNeverClamps) {
    // Each side is halved before subtracting: 683 - 600 = 83 and 384 - 450 = -66, so a window
    // taller than the screen starts above it.
    auto big = ui::centre_offset(1200, 900, 1366, 768);
    EXPECT_EQ(big.x, 83);
    EXPECT_EQ(big.y, -66);
    EXPECT_EQ(ui::position_text(big), "+83+-66");
    // 681 tells the two ways of rounding apart: 683 - 340 = 343, whereas halving the difference of
    // 685 would give 342.
    EXPECT_EQ(ui::centre_offset(681, 10, 1366, 10).x, 343);
    EXPECT_EQ(ui::centre_offset(1367, 0, 1366, 0).x, 683 - 683);
}

TEST(WheelUnits, TruncatesTowardZero) {
    // A full step is 120 and the sign turns round: -200 gives 1, and anything short of 120 gives
    // 0.
    const std::pair<int, int> cases[] = {{120, -1}, {-120, 1}, {240, -2}, {60, 0}, {-90, 0}, {-200, 1}, {0, 0}};
    for (const auto& [delta, units] : cases) EXPECT_EQ(ui::wheel_units(delta), units) << delta;
}

}  // namespace

namespace {

TEST(FileRowIndex, OnlyTheListsOwnIds) {
    const std::pair<const char*, std::optional<std::size_t>> cases[] = {
        {"f0", 0}, {"f123", 123}, {"f", std::nullopt}, {"", std::nullopt}, {"g1", std::nullopt},
        {"f1x", std::nullopt}, {"f-1", std::nullopt}, {"I001", std::nullopt},
    };
    for (const auto& [id, index] : cases) EXPECT_EQ(browse::file_row_index(id), index) << id;
}

}  // namespace
