// Undoing recorded batches when things went wrong: an undo that could not
// bring every file back can be tried again for the rest; files whose rename
// failed are not counted; a journal cut after its plan (a power cut) still
// leads every file home; a crash at any step of a ring or chain too; and the
// journal folder's hostile files are set aside, never obeyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/journal_format.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_journal.hpp"
#include "support/failing_renames.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using renaming::RenameJournal;
using testsupport::read_file;
using testsupport::TempDir;

std::string text(const fs::path& p) { return platform::path_to_text(p); }

const auto contents = testsupport::folder_contents;

// Applies as the rename dialog does: the plan with the predicted names, every
// rename and hop recorded.
renaming::ApplyResult apply_journalled(RenameJournal& journal, std::vector<std::string>& files,
                                       const std::vector<std::string>& names, bool as_previewed = false,
                                       const renaming::Renamer& renamer = platform::rename_no_replace,
                                       const std::vector<std::string>& predicted = {}) {
    auto writer = journal.begin(1781234567, files, names, predicted);
    EXPECT_TRUE(writer->kept()) << writer->failure();
    renaming::ApplyControl control;
    control.as_previewed = as_previewed;
    control.renaming = [&](std::size_t i, const std::string& path) { writer->trying(i, path); };
    control.renamed = [&](std::size_t i) { writer->done(i); };
    control.moving = [&](std::size_t i, const std::string& from, const std::string& to) { writer->hop(i, from, to); };
    control.moved = [&](std::size_t i) { writer->hopped(i); };
    return renaming::apply_renames(files, names, control, renamer);
}

struct JournalUndoTest : ::testing::Test {
    TempDir tmp;
    fs::path files_dir = tmp.mkdir("files");
    fs::path journal_dir = tmp.path() / "journal";
    std::vector<std::string> make(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const auto& n : names) out.push_back(text(tmp.write(fs::path("files") / n, n)));
        return out;
    }
    renaming::StoredBatch only_batch() {
        auto listing = RenameJournal(journal_dir).read();
        EXPECT_TRUE(listing.set_aside.empty());
        EXPECT_EQ(listing.batches.size(), 1u);
        return listing.batches.empty() ? renaming::StoredBatch{} : listing.batches[0];
    }
};

