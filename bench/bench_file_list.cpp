// Listing a big folder into the real main window, beside its floors:
// a plain readdir+stat loop, and a plain Tcl loop inserting the same rows.
// Needs an X display (run under xvfb-run). Arguments: number of files (100000),
// runs (5), and "only-load" to run the listing alone, for a profiler.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ui/file_rename_tool.hpp"
#include "bench_util.hpp"
#include "browse/core/file_order.hpp"
#include "browse/services/folder_listing.hpp"
#include "main_window_settings.hpp"
#include "rules/core/lexicons.hpp"
#include "rules/services/lexicons.hpp"
#include "ui/interp.hpp"

namespace {

class SilentPrompts : public ui::Prompts {
public:
    bool show(ui::BoxKind, const std::string&, const std::string&, const std::string&) override { return false; }
    std::string choose_directory(const std::string&, const std::string&) override { return {}; }
};

constexpr char kPlainInsertLoop[] = R"tcl(
proc ::bench_plain_insert {tree rows} {
    foreach values $rows {
        $tree insert {} end -values $values
    }
}
)tcl";

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    auto dir = std::filesystem::temp_directory_path() / ("filora-bench-list-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (int i = 0; i < n; ++i) {
        std::string name = dir / ("photo_" + std::to_string((i * 7919LL) % n) + (i % 3 ? ".jpg" : ".PNG"));
        int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
        ::close(fd);
    }

    rules::provide_lexicons(&rules::service_lexicons());
    rules::lexicons()->pinyin();  // read once beforehand: the sorts time sorting alone
    tk::Interp tcl;
    SilentPrompts prompts;
    app::FileRenameTool tool(tcl, prompts, bench::main_window_settings());
    tcl.pump();
    const std::string folder = dir.string();
    if (argc > 3 && std::string(argv[3]) == "only-load") {
        for (int i = 0; i < runs; ++i) tool.load_files(folder);
        std::filesystem::remove_all(dir);
        return 0;
    }

    auto floor_read = [&] {
        DIR* d = opendir(folder.c_str());
        int fd = dirfd(d);
        struct stat st;
        std::size_t count = 0;
        while (dirent* e = readdir(d))
            if (fstatat(fd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) ++count;
        closedir(d);
        if (count == 0) std::abort();
    };

    // The same row texts the list shows, built beforehand: the loop only inserts.
    std::vector<tk::Obj> values;
    tool.load_files(folder);
    for (const auto& id : tcl.call({tool.widgets().file_tree, "children", ""}).elements())
        values.push_back(tcl.call({tool.widgets().file_tree, "item", id, "-values"}));
    tk::Obj rows = tk::Obj::list(values);
    tcl.eval_literal(kPlainInsertLoop);
    auto clear = [&] { tcl.call({tool.widgets().file_tree, "delete", tcl.call({tool.widgets().file_tree, "children", ""})}); };

    // Every round times each piece once, one after another, so that a figure
    // and its floor see the same load of the machine.
    std::vector<double> t_floor_read, t_read, t_plain, t_whole, t_fill, t_floor;
    const browse::SortColumn columns[] = {browse::SortColumn::name, browse::SortColumn::extension,
                                          browse::SortColumn::size, browse::SortColumn::modified};
    std::vector<double> t_sort[4], t_refill;
    for (int i = 0; i < runs; ++i) {
        t_floor_read.push_back(bench::measure(1, nullptr, floor_read).median_ms);
        t_read.push_back(bench::measure(1, nullptr, [&] { browse::read_folder(folder); }).median_ms);
        t_plain.push_back(
            bench::measure(1, clear, [&] { tcl.call({"::bench_plain_insert", tool.widgets().file_tree, rows}); }).median_ms);
        t_whole.push_back(bench::measure(1, clear, [&] { tool.load_files(folder); }).median_ms);
        const browse::FolderListing listing = browse::read_folder(folder);
        t_fill.push_back(
            bench::measure(1, clear, [&] { app::append_file_rows(tcl, tool.widgets().file_tree, listing); }).median_ms);
        t_floor.push_back(t_floor_read.back() + t_plain.back());
        // A header click on the loaded list: the new order and the items moved to it.
        tool.load_files(folder);
        for (int c = 0; c < 4; ++c)
            t_sort[c].push_back(bench::measure(1, nullptr, [&] { tool.sort_files(columns[c]); }).median_ms);
        // The other way to sort: every row written again in the new order.
        browse::FolderListing sorted = browse::read_folder(folder);
        browse::in_display_order(sorted);
        t_refill.push_back(bench::measure(1, clear, [&] {
                               sorted.order = browse::sorted_order(sorted, {browse::SortColumn::size, false}, nullptr);
                               app::append_file_rows(tcl, tool.widgets().file_tree, sorted);
                           }).median_ms);
    }
    auto stats = [](std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        return bench::Stats{ms[ms.size() / 2], ms.front(), ms.back()};
    };
    const bench::Stats floor_read_s = stats(t_floor_read), read_rows = stats(t_read), plain_insert = stats(t_plain),
                       whole_load = stats(t_whole), fill = stats(t_fill), floor_total = stats(t_floor);

    std::printf("Listing %d files, %d runs (median, min-max)\n", n, runs);
    bench::print_row("read + stat + sort (read_folder)", read_rows, "plain readdir+stat loop", &floor_read_s);
    bench::print_row("fill the rows (append_file_rows)", fill, "plain Tcl insert loop", &plain_insert);
    bench::print_row("whole load_files", whole_load, "readdir+stat + Tcl insert loop", &floor_total);
    const char* titles[] = {"文件名 (拼音顺序)", "扩展名", "大小", "修改日期"};
    for (int c = 0; c < 4; ++c) {
        const bench::Stats sort = stats(t_sort[c]);
        bench::print_row(("sort by " + std::string(titles[c]) + " (sort_files)").c_str(), sort,
                         "fill the rows (append_file_rows)", &fill);
    }
    bench::print_row("sort by 大小, rows written anew", stats(t_refill), "fill the rows (append_file_rows)", &fill);
    std::printf("peak RSS: %.0f MiB\n", bench::peak_rss_mib());

    std::filesystem::remove_all(dir);
    return 0;
}
