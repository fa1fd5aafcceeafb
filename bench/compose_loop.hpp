#pragma once
// The preview's loop as the rule benchmarks time it: compose_new_name over
// names in turn, one set of buffers for every name; items are names.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rename/core/naming_rules.hpp"

namespace bench {

inline void compose_names(benchmark::State& state, const std::vector<std::string>& names,
                          const renaming::RenameRules& rules, const rules::Stamps& stamps = {}) {
    renaming::NameScratch scratch;
    std::size_t i = 0;
    for (auto _ : state) {
        auto name = renaming::compose_new_name(names[i % names.size()], i, rules, stamps, scratch);
        benchmark::DoNotOptimize(name);
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

}  // namespace bench
