// "简繁转换": names per second on ASCII names and on Chinese names of 10
// characters (goals 1 M/s and 300 k/s), beside OpenCC's own Converter on the
// same names and a plain copy of each name; then the memory one conversion
// adds when it is read, and that nothing is read before a name asks.
#include <benchmark/benchmark.h>

#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.hpp"
#include "platform/services/resources.hpp"
#include "rules/core/lexicons.hpp"
#include "rules/core/rule_list.hpp"
#include "rules/services/lexicons.hpp"

namespace {

std::vector<std::string> make_names(bool ascii) {
    // Ten characters each, words that convert and words that do not.
    static const char* const words[] = {"头发", "后来", "软件", "内存", "皇后", "面条", "照片", "假期", "台湾", "鼠标",
                                        "文档", "会议", "记录", "项目", "报告", "干净", "发现", "里面", "网络", "信息"};
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        if (ascii) {
            names.push_back("IMG_" + std::to_string(10000 + i) + "_Holiday");
            continue;
        }
        std::string n;
        for (int w = 0; w < 5; ++w) n += words[(i * 7 + w * 3 + i / 20) % 20];
        names.push_back(n);
    }
    return names;
}

rules::PreparedList prepared(const char* mode, bool regional) {
    rules::Rule rule = rules::make_rule(*rules::find_kind("chinese_script"));
    rule.settings["mode"] = mode;
    rule.settings["regional_words"] = regional ? "1" : "0";
    return rules::prepare_list({rule});
}

void run(benchmark::State& state, bool ascii, const char* mode, bool regional) {
    const auto names = make_names(ascii);
    const rules::PreparedList list = prepared(mode, regional);
    rules::NameParts first{names[0], ".txt"};
    rules::run_list(list, first, {});  // the dictionary read before the clock starts
    std::size_t i = 0;
    for (auto _ : state) {
        rules::NameParts name{names[i % names.size()], ".txt"};
        benchmark::DoNotOptimize(rules::run_list(list, name, {}));
        benchmark::DoNotOptimize(name);
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ChineseScript_s2t_Ascii(benchmark::State& s) { run(s, true, "s2t", false); }
void BM_ChineseScript_s2t_Chinese(benchmark::State& s) { run(s, false, "s2t", false); }
void BM_ChineseScript_s2twp_Chinese(benchmark::State& s) { run(s, false, "s2tw", true); }
void BM_ChineseScript_t2s_Chinese(benchmark::State& s) { run(s, false, "t2s", false); }

// The floor: each name copied into its parts, as the step gets it.
void BM_CopyName_Chinese(benchmark::State& state) {
    const auto names = make_names(false);
    std::size_t i = 0;
    for (auto _ : state) {
        rules::NameParts name{names[i % names.size()], ".txt"};
        benchmark::DoNotOptimize(name);
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The peer: OpenCC's own Converter over the same names.
void opencc_own(benchmark::State& state, const char* config) {
    const auto names = make_names(false);
    opencc::Config reader;
    const auto converter =
        reader.NewFromFile((platform::opencc_data_folder() / (std::string(config) + ".json")).string());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter->Convert(names[i % names.size()]));
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
void BM_OpenccConverter_s2t_Chinese(benchmark::State& s) { opencc_own(s, "s2t"); }
void BM_OpenccConverter_s2twp_Chinese(benchmark::State& s) { opencc_own(s, "s2twp"); }

BENCHMARK(BM_ChineseScript_s2t_Ascii);
BENCHMARK(BM_ChineseScript_s2t_Chinese);
BENCHMARK(BM_ChineseScript_s2twp_Chinese);
BENCHMARK(BM_ChineseScript_t2s_Chinese);
BENCHMARK(BM_CopyName_Chinese);
BENCHMARK(BM_OpenccConverter_s2t_Chinese);
BENCHMARK(BM_OpenccConverter_s2twp_Chinese);

// Run first, in a fresh process: what the program does at start (provide the
// dictionaries) and what a rule list does when made ready read nothing; the
// first name reads one conversion, and this is what it adds.
void memory_figures() {
    rules::provide_lexicons(&rules::service_lexicons());
    const double before = bench::rss_mib();
    const rules::PreparedList list = prepared("s2t", false);
    const bool read_early = rules::service_lexicons().ready("s2t");
    const double prepared_mib = bench::rss_mib();
    rules::NameParts name{"头发", ".txt"};
    rules::run_list(list, name, {});
    const double s2t = bench::rss_mib();
    rules::service_lexicons().conversion("s2twp");
    const double s2twp = bench::rss_mib();
    std::printf("read before the first name: %s (rule list prepared: +%.1f MiB)\n", read_early ? "yes" : "none",
                prepared_mib - before);
    std::printf("memory added by reading s2t: %.1f MiB; s2twp after it: %.1f MiB more\n", s2t - prepared_mib,
                s2twp - s2t);
}

}  // namespace

int main(int argc, char** argv) {
    memory_figures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
