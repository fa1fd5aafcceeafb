#include <chrono>
#include <cstdint>
#include <random>

#include "core/temporary_names.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"

namespace platform {

// Random rather than counted: a name left behind by a crash, or another
// instance's hop in the same folder, is never asked for twice in a row.
Path temporary_sibling(const Path& path) {
    static thread_local std::mt19937_64 random{
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    const Path folder = path.has_parent_path() ? path.parent_path() : Path();
    for (;;) {
        Path candidate = folder / text_to_path(core::temporary_name(random()));
        if (!entry_exists(candidate)) return candidate;
    }
}

}  // namespace platform
