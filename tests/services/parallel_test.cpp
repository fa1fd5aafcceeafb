/*
 * Checks that for_slices cuts the range from 0 to count into slices that together visit each index
 * once, and that an exception from one slice reaches the caller only after the others have run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/services/parallel.hpp"

namespace {

TEST(ForSlices, VisitsEveryIndexOnceWhateverTheCount) {
    for (std::size_t count : {0u, 1u, 7u, 2047u, 2048u, 4096u, 100001u}) {
        std::vector<std::atomic<int>> seen(count);
        platform::for_slices(count, [&](std::size_t begin, std::size_t end) {
            ASSERT_LE(begin, end);
            for (std::size_t i = begin; i < end; ++i) ++seen[i];
        });
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i].load(), 1) << "index " << i << " of " << count;
    }
}

TEST(ForSlices, AThrowingSliceIsRethrownAfterTheOthersEnd) {
    std::atomic<std::size_t> visited{0};
    EXPECT_THROW(platform::for_slices(
                     100000,
                     [&](std::size_t begin, std::size_t end) {
                         visited += end - begin;
                         if (begin == 0) throw std::runtime_error("first slice");
                     },
                     1000),
                 std::runtime_error);
    // The throwing slice adds its length before it throws, so the full 100000 shows that no other
    // slice was dropped.
    EXPECT_EQ(visited.load(), 100000u);
}

}  // namespace
