#pragma once
// For tests of rename_no_replace's fallbacks only: the program never sets this.
// The system calls inside rename_no_replace can each be made to fail with a
// chosen error before they run. Forcing EINVAL on no_replace_rename walks the
// fallback taken on file systems that cannot refuse to replace by themselves.
#include <functional>
#include <system_error>

#include "platform/services/file_names.hpp"

namespace platform {

enum class RenameStep { no_replace_rename, link, unlink_source, plain_rename };
using RenameStepFault = std::function<std::error_code(RenameStep step, const Path& from, const Path& to)>;
void set_rename_step_fault(RenameStepFault fault);

}  // namespace platform
