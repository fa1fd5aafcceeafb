#include "rename/services/preview_files.hpp"

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/parallel.hpp"

namespace renaming {

std::vector<std::optional<PreviewFile>> read_preview_files(std::span<const std::string> files) {
    std::vector<std::optional<PreviewFile>> found(files.size());
    // One status read per file, each waiting on the kernel alone: all cores ask.
    platform::for_slices(files.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (const auto read = platform::identified_status(platform::text_to_path(files[i])))
                found[i] = PreviewFile{read->status.size, read->status.mtime, std::nullopt, read->identity};
        }
    });
    return found;
}

}  // namespace renaming
