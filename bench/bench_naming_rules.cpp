// compose_new_name throughput with every option on; the goal is at least
// 1,000,000 names per second (items_per_second), and 300,000 with the
// rule list's find text as an expression.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compose_loop.hpp"
#include "rename/core/naming_rules.hpp"

namespace {

// Builds 1,000 names whose number runs from 10000 to 10999, so within one alphabet the part before
// the extension has the same length in each.
std::vector<std::string> make_names(bool ascii) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        std::string n = ascii ? "IMG_" + std::to_string(10000 + i) + "_Holiday_OLD"
                              : "照片_" + std::to_string(10000 + i) + "_假期_Old";
        // The extension follows i % 3: name 0 ends in .JPG, name 1 in .tar.gz, name 2 in .jpeg, so
        // upper case and a double extension are both among the input.
        names.push_back(n + (i % 3 == 0 ? ".JPG" : i % 3 == 1 ? ".tar.gz" : ".jpeg"));
    }
    return names;
}

renaming::RenameRules all_options() {
    renaming::RenameRules r;
    r.filename_text = "Trip_[C]_[C]";
    r.extension_text = "jpg";
    // Differs in case from the "Trip" of the template, so a match there depends on case_sensitive
    // being false.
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

void run(benchmark::State& state, bool ascii, renaming::RenameRules rules) {
    const auto names = make_names(ascii);
    std::tm stamp{};
    // std::tm counts years from 1900 and months from 0, so this is 7 March 2025 at midnight; a
    // fixed stamp keeps the composed text the same from run to run.
    stamp.tm_year = 125;
    stamp.tm_mon = 2;
    stamp.tm_mday = 7;
    bench::compose_names(state, names, rules, {stamp, std::nullopt, stamp});
}

void BM_ComposeAllOptions_Ascii(benchmark::State& state) { run(state, true, all_options()); }
void BM_ComposeAllOptions_Chinese(benchmark::State& state) { run(state, false, all_options()); }
void BM_ComposeKeepStem_Chinese(benchmark::State& state) {
    auto r = all_options();
    r.filename_text = "N";  // the stem itself goes through the folding search
    // The Chinese names end in "_Old" before the extension, so this too is found only when case is
    // ignored.
    r.find_text = "old";
    r.replace_text = "新";
    run(state, false, r);
}

// The rule list as the advanced panel filled it; the find text literal or an expression.
renaming::RenameRules advanced(bool expression) {
    auto r = all_options();
    r.filename_text = "N";  // the names' own stems go through every step
    // The plain find text, date and time are switched off because rules in the list below take
    // over those jobs; the counter from all_options stays on.
    r.find_text.clear();
    r.replace_text.clear();
    r.use_date = r.use_time = false;
    r.advanced = true;
    // Starts from what make_rule sets for the kind and overwrites just the keys given. The result
    // of find_kind is dereferenced unchecked, so the kind must exist.
    auto rule = [](const char* kind, rules::Settings settings) {
        rules::Rule made = rules::make_rule(*rules::find_kind(kind));
        for (auto& [key, value] : settings) made.settings[key] = value;
        return made;
    };
    // Where the expression matches IMG_10000_Holiday_OLD, group 1 is 10000 and group 2 is Holiday,
    // so "$2-$1" puts Holiday-10000 in place of the matched part.
    r.rule_list = {
        rule("replace", {{"find", expression ? "(\\d+)_(\\w+?)_old" : "_old"},
                         {"replace", expression ? "$2-$1" : "-"},
                         {"regex", expression ? "1" : "0"},
                         {"fullname", "1"}}),
        rule("delete", {{"count", "2"}, {"at", "0"}}),
        rule("insert", {{"text", "新"}, {"at", "-2"}}),
        rule("case", {{"stem", "capitalized"}, {"extension", "lower"}}),
        rule("date", {{"format", "YYYY-MM-DD hhmmss"}, {"position", "suffix"}}),
    };
    // A non-empty result counts as failure and ends the process, so a rejected list is never
    // timed.
    if (!renaming::prepare_rules(r).empty()) std::abort();
    return r;
}

// The rules are built and prepared as an argument, before run starts, which keeps that work out of
// compose_names.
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
