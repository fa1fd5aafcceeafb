/*
 * Lets a test stop a computing thread at a chosen index and watch its progress. One mutex and
 * condition variable serve both sides: the hook announces what it records and holds, and the test
 * waits for that and releases it. The setters take no lock, so call them before the hook can run.
 */
#include "support/name_gate.hpp"

#include <stdexcept>

#include "support/waiting.hpp"

namespace testsupport {

std::function<void(std::size_t)> NameGate::hook() {
    return [this](std::size_t index) {
        std::unique_lock lock(mutex_);
        seen_.push_back(index);
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
        // Once released, the gate stays open until reset, so the same index passes straight
        // through later.
        if (hold_ && *hold_ == index && !released_ && free_thread_ != std::this_thread::get_id()) {
            holding_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
            holding_ = false;
        }
        // Tested after the hold, so an index both held and failed throws only when released.
        if (fail_at_ && *fail_at_ == index) throw std::runtime_error("读取失败");
    };
}

// The thread that is never held stays set.
void NameGate::reset() {
    std::lock_guard lock(mutex_);
    seen_.clear();
    threads_.clear();
    hold_.reset();
    fail_at_.reset();
    holding_ = released_ = false;
}

bool NameGate::wait_held() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, [&] { return holding_; });
}

bool NameGate::wait_seen(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, [&] { return seen_.size() >= count; });
}

bool NameGate::holding() {
    std::lock_guard lock(mutex_);
    return holding_;
}

void NameGate::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

std::vector<std::size_t> NameGate::seen() {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::vector<std::thread::id> NameGate::threads() {
    std::lock_guard lock(mutex_);
    return threads_;
}

}  // namespace testsupport
