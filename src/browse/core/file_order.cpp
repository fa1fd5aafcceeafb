#include "browse/core/file_order.hpp"

#include <algorithm>
#include <numeric>

#include "core/file_name_parts.hpp"
#include "rename/core/pinyin_order.hpp"
#include "rename/core/preview_rows.hpp"

namespace browse {

namespace {

constexpr std::string_view kUp = " ▲", kDown = " ▼";

// Ascending order of positions under `less`, which sees only its two
// positions: ties go by position, so the order is total.
template <typename Less>
std::vector<std::uint32_t> ordered(std::size_t n, Less less) {
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = less(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return order;
}

}  // namespace

void in_display_order(FolderListing& listing) {
    std::vector<std::string> names;
    std::vector<core::FileStatus> status;
    names.reserve(listing.order.size());
    status.reserve(listing.order.size());
    for (const std::uint32_t at : listing.order) {
        names.push_back(std::move(listing.names[at]));
        if (at < listing.status.size()) status.push_back(listing.status[at]);
    }
    listing.names = std::move(names);
    listing.status = std::move(status);
    std::iota(listing.order.begin(), listing.order.end(), 0u);
}

ListSort after_click(ListSort now, SortColumn column) {
    if (column == SortColumn::none) return {};
    if (now.column == column) return {column, !now.descending};
    return {column, false};
}

std::string heading_text(std::string_view title, SortColumn column, ListSort sort) {
    std::string text(title);
    if (column != SortColumn::none && sort.column == column) text += sort.descending ? kDown : kUp;
    return text;
}

std::vector<std::uint32_t> sorted_order(const FolderListing& listing, ListSort sort,
                                        const rules::PinyinReadings* readings) {
    const std::size_t n = listing.names.size();
    std::vector<int> ra, rb;
    auto natural = [&](std::string_view a, std::string_view b) { return renaming::natural_compare(a, b, ra, rb); };
    auto stem = [&](std::uint32_t i) { return core::split_name(listing.names[i]).stem; };
    auto suffix = [&](std::uint32_t i) { return core::split_name(listing.names[i]).suffix; };
    std::vector<std::uint32_t> order;
    switch (sort.column) {
    case SortColumn::none:
        order.resize(n);
        std::iota(order.begin(), order.end(), 0u);
        return order;
    case SortColumn::name:
        if (readings) {
            std::vector<renaming::PinyinSortKey> keys(n);
            for (std::size_t i = 0; i < n; ++i) keys[i] = renaming::pinyin_sort_key(stem(static_cast<std::uint32_t>(i)), *readings);
            order = ordered(n, [&](std::uint32_t a, std::uint32_t b) {
                const int c = renaming::compare(keys[a], keys[b]);
                return c != 0 ? c : natural(suffix(a), suffix(b));
            });
        } else {
            order = ordered(n, [&](std::uint32_t a, std::uint32_t b) {
                const int c = natural(stem(a), stem(b));
                return c != 0 ? c : natural(suffix(a), suffix(b));
            });
        }
        break;
    case SortColumn::extension:
        order = ordered(n, [&](std::uint32_t a, std::uint32_t b) { return natural(suffix(a), suffix(b)); });
        break;
    case SortColumn::size:
        if (listing.status.size() != n) return sorted_order(listing, {}, nullptr);
        order = ordered(n, [&](std::uint32_t a, std::uint32_t b) {
            const auto x = listing.status[a].size, y = listing.status[b].size;
            return x == y ? 0 : x < y ? -1 : 1;
        });
        break;
    case SortColumn::modified:
        if (listing.status.size() != n) return sorted_order(listing, {}, nullptr);
        order = ordered(n, [&](std::uint32_t a, std::uint32_t b) {
            const auto x = listing.status[a].mtime, y = listing.status[b].mtime;
            return x == y ? 0 : x < y ? -1 : 1;
        });
        break;
    }
    if (sort.descending) std::reverse(order.begin(), order.end());
    return order;
}

std::vector<std::uint32_t> rows_of(const std::vector<std::uint32_t>& order) {
    std::vector<std::uint32_t> rows(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) rows[order[k]] = static_cast<std::uint32_t>(k);
    return rows;
}

}  // namespace browse
