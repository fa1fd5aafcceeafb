// The rename journal against real folders: a batch applied with it can be
// undone by a journal opened later on the same folder, after a crash in the
// middle of the batch too, and never at the cost of a file that took a name
// meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_journal.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using renaming::JournalWriter;
using renaming::RenameJournal;
using testsupport::read_file;
using testsupport::TempDir;

std::string text(const fs::path& p) { return platform::path_to_text(p); }

// Applies a batch the way the rename dialog does: recorded before the first
// rename, each rename marked as it happens.
renaming::ApplyResult apply_journalled(RenameJournal& journal, std::vector<std::string>& files,
                                       const std::vector<std::string>& names,
                                       const renaming::Renamer& renamer = platform::rename_no_replace) {
    // files still holds the old paths here. apply_renames later overwrites its entries with the
    // new ones, so a record begun after it would have no way home.
    auto writer = journal.begin(1781234567, files, names);
    // EXPECT instead of ASSERT because ASSERT needs a void function. A journal that is not kept
    // fails the test, yet the batch still runs.
    EXPECT_TRUE(writer->kept());
    renaming::ApplyControl control;
    // trying gets the path about to be attempted, which may be a numbered form of the asked one;
    // done gets only the index afterwards. A crash between the two leaves an entry with a tried
    // path and no done mark, the state the crash test below produces.
    control.renaming = [&](std::size_t i, const std::string& path) { writer->trying(i, path); };
    control.renamed = [&](std::size_t i) { writer->done(i); };
    return renaming::apply_renames(files, names, control, renamer);
}

// Sorted because directory_iterator gives no fixed order, while the tests compare with literal
// lists.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(platform::path_to_text(e.path().filename()));
    std::sort(out.begin(), out.end());
    return out;
}

// The members are initialised in declaration order, so tmp must stay first: both folders are built
// from it. journal_dir is only a path at this point. No test creates it, so the journal has to
// make the missing folders itself.
struct JournalTest : ::testing::Test {
    TempDir tmp;
    fs::path files_dir = tmp.mkdir("files");
    fs::path journal_dir = tmp.path() / "state" / "filora";
    // Writes each file's own name as its content, so that after renames and undos the content
    // still tells which file it was. The returned paths keep the order of names, which the
    // journal's entries follow.
    std::vector<std::string> make(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const auto& n : names) {
            const fs::path p = files_dir / platform::text_to_path(n);
            std::ofstream(p, std::ios::binary) << n;
            out.push_back(text(p));
        }
        return out;
    }
};

