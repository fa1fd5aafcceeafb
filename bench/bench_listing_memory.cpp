// Memory of the whole process with a big folder listed in the real main
// window, then with all its files selected and the rename dialog open on them,
// its preview complete. Prints the resident size after each step and the peak.
// Needs an X display (run under xvfb-run). Arguments: number of files
// (100000); "plain" for the floor instead: a plain Tk program holding the
// same rows in two tables, the listing's and the preview's, with one object
// per repeated text.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ui/file_rename_tool.hpp"
#include "bench_util.hpp"
#include "main_window_settings.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "ui/interp.hpp"

namespace {

class SilentPrompts : public ui::Prompts {
public:
    bool show(ui::BoxKind, const std::string&, const std::string&, const std::string&) override { return false; }
    std::string choose_directory(const std::string&, const std::string&) override { return {}; }
};

void print_step(const char* step) {
    std::printf("| %-46s | %7.0f MiB | peak so far %7.0f MiB |\n", step, bench::rss_mib(), bench::peak_rss_mib());
}

constexpr char kPlainTables[] = R"tcl(
proc ::bench_plain_tables {n folder} {
    toplevel .list
    ttk::treeview .list.t -columns {name ext size date path} -show headings
    pack .list.t
    toplevel .preview
    ttk::treeview .preview.t -columns {new size date folder} -show headings
    pack .preview.t
    update
    set size {0 B}
    set date {2026-12-17 00:00}
    for {set i 0} {$i < $n} {incr i} {
        set stem photo_[expr {($i * 7919) % $n}]
        set ext [expr {$i % 3 ? ".jpg" : ".PNG"}]
        .list.t insert {} end -id f$i -values [list $stem $ext $size $date $folder/$stem$ext]
        .preview.t insert {} end -values [list $stem$ext $size $date $folder]
    }
    .list.t selection set [.list.t children {}]
    update
}
)tcl";

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    auto dir = std::filesystem::temp_directory_path() / ("filora-bench-mem-" + std::to_string(getpid()));
    if (argc > 2 && std::string(argv[2]) == "plain") {
        tk::Interp tcl;
        tcl.eval_literal(kPlainTables);
        tcl.call({"::bench_plain_tables", n, dir.string()});
        std::printf("plain Tk, %d rows in each of two tables: peak RSS %.0f MiB\n", n, bench::peak_rss_mib());
        return 0;
    }
    std::filesystem::create_directories(dir);
    for (int i = 0; i < n; ++i) {
        std::string name = dir / ("photo_" + std::to_string((i * 7919LL) % n) + (i % 3 ? ".jpg" : ".PNG"));
        int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
        ::close(fd);
    }

    std::printf("Memory, %d files (resident now, peak so far)\n", n);
    print_step("process started, files made");
    tk::Interp tcl;
    SilentPrompts prompts;
    app::FileRenameTool tool(tcl, prompts, bench::main_window_settings());
    tcl.pump();
    print_step("main window shown");

    tool.load_files(dir.string());
    tcl.pump();
    print_step("folder listed");

    tcl.set_var(tool.widgets().select_all_var, 1);
    tool.toggle_select_all();
    tcl.pump();
    print_step("all rows selected");

    tool.show_rename_dialog();
    renaming::RenameDialog* dialog = tool.rename_dialog();
    if (!dialog) std::abort();
    tcl.wait_until([&] { return !dialog->preview_pending() && !dialog->settling(); }, 10, [] {});
    tcl.pump();
    if (dialog->preview_names().size() != static_cast<std::size_t>(n)) std::abort();
    print_step("rename dialog open, preview complete");
    std::printf("peak RSS: %.0f MiB\n", bench::peak_rss_mib());

    std::filesystem::remove_all(dir);
    return 0;
}
