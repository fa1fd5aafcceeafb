// The order of a batch's renames when chains and swaps end as previewed.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "core/rename_order.hpp"

namespace {

using core::RenameStep;
using Kind = RenameStep::Kind;
// An empty entry: the wanted name is held by no file of the batch, so that rename waits for
// nothing.
constexpr std::optional<std::size_t> free_name;

// Ring 0 marks a rename outside any ring; real rings are numbered from 1.
RenameStep step(std::size_t i) { return {Kind::rename, i, 0}; }
RenameStep in_ring(std::size_t i, std::size_t ring) { return {Kind::rename, i, ring}; }
// The opener of a ring steps aside to a temporary name, which frees its own name for the next
// file.
RenameStep to_temp(std::size_t i, std::size_t ring) { return {Kind::to_temp, i, ring}; }
// Closes the ring: the parked file takes its final name once the others have moved.
RenameStep from_temp(std::size_t i, std::size_t ring) { return {Kind::from_temp, i, ring}; }

TEST(RenameOrder, ChainsGoFromTheirFreeEndAndRingsThroughOneTemporaryName) {
    struct Case {
        const char* title;
        // Entry i is the index of the file whose present name file i wants, so that file has to
        // move first.
        std::vector<std::optional<std::size_t>> waits_for;
        std::vector<RenameStep> steps;
    };
    const Case cases[] = {
        {"no one waits: list order", {free_name, free_name, free_name}, {step(0), step(1), step(2)}},
        {"1→2, 2→3: the second first", {1, free_name}, {step(1), step(0)}},
        {"chain of three listed from its start", {1, 2, free_name}, {step(2), step(1), step(0)}},
        {"swap", {1, 0}, {to_temp(0, 1), in_ring(1, 1), from_temp(0, 1)}},
        // 0→1→2→0: 2 wants 0's name, 1 wants 2's.
        {"rotation of three", {1, 2, 0}, {to_temp(0, 1), in_ring(2, 1), in_ring(1, 1), from_temp(0, 1)}},
        {"a ring opens at its lowest index", {free_name, 2, 1}, {step(0), to_temp(1, 1), in_ring(2, 1), from_temp(1, 1)}},
        {"two wanting the name a third leaves: list order after it", {2, 2, free_name}, {step(2), step(0), step(1)}},
        {"a file waiting on a ring goes after the whole ring", {1, 2, 1}, {to_temp(1, 1), in_ring(2, 1), from_temp(1, 1), step(0)}},
        {"a file wanting the name of the ring's opener never cuts in", {1, 0, 0},
         {to_temp(0, 1), in_ring(1, 1), from_temp(0, 1), step(2)}},
        {"two rings, numbered apart", {1, 0, 3, 2},
         {to_temp(0, 1), in_ring(1, 1), from_temp(0, 1), to_temp(2, 2), in_ring(3, 2), from_temp(2, 2)}},
        {"free files are not held up by a later ring", {free_name, 2, 1, free_name},
         {step(0), step(3), to_temp(1, 1), in_ring(2, 1), from_temp(1, 1)}},
    };
    // The whole sequence is compared, so the order between independent files matters as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(core::rename_order(c.waits_for), c.steps);
    }
}

// Index 5 lies outside a batch of two, and a file waiting on itself could never start. Both throw
// instead of returning a partial order.
TEST(RenameOrder, WaitingOutsideTheBatchOrOnItselfIsAProgrammingFault) {
    EXPECT_THROW(core::rename_order({free_name, 5}), std::invalid_argument);
    EXPECT_THROW(core::rename_order({0}), std::invalid_argument);
}

}  // namespace
