// "拼音" throughput through compose_new_name, as the preview runs it, beside
// the floor of the same loop with an empty rule list; the goals are
// 1,000,000 ASCII names and 300,000 Chinese names of 10 characters a second.
// Also the pinyin order's sort keys, and what loading the readings costs:
// its time beside reading the file's bytes alone, and the memory it adds.
// Usage: bench_pinyin [--load] [benchmark flags]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.hpp"
#include "compose_loop.hpp"
#include "platform/services/file_reading.hpp"
#include "platform/services/resources.hpp"
#include "rename/core/naming_rules.hpp"
#include "rename/core/pinyin_order.hpp"
#include "rules/core/lexicons.hpp"
#include "rules/core/pinyin_readings.hpp"
#include "rules/services/lexicons.hpp"

namespace {

// The ASCII names look like IMG_10000_Holiday.jpg; the Chinese ones join five two-character words
// from the table.
std::vector<std::string> make_names(bool ascii) {
    // Ten characters each, polyphonic ones among them.
    const char* const words[] = {"银行", "长城", "重庆", "音乐", "快乐", "朝阳", "报告", "照片", "会议", "旅行",
                                 "长大", "重要", "行走", "朝代", "学生", "数据", "假期", "头发", "地方", "记录"};
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        std::string n;
        if (ascii) {
            n = "IMG_" + std::to_string(10000 + i) + "_Holiday";
        } else {
            // Name 0 takes words 0, 3, 6, 9 and 12, name 1 takes 7, 10, 13, 16 and 19. No word
            // repeats within a name, but the pattern returns after 20 names, so the 1,000 Chinese
            // names hold 20 different ones, 50 times each. The modulus must match the size of the
            // table.
            for (int k = 0; k < 5; ++k) n += words[(i * 7 + k * 3) % 20];
        }
        names.push_back(n + ".jpg");
    }
    return names;
}

// With pinyin false the list stays empty while advanced stays on, so the floor differs from the
// measured case by the rule alone; han_only is then unused.
renaming::RenameRules rules_with(bool pinyin, const char* han_only) {
    renaming::RenameRules r;
    r.filename_text = "N";
    r.extension_text = "E";
    r.advanced = true;
    if (pinyin) {
        rules::Rule rule = rules::make_rule(*rules::find_kind("pinyin"));
        rule.settings["tone"] = "marks";
        rule.settings["separator"] = "underscore";
        rule.settings["case"] = "capitalized";
        rule.settings["han_only"] = han_only;
        r.rule_list = {rule};
    }
    if (!renaming::prepare_rules(r).empty()) std::abort();
    return r;
}

// The lexicons are provided before the rules are built and the names composed. The floor runs make
// the same check, so without the readings they are skipped as well and no floor stands without its
// counterpart.
void run(benchmark::State& state, bool ascii, bool pinyin, const char* han_only = "1") {
    rules::provide_lexicons(&rules::service_lexicons());
    if (!rules::lexicons()->pinyin()) {
        state.SkipWithError("pinyin.dat not found");
        return;
    }
    bench::compose_names(state, make_names(ascii), rules_with(pinyin, han_only));
}

void BM_Pinyin_Ascii(benchmark::State& state) { run(state, true, true); }
// Differs from BM_Pinyin_Ascii just in han_only, "0" instead of the default "1".
void BM_Pinyin_AsciiAllText(benchmark::State& state) { run(state, true, true, "0"); }
void BM_Pinyin_Chinese10(benchmark::State& state) { run(state, false, true); }
// Compare each floor with the pinyin run on the same names: the difference in time per name is
// what the rule costs.
void BM_Floor_EmptyList_Ascii(benchmark::State& state) { run(state, true, false); }
void BM_Floor_EmptyList_Chinese10(benchmark::State& state) { run(state, false, false); }

void BM_PinyinSortKey_Chinese10(benchmark::State& state) {
    rules::provide_lexicons(&rules::service_lexicons());
    const rules::PinyinReadings* readings = rules::lexicons()->pinyin();
    if (!readings) {
        state.SkipWithError("pinyin.dat not found");
        return;
    }
    const auto names = make_names(false);
    std::size_t i = 0;
    for (auto _ : state) {
        // One key per iteration, going round the 1,000 names, so the iteration count set below is
        // also the number of keys. The names still carry their .jpg.
        auto key = renaming::pinyin_sort_key(names[i % names.size()], *readings);
        benchmark::DoNotOptimize(key);
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The load, once per process (as the program does it) and then again for
// the median: the time to read and parse, beside reading the bytes alone.
int load() {
    const platform::Path path = platform::data_file_path("pinyin.dat");
    // Taken before the first load; readings loaded any earlier in the process would be missing
    // from the memory reported as added.
    const double before = bench::rss_mib();
    const auto t0 = std::chrono::steady_clock::now();
    auto first = rules::read_pinyin_readings();
    const auto t1 = std::chrono::steady_clock::now();
    if (!first) {
        std::fprintf(stderr, "pinyin.dat not found\n");
        return 1;
    }
    // Measured while first still holds the readings and before the loop below allocates more.
    const double added = bench::rss_mib() - before;
    std::vector<double> parse, bytes;
    // Each pass times a to b for the bytes alone and a to c for reading plus parsing. The readings
    // are destroyed at the end of the pass, after c, so freeing them is not counted.
    for (int k = 0; k < 7; ++k) {
        const auto a = std::chrono::steady_clock::now();
        const auto file = platform::read_regular_file(path, 64 << 20, platform::Links::follow);
        const auto b = std::chrono::steady_clock::now();
        auto readings = rules::PinyinReadings::parse(file.content);
        const auto c = std::chrono::steady_clock::now();
        bytes.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        parse.push_back(std::chrono::duration<double, std::milli>(c - a).count());
    }
    // Sorting puts the fastest pass first, the slowest last and the median of 7 at index 3; the
    // indices printed below must change with the number of passes. The two lists are sorted
    // separately, so their medians may come from different passes.
    std::sort(parse.begin(), parse.end());
    std::sort(bytes.begin(), bytes.end());
    const auto size = platform::read_regular_file(path, 64 << 20, platform::Links::follow).content.size();
    std::printf("file: %zu bytes, %zu words\n", size, first->word_count());
    std::printf("first load: %.1f ms, memory added %.1f MiB\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(), added);
    std::printf("load (read + parse): %.1f ms (%.1f-%.1f); reading the bytes alone: %.1f ms (%.1f-%.1f)\n",
                parse[3], parse.front(), parse.back(), bytes[3], bytes.front(), bytes.back());
    return 0;
}

}  // namespace

BENCHMARK(BM_Pinyin_Ascii);
BENCHMARK(BM_Pinyin_AsciiAllText);
BENCHMARK(BM_Pinyin_Chinese10);
BENCHMARK(BM_Floor_EmptyList_Ascii);
BENCHMARK(BM_Floor_EmptyList_Chinese10);
BENCHMARK(BM_PinyinSortKey_Chinese10);

// Written out instead of BENCHMARK_MAIN so that --load, which must be the first argument, is
// handled before the library parses its flags. That mode runs no benchmarks and returns 1 if the
// readings cannot be loaded.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--load") == 0) return load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
