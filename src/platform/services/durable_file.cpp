#include "platform/services/durable_file.hpp"

#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// Beyond this the names are taken on purpose: give up rather than loop.
constexpr int kTemporaryTries = 100;

Path with_suffix(const Path& file, const std::string& suffix) {
    Path out = file;
    out += suffix;
    return out;
}

// "<file>.tmp", or a fresh random name beside it when that one is taken.
std::pair<NewFile, Path> new_temporary(const Path& file) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int k = 0; k < kTemporaryTries; ++k) {
        std::string suffix = ".tmp";
        if (k > 0) {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
            suffix += "-";
            suffix += hex;
        }
        Path temp = with_suffix(file, suffix);
        if (auto made = NewFile::create(temp)) return {std::move(*made), std::move(temp)};
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists));
}

}  // namespace

void write_file_durably(const Path& file, std::string_view data) {
    auto [out, temp] = new_temporary(file);
    try {
        out.write(data);
        out.sync();
        out.close();
        replace_file(temp, file);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw;
    }
    sync_folder(file.has_parent_path() ? file.parent_path() : Path("."));
}

}  // namespace platform
