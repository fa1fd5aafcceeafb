// Applying 10,000 and 100,000 renames in a real temporary folder, against
// a plain loop of the same existence test + no-replace rename, and 10,000
// against Debian's `rename` (Perl, package "rename") doing the same renames
// in one process (100,000 names do not fit its command line). Also 10,000
// files given one name, which must cost about as much as 10,000 distinct
// names (each file steps to the next free "_n"). And 100,000 renames with
// the durable journal the rename dialog keeps (the plan synced before the
// first rename, progress committed in groups), against the same plain loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_journal.hpp"

#ifndef RENAME_NOREPLACE
// The Linux value, for C library headers that do not define the flag. With it renameat2 fails on
// an existing target instead of replacing it.
#define RENAME_NOREPLACE (1 << 0)
#endif

// POSIX leaves this declaration to the program; posix_spawn below passes it on, so the child gets
// this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Pads to at least five digits: 7 with prefix "f" gives f00007.txt. The largest index used, 99999,
// still fits, so all names of a run have the same length.
std::string numbered(const char* prefix, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%05d.txt", prefix, i);
    return buf;
}

// A fresh folder of `count` empty files f00000.txt ...; removed on destruction.
struct Folder {
    fs::path path;
    int count;
    explicit Folder(int n) : count(n) {
        // mkdtemp overwrites the six X in place, so it needs a writable string that ends with
        // them.
        std::string tmpl = (platform::temp_dir() / "filora-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
        // Each stream is a temporary, closed at the end of its statement, so descriptors do not
        // pile up over 100,000 files.
        for (int i = 0; i < count; ++i) std::ofstream(path / numbered("f", i));
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Samples every 997th name: 11 checks for 10,000 files (0 to 9970), 101 for 100,000.
    void check_renamed() const {
        for (int i = 0; i < count; i += 997)
            if (!fs::exists(path / numbered("g", i))) throw std::runtime_error("rename did not happen");
    }
};

// Runs `body` on a new folder in each iteration and times the body alone; creating, checking and
// removing the folder stay outside the clock. Benchmarks that use it must be registered with
// UseManualTime, or the time set here is not the one reported.
template <class Body>
void timed(benchmark::State& state, Body body, bool distinct_names = true) {
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Renaming uses up the f names, so a folder cannot serve two iterations.
        Folder folder(files);
        auto t0 = std::chrono::steady_clock::now();
        body(folder);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // When every file wants g.txt, the first takes it and the rest step on from g_1.txt, so
        // the last of 10,000 ends as g_9999.txt.
        if (distinct_names)
            folder.check_renamed();
        else if (!fs::exists(folder.path / ("g_" + std::to_string(files - 1) + ".txt")))
            throw std::runtime_error("rename did not happen");
    }
    state.SetItemsProcessed(state.iterations() * files);
}

void BM_ApplyRenames(benchmark::State& state) {
    timed(state, [](const Folder& folder) {
        // Building the lists is inside the timed part, as the plain loop's path building is.
        std::vector<std::string> files, names;
        files.reserve(folder.count);
        names.reserve(folder.count);
        const std::string dir = platform::path_to_text(folder.path);
        for (int i = 0; i < folder.count; ++i) {
            files.push_back(platform::join_path_text(dir, numbered("f", i)));
            names.push_back(numbered("g", i));
        }
        auto result = renaming::apply_renames(files, names);
        if (result.success_count != folder.count) throw std::runtime_error("renames failed");
    });
}

// As the rename dialog applies: the plan and every rename recorded, the
// journal in the same file system as the files.
void BM_ApplyRenamesJournalled(benchmark::State& state) {
    timed(state, [](const Folder& folder) {
        std::vector<std::string> files, names;
        files.reserve(folder.count);
        names.reserve(folder.count);
        const std::string dir = platform::path_to_text(folder.path);
        for (int i = 0; i < folder.count; ++i) {
            files.push_back(platform::join_path_text(dir, numbered("f", i)));
            names.push_back(numbered("g", i));
        }
        // Inside the bench folder, so it goes away with it and every iteration starts without an
        // earlier journal.
        renaming::RenameJournal journal(folder.path / ".journal");
        auto writer = journal.begin(1, files, names, names);
        if (!writer->kept()) throw std::runtime_error("journal not written: " + writer->failure());
        // The callbacks hold `writer` by reference, so it has to outlive apply_renames.
        renaming::ApplyControl control;
        control.renaming = [&](std::size_t i, const std::string& path) { writer->trying(i, path); };
        control.renamed = [&](std::size_t i) { writer->done(i); };
        control.moving = [&](std::size_t i, const std::string& from, const std::string& to) {
            writer->hop(i, from, to);
        };
        control.moved = [&](std::size_t i) { writer->hopped(i); };
        auto result = renaming::apply_renames(files, names, control);
        // Called before the clock stops, so the last group's cost is counted; kept() is asked
        // again afterwards to catch a journal that failed along the way.
        writer->commit();
        if (result.success_count != folder.count || !writer->kept()) throw std::runtime_error("renames failed");
    });
}

void BM_ApplyManyToOne(benchmark::State& state) {
    timed(
        state,
        [](const Folder& folder) {
            std::vector<std::string> files;
            files.reserve(folder.count);
            const std::string dir = platform::path_to_text(folder.path);
            for (int i = 0; i < folder.count; ++i) files.push_back(platform::join_path_text(dir, numbered("f", i)));
            auto result = renaming::apply_renames(files, std::vector<std::string>(folder.count, "g.txt"));
            if (result.success_count != folder.count) throw std::runtime_error("renames failed");
        },
        false);
}

void BM_PlainLoop(benchmark::State& state) {
    timed(state, [](const Folder& folder) {
        const std::string dir = folder.path.string() + "/";
        for (int i = 0; i < folder.count; ++i) {
            std::string from = dir + numbered("f", i), to = dir + numbered("g", i);
            struct stat st;
            if (::stat(to.c_str(), &st) == 0) throw std::runtime_error("target taken");
            // Called by number, so no C library wrapper is needed. The flag still refuses a target
            // that appears after the stat above.
            if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
                throw std::runtime_error("rename failed");
        }
    });
}

void BM_DebianRename(benchmark::State& state) {
    // Tested before timed(), so no folder is made when the tool is missing.
    if (::access("/usr/bin/rename", X_OK) != 0) {
        state.SkipWithError("/usr/bin/rename missing (apt-get install rename)");
        return;
    }
    timed(state, [](const Folder& folder) {
        // The pattern is tied to the last slash and the end, so only the file name changes:
        // .../f00012.txt becomes .../g00012.txt. No shell is involved, so `$` reaches Perl as
        // written.
        std::vector<std::string> args{"rename", "s{/f(\\d+)\\.txt$}{/g$1.txt}"};
        for (int i = 0; i < folder.count; ++i) args.push_back((folder.path / numbered("f", i)).string());
        std::vector<char*> argv;
        // Pointers are taken only once `args` is complete; a later push_back could move the
        // strings and leave them dangling.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, "/usr/bin/rename", nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start rename");
        int status = 0;
        // Waiting is part of the timed body, so the figure includes starting Perl and its whole
        // run.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("rename failed");
    });
}

}  // namespace

// The fixed count of five also bounds the untimed work: five folders are built and removed per
// size.
BENCHMARK(BM_ApplyRenames)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ApplyRenamesJournalled)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ApplyManyToOne)->Arg(10'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoop)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DebianRename)->Arg(10'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
