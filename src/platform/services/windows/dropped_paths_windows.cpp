/*
 * Rewrites a dropped path's forward slashes as backslashes, through native_path_text.
 */
#include "platform/services/dropped_paths.hpp"

#include "platform/services/file_names.hpp"

namespace platform {

std::string dropped_path_text(std::string_view text) { return native_path_text(text); }

}  // namespace platform
