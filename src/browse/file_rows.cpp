#include "browse/file_rows.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"
#include "platform/file_system.hpp"

namespace browse {

namespace {

// bytes * 10^decimals / unit, rounded to a whole number, ties to even.
std::uint64_t scaled_half_even(std::uint64_t bytes, unsigned decimals, std::uint64_t unit) {
    unsigned __int128 scaled = bytes;
    for (unsigned i = 0; i < decimals; ++i) scaled *= 10;
    unsigned __int128 q = scaled / unit;
    unsigned __int128 twice_rest = (scaled % unit) * 2;
    if (twice_rest > unit || (twice_rest == unit && (q & 1))) ++q;
    return static_cast<std::uint64_t>(q);
}

std::string fixed(std::uint64_t scaled, unsigned decimals, const char* unit) {
    std::uint64_t div = decimals == 1 ? 10 : 100;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%llu.%0*llu %s", static_cast<unsigned long long>(scaled / div),
                  static_cast<int>(decimals), static_cast<unsigned long long>(scaled % div), unit);
    return buf;
}

}  // namespace

std::string size_text(std::uint64_t n) {
    constexpr std::uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
    if (n < KiB) return std::to_string(n) + " B";
    if (n < MiB) return fixed(scaled_half_even(n, 1, KiB), 1, "KB");
    if (n < GiB) return fixed(scaled_half_even(n, 1, MiB), 1, "MB");
    return fixed(scaled_half_even(n, 2, GiB), 2, "GB");
}

std::string date_text(const std::tm& local) {
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return std::string(buf, n);
}

void sort_rows_by_stem(std::vector<FileRow>& rows) {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const auto& r : rows) keys.push_back(core::to_lower_utf8(r.name));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // UTF-8 byte order is code point order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<FileRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

std::vector<FileRow> read_file_rows(const std::string& folder) {
    auto files = platform::list_regular_files(platform::text_to_path(folder));
    std::vector<FileRow> rows;
    rows.reserve(files.size());
    // Dates repeat a lot in one folder; convert each distinct minute once.
    std::int64_t last_minute = INT64_MIN;
    std::string last_date;
    for (const auto& f : files) {
        std::string name = platform::native_name_to_text(f.name);
        auto parts = core::split_name(name);
        FileRow row;
        row.name.assign(parts.stem);
        row.ext.assign(parts.suffix);
        row.size = size_text(f.status.size);
        std::int64_t minute = f.status.mtime - ((f.status.mtime % 60) + 60) % 60;
        if (minute != last_minute) {
            last_minute = minute;
            last_date = date_text(platform::local_time(f.status.mtime));
        }
        row.date = last_date;
        row.full_path = platform::join_path_text(folder, name);
        rows.push_back(std::move(row));
    }
    sort_rows_by_stem(rows);
    return rows;
}

}  // namespace browse
