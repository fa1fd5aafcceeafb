/*
 * Polls a condition against a steady-clock deadline, which changes to the system time cannot move;
 * one loop services Tcl events between checks, the other sleeps.
 */
#include "support/waiting.hpp"

#include <thread>

#include "ui/interp.hpp"

namespace testsupport {

bool pump_until(tk::Interp& tcl, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The last check counts a condition that came true during the final wait.
        if (std::chrono::steady_clock::now() > deadline) return done();
        tcl.pump_for(10);
    }
    return true;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace testsupport
