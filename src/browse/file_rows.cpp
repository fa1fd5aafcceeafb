/*
 * Reads a folder into a listing for display and turns file sizes and dates into text. read_folder
 * fills names and status in step, then order_by_stem sorts positions rather than the files, so the
 * two arrays stay paired and the order vector is the link from a shown row to its file. Size texts
 * use integer arithmetic: the value is scaled and rounded first, and the decimal point is placed
 * afterwards.
 */
#include "browse/file_rows.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"
#include "platform/file_names.hpp"

namespace browse {

namespace {

// bytes * 10^decimals / unit, rounded to a whole number, ties to even.
std::uint64_t scaled_half_even(std::uint64_t bytes, unsigned decimals, std::uint64_t unit) {
    // The product is held in 128 bits because bytes * 100 can pass 64 bits.
    unsigned __int128 scaled = bytes;
    for (unsigned i = 0; i < decimals; ++i) scaled *= 10;
    unsigned __int128 q = scaled / unit;
    unsigned __int128 twice_rest = (scaled % unit) * 2;
    // Doubling the remainder compares it with one half without fractions: 1280 bytes at one
    // decimal of KiB give 12800 / 1024 = 12 rest 512, a tie, and 12 is even, so the text is 1.2
    // KB; 1792 bytes give 17 rest 512 and go up to 1.8 KB.
    if (twice_rest > unit || (twice_rest == unit && (q & 1))) ++q;
    return static_cast<std::uint64_t>(q);
}

std::string fixed(std::uint64_t scaled, unsigned decimals, const char* unit) {
    std::uint64_t div = decimals == 1 ? 10 : 100;
    char buf[64];
    // The fraction is zero-padded to its width: 1005 at two decimals is 10.05, not 10.5.
    std::snprintf(buf, sizeof buf, "%llu.%0*llu %s", static_cast<unsigned long long>(scaled / div),
                  static_cast<int>(decimals), static_cast<unsigned long long>(scaled % div), unit);
    return buf;
}

// A sort key: ASCII stems are lower-cased on the fly while comparing; other
// stems carry their full Unicode lower-case form.
struct StemKey {
    std::string_view text;
    bool fold_ascii;
};

bool key_less(const StemKey& a, const StemKey& b) {
    std::size_t n = std::min(a.text.size(), b.text.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned bytes keep non-ASCII text after ASCII, where a signed char would sort it first.
        auto ca = static_cast<unsigned char>(a.text[i]);
        auto cb = static_cast<unsigned char>(b.text[i]);
        if (a.fold_ascii && ca >= 'A' && ca <= 'Z') ca += 32;
        if (b.fold_ascii && cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb;  // UTF-8 byte order is code point order
    }
    return a.text.size() < b.text.size();
}

}  // namespace

std::string size_text(std::uint64_t n) {
    constexpr std::uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
    if (n < KiB) return std::to_string(n) + " B";
    // The unit is chosen before rounding, so 1048575 bytes show as 1024.0 KB, not 1.0 MB.
    if (n < MiB) return fixed(scaled_half_even(n, 1, KiB), 1, "KB");
    if (n < GiB) return fixed(scaled_half_even(n, 1, MiB), 1, "MB");
    return fixed(scaled_half_even(n, 2, GiB), 2, "GB");
}

std::string date_text(const std::tm& local) {
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return std::string(buf, n);
}

std::vector<std::uint32_t> order_by_stem(const std::vector<std::string>& names) {
    std::vector<std::string> lowered;  // only for stems beyond ASCII
    lowered.reserve(16);
    std::vector<StemKey> keys;
    keys.reserve(names.size());
    std::vector<std::size_t> lowered_at(names.size(), SIZE_MAX);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto stem = core::split_name(names[i]).stem;
        if (!core::is_ascii(stem)) {
            lowered_at[i] = lowered.size();
            lowered.push_back(core::to_lower_utf8(stem));
        }
    }
    // Keys are views, so they are made in a second pass: lowered may reallocate while it grows,
    // which could leave earlier views dangling.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (lowered_at[i] != SIZE_MAX)
            keys.push_back({lowered[lowered_at[i]], false});
        else
            keys.push_back({core::split_name(names[i]).stem, true});
    }
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return key_less(keys[a], keys[b]); });
    return order;
}

std::string FolderListing::full_path(std::size_t row) const {
    return platform::join_path_text(folder, names[order[row]]);
}

FolderListing read_folder(const std::string& folder) {
    auto files = platform::list_regular_files(platform::text_to_path(folder));
    FolderListing listing;
    listing.folder = folder;
    listing.names.reserve(files.size());
    listing.status.reserve(files.size());
    for (auto& f : files) {
        listing.names.push_back(platform::native_name_to_text(f.name));
        listing.status.push_back(f.status);
    }
    listing.order = order_by_stem(listing.names);
    return listing;
}

}  // namespace browse
