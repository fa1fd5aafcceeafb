#include "browse/core/file_rows.hpp"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <unordered_map>

#include "core/file_name_parts.hpp"
#include "core/size_text.hpp"
#include "core/unicode_text.hpp"

namespace browse {

namespace {

// A sort key: ASCII stems are lower-cased on the fly while comparing; other
// stems carry their full Unicode lower-case form.
struct StemKey {
    std::string_view text;
    bool fold_ascii;
};

bool key_less(const StemKey& a, const StemKey& b) {
    std::size_t n = std::min(a.text.size(), b.text.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a.text[i]);
        auto cb = static_cast<unsigned char>(b.text[i]);
        if (a.fold_ascii && ca >= 'A' && ca <= 'Z') ca += 32;
        if (b.fold_ascii && cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb;  // UTF-8 byte order is code point order
    }
    return a.text.size() < b.text.size();
}

}  // namespace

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
        keys.push_back({stem, true});
    }
    // The lowered texts have stopped moving now.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (lowered_at[i] != SIZE_MAX) keys[i] = {lowered[lowered_at[i]], false};
    // Each entry carries the first 16 bytes of its key, lower-cased, as two
    // big-endian numbers: most comparisons end there without reaching for
    // the names scattered in memory. The position breaks ties, which keeps
    // equal keys in listing order without a stable sort.
    struct Entry {
        std::uint64_t head[2];
        std::uint32_t size;  // of the key, up to 16 counts in full
        std::uint32_t at;
    };
    std::vector<Entry> entries(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const StemKey& key = keys[i];
        Entry& e = entries[i];
        e.head[0] = e.head[1] = 0;
        const std::size_t n = std::min<std::size_t>(key.text.size(), 16);
        for (std::size_t j = 0; j < n; ++j) {
            auto c = static_cast<unsigned char>(key.text[j]);
            if (key.fold_ascii && c >= 'A' && c <= 'Z') c += 32;
            e.head[j / 8] |= std::uint64_t{c} << (8 * (7 - j % 8));
        }
        e.size = static_cast<std::uint32_t>(std::min<std::size_t>(key.text.size(), 17));
        e.at = static_cast<std::uint32_t>(i);
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        if (a.size <= 16 || b.size <= 16) {  // one key ends within the heads
            if (a.size != b.size) return a.size < b.size;
        } else {
            if (key_less(keys[a.at], keys[b.at])) return true;
            if (key_less(keys[b.at], keys[a.at])) return false;
        }
        return a.at < b.at;
    });
    std::vector<std::uint32_t> order(names.size());
    for (std::size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].at;
    return order;
}

std::array<std::string_view, 5> FileRows::texts(std::size_t k) const {
    const Row& row = rows[k];
    const std::string_view all(text);
    return {all.substr(row.at, row.name_size), exts[row.ext], sizes[row.size], dates[row.date],
            all.substr(row.at + row.name_size, row.path_size)};
}

void for_each_row(const FolderListing& listing, std::tm (*local_time)(std::int64_t),
                  std::string (*display)(std::string_view), FileRows& shared, const RowSink& row) {
    auto readable = [display](std::string_view text) {
        return core::is_ascii(text) ? std::string(text) : display(text);
    };
    // Positions of the texts already made, by what they are made from.
    std::unordered_map<std::string_view, std::uint32_t> ext_at;
    std::unordered_map<std::uint64_t, std::uint32_t> size_at;
    std::unordered_map<std::int64_t, std::uint32_t> date_at;  // by minute
    auto position = [](auto& at, auto key, std::vector<std::string>& texts, auto make) {
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.emplace(key, static_cast<std::uint32_t>(texts.size())).first;
            texts.push_back(make());
        }
        return it->second;
    };
    std::string full_path = listing.folder_prefix;
    std::string shown_name, shown_path;
    const bool prefix_ascii = core::is_ascii(listing.folder_prefix);
    for (const std::uint32_t at : listing.order) {
        const std::string& name = listing.names[at];
        const core::FileStatus& st = listing.status[at];
        const auto parts = core::split_name(name);
        const std::int64_t minute = st.mtime - ((st.mtime % 60) + 60) % 60;
        full_path.resize(listing.folder_prefix.size());
        full_path += name;
        std::string_view stem = parts.stem;
        std::string_view path = full_path;
        if (!prefix_ascii || !core::is_ascii(name)) {
            if (!core::is_ascii(stem)) stem = shown_name = display(stem);
            path = shown_path = display(full_path);
        }
        const std::uint32_t ext = position(ext_at, parts.suffix, shared.exts, [&] { return readable(parts.suffix); });
        const std::uint32_t size = position(size_at, st.size, shared.sizes,
                                            [&] { return core::size_text(static_cast<double>(st.size)); });
        const std::uint32_t date =
            position(date_at, minute, shared.dates, [&] { return date_text(local_time(st.mtime)); });
        row(stem, path, ext, size, date);
    }
}

FileRows file_rows(const FolderListing& listing, std::tm (*local_time)(std::int64_t),
                   std::string (*display)(std::string_view)) {
    FileRows out;
    out.rows.reserve(listing.order.size());
    std::size_t text_size = listing.folder_prefix.size() * listing.names.size();
    for (const auto& name : listing.names) text_size += 2 * name.size();
    out.text.reserve(text_size);
    for_each_row(listing, local_time, display, out,
                 [&](std::string_view name, std::string_view path, std::uint32_t ext, std::uint32_t size,
                     std::uint32_t date) {
                     FileRows::Row row;
                     row.at = static_cast<std::uint32_t>(out.text.size());
                     row.name_size = static_cast<std::uint32_t>(name.size());
                     row.path_size = static_cast<std::uint32_t>(path.size());
                     out.text.append(name).append(path);
                     row.ext = ext;
                     row.size = size;
                     row.date = date;
                     out.rows.push_back(row);
                 });
    return out;
}

std::optional<std::size_t> file_row_index(std::string_view id) {
    std::size_t k = 0;
    if (id.size() < 2 || id[0] != 'f') return std::nullopt;
    const char* end = id.data() + id.size();
    auto [stop, ec] = std::from_chars(id.data() + 1, end, k);
    if (ec != std::errc() || stop != end) return std::nullopt;
    return k;
}

}  // namespace browse
