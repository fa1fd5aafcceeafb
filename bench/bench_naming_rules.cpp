// compose_new_name throughput with every option on; the goal is at least
// 1,000,000 names per second (items_per_second), and 300,000 with the
// advanced panel's find text as an expression.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rename/naming_rules.hpp"

namespace {

// Builds 1000 names that differ only in their number and extension; the ASCII and Chinese sets
// share one pattern, so their timings can be compared.
std::vector<std::string> make_names(bool ascii) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        std::string n = ascii ? "IMG_" + std::to_string(10000 + i) + "_Holiday_OLD"
                              : "照片_" + std::to_string(10000 + i) + "_假期_Old";
        // The extension cycles with i: 0 gives "IMG_10000_Holiday_OLD.JPG", 1 ends in ".tar.gz", 2
        // in ".jpeg".
        names.push_back(n + (i % 3 == 0 ? ".JPG" : i % 3 == 1 ? ".tar.gz" : ".jpeg"));
    }
    return names;
}

renaming::RenameRules all_options() {
    renaming::RenameRules r;
    r.filename_text = "Trip_[C]_[C]";
    r.extension_text = "jpg";
    // Lower case on purpose: it meets the template's "Trip" only because case_sensitive is false.
    r.find_text = "trip";
    r.replace_text = "Tour";
    r.case_sensitive = false;
    r.fullname_replace = true;
    r.use_counter = true;
    r.start = 1;
    r.step = 1;
    r.digits = 4;
    r.use_date = true;
    r.use_time = true;
    return r;
}

// Names and time stamp are built before the loop, so only composing is timed.
void run(benchmark::State& state, bool ascii, renaming::RenameRules rules) {
    const auto names = make_names(ascii);
    std::tm stamp{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 2025-03-07; the zeroed fields make it
    // midnight.
    stamp.tm_year = 125;
    stamp.tm_mon = 2;
    stamp.tm_mday = 7;
    std::size_t i = 0;
    for (auto _ : state) {
        // The names wrap after 1000, but the index passed on keeps growing: iteration 1000 takes
        // names[0] again with index 1000.
        auto name = renaming::compose_new_name(names[i % names.size()], i, rules, stamp);
        benchmark::DoNotOptimize(name);
        ++i;
    }
    // One name per iteration, which makes items_per_second names per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ComposeAllOptions_Ascii(benchmark::State& state) { run(state, true, all_options()); }
void BM_ComposeAllOptions_Chinese(benchmark::State& state) { run(state, false, all_options()); }
void BM_ComposeKeepStem_Chinese(benchmark::State& state) {
    auto r = all_options();
    r.filename_text = "N";  // the stem itself goes through the folding search
    r.find_text = "old";
    r.replace_text = "新";
    run(state, false, r);
}

// The advanced panel in full use; the find text literal or an expression.
renaming::RenameRules advanced(bool expression) {
    auto r = all_options();
    r.filename_text = "N";  // the names' own stems go through every step
    r.advanced = true;
    r.adv.regex = expression;
    // On "IMG_10000_Holiday_OLD" the groups take "10000" and "Holiday", so "$2-$1" yields
    // "Holiday-10000". Both find texts rely on the case-insensitive setting kept from all_options.
    r.find_text = expression ? "(\\d+)_(\\w+?)_old" : "_old";
    r.replace_text = expression ? "$2-$1" : "-";
    r.adv.insert_text = "新";
    r.adv.insert_at = -2;
    r.adv.delete_count = 2;
    r.adv.delete_at = 0;
    r.adv.stem_case = renaming::LetterCase::capitalized;
    r.adv.extension_case = renaming::LetterCase::lower;
    r.adv.date_format = "YYYY-MM-DD hhmmss";
    r.adv.date_position = renaming::DatePosition::suffix;
    // Comes after every field is set; a non-empty result aborts the program before anything is
    // timed with these rules.
    if (!renaming::prepare_rules(r).empty()) std::abort();
    return r;
}

void BM_ComposeAdvanced_Ascii(benchmark::State& state) { run(state, true, advanced(false)); }
void BM_ComposeAdvanced_Chinese(benchmark::State& state) { run(state, false, advanced(false)); }
void BM_ComposeAdvancedExpression_Ascii(benchmark::State& state) { run(state, true, advanced(true)); }
void BM_ComposeAdvancedExpression_Chinese(benchmark::State& state) { run(state, false, advanced(true)); }

}  // namespace

BENCHMARK(BM_ComposeAdvanced_Ascii);
BENCHMARK(BM_ComposeAdvanced_Chinese);
BENCHMARK(BM_ComposeAdvancedExpression_Ascii);
BENCHMARK(BM_ComposeAdvancedExpression_Chinese);
BENCHMARK(BM_ComposeAllOptions_Ascii);
BENCHMARK(BM_ComposeAllOptions_Chinese);
BENCHMARK(BM_ComposeKeepStem_Chinese);
BENCHMARK_MAIN();
