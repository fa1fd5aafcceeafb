#pragma once
// The order the file list shows its files in: the listing's own order until a
// column header is clicked, then by that column, either way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browse/core/file_rows.hpp"

namespace rules {
class PinyinReadings;
}

namespace browse {

enum class SortColumn { none, name, extension, size, modified };

struct ListSort {
    SortColumn column = SortColumn::none;  // none: the listing's order
    bool descending = false;
    bool operator==(const ListSort&) const = default;
};

// A click on `column`'s header: the sorted column reverses, another sorts ascending.
ListSort after_click(ListSort now, SortColumn column);

// A header's title with the arrow of the column sorted: "文件名 ▲", "大小 ▼".
std::string heading_text(std::string_view title, SortColumn column, ListSort sort);

// Puts names and status in the listing's display order, which then is the
// positions in order: a position names its file whatever the sort.
void in_display_order(FolderListing& listing);

// Positions into listing.names (put in display order) in the order `sort`
// shows them. The name column goes by the stems in "拼音顺序" with
// `readings`, in the natural order without them, then by the extensions;
// every tie goes by position (the listing's own order), so the order is
// total and descending is the exact reverse of ascending. `none` gives the
// positions in order.
std::vector<std::uint32_t> sorted_order(const FolderListing& listing, ListSort sort,
                                        const rules::PinyinReadings* readings);

// The inverse of a display order: the row of each position.
std::vector<std::uint32_t> rows_of(const std::vector<std::uint32_t>& order);

}  // namespace browse
