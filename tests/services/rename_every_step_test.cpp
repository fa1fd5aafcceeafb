// A fault at every move of a ring and of a change of letter case only, and
// a crash at every move: each file ends under its old name or its new name
// with its own content, never on a temporary name unless the summary says
// where; every move is told before it is made; the tool's temporary names
// never show in the file list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/services/error_text.hpp"
#include "browse/services/folder_listing.hpp"
#include "core/temporary_names.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_journal.hpp"
#include "support/fat_disk.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using Folder = std::map<std::string, std::string>;

const auto contents = testsupport::folder_contents;

std::string name_of(const std::string& path) { return platform::file_name_text(platform::text_to_path(path)); }

// What a batch told and did, in order: "moving i path", "renaming i path",
// "call from to" (a move asked of the renamer), "failed", and the after-marks.
struct Log {
    std::vector<std::string> events;

    renaming::ApplyControl control(bool as_previewed) {
        renaming::ApplyControl c;
        c.as_previewed = as_previewed;
        c.moving = [this](std::size_t i, const std::string&, const std::string& p) { add("moving", i, p); };
        c.moved = [this](std::size_t i) { add("moved", i, ""); };
        c.renaming = [this](std::size_t i, const std::string& p) { add("renaming", i, p); };
        c.renamed = [this](std::size_t i) { add("renamed", i, ""); };
        return c;
    }
    renaming::MoveHooks hooks() {
        renaming::MoveHooks h;
        h.moving = [this](std::size_t i, const std::string&, const std::string& p) { add("moving", i, p); };
        h.moved = [this](std::size_t i) { add("moved", i, ""); };
        h.arrived = [this](std::size_t i) { add("arrived", i, ""); };
        return h;
    }
    // A renamer that fails with EIO at the calls numbered in `failing` (from 1).
    renaming::Renamer renamer(std::set<std::size_t> failing) {
        return [this, failing, calls = std::size_t{0}](const platform::Path& from, const platform::Path& to) mutable {
            events.push_back("call " + name_of(platform::path_to_text(from)) + " " + name_of(platform::path_to_text(to)));
            if (failing.count(++calls)) {
                events.push_back("failed");
                throw std::system_error(std::make_error_code(std::errc::io_error));
            }
            platform::rename_no_replace(from, to);
        };
    }
    void add(const char* what, std::size_t i, const std::string& path) {
        events.push_back(std::string(what) + " " + std::to_string(i) + (path.empty() ? "" : " " + name_of(path)));
    }

    // Every move was told, with its destination, right before it was asked
    // for; `told_arrivals` is false where final moves are told only afterwards
    // (undo's moves).
    void expect_each_move_told_first(bool told_arrivals, const std::vector<std::string>& final_names) const {
        for (std::size_t e = 0; e < events.size(); ++e) {
            if (events[e].rfind("call ", 0) != 0) continue;
            const std::string to = events[e].substr(events[e].rfind(' ') + 1);
            if (!told_arrivals && std::count(final_names.begin(), final_names.end(), to)) continue;
            ASSERT_GT(e, 0u);
            const std::string& before = events[e - 1];
            EXPECT_TRUE((before.rfind("moving ", 0) == 0 || before.rfind("renaming ", 0) == 0) &&
                        before.substr(before.rfind(' ') + 1) == to)
                << "move to " << to << " not told first; told: " << before;
        }
    }
};

