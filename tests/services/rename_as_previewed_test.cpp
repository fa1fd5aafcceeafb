// Batches applied as previewed, on real folders: chains end where the preview
// showed them, swaps and rotations go through one temporary name, a failure
// at any step leaves each file under its old or its new name with its own
// content, and the journal undoes such a batch, a crash on the way included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_journal.hpp"
#include "support/failing_renames.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

// Every file of a folder: name -> content.
const auto contents = testsupport::folder_contents;

// Files named as their content, listed in the order given.
std::vector<std::string> make(TempDir& dir, const std::vector<std::string>& names) {
    // The paths keep the order of the names given, so out[i] pairs with the i-th new name a test
    // passes to apply_renames. Content equal to the first name is what later tells which file sits
    // under a path.
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(platform::path_to_text(dir.write(n, n)));
    return out;
}

// Sets only the mode and leaves the other settings at their defaults; apply_journalled adds its
// hooks to the copy it gets.
renaming::ApplyControl as_previewed() {
    renaming::ApplyControl control;
    control.as_previewed = true;
    return control;
}

// One row of the table below. A numbered file still counts as renamed, so the successes expected
// are the renames less failures and kept; numbered is checked on its own against differences.
struct Batch {
    const char* title;
    std::vector<std::string> bystanders;                       // there, not renamed; content = name
    std::vector<std::pair<std::string, std::string>> renames;  // listed file -> new name
    std::map<std::string, std::string> after;                  // the whole folder afterwards: name -> content
    std::size_t failures = 0;
    std::size_t numbered = 0;  // files that ended under another name than asked
    std::size_t kept = 0;      // files whose new name is their own: not counted as renamed
};

TEST(ApplyAsPreviewed, ChainsAndRingsEndAsPreviewed) {
    // In the row that ends on keep.txt, that name belongs to no file of the batch and never comes
    // free: 2.txt becomes keep_1.txt, and 1.txt then gets 2.txt as asked. In the ring with a
    // waiting file, a and b swap, so a is taken again when x asks for it and x ends as a_1. Either
    // way one file is numbered.
    const Batch batches[] = {
        {"a chain listed from its start", {}, {{"1.txt", "2.txt"}, {"2.txt", "3.txt"}, {"3.txt", "4.txt"}},
         {{"2.txt", "1.txt"}, {"3.txt", "2.txt"}, {"4.txt", "3.txt"}}},
        {"a swap", {}, {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}}, {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}}},
        {"a rotation of three", {}, {{"a", "b"}, {"b", "c"}, {"c", "a"}}, {{"a", "c"}, {"b", "a"}, {"c", "b"}}},
        {"a chain ending on a file outside the batch", {"keep.txt"}, {{"1.txt", "2.txt"}, {"2.txt", "keep.txt"}},
         {{"2.txt", "1.txt"}, {"keep.txt", "keep.txt"}, {"keep_1.txt", "2.txt"}}, 0, 1},
        {"two files wanting the name a third leaves", {}, {{"1", "3"}, {"2", "3"}, {"3", "4"}},
         {{"3", "1"}, {"3_1", "2"}, {"4", "3"}}, 0, 1},
        {"a name held by a file of the batch that stays", {}, {{"1", "2"}, {"2", "2"}}, {{"2", "2"}, {"2_1", "1"}}, 0, 1, 1},
        {"a name held by a file of the batch that fails", {}, {{"1", "2"}, {"2", std::string("x\0y", 3)}},
         {{"2", "2"}, {"2_1", "1"}}, 1, 1},
        {"a ring with a file waiting on it", {}, {{"x", "a"}, {"a", "b"}, {"b", "a"}},
         {{"a", "b"}, {"a_1", "x"}, {"b", "a"}}, 0, 1},
#ifndef _WIN32  // Windows counts the whole path against its 260 characters
        {"a swap of names as long as a name may be", {},
         {{std::string(255, 'a'), std::string(255, 'b')}, {std::string(255, 'b'), std::string(255, 'a')}},
         {{std::string(255, 'a'), std::string(255, 'b')}, {std::string(255, 'b'), std::string(255, 'a')}}},
