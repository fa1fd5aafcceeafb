// Opening folders in the real folder tree, beside their floor: one plain
// listing of the folder plus, for each sub-folder, a readdir scan up to its
// first folder (the whole listing when it has none), plus a plain Tcl loop
// inserting the same nodes. Two folders: one with many sub-folders, and one
// whose only sub-folder holds many files and no folder, so its scan reads
// every name. Needs an X display (run under xvfb-run).
// Arguments: number of sub-folders (10000), runs (11), files in the one
// sub-folder of the second case (100000).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/file_rename_tool.hpp"
#include "main_window_settings.hpp"
#include "ui/interp.hpp"

namespace {

namespace fs = std::filesystem;

class SilentPrompts : public ui::Prompts {
public:
    bool show(ui::BoxKind, const std::string&, const std::string&, const std::string&) override { return false; }
    std::string choose_directory(const std::string&, const std::string&) override { return {}; }
};

// Wall time, and the process's own CPU time (user + system), which other
// work on a busy machine does not inflate.
struct Stats {
    double wall_ms, wall_min, wall_max, cpu_ms;
};

double cpu_now_ms() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Samples of one piece of work; the pieces are timed in turn, round after
// round, so a change in the machine's load hits them all alike.
class Timing {
public:
    void run(const std::function<void()>& work) {
        double c0 = cpu_now_ms();
        auto t0 = std::chrono::steady_clock::now();
        work();
        wall_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu_.push_back(cpu_now_ms() - c0);
    }
    Stats stats() {
        std::sort(wall_.begin(), wall_.end());
        std::sort(cpu_.begin(), cpu_.end());
        return {wall_[wall_.size() / 2], wall_.front(), wall_.back(), cpu_[cpu_.size() / 2]};
    }

private:
    std::vector<double> wall_, cpu_;
};

void print_row(const char* what, const Stats& s) {
    std::printf("  %-52s %8.1f ms (%.1f-%.1f)  cpu %8.1f ms\n", what, s.wall_ms, s.wall_min, s.wall_max, s.cpu_ms);
}

constexpr char kPlainInsertLoop[] = R"tcl(
proc ::bench_plain_insert {tree parent nodes} {
    foreach {name probe} $nodes {
        set id [$tree insert $parent end -text $name]
        if {$probe} { $tree insert $id end -text x }
    }
}
)tcl";

bool is_dir_entry(int dir_fd, const dirent* e) {
    if (e->d_type == DT_DIR) return true;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dir_fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The least the file system must do: list the folder, and read each
// sub-folder's names until the first folder among them.
std::vector<std::pair<std::string, bool>> plain_list_and_probe(const std::string& folder) {
    std::vector<std::pair<std::string, bool>> out;
    DIR* d = opendir(folder.c_str());
    if (!d) std::abort();
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
        if (is_dir_entry(dirfd(d), e)) out.emplace_back(e->d_name, false);
    }
    closedir(d);
    for (auto& [name, probe] : out) {
        DIR* sub = opendir((folder + "/" + name).c_str());
        if (!sub) continue;
        while (dirent* e = readdir(sub)) {
            if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
            if (is_dir_entry(dirfd(sub), e)) {
                probe = true;
                break;
            }
        }
        closedir(sub);
    }
    return out;
}

void touch(const fs::path& p) { ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0644)); }

struct Bench {
    tk::Interp& tcl;
    app::FileRenameTool& tool;
    const std::string& tree;
    std::string computer;
    std::string floor_parent;

    void clear(const std::string& node) { tcl.call({tree, "delete", tcl.call({tree, "children", node})}); }

    // Opens "此电脑" with `folder` as the home folder and selects its node, so
    // that on_tree_expand opens it; returns the node.
    std::string home_node_at(const fs::path& folder) {
        ::setenv("HOME", folder.c_str(), 1);  // the home folder is the first root under 此电脑
        tcl.call({tree, "selection", "set", computer});
        tool.on_tree_expand();
        const std::string home = tcl.call({tree, "children", computer}).strings().at(0);
        tcl.call({tree, "selection", "set", home});
        tcl.pump();  // lists the file list once, outside the timing
        return home;
    }