TEST_F(JournalUndoTest, APartialUndoMarksWhatCameBackAndAnUndoAgainRetriesTheRest) {
    std::vector<std::string> files = make({"a.txt", "b.txt", "c.txt"});
    RenameJournal journal(journal_dir);
    ASSERT_EQ(apply_journalled(journal, files, {"a2.txt", "b2.txt", "c2.txt"}).success_count, 3u);
    const std::string id = only_batch().id;

    // b2.txt is locked, and c.txt taken by another program meanwhile.
    tmp.write("files/c.txt", "newcomer");
    const auto locked = testsupport::failing_renamer([](const fs::path& from, const fs::path&) {
        return from.filename() == "b2.txt" ? std::make_error_code(std::errc::io_error) : std::error_code();
    });
    auto first = journal.undo(id, locked);
    EXPECT_EQ(first.restored, 1u);
    ASSERT_EQ(first.not_restored.size(), 2u);
    EXPECT_EQ(first.not_restored[0], "c2.txt: 原名称 c.txt 已被占用");
    EXPECT_EQ(first.not_restored[1], "b2.txt: " + platform::error_text(std::make_error_code(std::errc::io_error)));
    auto tally = only_batch().tally;
    EXPECT_EQ(tally.renamed, 3u);
    EXPECT_EQ(tally.back, 1u);
    EXPECT_EQ(journal.undoable(only_batch().batch), 2u);

    // Again, with the lock gone and the name free: exactly the two left.
    fs::remove(files_dir / "c.txt");
    auto second = RenameJournal(journal_dir).undo(id);
    EXPECT_EQ(second.restored, 2u);
    EXPECT_TRUE(second.not_restored.empty());
    EXPECT_EQ(contents(files_dir), (std::map<std::string, std::string>{
                                       {"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"c.txt", "c.txt"}}));
    EXPECT_EQ(only_batch().tally.back, 3u);
    EXPECT_TRUE(RenameJournal(journal_dir).undo(id).already_undone);
}

TEST_F(JournalUndoTest, OnlyFilesThatWereRenamedAreCountedAndABatchOfNoneIsNotListed) {
    std::vector<std::string> files = make({"same.txt", "refused.txt", "moved.txt"});
    RenameJournal journal(journal_dir);
    const auto refusing = testsupport::failing_renamer([](const fs::path& from, const fs::path&) {
        return from.filename() == "refused.txt" ? std::make_error_code(std::errc::permission_denied)
                                                : std::error_code();
    });
    const auto applied = apply_journalled(journal, files, {"same.txt", "x.txt", "y.txt"}, false, refusing);
    EXPECT_EQ(applied.failed_files.size(), 1u);
    const auto batch = only_batch();
    EXPECT_EQ(batch.tally.renamed, 1u);
    const auto undo = journal.undo(batch.id);
    EXPECT_EQ(undo.restored, 1u);
    EXPECT_TRUE(undo.not_restored.empty()) << undo.not_restored.front();

    // Nothing renamed at all: not in the history.
    std::vector<std::string> more = make({"p.txt"});
    const auto failing = testsupport::failing_renamer(
        [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::io_error); });
    apply_journalled(journal, more, {"q.txt"}, false, failing);
    EXPECT_EQ(RenameJournal(journal_dir).read().batches.size(), 1u);
}

// A power cut after the plan was synced: the renames reached the disk, the
// progress lines did not. The plan and the disk alone bring every file back,
// a chain from its end and the numbered name the preview predicted.
TEST_F(JournalUndoTest, AJournalCutAfterItsPlanIsUndoneFromThePlanAndTheDisk) {
    std::vector<std::string> files = make({"1", "2", "a.txt", "p.txt", "stays.txt"});
    tmp.write("files/q.txt", "someone else's");
    std::vector<std::string> names = {"2", "3", "b.txt", "q.txt", "stays.txt"};
    std::vector<std::string> predicted = {"2", "3", "b.txt", "q_1.txt", "stays.txt"};
    RenameJournal journal(journal_dir);
    apply_journalled(journal, files, names, true, platform::rename_no_replace, predicted);
    EXPECT_EQ(contents(files_dir), (std::map<std::string, std::string>{{"2", "1"},
                                                                      {"3", "2"},
                                                                      {"b.txt", "a.txt"},
                                                                      {"q.txt", "someone else's"},
                                                                      {"q_1.txt", "p.txt"},
                                                                      {"stays.txt", "stays.txt"}}));
    // Cut right after the plan.
    const fs::path file = journal_dir / only_batch().id;
    std::string record = read_file(file);
    record.resize(record.find("try "));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << record;
    const auto batch = only_batch();
    EXPECT_EQ(batch.tally.renamed, 4u);

    const auto undo = RenameJournal(journal_dir).undo(batch.id);
    EXPECT_EQ(undo.restored, 4u);
    EXPECT_TRUE(undo.not_restored.empty()) << undo.not_restored.front();
    EXPECT_EQ(contents(files_dir), (std::map<std::string, std::string>{{"1", "1"},
                                                                      {"2", "2"},
                                                                      {"a.txt", "a.txt"},
                                                                      {"p.txt", "p.txt"},
                                                                      {"q.txt", "someone else's"},
                                                                      {"stays.txt", "stays.txt"}}));
}

TEST_F(JournalUndoTest, APlanOnlyJournalOfABatchThatNeverBeganMovesNothing) {
    std::vector<std::string> files = make({"a", "b", "c"});
    // A swap and a file whose planned name someone else holds: all as they were.
    tmp.write("files/z", "someone else's");
    RenameJournal journal(journal_dir);
    journal.begin(1, files, {"b", "a", "z"});
    EXPECT_TRUE(RenameJournal(journal_dir).read().batches.empty());
    EXPECT_EQ(read_file(files_dir / "a"), "a");
    EXPECT_EQ(read_file(files_dir / "z"), "someone else's");
}

#ifndef _WIN32
// The batch file is the tool's own, but anything may stand in its place.
TEST_F(JournalUndoTest, HostileBatchFilesAreSetAsideAndTheOthersListed) {
    std::vector<std::string> files = make({"a.txt"});
    RenameJournal journal(journal_dir);
    apply_journalled(journal, files, {"b.txt"});
    const std::string good = only_batch().id;  // 00000001.batch
    const auto line = [](const std::string& body) {
        char sum[16];
        std::snprintf(sum, sizeof sum, " %08x\n", renaming::journal::crc32(body));
        return body + sum;
    };
    const std::string folder = renaming::journal::escape_field(text(files_dir));
    // 300,000,000 files claimed.
    std::ofstream(journal_dir / "00000005.batch", std::ios::binary)
        << line("filora-journal 2") + line("time 1") + line("folder " + folder) + line("count 300000000") +
               line("file " + folder + "/x " + folder + "/y " + folder + "/y");
    // A well-formed batch that would move a file out of its folder and back in.
    tmp.write("files/secret", "not the batch's");
    std::ofstream(journal_dir / "00000006.batch", std::ios::binary)
        << line("filora-journal 2") + line("time 1") + line("folder " + folder) + line("count 1") +
               line("file " + folder + "/../secret " + folder + "/s " + folder + "/s") +
               line("try 0 " + folder + "/s") + line("done 0");
    fs::create_symlink(journal_dir / good, journal_dir / "00000007.batch");
    {
        std::ofstream huge(journal_dir / "00000008.batch");
    }
    fs::resize_file(journal_dir / "00000008.batch", RenameJournal::kMaxFileBytes + 1);  // sparse
    ASSERT_EQ(mkfifo((journal_dir / "00000009.batch").c_str(), 0600), 0);

    auto listing = RenameJournal(journal_dir).read();  // a FIFO would hang it in open()
    std::sort(listing.set_aside.begin(), listing.set_aside.end());
    EXPECT_EQ(listing.set_aside, (std::vector<std::string>{"00000005.batch", "00000006.batch", "00000007.batch",
                                                           "00000008.batch", "00000009.batch"}));
    ASSERT_EQ(listing.batches.size(), 1u);
    EXPECT_EQ(listing.batches[0].id, good);
    for (const char* n : {"00000005", "00000006", "00000008"})
        EXPECT_TRUE(fs::is_regular_file(journal_dir / (std::string(n) + ".batch.damaged"))) << n;
    EXPECT_TRUE(fs::is_symlink(journal_dir / "00000007.batch.damaged"));
    EXPECT_TRUE(fs::is_fifo(journal_dir / "00000009.batch.damaged"));
    EXPECT_EQ(read_file(files_dir / "secret"), "not the batch's");
    EXPECT_EQ(RenameJournal(journal_dir).undo(good).restored, 1u);
}

TEST_F(JournalUndoTest, UndoNeverMovesWhatIsNoRegularFile) {
    std::vector<std::string> files = make({"a.txt", "b.txt"});
    RenameJournal journal(journal_dir);
    apply_journalled(journal, files, {"x", "y"});
    // Another program puts a folder and a link where the renamed files were.
    fs::remove(files_dir / "x");
    fs::create_directory(files_dir / "x");
    fs::remove(files_dir / "y");
    fs::create_symlink("/etc/hostname", files_dir / "y");
    const auto undo = RenameJournal(journal_dir).undo(only_batch().id);
    EXPECT_EQ(undo.restored, 0u);
    EXPECT_EQ(undo.not_restored, (std::vector<std::string>{"y: 不是普通文件", "x: 不是普通文件"}));
    EXPECT_TRUE(fs::is_directory(files_dir / "x"));
    EXPECT_TRUE(fs::is_symlink(files_dir / "y"));
}

// The program is killed (SIGKILL) at every step of a batch, before and
// after each rename: undo in a later process brings every name and content
// back, and a file on a temporary name is never left behind.
TEST_F(JournalUndoTest, AKillAtAnyStepOfARingOrChainIsUndoneWhole) {
    const struct {
        const char* what;
        std::vector<std::string> files, names;
    } batches[] = {
        {"a swap", {"a.txt", "b.txt"}, {"b.txt", "a.txt"}},
        {"a rotation beside a chain", {"a", "b", "c", "1", "2"}, {"b", "c", "a", "2", "3"}},
    };
    for (const auto& b : batches) {
        for (int step = 1;; ++step) {
            bool reached = false;
            for (bool after : {false, true}) {
                SCOPED_TRACE(std::string(b.what) + ", rename " + std::to_string(step) + (after ? ", after" : ", before"));
                fs::remove_all(journal_dir);
                for (const auto& e : fs::directory_iterator(files_dir)) fs::remove(e.path());
                std::vector<std::string> files = make(b.files);
                const auto before = contents(files_dir);
                int pipe_fds[2];
                ASSERT_EQ(pipe(pipe_fds), 0);
                const pid_t child = fork();
                ASSERT_NE(child, -1);
                if (child == 0) {
                    close(pipe_fds[0]);
                    RenameJournal journal(journal_dir);
                    int calls = 0;
                    apply_journalled(journal, files, b.names, true,
                                     [&](const platform::Path& from, const platform::Path& to) {
                                         if (++calls == step) {
                                             if (after) platform::rename_no_replace(from, to);
                                             const char c = 'k';
                                             (void)!write(pipe_fds[1], &c, 1);
                                             for (;;) pause();
                                         }
                                         platform::rename_no_replace(from, to);
                                     },
                                     b.names);
                    _exit(0);  // the batch ended before that step
                }
                close(pipe_fds[1]);
                char c = 0;
                const bool stopped = read(pipe_fds[0], &c, 1) == 1;
                close(pipe_fds[0]);
                if (stopped) kill(child, SIGKILL);
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                if (!stopped) break;
                reached = true;

                RenameJournal journal(journal_dir);
                const auto listing = journal.read();
                EXPECT_TRUE(listing.set_aside.empty());
                for (const auto& batch : listing.batches) {
                    const auto undo = journal.undo(batch.id);
                    EXPECT_TRUE(undo.not_restored.empty()) << undo.not_restored.front();
                    EXPECT_EQ(undo.restored, batch.tally.renamed);
                }
                EXPECT_EQ(contents(files_dir), before);
            }
            if (!reached) break;
        }
    }
}
#endif

}  // namespace