#endif
    };
    for (const auto& b : batches) {
        SCOPED_TRACE(b.title);
        TempDir dir;
        for (const auto& n : b.bystanders) dir.write(n, n);
        std::vector<std::string> files, names;
        for (const auto& [from, to] : b.renames) {
            files.push_back(platform::path_to_text(dir.write(from, from)));
            names.push_back(to);
        }
        const auto result = renaming::apply_renames(files, names, as_previewed());
        EXPECT_EQ(contents(dir.path()), b.after) << "a file lost, overwritten or left on a temporary name";
        EXPECT_EQ(result.failed_files.size(), b.failures);
        // With 1 going to 2 and 2 keeping its name this gives 2 - 0 - 1 = 1: the file that went to
        // 2_1 counts, the one that stayed does not.
        EXPECT_EQ(result.success_count, b.renames.size() - b.failures - b.kept);
        EXPECT_EQ(result.differences.size(), b.numbered);
        // Failed and unchanged files count as done too, so this is the length of the list whatever
        // became of them.
        EXPECT_EQ(result.done, b.renames.size());
        // apply_renames rewrites files[] in place. After the swap files[0] is the path of b.txt,
        // whose content is still a.txt, the name it was listed under.
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(read_file(files[i]), b.renames[i].first) << "files[] does not follow the file";
    }
}

// A fault injected at each rename of a swap and of a rotation. Once a file
// has left for its temporary name, a failure puts every file of the ring back
// under its old name; before that, the file that could not leave holds its
// name as any failed file does.
TEST(ApplyAsPreviewed, AFailureAtAnyStepOfARingLeavesEveryFileWhole) {
    using Folder = std::map<std::string, std::string>;
    // A named variable rather than a literal in the table, since the rows hold the list by
    // reference and it has to outlive them.
    const std::vector<std::pair<std::string, std::string>> swap{{"a.txt", "b.txt"}, {"b.txt", "a.txt"}};
    const Folder swap_before{{"a.txt", "a.txt"}, {"b.txt", "b.txt"}};
    const std::vector<std::pair<std::string, std::string>> rotation{{"a", "b"}, {"b", "c"}, {"c", "a"}};
    const Folder rotation_before{{"a", "a"}, {"b", "b"}, {"c", "c"}};
    // A swap takes three renames: a.txt to the temporary name, b.txt to a.txt, then the temporary
    // name to b.txt. The rotation takes four: a leaves, c becomes a, b becomes c, and a's file
    // arrives as b. If the first one fails, a keeps its name and the file that wanted it is
    // numbered: a_1.txt in the swap, a_1 in the rotation.
    const struct {
        const char* title;
        const std::vector<std::pair<std::string, std::string>>& renames;
        std::size_t failing;  // the rename that fails, counted from 1
        Folder after;
        std::size_t failures;
    } cases[] = {
        {"swap: to the temporary name", swap, 1, {{"a.txt", "a.txt"}, {"a_1.txt", "b.txt"}}, 1},
        {"swap: the second onto the first's name", swap, 2, swap_before, 2},
        {"swap: from the temporary name", swap, 3, swap_before, 2},
        {"rotation: to the temporary name", rotation, 1, {{"a", "a"}, {"a_1", "c"}, {"c", "b"}}, 1},
        {"rotation: the last onto the first's name", rotation, 2, rotation_before, 3},
        {"rotation: the middle one", rotation, 3, rotation_before, 3},
        {"rotation: from the temporary name", rotation, 4, rotation_before, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        std::vector<std::string> files, names;
        for (const auto& [from, to] : c.renames) {
            files.push_back(platform::path_to_text(dir.write(from, from)));
            names.push_back(to);
        }
        std::size_t calls = 0;
        const auto renamer = testsupport::failing_renamer([&](const fs::path&, const fs::path&) {
            // Equality makes one call fail and lets later ones through, which the way back needs:
            // with failing = 3 in the rotation, c's file already sits on a and a's on the
            // temporary name, and both have to be moved again.
            return ++calls == c.failing ? std::make_error_code(std::errc::io_error) : std::error_code();
        });
        const auto result = renaming::apply_renames(files, names, as_previewed(), renamer);
        EXPECT_EQ(contents(dir.path()), c.after) << "a file lost, overwritten or left on a temporary name";
        EXPECT_EQ(result.failed_files.size(), c.failures);
        EXPECT_EQ(result.success_count, c.renames.size() - c.failures);
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(read_file(files[i]), c.renames[i].first) << "files[] does not follow the file";
    }
}

TEST(ApplyAsPreviewed, ATemporaryNameThatCannotBeTakenLeavesTheOthersNumbered) {
    TempDir dir;
    std::vector<std::string> files = make(dir, {"a.txt", "b.txt"});
    bool first = true;
    const auto renamer = testsupport::failing_renamer([&](const fs::path&, const fs::path&) {
        const bool fail = first;
        first = false;
        return fail ? std::make_error_code(std::errc::permission_denied) : std::error_code();
    });
    const auto result = renaming::apply_renames(files, {"b.txt", "a.txt"}, as_previewed(), renamer);
    // a.txt never left, so its name is taken when b.txt asks for it, and b.txt becomes a_1.txt.
    // That counts as a success, not as a second failure.
    EXPECT_EQ(contents(dir.path()), (std::map<std::string, std::string>{{"a.txt", "a.txt"}, {"a_1.txt", "b.txt"}}));
    EXPECT_EQ(result.failed_files.size(), 1u);
    EXPECT_EQ(result.success_count, 1u);
}

TEST(UndoRenames, ASwapAndAChainGoBack) {
    TempDir dir;
    std::vector<std::string> files = make(dir, {"a", "b", "1", "2"});
    const std::vector<std::string> old_names{"a", "b", "1", "2"};
    const auto before = contents(dir.path());
    // Afterwards 1's file is 2 and 2's file is 3. Undo must move 2 back to 1 before 3 can become
    // 2, while a and b form a ring in which neither name is free.
    const auto applied = renaming::apply_renames(files, {"b", "a", "2", "3"}, as_previewed());
    ASSERT_EQ(applied.success_count, 4u);
    std::ostringstream console;
    const auto undo = renaming::undo_renames(files, old_names, console);
    EXPECT_EQ(undo.success_count, 4u);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(contents(dir.path()), before);
}

// Undoing a swap fails at each of its renames: the swap stays as applied,
// no file lost or left on a temporary name.
TEST(UndoRenames, ASwapThatCannotBeUndoneStaysWhole) {
    // Undoing a swap takes three renames as applying it does: onto the temporary name, the other
    // file, off the temporary name.
    for (std::size_t failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        TempDir dir;
        std::vector<std::string> files = make(dir, {"a", "b"});
        ASSERT_EQ(renaming::apply_renames(files, {"b", "a"}, as_previewed()).success_count, 2u);
        const auto applied = contents(dir.path());
        std::size_t calls = 0;
        const auto renamer = testsupport::failing_renamer([&](const fs::path&, const fs::path&) {
            return ++calls == failing ? std::make_error_code(std::errc::io_error) : std::error_code();
        });
        std::ostringstream console;
        const auto undo = renaming::undo_renames(files, {"a", "b"}, console, renamer);
        EXPECT_EQ(undo.success_count, 0u);
        // Both files are reported even when the very first rename fails. Undo hands out no
        // numbered name here, unlike the batch, where the second file would become a_1.
        EXPECT_EQ(undo.errors.size(), 2u);
        EXPECT_EQ(contents(dir.path()), applied);
        for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read_file(files[i]), i == 0 ? "a" : "b");
    }
}

