/*
 * Builds the preview's rows as slices of one text buffer: for each file that was found, the new
 * name, its display form and the size text are appended back to back, and the row keeps the start
 * offset and three lengths. Dates and locations go into side lists that rows point into by index.
 * The accessors cut the views out again from those numbers, so appending and slicing must keep the
 * same order.
 */
#include "rename/preview_rows.hpp"

#include <exception>

#include "rename/preview_texts.hpp"

namespace renaming {

namespace {

constexpr std::string_view kNotAvailableText = "N/A";

}  // namespace

std::string_view PreviewRows::new_name(std::size_t k) const {
    return std::string_view(text).substr(rows[k].at, rows[k].new_name_size);
}

std::array<std::string_view, 4> PreviewRows::texts(std::size_t k) const {
    const Row& row = rows[k];
    const std::string_view all(text);
    const std::string_view name = all.substr(row.at + row.new_name_size, row.name_size);
    const std::string_view size = all.substr(row.at + row.new_name_size + row.name_size, row.size_size);
    // The builder sets date and location to kNotAvailable together, so this one test guards both
    // lookups below.
    if (row.date == kNotAvailable) return {name, size, kNotAvailableText, kNotAvailableText};
    return {name, size, dates[row.date], locations[row.location]};
}

PreviewRows preview_rows(std::span<const std::string> files, std::span<const std::optional<PreviewFile>> found,
                         const RenameRules& rules, const PathTexts& paths, std::tm (*local_time)(std::int64_t),
                         std::size_t first, std::span<const std::uint32_t> ranks) {
    PreviewRows out;
    out.rows.reserve(found.size());
    std::string last_folder;
    std::int64_t last_mtime = 0;
    std::tm modified{};
    try {
        for (std::size_t i = 0; i < found.size() && i < files.size(); ++i) {
            if (!found[i]) continue;
            const PreviewFile& file = *found[i];
            const std::string_view path = files[i];
            const auto cut = path.find_last_of(paths.separator);
            const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
            std::string folder = paths.folder(path);
            // Neighbours with equal times share one date entry. The empty check makes the first
            // file convert even if its time is 0, the starting value of last_mtime.
            if (out.dates.empty() || file.mtime != last_mtime) {
                modified = local_time(file.mtime);
                out.dates.push_back(preview_date_text(modified));
                last_mtime = file.mtime;
            }
            PreviewRows::Row row;
            // Missing files still use up a position: with first 100, i 2 gives 102, or ranks[102],
            // so ranks must reach past first + i.
            const std::string new_name = compose_new_name(name, ranks.empty() ? first + i : ranks[first + i], rules, modified);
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
                // A failed location or size text costs only this row its details; if display
                // throws again here, the outer catch ends the loop.
                shown = paths.display(new_name);
                size = kNotAvailableText;
                row.date = row.location = PreviewRows::kNotAvailable;
            }
            row.at = static_cast<std::uint32_t>(out.text.size());
            row.new_name_size = static_cast<std::uint32_t>(new_name.size());
            row.name_size = static_cast<std::uint32_t>(shown.size());
            row.size_size = static_cast<std::uint32_t>(size.size());
            out.text.append(new_name).append(shown).append(size);
            out.rows.push_back(row);
        }
    } catch (const std::exception& e) {
        // Rows finished before the failure stay in the result beside the message.
        out.error = e.what();
    }
    return out;
}

// A file's rank is its list position, found or not: three files give 0, 1, 2.
std::vector<std::uint32_t> counter_ranks(std::span<const std::string> files,
                                         std::span<const std::optional<PreviewFile>> found,
                                         const RenameRules& rules) {
    (void)found;
    (void)rules;
    std::vector<std::uint32_t> ranks(files.size());
    for (std::size_t i = 0; i < ranks.size(); ++i) ranks[i] = static_cast<std::uint32_t>(i);
    return ranks;
}

}  // namespace renaming
