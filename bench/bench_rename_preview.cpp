// One preview recomputation of the rename dialog at 10,000 and 100,000 files,
// with and without waiting for its rows to be marked with what applying will
// do, and that prediction alone, with and without listing the folder,
// from the request until the table holds the complete preview, against its
// floor: a stat of every file plus a plain Tcl loop inserting the same rows
// into the same kind of table. Needs an X display (DISPLAY=:99 or xvfb-run -a).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rename/services/rename_prediction.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"

namespace {

namespace fs = std::filesystem;

constexpr char kFloorProc[] =
    "proc ::bench_fill {tree rows} {\n"
    "    $tree delete [$tree children {}]\n"
    "    foreach row $rows { $tree insert {} end -values $row }\n"
    "}\n";

tk::Interp* interp() {
    static std::unique_ptr<tk::Interp> tcl = [] {
        try {
            auto t = std::make_unique<tk::Interp>();
            t->eval_literal(kFloorProc);
            return t;
        } catch (const std::exception&) {
            return std::unique_ptr<tk::Interp>();
        }
    }();
    return tcl.get();
}

// A folder of n files, made once per size and removed at exit.
struct Folder {
    fs::path path;
    std::vector<std::string> files;
    explicit Folder(int n) {
        std::string tmpl = (platform::temp_dir() / "filora-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%06d.JPG", i);
            std::ofstream(path / name) << "x";
            files.push_back(platform::path_to_text(path / name));
        }
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

Folder& folder(int n) {
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& f = folders[n];
    if (!f) f = std::make_unique<Folder>(n);
    return *f;
}

// Until the rows are marked too (`marked`), or until they stand.
void update_preview(benchmark::State& state, bool marked) {
    tk::Interp* tcl = interp();
    if (!tcl) {
        state.SkipWithError("no X display");
        return;
    }
    ui::TkPrompts prompts(*tcl);
    auto& f = folder(static_cast<int>(state.range(0)));
    renaming::RenameDialog dlg(*tcl, prompts, ".", f.files, nullptr);
    auto complete = [&] {
        tcl->wait_until([&] { return !dlg.preview_pending() && (!marked || dlg.outcomes().size() == f.files.size()); },
                        10, {});
    };
    complete();
    // A template with the counter, so every name is really composed.
    tcl->call({dlg.widgets().filename_entry, "delete", 0, "end"});
    tcl->call({dlg.widgets().filename_entry, "insert", 0, "Trip_[C]"});
    tcl->set_var(dlg.widgets().counter.variable, 1);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        dlg.update_preview();
        complete();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (dlg.preview_names().size() != f.files.size() ||
        dlg.preview_names().back() != "Trip_" + std::to_string(f.files.size()) + ".JPG")
        state.SkipWithError("preview incomplete");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UpdatePreview(benchmark::State& state) { update_preview(state, false); }
void BM_UpdatePreviewMarked(benchmark::State& state) { update_preview(state, true); }

// The prediction by itself, as the preview's worker runs it after the names.
void BM_Predict(benchmark::State& state) {
    auto& f = folder(static_cast<int>(state.range(0)));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < f.files.size(); ++i) names.push_back("Trip_" + std::to_string(i + 1) + ".JPG");
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(renaming::predict_renames(f.files, names));
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What is left of it once the folders were listed beside the status reads.
void BM_PredictListed(benchmark::State& state) {
    auto& f = folder(static_cast<int>(state.range(0)));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < f.files.size(); ++i) names.push_back("Trip_" + std::to_string(i + 1) + ".JPG");
    for (auto _ : state) {
        auto listed = renaming::ListedFolders::of(f.files);
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(renaming::predict_renames(f.files, names, std::move(listed)));
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Floor(benchmark::State& state) {
    tk::Interp* tcl = interp();
    if (!tcl) {
        state.SkipWithError("no X display");
        return;
    }
    auto& f = folder(static_cast<int>(state.range(0)));
    const std::string top = ".floor";
    tcl->call({"toplevel", top});
    const std::string tree = top + ".tree";
    tcl->call({"ttk::treeview", tree, "-columns", tk::Obj::list({"扩展新名称", "大小", "日期", "位置"}), "-show",
               "headings"});
    tcl->call({"pack", tree});
    std::vector<tk::Obj> rows;
    for (std::size_t i = 0; i < f.files.size(); ++i)
        rows.push_back(tk::Obj::list({"Trip_" + std::to_string(i + 1) + ".JPG", "1", "2025/03/07 09:05:01",
                                      "/tmp/filora-bench-XXXXXX"}));
    const tk::Obj list = tk::Obj::list(rows);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (const auto& file : f.files) benchmark::DoNotOptimize(platform::status(platform::text_to_path(file)));
        tcl->call({"::bench_fill", tree, list});
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    tcl->call({"destroy", top});
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_UpdatePreview)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UpdatePreviewMarked)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Predict)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PredictListed)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Floor)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