// Applies the way the rename dialog does, every move recorded.
renaming::ApplyResult apply_journalled(renaming::RenameJournal& journal, std::vector<std::string>& files,
                                       const std::vector<std::string>& names,
                                       const renaming::Renamer& renamer = platform::rename_no_replace) {
    // begin takes the files under their old names, so it has to come before apply_renames, which
    // rewrites files[].
    auto writer = journal.begin(1781234567, files, names);
    // EXPECT and not ASSERT: gtest's fatal macros return without a value, which a function
    // returning a result cannot do.
    EXPECT_TRUE(writer->kept());
    renaming::ApplyControl control = as_previewed();
    // Two hooks announce a step and two confirm it. The announcement has to be written before the
    // rename, so that a program dying in between leaves a trace of what it was about to do; the
    // crash test below depends on that. The lambdas hold writer by reference, and it lives until
    // apply_renames has returned.
    control.renaming = [&](std::size_t i, const std::string& path) { writer->trying(i, path); };
    control.renamed = [&](std::size_t i) { writer->done(i); };
    control.moving = [&](std::size_t i, const std::string& from, const std::string& to) { writer->hop(i, from, to); };
    control.moved = [&](std::size_t i) { writer->hopped(i); };
    return renaming::apply_renames(files, names, control, renamer);
}

