/*
 * Accepts no drops: available and attach return false, and the handler given to the constructor is
 * not kept.
 */
#include "platform/services/file_drops.hpp"

namespace platform {

struct FileDropTarget::State {};

FileDropTarget::FileDropTarget(Handler) {}
FileDropTarget::~FileDropTarget() = default;

bool FileDropTarget::available() { return false; }

bool FileDropTarget::attach(const std::string&) { return false; }

}  // namespace platform
