#include "browse/services/folder_listing.hpp"

#include "browse/core/file_rows.hpp"
#include "core/temporary_names.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"

namespace browse {

FolderListing read_folder(const std::string& folder) {
    auto files = platform::list_regular_files(platform::text_to_path(folder));
    FolderListing listing;
    listing.folder = folder;
    listing.folder_prefix = platform::join_path_text(folder, "");
    listing.names.reserve(files.size());
    listing.status.reserve(files.size());
    for (auto& f : files) {
        std::string name = platform::native_name_to_text(f.name);
        // A file the tool is moving through a temporary name is no file of the folder's own.
        if (core::is_temporary_name(name)) continue;
        listing.names.push_back(std::move(name));
        listing.status.push_back(f.status);
    }
    listing.order = order_by_stem(listing.names);
    return listing;
}

}  // namespace browse
