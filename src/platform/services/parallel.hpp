#pragma once
// Loops of independent system calls (a status read per file) split over the
// machine's cores: the kernel answers each core's calls at once, where one
// thread would wait on them one after another.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// Calls body(begin, end) over [0, count) in contiguous slices, at most one
// per core and none smaller than `min_slice`, and returns once all are done.
// A count too small to share runs on the calling thread. The exception of
// the first slice that threw is rethrown.
template <class Body>
void for_slices(std::size_t count, Body&& body, std::size_t min_slice = 2048) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slices = std::min(cores, count / std::max<std::size_t>(min_slice, 1));
    if (slices <= 1) {
        body(std::size_t{0}, count);
        return;
    }
    const std::size_t step = (count + slices - 1) / slices;
    std::vector<std::exception_ptr> errors(slices);
    auto run = [&](std::size_t k) {
        try {
            body(std::min(count, k * step), std::min(count, (k + 1) * step));
        } catch (...) {
            errors[k] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(slices - 1);
    std::size_t k = 1;
    for (; k < slices; ++k) {
        try {
            workers.emplace_back(run, k);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the rest run here
        }
    }
    run(0);
    for (; k < slices; ++k) run(k);
    for (auto& w : workers) w.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace platform
