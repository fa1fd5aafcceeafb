// "全角半角" and "数字" through compose_new_name, each mode alone in the rule
// list, on ASCII names and on Chinese names of 10 characters; the floor is the
// same pipeline with a rule that changes nothing ("大小写", both 不变). Goals:
// at least 1,000,000 ASCII and 300,000 Chinese names per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compose_loop.hpp"
#include "rename/core/naming_rules.hpp"

namespace {

std::vector<std::string> make_names(bool ascii) {
    // Ten characters each, with what the rules look for: numerals, digits, full-width forms.
    const char* const chinese[] = {"第十二集花样年华上部", "二〇二四年五月三日摄", "第１２集（上）花样年",
                                   "旅行照片一百零五张整", "会议记录第3期终稿版"};
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        std::string n = ascii ? "IMG_2024" + std::to_string(1000 + i) + "_Trip_" + std::to_string(i % 97)
                              : chinese[i % 5];
        names.push_back(n + (i % 2 ? ".jpg" : ".mp4"));
    }
    return names;
}

renaming::RenameRules with_rule(const char* kind, const rules::Settings& settings) {
    renaming::RenameRules r;
    r.advanced = true;
    rules::Rule made = rules::make_rule(*rules::find_kind(kind));
    for (const auto& [key, value] : settings) made.settings[key] = value;
    r.rule_list = {made};
    if (!renaming::prepare_rules(r).empty()) std::abort();
    return r;
}

void run(benchmark::State& state, bool ascii, const renaming::RenameRules& rules) {
    bench::compose_names(state, make_names(ascii), rules);
}

#define NAME_FORM(name, kind, ...)                                                                          \
    void BM_##name##_Ascii(benchmark::State& state) { run(state, true, with_rule(kind, __VA_ARGS__)); }    \
    void BM_##name##_Chinese(benchmark::State& state) { run(state, false, with_rule(kind, __VA_ARGS__)); } \
    BENCHMARK(BM_##name##_Ascii);                                                                          \
    BENCHMARK(BM_##name##_Chinese);

NAME_FORM(Floor, "case", {})
NAME_FORM(ToHalfWidth, "width", {{"punctuation", "1"}})
NAME_FORM(ToFullWidth, "width", {{"mode", "to_full"}, {"extension", "1"}})
NAME_FORM(ToArabic, "numbers", {})
NAME_FORM(ToChinese, "numbers", {{"mode", "to_chinese"}})
NAME_FORM(ToChineseUpperByDigit, "numbers", {{"mode", "to_chinese"}, {"style", "upper"}, {"reading", "digits"}})
NAME_FORM(PadLast, "numbers", {{"mode", "pad"}, {"target", "last"}, {"digits", "4"}})
NAME_FORM(Renumber, "numbers", {{"mode", "renumber"}, {"target", "last"}, {"digits", "4"}})

}  // namespace

BENCHMARK_MAIN();
