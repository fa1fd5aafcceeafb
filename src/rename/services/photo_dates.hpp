#pragma once
// When photos were taken, read from their EXIF data (DateTimeOriginal).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rename/core/preview_rows.hpp"

namespace renaming {

// Each file's date read once: kept by path, size and modification time, so
// typing in the dialog never reads a photo again. Safe to share between
// threads.
class PhotoDateCache {
public:
    PhotoDateCache();
    ~PhotoDateCache();
    PhotoDateCache(const PhotoDateCache&) = delete;
    PhotoDateCache& operator=(const PhotoDateCache&) = delete;

    // When the photo at `path` (full-path text) was taken, as PreviewFile::taken
    // counts; nothing when it has no such date or cannot be read.
    std::optional<std::int64_t> taken(const std::string& path, const PreviewFile& status);

    // Fills `taken` of each file found whose date is kept for its size and
    // modification time; gives the positions of the found files that are not.
    std::vector<std::size_t> fill_known(std::span<const std::string> files, std::span<std::optional<PreviewFile>> found);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// When the photo in `bytes` (a whole file: JPEG, TIFF or HEIC/HEIF) was
// taken; nothing for any other file, a damaged one or one without the date.
// DateTime, the time the file was last saved, never stands in.
std::optional<std::int64_t> photo_taken_in(std::string_view bytes);

// An EXIF date "YYYY:MM:DD HH:MM:SS" as seconds from 1970-01-01 00:00:00 on
// the same clock; nothing when blank, zero or not a real moment.
std::optional<std::int64_t> exif_date_seconds(std::string_view text);

// Fills `taken` of each file found, through the cache.
void read_photo_dates(std::span<const std::string> files, std::span<std::optional<PreviewFile>> found,
                      PhotoDateCache& cache);

}  // namespace renaming