    // Times opening the selected `home` node (whose folder is `folder`) beside
    // its floor, prints one block headed `title`; returns the nodes shown.
    std::vector<std::string> open_beside_floor(const std::string& title, const std::string& home,
                                               const fs::path& folder, int runs) {
        std::vector<tk::Obj> flat;
        for (const auto& [name, probe] : plain_list_and_probe(folder.string())) {
            flat.emplace_back(name);
            flat.emplace_back(probe ? 1 : 0);
        }
        const tk::Obj nodes = tk::Obj::list(flat);

        // The floor; the real thing with the previous children removed untimed;
        // and a re-open that also drops the nodes of the last opening.
        Timing floor_fs_t, floor_insert_t, open_fresh_t, reopen_t;
        for (int round = 0; round < runs; ++round) {
            floor_fs_t.run([&] { plain_list_and_probe(folder.string()); });
            floor_insert_t.run([&] { tcl.call({"::bench_plain_insert", tree, floor_parent, nodes}); });
            clear(floor_parent);
            clear(home);
            open_fresh_t.run([&] { tool.on_tree_expand(); });
            reopen_t.run([&] { tool.on_tree_expand(); });
        }
        auto shown = tcl.call({tree, "children", home}).strings();
        auto floor_fs = floor_fs_t.stats(), floor_insert = floor_insert_t.stats();
        auto open_fresh = open_fresh_t.stats(), reopen = reopen_t.stats();

        const double floor_wall = floor_fs.wall_ms + floor_insert.wall_ms;
        const double floor_cpu = floor_fs.cpu_ms + floor_insert.cpu_ms;
        std::printf("%s (%zu nodes shown), %d runs, median wall (min-max), median cpu\n", title.c_str(), shown.size(),
                    runs);
        print_row("floor: plain listing + scans to the first sub-folder", floor_fs);
        print_row("floor: plain Tcl loop inserting the same nodes", floor_insert);
        std::printf("  %-52s %8.1f ms               cpu %8.1f ms\n", "floor total", floor_wall, floor_cpu);
        print_row("on_tree_expand (children removed beforehand)", open_fresh);
        print_row("on_tree_expand re-opening (drops the old nodes too)", reopen);
        std::printf("  ratio to floor: wall %.2fx, cpu %.2fx (re-open: wall %.2fx, cpu %.2fx); goal within 1.5x\n",
                    open_fresh.wall_ms / floor_wall, open_fresh.cpu_ms / floor_cpu, reopen.wall_ms / floor_wall,
                    reopen.cpu_ms / floor_cpu);
        return shown;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    const int files = argc > 3 ? std::atoi(argv[3]) : 100000;
    const fs::path base = fs::temp_directory_path() / ("filora-bench-tree-" + std::to_string(getpid()));
    const fs::path dir = base / "many-folders";
    fs::create_directories(dir);
    // Mixed case, some Chinese names, and three kinds of content, so the sort
    // and the probes do their real work.
    for (int i = 0; i < n; ++i) {
        int k = (i * 7919) % n;
        std::string name = (k % 10 == 0 ? "文件夹_" : (k % 2 ? "Folder_" : "folder_")) + std::to_string(k);
        fs::path sub = dir / name;
        fs::create_directory(sub);
        if (i % 3 == 0) fs::create_directory(sub / "inner");
        if (i % 3 == 1)
            for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt"}) touch(sub / f);
    }
    // A folder whose one sub-folder is a camera dump: many files, no folder.
    const fs::path parent = base / "one-big-folder";
    fs::create_directories(parent / "DCIM");
    for (int i = 0; i < files; ++i) touch(parent / "DCIM" / ("IMG_" + std::to_string(i) + ".JPG"));

    tk::Interp tcl;
    SilentPrompts prompts;
    app::FileRenameTool tool(tcl, prompts, bench::main_window_settings());
    tcl.pump_for(700);  // the start-up timer gives the tree its root
    const std::string& tree = tool.widgets().folder_tree;
    tcl.eval_literal(kPlainInsertLoop);
    Bench bench{tcl, tool, tree, tcl.call({tree, "children", ""}).strings().at(0), {}};
    bench.floor_parent = tcl.call({tree, "insert", "", "end", "-text", "floor"}).str();

    auto many = bench.open_beside_floor("Opening a folder with " + std::to_string(n) + " sub-folders",
                                        bench.home_node_at(dir), dir, runs);
    auto one = bench.open_beside_floor("Opening a folder whose one sub-folder holds " + std::to_string(files) +
                                           " files and no folder",
                                       bench.home_node_at(parent), parent, runs);
    // The big sub-folder is shown, and without an expand indicator.
    const bool right = many.size() == static_cast<std::size_t>(n) && one.size() == 1 &&
                       tcl.call({tree, "children", one[0]}).elements().empty();

    tcl.call({"destroy", "."});
    fs::remove_all(base);
    return right ? 0 : 1;
}
