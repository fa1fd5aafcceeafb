#pragma once
// Waiting in a test for something to happen. The limits are generous: they
// only keep a broken build from hanging, and a test that has to show that
// something does not happen lets time pass on its own, saying so.
#include <chrono>
#include <functional>

namespace tk {
class Interp;
}

namespace testsupport {

inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(20);

// Services the interpreter's events until done() holds or the limit is up; returns done().
bool pump_until(tk::Interp& tcl, const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

// Polls done() until it holds or the limit is up, for what happens away from
// any event loop (a worker thread, a child process); returns done().
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

}  // namespace testsupport
