// Typing into the file-name template of the rename dialog with many files
// selected (10,000; the full suite runs 100,000): how late the window answers
// each key while previews are made and filled, and how long after the last
// key the complete preview stands. The final preview is checked against the
// names the rules give. Needs an X display.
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
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/preview_files.hpp"
#include "rename/core/preview_rows.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class SilentPrompts : public ui::Prompts {
public:
    bool show(ui::BoxKind, const std::string&, const std::string&, const std::string&) override { return false; }
    std::string choose_directory(const std::string&, const std::string&) override { return {}; }
};

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The names the rules give the files, computed apart from the dialog.
std::vector<std::string> rules_names(renaming::RenameDialog& dialog) {
    const auto model = renaming::preview_rows(
        dialog.files(), renaming::read_preview_files(dialog.files()), dialog.rules_snapshot(),
        {platform::display_text, platform::parent_path_text, platform::path_separator()}, platform::local_time);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < model.rows.size(); ++k) names.emplace_back(model.new_name(k));
    return names;
}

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
    auto complete = [&] { tcl.wait_until([&] { return !dialog.preview_pending(); }, 10, {}); };
    complete();
    tcl.pump_for(200);
    const std::string entry = dialog.widgets().filename_entry;
    const std::string typed = "Trip_[C]_x";
    // Key events reach the widget that has the focus.
    tcl.call({"focus", "-force", entry});
    tcl.call({"update"});
    tcl.set_var(dialog.widgets().counter.variable, 1);
    bool right = true;
    auto check = [&](const char* what) {
        const auto want = rules_names(dialog);
        if (dialog.preview_names() != want ||
            tcl.call({dialog.widgets().preview_tree, "children", ""}).elements().size() != want.size() ||
            want.empty() || want[0].rfind("Trip_1_x", 0) != 0) {
            std::fprintf(stderr, "%s: the preview is not the rules' names: %s (%zu rows), entry %s\n", what,
                         dialog.preview_names().empty() ? "" : dialog.preview_names()[0].c_str(),
                         dialog.preview_names().size(), tcl.call({entry, "get"}).str().c_str());
            right = false;
        }
    };

    // One recomputation, from the request until the table is complete.
    auto one = bench::measure(runs, nullptr, [&] {
        dialog.update_preview();
        complete();
    });

    // A burst: ten key releases as fast as the toolkit delivers them.
    std::vector<double> settle;
    for (int r = 0; r < runs; ++r) {
        tcl.call({entry, "delete", 0, "end"});
        dialog.update_preview();
        complete();
        auto t0 = Clock::now();
        for (char c : typed) {
            tcl.call({entry, "insert", "end", std::string(1, c)});
            tcl.call({"event", "generate", entry, "<KeyRelease>"});
            tcl.pump();
        }
        complete();
        settle.push_back(ms_between(t0, Clock::now()));
        check("burst");
    }
    std::sort(settle.begin(), settle.end());
    bench::Stats burst{settle[settle.size() / 2], settle.front(), settle.back()};
    bench::Stats ten{one.median_ms * 10, one.min_ms * 10, one.max_ms * 10};

    // Paced typing, a key every 30 ms: how late is each key handled, and how
    // long after the last one does the complete preview stand?
    double worst_late = 0;
    std::vector<double> after_last;
    for (int r = 0; r < runs; ++r) {
        tcl.call({entry, "delete", 0, "end"});
        dialog.update_preview();
        complete();
        std::vector<Clock::time_point> due(typed.size());
        Clock::time_point last_key;
        std::vector<double> late(typed.size(), -1);
        std::vector<std::string> keys;
        auto start = Clock::now();
        for (std::size_t k = 0; k < typed.size(); ++k) {
            due[k] = start + std::chrono::milliseconds(30 * static_cast<int>(k));
            keys.push_back(tcl.command(
                [&, k] {
                    last_key = Clock::now();
                    late[k] = ms_between(due[k], last_key);
                    tcl.call({entry, "insert", "end", std::string(1, typed[k])});
                    tcl.call({"event", "generate", entry, "<KeyRelease>"});
                },
                "key"));
            tcl.call({"after", 30 * static_cast<int>(k), keys.back()});
        }
        tcl.wait_until([&] { return late.back() >= 0 && !dialog.preview_pending(); }, 1, {});
        after_last.push_back(ms_between(last_key, Clock::now()));
        for (const auto& key : keys) tcl.delete_command(key);
        for (double l : late) worst_late = std::max(worst_late, l);
        check("paced");
    }
    std::sort(after_last.begin(), after_last.end());
    bench::Stats final_preview{after_last[after_last.size() / 2], after_last.front(), after_last.back()};

    std::printf("Typing %zu characters with %d files, %d runs (median, min-max)\n", typed.size(), n, runs);
    bench::print_row("one preview recomputation", one);
    bench::print_row("10 key releases until the preview settles", burst, "10x one recomputation", &ten);
    bench::print_row("last paced key until the preview is complete", final_preview, "one recomputation", &one);
    std::printf("| %-46s | %9.1f ms | worst, keys every 30 ms; one recomputation %.1f ms |\n",
                "lateness of a key while recomputing", worst_late, one.median_ms);
    std::printf("final preview equals the rules' names: %s\n", right ? "yes" : "NO");
    std::filesystem::remove_all(dir);
    return right ? 0 : 1;
}