TEST(JournalAsPreviewed, SwapsRotationsAndChainsAreUndoneWithTheirContent) {
    const struct {
        const char* title;
        std::vector<std::string> files, names;
    } cases[] = {
        {"a swap", {"a.txt", "b.txt"}, {"b.txt", "a.txt"}},
        {"a rotation of three", {"a", "b", "c"}, {"b", "c", "a"}},
        {"a chain", {"1", "2", "3"}, {"2", "3", "4"}},
        {"a swap beside a chain", {"1", "2", "x", "y"}, {"2", "3", "y", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir tmp;
        TempDir dir;
        std::vector<std::string> files = make(dir, c.files);
        const auto before = contents(dir.path());
        renaming::RenameJournal journal(tmp.path() / "journal");
        const auto applied = apply_journalled(journal, files, c.names);
        ASSERT_EQ(applied.success_count, c.files.size());
        // One new RenameJournal object reads and another undoes, so nothing can come from the
        // memory of the one that wrote.
        const auto listing = renaming::RenameJournal(tmp.path() / "journal").read();
        ASSERT_EQ(listing.batches.size(), 1u);
        const auto undo = renaming::RenameJournal(tmp.path() / "journal").undo(listing.batches[0].id);
        // front() is evaluated only when the check fails, that is when the list is not empty.
        EXPECT_TRUE(undo.not_restored.empty()) << undo.not_restored.front();
        EXPECT_EQ(undo.restored, c.files.size());
        EXPECT_EQ(contents(dir.path()), before);
    }
}

#ifndef _WIN32
// The program dies while a file of a swap sits on its temporary name.
TEST(JournalAsPreviewed, ACrashWhileAFileIsOnItsTemporaryNameCanBeUndone) {
    // The swap's three renames are each met twice, just before and just after reaching the disk.
    // The journal holds the same entries both times, so reading and undoing have to look at the
    // folder to tell the two apart.
    const struct {
        const char* when;
        std::size_t dying_call;  // the rename during which the program dies
        bool rename_before_dying;
    } cases[] = {
        {"moving to the temporary name, before it happened", 1, false},
        {"moving to the temporary name, after it happened", 1, true},
        {"with the other file about to take its name", 2, false},
        {"with the other file renamed, before its mark", 2, true},
        {"leaving the temporary name, before it happened", 3, false},
        {"leaving the temporary name, after it happened", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        TempDir tmp;
        TempDir dir;
        std::vector<std::string> files = make(dir, {"a.txt", "b.txt"});
        const auto before = contents(dir.path());
        // Dying for real takes a process of its own; the parent then plays the program's next
        // start on the same two folders.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            renaming::RenameJournal journal(tmp.path() / "journal");
            std::size_t calls = 0;
            apply_journalled(journal, files, {"b.txt", "a.txt"}, [&](const platform::Path& from, const platform::Path& to) {
                if (++calls == c.dying_call) {
                    if (c.rename_before_dying) platform::rename_no_replace(from, to);
                    // _exit runs no destructors and flushes no stdio buffers, so only what the
                    // writer had already handed to the system is left.
                    _exit(0);
                }
                platform::rename_no_replace(from, to);
            });
            // Reached only if the swap took fewer renames than dying_call. The code 1 fails the
            // parent's check, and leaving here keeps the child from running the rest of the tests.
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        renaming::RenameJournal journal(tmp.path() / "journal");
        const auto listing = journal.read();
        // A batch that renamed nothing is not listed.
        const bool nothing_moved = c.dying_call == 1 && !c.rename_before_dying;
        ASSERT_EQ(listing.batches.size(), nothing_moved ? 0u : 1u);
        if (nothing_moved) {
            EXPECT_EQ(contents(dir.path()), before);
            continue;
        }
        // When the second rename happened without its mark, b.txt's file is on a.txt and a.txt's
        // is on the temporary name: the first has to go back before the second can return.
        const auto undo = journal.undo(listing.batches[0].id);
        EXPECT_TRUE(undo.not_restored.empty()) << undo.not_restored.front();
        EXPECT_EQ(contents(dir.path()), before) << "a file left on its temporary name or lost";
    }
}
#endif

}  // namespace
