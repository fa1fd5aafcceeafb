/*
 * Publishes one unowned pointer: release and acquire ordering shows readers whatever was written
 * before the store.
 */
#include "rules/core/lexicons.hpp"

#include <atomic>

namespace rules {

namespace {
std::atomic<const Lexicons*> provided{nullptr};
}

void provide_lexicons(const Lexicons* lexicons) { provided.store(lexicons, std::memory_order_release); }

const Lexicons* lexicons() { return provided.load(std::memory_order_acquire); }

}  // namespace rules