// "{stem}_{n}{suffix}" of `of`.
bool is_numbered_form(const std::string& name, const std::string& of) {
    const auto dot = of.find_last_of('.');
    const std::size_t cut = dot == std::string::npos || dot == 0 ? of.size() : dot;
    const std::string stem = of.substr(0, cut), suffix = of.substr(cut);
    if (name.size() <= stem.size() + 1 + suffix.size() || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '_' || !name.ends_with(suffix))
        return false;
    const std::string digits = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Each file of the folder was listed (its content is its old name) and sits
// under its old name, its new name or a numbered form of it; or, only where
// `reported` says so, on a temporary name.
void expect_each_file_whole(const Folder& after, const std::map<std::string, std::string>& new_name_of,
                            const std::vector<std::string>& reported) {
    std::set<std::string> seen;
    for (const auto& [name, content] : after) {
        ASSERT_TRUE(new_name_of.count(content)) << name << " holds " << content;
        EXPECT_TRUE(seen.insert(content).second) << content << " twice";
        const std::string& wanted = new_name_of.at(content);
        if (name == content || name == wanted || is_numbered_form(name, wanted)) continue;
        EXPECT_TRUE(core::is_temporary_name(name)) << content << " under " << name;
        const bool told = std::any_of(reported.begin(), reported.end(), [&](const std::string& line) {
            return line.rfind(content + ": ", 0) == 0 && line.find("（文件现名为 " + name + "）") != std::string::npos;
        });
        EXPECT_TRUE(told) << content << " left on " << name << " without saying so";
    }
    EXPECT_EQ(seen.size(), new_name_of.size()) << "a file went missing";
}

// The sets of up to three of the first `calls` renamer calls.
std::vector<std::set<std::size_t>> fault_sets(std::size_t calls) {
    std::vector<std::set<std::size_t>> out;
    for (std::size_t a = 1; a <= calls; ++a) {
        out.push_back({a});
        for (std::size_t b = a + 1; b <= calls; ++b) {
            out.push_back({a, b});
            for (std::size_t c = b + 1; c <= calls; ++c) out.push_back({a, b, c});
        }
    }
    return out;
}

std::string describe(const std::set<std::size_t>& failing) {
    std::string out = "failing calls:";
    for (std::size_t k : failing) out += " " + std::to_string(k);
    return out;
}

struct Ring {
    const char* title;
    std::vector<std::pair<std::string, std::string>> renames;  // old -> new
};
const Ring kRings[] = {
    {"a swap", {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}}},
    {"a rotation of three", {{"a", "b"}, {"b", "c"}, {"c", "a"}}},
    {"a rotation of four", {{"p", "q"}, {"q", "r"}, {"r", "s"}, {"s", "p"}}},
};

TEST(EveryStep, AFaultAnywhereInARingOfABatchLeavesEveryFileWhole) {
    for (const auto& ring : kRings) {
        SCOPED_TRACE(ring.title);
        std::map<std::string, std::string> new_name_of;
        for (const auto& [from, to] : ring.renames) new_name_of[from] = to;
        for (const auto& failing : fault_sets(2 * ring.renames.size() + 3)) {
            SCOPED_TRACE(describe(failing));
            TempDir dir;
            std::vector<std::string> files, names;
            for (const auto& [from, to] : ring.renames) {
                files.push_back(platform::path_to_text(dir.write(from, from)));
                names.push_back(to);
            }
            Log log;
            const auto result = renaming::apply_renames(files, names, log.control(true), log.renamer(failing));
            const Folder after = contents(dir.path());
            expect_each_file_whole(after, new_name_of, result.failed_files);
            EXPECT_EQ(result.success_count + result.failed_files.size(), ring.renames.size());
            for (std::size_t i = 0; i < files.size(); ++i) {
                EXPECT_EQ(read_file(files[i]), ring.renames[i].first) << "files[] does not follow the file";
                const bool failed = std::any_of(result.failed_files.begin(), result.failed_files.end(),
                                                [&](const std::string& l) { return l.rfind(ring.renames[i].first + ": ", 0) == 0; });
                const std::string now = name_of(files[i]);
                if (!failed) EXPECT_TRUE(now == names[i] || is_numbered_form(now, names[i])) << now;
                else if (!core::is_temporary_name(now)) EXPECT_EQ(now, ring.renames[i].first);
            }
            log.expect_each_move_told_first(true, names);
            if (failing.size() == 1 && *failing.begin() > 1 && *failing.begin() <= ring.renames.size() + 1) {
                // One fault once the ring is open: put back whole.
                Folder before;
                for (const auto& [from, to] : ring.renames) before[from] = from;
                EXPECT_EQ(after, before);
            }
        }
    }
}

