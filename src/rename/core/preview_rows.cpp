#include "rename/core/preview_rows.hpp"

#include <algorithm>
#include <exception>
#include <numeric>
#include <utility>

#include "core/unicode_text.hpp"
#include "rename/core/pinyin_order.hpp"
#include "rename/core/preview_texts.hpp"
#include "rules/core/lexicons.hpp"

namespace renaming {

namespace {

constexpr std::string_view kNotAvailableText = "N/A";

// A camera's clock reading as calendar fields: no time zone applies, so it is
// plain arithmetic (days to civil date, proleptic Gregorian).
std::tm wall_clock_fields(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    std::tm t{};
    t.tm_year = static_cast<int>(year - 1900);
    t.tm_mon = static_cast<int>(month - 1);
    t.tm_mday = static_cast<int>(day);
    t.tm_hour = static_cast<int>(rest / 3600);
    t.tm_min = static_cast<int>(rest / 60 % 60);
    t.tm_sec = static_cast<int>(rest % 60);
    return t;
}

// The last path component, by either separator: the order is of names.
std::string_view name_of(std::string_view path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

// Natural order: a name is a row of tokens, each a run of decimal digits of
// any script (by value: "img2" < "img10", "照片１" < "照片2") or one other
// character (by code point under simple case folding); a digit run comes
// before any other character, and a name before its own continuations. The
// rows compare token by token, so the order is a weak order whatever the
// scripts; counter_ranks breaks its ties. `ra` and `rb` are the caller's
// buffers for the digit runs, kept across the sort.
int natural_compare(std::string_view a, std::string_view b, std::vector<int>& ra, std::vector<int>& rb) {
    // The digit run at k: its significant digits (leading zeros dropped).
    auto run = [](std::string_view s, std::size_t& k, std::vector<int>& digits) {
        digits.clear();
        while (k < s.size()) {
            char32_t c = 0;
            const std::size_t n = core::decode_at(s, k, c);
            const auto d = core::decimal_digit_value(c);
            if (!d) break;
            if (!(digits.empty() && *d == 0)) digits.push_back(*d);
            k += n;
        }
    };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = 0, cb = 0;
        const std::size_t na = core::decode_at(a, i, ca);
        const std::size_t nb = core::decode_at(b, j, cb);
        const bool da = core::decimal_digit_value(ca).has_value();
        const bool db = core::decimal_digit_value(cb).has_value();
        if (da != db) return da ? -1 : 1;
        if (da) {
            // The longer significant run is larger, else the first differing digit decides.
            run(a, i, ra);
            run(b, j, rb);
            if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
            for (std::size_t k = 0; k < ra.size(); ++k)
                if (ra[k] != rb[k]) return ra[k] < rb[k] ? -1 : 1;
            continue;
        }
        const char32_t fa = core::fold_case(ca), fb = core::fold_case(cb);
        if (fa != fb) return fa < fb ? -1 : 1;
        i += na;
        j += nb;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::string_view PreviewRows::new_name(std::size_t k) const {
    return std::string_view(text).substr(rows[k].at, rows[k].new_name_size);
}

std::string_view PreviewRows::rule_name(std::size_t k) const {
    const Row& row = rows[k];
    if (!row.hand) return new_name(k);
    return std::string_view(text).substr(row.at + row.new_name_size + row.name_size + row.size_size, row.rule_name_size);
}

std::array<std::string_view, 4> PreviewRows::texts(std::size_t k) const {
    const Row& row = rows[k];
    const std::string_view all(text);
    const std::string_view name = all.substr(row.at + row.new_name_size, row.name_size);
    const std::string_view size = all.substr(row.at + row.new_name_size + row.name_size, row.size_size);
    if (row.date == kNotAvailable) return {name, size, kNotAvailableText, kNotAvailableText};
    return {name, size, dates[row.date], locations[row.location]};
}

PreviewRows preview_rows(std::span<const std::string> files, std::span<const std::optional<PreviewFile>> found,
                         const RenameRules& rules, const PathTexts& paths, std::tm (*local_time)(std::int64_t),
                         std::size_t first, std::span<const std::uint32_t> ranks,
                         const std::function<bool(std::size_t)>& go_on) {
    PreviewRows out;
    out.rows.reserve(found.size());
    std::string last_folder;
    std::int64_t last_mtime = 0;
    rules::Stamps stamps;
    NameScratch scratch;
    // The list's dates come from other clocks too; the base rules' and the
    // date column are the modification time's.
    const bool listed = rules.advanced && rules.prepared && rules.prepared->error.empty();
    const bool wants_taken = listed && (rules.prepared->needs & rules::kNeedsTakenDate) != 0;
    if (listed) stamps.now = local_time(rules.now);
    try {
        for (std::size_t i = 0; i < found.size() && i < files.size(); ++i) {
            if (!found[i]) continue;
            if (go_on && !go_on(first + i)) break;
            const PreviewFile& file = *found[i];
            const std::string_view path = files[i];
            const auto cut = path.find_last_of(paths.separator);
            const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
            std::string folder = paths.folder(path);
            if (out.dates.empty() || file.mtime != last_mtime) {
                stamps.modified = local_time(file.mtime);
                out.dates.push_back(preview_date_text(stamps.modified));
                last_mtime = file.mtime;
            }
            PreviewRows::Row row;
            stamps.taken.reset();
            if (wants_taken) {
                if (file.taken) stamps.taken = wall_clock_fields(*file.taken);
                else row.taken_missing = true;
            }
            const std::size_t index = ranks.empty() ? first + i : ranks[first + i];
            std::string new_name = compose_new_name(name, index, rules, stamps, scratch, &row.fault);
            std::string rule_name;
            if (!rules.hand_names.empty()) {
                if (const auto hand = rules.hand_names.find(path); hand != rules.hand_names.end()) {
                    rule_name = std::exchange(new_name, hand->second);
                    row.hand = true;
                    row.fault = core::NameFault::none;
                }
            }
            std::string shown, size;
            try {
                if (out.locations.empty() || folder != last_folder) {
                    out.locations.push_back(paths.display(preview_location_text(folder)));
                    last_folder = std::move(folder);
                }
                shown = paths.display(new_name);
                size = preview_size_text(file.size);
                row.date = static_cast<std::uint32_t>(out.dates.size() - 1);
                row.location = static_cast<std::uint32_t>(out.locations.size() - 1);
            } catch (const std::exception&) {
                shown = paths.display(new_name);
                size = kNotAvailableText;
                row.date = row.location = PreviewRows::kNotAvailable;
            }
            row.at = static_cast<std::uint32_t>(out.text.size());
            row.new_name_size = static_cast<std::uint32_t>(new_name.size());
            row.name_size = static_cast<std::uint32_t>(shown.size());
            row.size_size = static_cast<std::uint32_t>(size.size());
            row.rule_name_size = static_cast<std::uint32_t>(rule_name.size());
            row.file = static_cast<std::uint32_t>(first + i);
            out.text.append(new_name).append(shown).append(size).append(rule_name);
            out.rows.push_back(row);
        }
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

std::vector<std::uint32_t> counter_ranks(std::span<const std::string> files,
                                         std::span<const std::optional<PreviewFile>> found,
                                         const RenameRules& rules) {
    const std::size_t n = files.size();
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const CounterOrder by = rules.advanced ? rules.counter_order : CounterOrder::list;
    auto there = [&](std::uint32_t i) { return i < found.size() && found[i].has_value(); };
    // Gone files have no time; they follow the others, in list order.
    auto gone_last = [&](std::uint32_t a, std::uint32_t b, auto&& before) {
        if (there(a) != there(b)) return there(a);
        return there(a) && before(*found[a], *found[b]);
    };
    switch (by) {
    case CounterOrder::list: break;
    case CounterOrder::pinyin:
        if (const rules::Lexicons* lexicons = rules::lexicons()) {
            if (const rules::PinyinReadings* readings = lexicons->pinyin()) {
                std::vector<PinyinSortKey> keys(n);
                for (std::size_t k = 0; k < n; ++k)
                    if (there(static_cast<std::uint32_t>(k))) keys[k] = pinyin_sort_key(name_of(files[k]), *readings);
                std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                    if (there(a) != there(b)) return there(a);
                    if (!there(a)) return false;
                    const int c = compare(keys[a], keys[b]);
                    if (c != 0) return c < 0;
                    const std::string_view na = name_of(files[a]), nb = name_of(files[b]);
                    if (na != nb) return na < nb;
                    return files[a] < files[b];
                });
                break;
            }
        }
        // Without the readings the names go in their natural order.
        [[fallthrough]];
    case CounterOrder::natural: {
        std::vector<int> ra, rb;
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (there(a) != there(b)) return there(a);
            if (!there(a)) return false;
            const std::string_view na = name_of(files[a]), nb = name_of(files[b]);
            // Names equal but for case or the digits' script or zeros go by
            // their bytes, the same name in two folders by its path: one
            // order from every list order.
            const int c = natural_compare(na, nb, ra, rb);
            if (c != 0) return c < 0;
            if (na != nb) return na < nb;
            return files[a] < files[b];
        });
        break;
    }
    case CounterOrder::modified:
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return gone_last(a, b, [](const PreviewFile& x, const PreviewFile& y) { return x.mtime < y.mtime; });
        });
        break;
    case CounterOrder::taken:
        // A file without a photo date takes its place by its modification time.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return gone_last(a, b, [](const PreviewFile& x, const PreviewFile& y) {
                return x.taken.value_or(x.mtime) < y.taken.value_or(y.mtime);
            });
        });
        break;
    }
    std::vector<std::uint32_t> ranks(n);
    for (std::size_t k = 0; k < n; ++k) ranks[order[k]] = static_cast<std::uint32_t>(k);
    return ranks;
}

}  // namespace renaming
