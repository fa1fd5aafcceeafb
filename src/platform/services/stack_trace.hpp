#pragma once
// The calling thread's stack, written to the standard error stream, for the
// trace that follows a failure the event loop survives.
namespace platform {

void write_stack_trace_to_stderr() noexcept;

}  // namespace platform
