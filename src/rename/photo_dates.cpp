/*
 * Fills the taken field of every file that was found by asking the cache, which here answers
 * nothing for any file, so the field ends up empty.
 */
#include "rename/photo_dates.hpp"

namespace renaming {

struct PhotoDateCache::State {};

PhotoDateCache::PhotoDateCache() : state_(std::make_unique<State>()) {}
PhotoDateCache::~PhotoDateCache() = default;

std::optional<std::int64_t> PhotoDateCache::taken(const std::string&, const PreviewFile&) { return std::nullopt; }

void read_photo_dates(std::span<const std::string> files, std::span<std::optional<PreviewFile>> found,
                      PhotoDateCache& cache) {
    for (std::size_t i = 0; i < files.size() && i < found.size(); ++i)
        if (found[i]) found[i]->taken = cache.taken(files[i], *found[i]);
}

}  // namespace renaming
