// Typing 10 characters into the file-name template of the rename dialog with
// 10,000 files selected, beside 10x one preview recomputation; and how late
// the window answers each key while recomputations run. Needs an X display.
// Arguments: number of files (10000), runs (5).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.hpp"
#include "rename/rename_dialog.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class SilentPrompts : public ui::Prompts {
public:
    bool show(ui::BoxKind, const std::string&, const std::string&, const std::string&) override { return false; }
    std::string choose_directory(const std::string&, const std::string&) override { return {}; }
};

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    auto dir = std::filesystem::temp_directory_path() / ("filora-bench-typing-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> files;
    for (int i = 0; i < n; ++i) {
        files.push_back((dir / ("IMG_" + std::to_string(100000 + i) + ".JPG")).string());
        ::close(::open(files.back().c_str(), O_CREAT | O_WRONLY, 0644));
    }
    tk::Interp tcl;
    SilentPrompts prompts;
    renaming::RenameDialog dialog(tcl, prompts, ".", files, nullptr);
    tcl.pump_for(200);
    const std::string entry = dialog.widgets().filename_entry;
    const std::string typed = "Trip_[C]_x";
    // Key events reach the widget that has the focus.
    tcl.call({"focus", "-force", entry});
    tcl.call({"update"});

    auto one = bench::measure(runs, nullptr, [&] { dialog.update_preview(); });

    // A burst: ten key releases as fast as the toolkit delivers them.
    std::vector<double> settle;
    for (int r = 0; r < runs; ++r) {
        tcl.call({entry, "delete", 0, "end"});
        dialog.update_preview();
        auto t0 = Clock::now();
        for (char c : typed) {
            tcl.call({entry, "insert", "end", std::string(1, c)});
            tcl.call({"event", "generate", entry, "<KeyRelease>"});
            tcl.pump();
        }
        // Settled: nothing pending and the preview shows the final template.
        while (!tcl.call({"after", "info"}).elements().empty()) tcl.pump_for(1);
        settle.push_back(ms_since(t0));
        if (dialog.preview_names().empty() || dialog.preview_names()[0].rfind("Trip_[C]_x", 0) != 0) {
            std::fprintf(stderr, "preview did not settle on the typed template: %s (%zu rows), entry %s\n", dialog.preview_names().empty() ? "" : dialog.preview_names()[0].c_str(), dialog.preview_names().size(), tcl.call({entry, "get"}).str().c_str());
            return 1;
        }
    }
    std::sort(settle.begin(), settle.end());
    bench::Stats burst{settle[settle.size() / 2], settle.front(), settle.back()};
    bench::Stats ten{one.median_ms * 10, one.min_ms * 10, one.max_ms * 10};

    // Paced typing (a key every 30 ms): how late is each key handled?
    double worst_late = 0;
    for (int r = 0; r < runs; ++r) {
        tcl.call({entry, "delete", 0, "end"});
        dialog.update_preview();
        std::vector<Clock::time_point> due(typed.size());
        std::vector<double> late(typed.size(), -1);
        auto start = Clock::now();
        for (std::size_t k = 0; k < typed.size(); ++k) {
            due[k] = start + std::chrono::milliseconds(30 * static_cast<int>(k));
            auto key = tcl.command(
                [&, k] {
                    late[k] = std::chrono::duration<double, std::milli>(Clock::now() - due[k]).count();
                    tcl.call({entry, "insert", "end", std::string(1, typed[k])});
                    tcl.call({"event", "generate", entry, "<KeyRelease>"});
                },
                "key");
            tcl.call({"after", 30 * static_cast<int>(k), key});
        }
        while (!tcl.call({"after", "info"}).elements().empty()) tcl.pump_for(1);
        for (double l : late) worst_late = std::max(worst_late, l);
    }

    std::printf("Typing %zu characters with %d files, %d runs (median, min-max)\n", typed.size(), n, runs);
    bench::print_row("one preview recomputation", one);
    bench::print_row("10 key releases until the preview settles", burst, "10x one recomputation", &ten);
    std::printf("| %-46s | %9.1f ms | worst, keys every 30 ms; one recomputation %.1f ms |\n",
                "lateness of a key while recomputing", worst_late, one.median_ms);
    std::filesystem::remove_all(dir);
    return 0;
}
