// The file list's sort: header clicks, arrows and the orders themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "browse/core/file_order.hpp"

namespace {

using browse::ListSort;
using browse::SortColumn;

TEST(FileOrder, ClicksAndArrows) {
    ListSort s;
    s = browse::after_click(s, SortColumn::size);
    EXPECT_EQ(s, (ListSort{SortColumn::size, false}));
    s = browse::after_click(s, SortColumn::size);
    EXPECT_EQ(s, (ListSort{SortColumn::size, true}));
    s = browse::after_click(s, SortColumn::name);  // another column starts ascending
    EXPECT_EQ(s, (ListSort{SortColumn::name, false}));
    EXPECT_EQ(browse::heading_text("文件名", SortColumn::name, s), "文件名 ▲");
    EXPECT_EQ(browse::heading_text("大小", SortColumn::size, s), "大小");
    EXPECT_EQ(browse::heading_text("大小", SortColumn::size, {SortColumn::size, true}), "大小 ▼");
    EXPECT_EQ(browse::heading_text("文件名", SortColumn::name, {}), "文件名");
}

// Without the pinyin readings names go in the natural order; ties go by
// position, so descending is the exact reverse.
TEST(FileOrder, EachColumnIsATotalOrderAndDescendingReversesIt) {
    browse::FolderListing listing;
    listing.names = {"b.TXT", "img10.png", "Img2.png", "a.txt", "img2.png", "c"};
    listing.status = {{5, 300}, {1, 100}, {1, 200}, {9, 100}, {0, 50}, {5, 300}};
    listing.order = {0, 1, 2, 3, 4, 5};
    browse::in_display_order(listing);
    const struct {
        SortColumn column;
        std::vector<std::uint32_t> ascending;
    } cases[] = {
        {SortColumn::none, {0, 1, 2, 3, 4, 5}},
        {SortColumn::name, {3, 0, 5, 2, 4, 1}},       // Img2 and img2 tie but for position
        {SortColumn::extension, {5, 1, 2, 4, 0, 3}},  // "" first; .TXT and .txt tie
        {SortColumn::size, {4, 1, 2, 0, 5, 3}},
        {SortColumn::modified, {4, 1, 3, 2, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.column));
        EXPECT_EQ(browse::sorted_order(listing, {c.column, false}, nullptr), c.ascending);
        if (c.column == SortColumn::none) continue;
        auto reversed = c.ascending;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(browse::sorted_order(listing, {c.column, true}, nullptr), reversed);
    }
    EXPECT_EQ(browse::rows_of({2, 0, 1}), (std::vector<std::uint32_t>{1, 2, 0}));
}

}  // namespace
