// Drag selection over a big file list in the real main window, beside its
// floor: Tk's own `selection set` of the same rows, and the one-call-per-row
// way for contrast. Each figure is one pointer move, the status bar's
// <<TreeviewSelect>> handled. Needs an X display (run under xvfb-run).
// Arguments: number of files (100000), runs (5).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ui/file_rename_tool.hpp"
#include "bench_util.hpp"
#include "main_window_settings.hpp"
#include "ui/interp.hpp"

namespace {

class SilentPrompts : public ui::Prompts {
public:
    bool show(ui::BoxKind, const std::string&, const std::string&, const std::string&) override { return false; }
    std::string choose_directory(const std::string&, const std::string&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    auto dir = std::filesystem::temp_directory_path() / ("filora-bench-drag-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (int i = 0; i < n; ++i) {
        std::string name = dir / ("photo_" + std::to_string(i) + ".jpg");
        ::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0644));
    }

    tk::Interp tcl;
    SilentPrompts prompts;
    app::FileRenameTool tool(tcl, prompts, bench::main_window_settings());
    tool.load_files(dir.string());
    tcl.call({"update"});
    const std::string tree = tool.widgets().file_tree;
    const std::string last = "f" + std::to_string(n - 1);

    auto point = [&](const std::string& row) {
        auto box = tcl.call({tree, "bbox", row}).elements();
        if (box.size() != 4) std::abort();
        return std::pair<long long, long long>{box[0].as_int() + 20, box[1].as_int() + box[3].as_int() / 2};
    };
    auto mouse = [&](const char* event, std::pair<long long, long long> at) {
        tcl.call({"event", "generate", tree, event, "-x", at.first, "-y", at.second});
    };
    // Pressed on the first row, the list scrolled to its end: the next move
    // reaches the last row.
    std::pair<long long, long long> bottom;
    auto press_first = [&] {
        mouse("<ButtonRelease-1>", {5, 5});
        // Another button in between: the next press is not taken for a double click.
        mouse("<ButtonPress-2>", {5, 5});
        mouse("<ButtonRelease-2>", {5, 5});
        tcl.call({tree, "selection", "set", tk::Obj::list({})});
        tcl.call({tree, "yview", "moveto", 0});
        tcl.call({"update"});
        mouse("<ButtonPress-1>", point("f0"));
        tcl.call({tree, "yview", "moveto", 1});
        tcl.call({"update"});
        bottom = point(last);
        tcl.pump();
    };
    auto check_all = [&] {
        if (tcl.call({tree, "selection"}).elements().size() != static_cast<std::size_t>(n)) std::abort();
    };

    const std::string rows = std::to_string(n);
    auto whole = bench::measure(runs, press_first, [&] {
        mouse("<B1-Motion>", bottom);
        tcl.pump();
    });
    check_all();
    // The same move back by one row: only that row leaves.
    std::pair<long long, long long> one_up;
    auto one_up_setup = [&] {
        press_first();
        mouse("<B1-Motion>", bottom);
        tcl.pump();
        one_up = point("f" + std::to_string(n - 2));
    };
    auto shrink = bench::measure(runs, one_up_setup, [&] {
        mouse("<B1-Motion>", one_up);
        tcl.pump();
    });

    // The floor: the same ids in one `selection set`, and the status bar's handler.
    auto ids = [&] {
        tk::ListBuilder list;
        for (int k = 0; k < n; ++k) list.add(std::string_view("f" + std::to_string(k)));
        return list.build();
    }();
    auto clear = [&] {
        tcl.call({tree, "selection", "set", tk::Obj::list({})});
        tcl.pump();
    };
    auto floor = bench::measure(runs, clear, [&] {
        tcl.call({tree, "selection", "set", ids});
        tcl.pump();
    });
    // One `selection add` per row, as a per-row loop would do it (no handler: it would run n times).
    tcl.call({"bind", tree, "<<TreeviewSelect>>", ""});
    auto per_row = bench::measure(1, clear, [&] {
        for (int k = 0; k < n; ++k) tcl.call({tree, "selection", "add", "f" + std::to_string(k)});
    });

    bench::print_row("Drag selection, one move over " + rows + " rows", whole, "one `selection set` of the ids",
                     &floor);
    bench::print_row("  the move back by one row", shrink, "one `selection set` of the ids", &floor);
    bench::print_row("  one `selection add` per row (contrast, no handler)", per_row, "one `selection set` of the ids",
                     &floor);
    std::filesystem::remove_all(dir);
    return 0;
}