TEST(EveryStep, AFaultAnywhereInARingOfAnUndoLeavesEveryFileWhole) {
    for (const auto& ring : kRings) {
        SCOPED_TRACE(ring.title);
        std::map<std::string, std::string> new_name_of;
        for (const auto& [from, to] : ring.renames) new_name_of[from] = to;
        for (const auto& failing : fault_sets(2 * ring.renames.size() + 3)) {
            SCOPED_TRACE(describe(failing));
            TempDir dir;
            std::vector<std::string> from, to, names;
            for (const auto& [old_name, new_name] : ring.renames) {
                from.push_back(platform::path_to_text(dir.write(old_name, old_name)));
                to.push_back(platform::path_to_text(dir.path() / new_name));
                names.push_back(new_name);
            }
            Log log;
            const auto errors = renaming::move_all(from, to, log.renamer(failing), log.hooks());
            const Folder after = contents(dir.path());
            std::vector<std::string> reported;
            for (std::size_t k = 0; k < errors.size(); ++k) {
                const std::string old_name = ring.renames[k].first;
                if (!errors[k].empty()) reported.push_back(old_name + ": " + errors[k]);
                const bool placed = after.count(names[k]) && after.at(names[k]) == old_name;
                EXPECT_EQ(errors[k].empty(), placed) << old_name;
            }
            expect_each_file_whole(after, new_name_of, reported);
            for (const auto& [name, content] : after)
                if (name != content && name != new_name_of[content] && !core::is_temporary_name(name))
                    ADD_FAILURE() << "undo moved " << content << " to " << name;
            log.expect_each_move_told_first(false, names);
        }
    }
}

// The file list leaves the tool's own temporary names out, and only those
// (upper-case hex is another name, told apart where names ignore case too).
TEST(EveryStep, TheFileListLeavesOutTemporaryNamesOnly) {
    TempDir dir;
    const std::vector<std::string> hidden = {core::temporary_name(0x0123456789abcdefull), ".filora-tmp-ffffffffffffffff",
                                             core::two_step_name(4242, 7), ".filora-rename-1-1.tmp"};
    const std::vector<std::string> shown = {"a.txt", ".filora-tmp-0123456789abcde", ".filora-tmp-0123456789abcdefa",
                                            ".filora-tmp-0123456789abcdeg", ".filora-tmp-FEDCBA9876543210",
                                            ".filora-rename-x-1.tmp", ".filora-rename-1-1.txt", ".filora-rename--1.tmp",
                                            "x.filora-tmp-0123456789abcdef"};
    for (const auto& n : hidden) dir.write(n, n);
    for (const auto& n : shown) dir.write(n, n);
    const auto listing = browse::read_folder(platform::path_to_text(dir.path()));
    EXPECT_EQ(std::set<std::string>(listing.names.begin(), listing.names.end()),
              std::set<std::string>(shown.begin(), shown.end()));
    EXPECT_EQ(listing.order.size(), shown.size());
}

