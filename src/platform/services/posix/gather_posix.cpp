/*
 * Hands the caller's own paths back at once; the duration plays no part.
 */
#include "platform/services/gather.hpp"

namespace platform {

std::vector<std::string> gather_paths(const std::vector<std::string>& own, std::chrono::milliseconds) {
    return own;
}

}  // namespace platform
