#include "core/rename_order.hpp"

#include <functional>
#include <queue>
#include <stdexcept>

namespace core {

std::vector<RenameStep> rename_order(const std::vector<std::optional<std::size_t>>& waits_for) {
    const std::size_t n = waits_for.size();
    std::vector<std::vector<std::size_t>> waiting(n);  // who waits for each file
    for (std::size_t i = 0; i < n; ++i) {
        if (!waits_for[i]) continue;
        if (*waits_for[i] >= n || *waits_for[i] == i)
            throw std::invalid_argument("rename_order: a file can wait only for another file of the batch");
        waiting[*waits_for[i]].push_back(i);
    }
    std::vector<RenameStep> steps;
    steps.reserve(n + n / 2);
    std::vector<bool> placed(n, false);
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    for (std::size_t i = 0; i < n; ++i)
        if (!waits_for[i]) ready.push(i);
    const auto release = [&](std::size_t j) {
        for (std::size_t w : waiting[j])
            if (!placed[w]) ready.push(w);
    };
    const auto drain = [&] {
        while (!ready.empty()) {
            const std::size_t i = ready.top();
            ready.pop();
            if (placed[i]) continue;
            placed[i] = true;
            steps.push_back({RenameStep::Kind::rename, i, 0});
            release(i);
        }
    };
    drain();
    // What is left waits, directly or not, on a ring: each walk from the
    // lowest file left reaches one.
    std::size_t rings = 0;
    std::vector<std::size_t> seen_in_walk(n, 0);
    std::size_t walk = 0;
    for (std::size_t start = 0; start < n; ++start) {
        if (placed[start]) continue;
        ++walk;
        std::size_t at = start;
        while (seen_in_walk[at] != walk) {
            seen_in_walk[at] = walk;
            at = *waits_for[at];
        }
        // `at` is on the ring; its members in ring order from there.
        std::vector<std::size_t> ring{at};
        for (std::size_t k = *waits_for[at]; k != at; k = *waits_for[k]) ring.push_back(k);
        std::size_t head = 0;
        for (std::size_t k = 1; k < ring.size(); ++k)
            if (ring[k] < ring[head]) head = k;
        ++rings;
        const std::size_t opener = ring[head];
        steps.push_back({RenameStep::Kind::to_temp, opener, rings});
        // The member wanting the opener's name goes first, then the one
        // wanting that member's name, back round to the opener.
        for (std::size_t k = 1; k < ring.size(); ++k) {
            const std::size_t member = ring[(head + ring.size() - k) % ring.size()];
            placed[member] = true;
            steps.push_back({RenameStep::Kind::rename, member, rings});
        }
        placed[opener] = true;
        steps.push_back({RenameStep::Kind::from_temp, opener, rings});
        for (std::size_t member : ring) release(member);
        drain();
    }
    return steps;
}

}  // namespace core