// A change of letter case only on a FAT disk, a fault at each of its moves.
TEST(EveryStep, ALetterCaseChangeOnAFatDiskIsTwoToldMovesThatFailSoundly) {
    testsupport::FatDisk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << "no FAT disk: " << disk.unavailable();
    RecordProperty("mounted_with", disk.how());
    const std::string io = platform::error_text(std::make_error_code(std::errc::io_error));
    const struct {
        const char* title;
        std::set<std::size_t> failing;
        std::string after;            // the one name in the folder, "" for a temporary one
        std::string failure;          // "" for none; "{temp}" stands for the temporary name
        std::vector<std::string> told;  // the hooks and calls, "{temp}" for the temporary name
    } cases[] = {
        {"no fault", {}, "A.txt", "",
         {"moving 0 {temp}", "call a.txt {temp}", "moved 0", "renaming 0 A.txt", "call {temp} A.txt", "renamed 0"}},
        {"the first move", {1}, "a.txt", "a.txt: " + io, {"moving 0 {temp}", "call a.txt {temp}", "failed"}},
        {"the second move: back under the old name", {2}, "a.txt", "a.txt: " + io,
         {"moving 0 {temp}", "call a.txt {temp}", "moved 0", "renaming 0 A.txt", "call {temp} A.txt", "failed",
          "moving 0 a.txt", "call {temp} a.txt", "moved 0"}},
        {"the second move and the way back: the summary names where it is", {2, 3}, "",
         "a.txt: " + io + "（文件现名为 {temp}）",
         {"moving 0 {temp}", "call a.txt {temp}", "moved 0", "renaming 0 A.txt", "call {temp} A.txt", "failed",
          "moving 0 a.txt", "call {temp} a.txt", "failed"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const fs::path dir = disk.root() / ("case" + std::to_string(n++));
        fs::create_directory(dir);
        std::ofstream(dir / "a.txt") << "a";
        std::vector<std::string> files{platform::path_to_text(dir / "a.txt")};
        Log log;
        const auto result = renaming::apply_renames(files, {"A.txt"}, log.control(false), log.renamer(c.failing));
        const Folder after = contents(dir);
        ASSERT_EQ(after.size(), 1u);
        const std::string now = after.begin()->first;
        EXPECT_EQ(after.begin()->second, "a");
        const std::string temp = core::is_temporary_name(now) ? now : "?";
        EXPECT_EQ(now, c.after.empty() ? temp : c.after);
        EXPECT_EQ(name_of(files[0]), now) << "files[] does not follow the file";
        const auto with_temp = [&](std::string text) {
            for (auto at = text.find("{temp}"); at != std::string::npos; at = text.find("{temp}"))
                text.replace(at, 6, log.events.size() > 1 ? log.events[1].substr(log.events[1].rfind(' ') + 1) : "?");
            return text;
        };
        EXPECT_EQ(result.failed_files,
                  c.failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{with_temp(c.failure)});
        std::vector<std::string> told;
        for (const auto& t : c.told) told.push_back(with_temp(t));
        EXPECT_EQ(log.events, told);
        EXPECT_TRUE(core::is_temporary_name(with_temp("{temp}")));
        // A file caught on its temporary name is not in the list.
        EXPECT_EQ(browse::read_folder(platform::path_to_text(dir)).names.size(), c.after.empty() ? 0u : 1u);
    }

    // Undo's letter-case change goes the same way, told as a hop.
    const fs::path dir = disk.root() / "undo";
    fs::create_directory(dir);
    std::ofstream(dir / "B.txt") << "b";
    Log log;
    const auto errors = renaming::move_all({platform::path_to_text(dir / "B.txt")}, {platform::path_to_text(dir / "b.txt")},
                                           log.renamer({}), log.hooks());
    EXPECT_EQ(errors, std::vector<std::string>{""});
    EXPECT_EQ(contents(dir), (Folder{{"b.txt", "b"}}));
    ASSERT_EQ(log.events.size(), 5u);
    EXPECT_TRUE(log.events[0].rfind("moving 0 .filora-tmp-", 0) == 0) << log.events[0];
    EXPECT_EQ(log.events[2], "moved 0");
    EXPECT_EQ(log.events[4], "arrived 0");
}

#ifndef _WIN32
// Applies as the rename dialog does, every move recorded; the renamer calls
// numbered in `failing` fail, and the program dies during the call numbered
// `dying` (before or after it did it). Exits 2 when the batch ended first.
void apply_and_die(const fs::path& journal_folder, std::vector<std::string> files, const std::vector<std::string>& names,
                   bool as_previewed, std::size_t dying, bool rename_before_dying,
                   const std::set<std::size_t>& failing = {}) {
    renaming::RenameJournal journal(journal_folder);
    auto writer = journal.begin(1781234567, files, names);
    renaming::ApplyControl control;
    control.as_previewed = as_previewed;
    control.renaming = [&](std::size_t i, const std::string& path) { writer->trying(i, path); };
    control.renamed = [&](std::size_t i) { writer->done(i); };
    control.moving = [&](std::size_t i, const std::string& from, const std::string& to) { writer->hop(i, from, to); };
    control.moved = [&](std::size_t i) { writer->hopped(i); };
    std::size_t calls = 0;
    renaming::apply_renames(files, names, control, [&](const platform::Path& from, const platform::Path& to) {
        if (++calls == dying) {
            if (rename_before_dying) platform::rename_no_replace(from, to);
            _exit(0);
        }
        if (failing.count(calls)) throw std::system_error(std::make_error_code(std::errc::io_error));
        platform::rename_no_replace(from, to);
    });
    _exit(2);  // it never came to that move
}

// A crash at every move, then undo in a fresh program: every name and
// content back.
// With `failing`, those renamer calls fail first, so the crash may come while
// the batch puts files back; `moves` = 0 goes on until the batch ends first.
void crash_at_every_step(const fs::path& root, const std::vector<std::string>& old_names,
                         const std::vector<std::string>& new_names, bool as_previewed, std::size_t moves,
                         const std::set<std::size_t>& failing = {}) {
    int n = 0;
    bool ended = false;
    for (std::size_t dying = 1; !ended && (moves == 0 || dying <= moves); ++dying) {
        for (bool after : {false, true}) {
            SCOPED_TRACE("dying at move " + std::to_string(dying) + (after ? ", after it" : ", before it"));
            TempDir journal_dir;
            const fs::path dir = root / ("crash" + std::to_string(n++));
            fs::create_directory(dir);
            std::vector<std::string> files;
            for (const auto& name : old_names) {
                std::ofstream(dir / name) << name;
                files.push_back(platform::path_to_text(dir / name));
            }
            const Folder before = contents(dir);
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0)
                apply_and_die(journal_dir.path() / "journal", files, new_names, as_previewed, dying, after, failing);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "the batch died of itself";
            if (moves == 0 && WEXITSTATUS(status) == 2) {
                ended = true;
                break;
            }
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the batch made fewer moves than that";

            renaming::RenameJournal journal(journal_dir.path() / "journal");
            const auto listing = journal.read();
            // A batch that moved nothing has nothing to undo and is not listed.
            ASSERT_LE(listing.batches.size(), 1u);
            if (!listing.batches.empty()) {
                const auto undo = journal.undo(listing.batches[0].id);
                EXPECT_TRUE(undo.not_restored.empty()) << undo.not_restored.front();
            }
            EXPECT_EQ(contents(dir), before) << "a file left on its temporary name, lost or misnamed";
        }
    }
}

TEST(EveryStep, ACrashAtAnyMoveOfARotationIsUndone) {
    TempDir dir;
    crash_at_every_step(dir.path(), {"a", "b", "c"}, {"b", "c", "a"}, true, 4);
}

TEST(EveryStep, ACrashWhileABrokenRingIsPutBackIsUndone) {
    TempDir dir;
    // Each move of the rotation failing in turn, then a crash at every later move.
    for (std::size_t failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE("move " + std::to_string(failing) + " fails");
        const fs::path root = dir.path() / std::to_string(failing);
        fs::create_directory(root);
        crash_at_every_step(root, {"a", "b", "c"}, {"b", "c", "a"}, true, 0, {failing});
    }
}

TEST(EveryStep, ACrashAtAnyMoveOfALetterCaseChangeOnAFatDiskIsUndone) {
    testsupport::FatDisk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << "no FAT disk: " << disk.unavailable();
    RecordProperty("mounted_with", disk.how());
    crash_at_every_step(disk.root(), {"a.txt", "IMG.JPG"}, {"A.txt", "img.jpg"}, false, 4);
}
#endif

}  // namespace
