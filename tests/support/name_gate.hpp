#pragma once
// A preview session's name hook for tests: records each name begun and on
// which thread, holds the computing thread in a chosen name until released,
// or fails a chosen name.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testsupport {

class NameGate {
public:
    // For PreviewSession::set_name_hook; the gate must outlive the session's worker.
    std::function<void(std::size_t)> hook();
    void hold_at(std::size_t index) { hold_ = index; }
    // A name made on this thread is never held (it would stop the thread
    // that is to release it); it is recorded all the same.
    void never_hold_on(std::thread::id thread) { free_thread_ = thread; }
    void fail_at(std::size_t index) { fail_at_ = index; }  // the hook throws there

    // Forgets all of it, for another round; no thread may be in the hook.
    void reset();
    // Waits until a thread is held in the chosen name.
    bool wait_held();
    bool wait_seen(std::size_t count);
    bool holding();
    void release();
    std::vector<std::size_t> seen();
    std::vector<std::thread::id> threads();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> seen_;
    std::vector<std::thread::id> threads_;
    std::optional<std::size_t> hold_, fail_at_;
    std::optional<std::thread::id> free_thread_;
    bool holding_ = false, released_ = false;
};

}  // namespace testsupport