TEST_F(JournalTest, AJournalOpenedLaterUndoesTheBatch) {
    std::vector<std::string> files = make({"a.txt", "b.txt", "c.txt"});
    {
        // The inner scope destroys this journal before the next one opens the folder, so what is
        // read later can only come from disk.
        RenameJournal journal(journal_dir);
        // b.txt wants a name that a.txt still holds: the "_1" form is what gets recorded.
        const auto result = apply_journalled(journal, files, {"b.txt", "x.txt", "c.txt"});
        EXPECT_EQ(result.success_count, 2u);  // c.txt keeps its name
    }
    EXPECT_EQ(names_in(files_dir), (std::vector<std::string>{"b_1.txt", "c.txt", "x.txt"}));

    RenameJournal reopened(journal_dir);
    const auto listing = reopened.read();
    ASSERT_EQ(listing.batches.size(), 1u);
    EXPECT_TRUE(listing.set_aside.empty());
    EXPECT_EQ(listing.batches[0].batch.folder, text(files_dir));
    const auto undo = reopened.undo(listing.batches[0].id);
    EXPECT_TRUE(undo.found);
    EXPECT_EQ(undo.restored, 2u);  // c.txt never moved
    EXPECT_TRUE(undo.not_restored.empty());
    EXPECT_EQ(names_in(files_dir), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(read_file(files_dir / "a.txt"), "a.txt");

    // Twice: said so, nothing touched.
    const auto again = RenameJournal(journal_dir).undo(listing.batches[0].id);
    // Both checks use a newly built journal, so the knowledge that the batch was undone must have
    // been saved in the folder and not just kept in memory by the object that undid it.
    EXPECT_TRUE(again.already_undone);
    EXPECT_EQ(again.restored, 0u);
    const auto tally = RenameJournal(journal_dir).read().batches.at(0).tally;
    // The tally counts real moves: c.txt is an entry of the batch but is in neither number.
    EXPECT_EQ(tally.renamed, 2u);
    EXPECT_EQ(tally.back, 2u);
}

// photo.jpg is the second file of the same batch and has not moved yet when a.txt asks for its
// name. The entry keeps both full paths, the asked one and the numbered one really used; undo
// needs the latter to find the file.
TEST_F(JournalTest, RecordsTheFinalNameWhereTheAskedOneWasTaken) {
    std::vector<std::string> files = make({"a.txt", "photo.jpg"});
    RenameJournal journal(journal_dir);
    apply_journalled(journal, files, {"photo.jpg", "p.jpg"});
    const auto batch = journal.read().batches.at(0).batch;
    EXPECT_EQ(batch.entries[0].asked_path, text(files_dir / "photo.jpg"));
    EXPECT_EQ(batch.entries[0].tried_path, text(files_dir / "photo_1.jpg"));
    EXPECT_TRUE(batch.entries[0].done);
}

TEST_F(JournalTest, ANameTakenMeanwhileIsNeverOverwritten) {
    std::vector<std::string> files = make({"a.txt", "b.txt"});
    RenameJournal journal(journal_dir);
    apply_journalled(journal, files, {"a2.txt", "b2.txt"});
    // Two separate obstacles: the old name a.txt is occupied again, and the renamed b2.txt is
    // gone. Undo must report both and still leave the newcomer's content alone.
    std::ofstream(files_dir / "a.txt") << "newcomer";
    fs::remove(files_dir / "b2.txt");

    const auto undo = journal.undo(journal.read().batches.at(0).id);
    EXPECT_EQ(undo.restored, 0u);
    ASSERT_EQ(undo.not_restored.size(), 2u);
    // Undo walks the batch backwards. Had 2.txt gone to 3.txt and then 1.txt to 2.txt, undoing the
    // first entry first would find 2.txt still taken; starting from the last frees it in time.
    EXPECT_EQ(undo.not_restored[0], "b2.txt: 文件已不存在");  // the last first
    EXPECT_EQ(undo.not_restored[1], "a2.txt: 原名称 a.txt 已被占用");
    EXPECT_EQ(read_file(files_dir / "a.txt"), "newcomer");
    EXPECT_EQ(read_file(files_dir / "a2.txt"), "a.txt");
}

TEST_F(JournalTest, KeepsTheLastFiftyBatches) {
    RenameJournal journal(journal_dir);
    // Batches 0 to 54 are written and the last 50 stay, so the oldest one left is 5 and the newest
    // 54.
    for (int i = 0; i < 55; ++i) {
        std::vector<std::string> files = make({"f" + std::to_string(i)});
        apply_journalled(journal, files, {"g" + std::to_string(i)});
    }
    const auto batches = journal.read().batches;
    ASSERT_EQ(batches.size(), RenameJournal::kKeptBatches);
    EXPECT_EQ(batches.front().batch.entries.at(0).old_path, text(files_dir / "f54"));  // newest first
    EXPECT_EQ(batches.back().batch.entries.at(0).old_path, text(files_dir / "f5"));
    // One file per kept batch: the older records are gone from the folder, not merely left out of
    // the listing.
    EXPECT_EQ(names_in(journal_dir).size(), RenameJournal::kKeptBatches);
}

TEST_F(JournalTest, ADamagedRecordIsToldOnceAndSetAside) {
    std::vector<std::string> files = make({"a.txt"});
    RenameJournal journal(journal_dir);
    apply_journalled(journal, files, {"b.txt"});
    const std::string good_id = journal.read().batches.at(0).id;
    // A record whose content cannot be read, numbered above the good one. Reading must still list
    // the good batch, and rename this one with its bytes unchanged, so that a second read has
    // nothing more to report.
    std::ofstream(journal_dir / "00000007.batch", std::ios::binary) << "filora-journal 1 deadbeef\nrubbish";

    RenameJournal reopened(journal_dir);
    auto listing = reopened.read();
    EXPECT_EQ(listing.set_aside, std::vector<std::string>{"00000007.batch"});
    ASSERT_EQ(listing.batches.size(), 1u);
    EXPECT_EQ(listing.batches[0].id, good_id);
    EXPECT_EQ(read_file(journal_dir / "00000007.batch.damaged"), "filora-journal 1 deadbeef\nrubbish");
    EXPECT_TRUE(reopened.read().set_aside.empty());
    // A new batch never takes the number of the one set aside.
    std::vector<std::string> more = make({"c.txt"});
    apply_journalled(reopened, more, {"d.txt"});
    // The next number follows the highest in the folder, with the .damaged name counted: 7 is set
    // aside, so the new batch gets 8 and is listed first as the newest.
    EXPECT_EQ(reopened.read().batches.at(0).id, "00000008.batch");
    EXPECT_TRUE(fs::exists(journal_dir / "00000007.batch.damaged"));
}

TEST_F(JournalTest, AnUnwritableJournalSaysSo) {
    // With a plain file at state, the folder state/filora cannot be created. begin still returns a
    // writer, whose kept() is false, and read returns an empty list.
    std::ofstream(tmp.path() / "state") << "a file where the folder should be";
    std::vector<std::string> files = make({"a.txt"});
    RenameJournal journal(journal_dir);
    EXPECT_FALSE(journal.begin(1, files, {"b.txt"})->kept());
    EXPECT_TRUE(journal.read().batches.empty());
}

#ifndef _WIN32
TEST_F(JournalTest, ByteNamesGoBackExactly) {
    const std::string gbk = "\xd5\xd5\xc6\xac";  // 照片 in GBK: not UTF-8
    const fs::path odd = files_dir / fs::path(gbk + ".jpg");
    std::ofstream(odd) << "x";
    // The path enters the journal as text and must turn back into the same bytes on undo.
    // Otherwise the file would land under another name and the check on odd would fail.
    std::vector<std::string> files = {text(odd)};
    const std::string stem = platform::path_to_text(fs::path(gbk));
    {
        RenameJournal journal(journal_dir);
        apply_journalled(journal, files, {stem + " \xe6\x96\xb0.jpg"});
    }
    EXPECT_FALSE(fs::exists(odd));
    RenameJournal reopened(journal_dir);
    EXPECT_EQ(reopened.undo(reopened.read().batches.at(0).id).restored, 1u);
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_EQ(read_file(odd), "x");
}

// The process dies in the middle of a batch, at one of two moments around the
// rename of the second file: the journal still leads every file home.
TEST_F(JournalTest, ACrashInTheMiddleOfABatchCanBeUndone) {
    // In both cases a.txt has moved and c.txt was not reached; they differ only in whether b.txt
    // has moved when the process ends.
    const struct {
        const char* when;
        bool rename_before_dying;
        std::vector<std::string> after_crash;
    } cases[] = {
        {"before the rename", false, {"a2.txt", "b.txt", "c.txt"}},
        {"after the rename, before its mark", true, {"a2.txt", "b2.txt", "c.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        // The fixture is shared by both rounds, so records and files of the first are cleared; the
        // check for exactly one batch depends on it.
        fs::remove_all(journal_dir);
        for (const auto& e : fs::directory_iterator(files_dir)) fs::remove(e.path());
        std::vector<std::string> files = make({"a.txt", "b.txt", "c.txt"});
        // The child works on its own copy of memory, and the journal is created inside it. The
        // parent can therefore learn of the batch only from what reached the disk.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            RenameJournal journal(journal_dir);
            std::size_t calls = 0;
            const bool rename_first = c.rename_before_dying;
            apply_journalled(journal, files, {"a2.txt", "b2.txt", "c2.txt"},
                             [&](const platform::Path& from, const platform::Path& to) {
                                 if (++calls == 2) {
                                     if (rename_first) platform::rename_no_replace(from, to);
                                     // _exit runs no destructors and flushes no stream buffers,
                                     // much like a sudden death. Whatever the journal needs for
                                     // the undo must have been handed to the system before this
                                     // point.
                                     _exit(0);
                                 }
                                 platform::rename_no_replace(from, to);
                             });
            // Reached only if the batch returned without a second rename. The status 1 tells the
            // parent so, and leaving here keeps the child from running the rest of the tests.
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(names_in(files_dir), c.after_crash);

        RenameJournal journal(journal_dir);
        const auto listing = journal.read();
        EXPECT_TRUE(listing.set_aside.empty());
        ASSERT_EQ(listing.batches.size(), 1u);
        const auto undo = journal.undo(listing.batches[0].id);
        EXPECT_TRUE(undo.not_restored.empty()) << undo.not_restored.front();
        // The second entry has no done mark in either case, so undo cannot go by the mark alone.
        // If b2.txt exists it is brought back and counted, giving 2; if b.txt never left, it is
        // neither counted nor reported as a failure, giving 1.
        EXPECT_EQ(undo.restored, c.rename_before_dying ? 2u : 1u);
        EXPECT_EQ(names_in(files_dir), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    }
}
#endif

}  // namespace
