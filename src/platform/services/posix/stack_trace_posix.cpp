/*
 * Writes at most 64 frames straight to the descriptor, with no malloc for the strings.
 */
#include <execinfo.h>
#include <unistd.h>

#include "platform/services/stack_trace.hpp"

namespace platform {

void write_stack_trace_to_stderr() noexcept {
    void* frames[64];
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

}  // namespace platform
