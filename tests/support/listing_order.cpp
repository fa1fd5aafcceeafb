#include "support/listing_order.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/services/file_system.hpp"

namespace testsupport {

namespace fs = std::filesystem;

std::optional<std::string> subfolder_at(const fs::path& folder, int files, std::size_t lo, std::size_t hi) {
    // Listing order is the file system's: hash order on ext4, creation or
    // reverse creation order on tmpfs. Making the folder before the files and
    // renaming it (a rename lists it anew) reaches every position on all three.
    std::string current = "sub0";
    fs::create_directories(folder / current / "inner");
    for (int i = 0; i < files; ++i) {
        std::ofstream out(folder / ("file" + std::to_string(i) + ".txt"), std::ios::binary);
        if (!out) throw std::runtime_error("cannot write in " + folder.string());
    }
    for (int attempt = 1; attempt < 2000; ++attempt) {
        std::vector<platform::Path> names = platform::list_names(folder);
        auto at = static_cast<std::size_t>(std::find(names.begin(), names.end(), fs::path(current)) - names.begin());
        if (at >= lo && at <= hi) return current;
        std::string next = "sub" + std::to_string(attempt);
        fs::rename(folder / current, folder / next);
        current = next;
    }
    return std::nullopt;
}

}  // namespace testsupport
