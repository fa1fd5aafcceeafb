/*
 * Looks up the status of each path in turn and keeps one slot per path, so a failed lookup leaves
 * an empty slot and later files keep their index.
 */
#include "rename/preview_files.hpp"

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"

namespace renaming {

std::vector<std::optional<PreviewFile>> read_preview_files(const std::vector<std::string>& files) {
    std::vector<std::optional<PreviewFile>> found;
    found.reserve(files.size());
    for (const auto& path : files) {
        const auto status = platform::status(platform::text_to_path(path));
        if (status)
            found.push_back(PreviewFile{status->size, status->mtime});
        else
            found.emplace_back();
    }
    return found;
}

}  // namespace renaming
