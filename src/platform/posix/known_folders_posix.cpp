#include "platform/known_folders.hpp"

namespace platform {

std::optional<Path> downloads_dir() { return std::nullopt; }

}  // namespace platform
