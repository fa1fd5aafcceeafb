// Failing renames through the real rename dialog: the summary box names each
// failure with the system's message and the folder loses nothing.
// The steps faulted here (renameat2, link, unlink) are those of the POSIX rename.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/rename_steps.hpp"
#include "rename/core/journal_texts.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rename/services/rename_journal.hpp"
#include "support/failing_renames.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"

namespace {

namespace fs = std::filesystem;
using platform::RenameStep;

// Expected texts go through the same platform::error_text as the dialog's, so the comparisons hold
// whatever wording the system has for an error number.
std::string message_of(int err) { return platform::error_text(std::error_code(err, std::generic_category())); }

// Reads the top level of the folder without descending, as name to content. Comparing the whole
// map catches a lost file, a leftover one and a body under the wrong name in a single check.
std::map<std::string, std::string> files_under(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_regular_file()) out[e.path().filename().string()] = testsupport::read_file(e.path());
    return out;
}

// Faults enter at two depths. The wrapped renamer refuses 1.txt and 6.txt before any step runs,
// while the step hook fails 3.txt and 4.txt inside the real rename. Files 2, 5, 7 and 8 go
// through, which gives the four successes and four failures of the summary.
TEST(RenameDialogFaults, FailuresOnEveryLayerAreSummarisedAndNothingIsLost) {
    RecordProperty("cases", 8);
    RecordProperty("tried", "the real RenameDialog applying 8 files through the link fallback, failing with EACCES, EXDEV on link, EIO on unlink, ENAMETOOLONG, one target taken");
    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    // A failed ASSERT returns from the test at once, so a destructor takes the hook off. Left in
    // place, it would go on failing renames in later tests and call a lambda whose captured map is
    // gone.
    struct Guard {
        ~Guard() { platform::set_rename_step_fault(nullptr); }
    } guard;

    // The file system cannot refuse to replace by itself, so every rename
    // takes the link fallback; chosen files then fail at chosen steps.
    const std::map<std::string, std::pair<int, std::optional<RenameStep>>> faults = {
        {"1.txt", {EACCES, std::nullopt}},
        {"3.txt", {EXDEV, RenameStep::link}},
        {"4.txt", {EIO, RenameStep::unlink_source}},
        {"6.txt", {ENAMETOOLONG, std::nullopt}},
    };
    // An entry without a step fails here, before the file system is touched. An entry with a step
    // gets an empty error code, which lets the real rename start and leaves the failure to the
    // step hook below.
    auto renamer = testsupport::failing_renamer([&](const fs::path& from, const fs::path&) -> std::error_code {
        auto it = faults.find(from.filename().string());
        if (it != faults.end() && !it->second.second) return {it->second.first, std::generic_category()};
        return {};
    });

    std::vector<std::string> paths;
    // Each body carries its file's number, so the final comparison can tell which file ended up
    // under which name.
    for (int i = 1; i <= 8; ++i)
        paths.push_back(platform::path_to_text(dir.write(std::to_string(i) + ".txt", "body " + std::to_string(i))));
    // This file is not in paths. It holds the name that file 2 is due to get, and it exists before
    // the dialog opens, so the preview can already reckon with it.
    dir.write("new_2.txt", "already here");
    int refreshed = 0;
    auto dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [&] { ++refreshed; },
                                                        std::move(renamer));
    tcl.pump();
    tcl.call({dlg->widgets().filename_entry, "delete", 0, "end"});
    tcl.call({dlg->widgets().filename_entry, "insert", 0, "new_[C]"});
    // Until the counter is switched on, "[C]" stays literal text. With it on, the pattern gives
    // new_1 to new_8 for the eight files.
    tcl.call({dlg->widgets().counter.button, "invoke"});
    tcl.pump_for(30);

    // A file's own fault is looked up first, then the plain rename is refused with EINVAL for
    // every file, which sends it to link and unlink. For 3.txt the first step gives EINVAL and
    // link gives EXDEV. For 4.txt link succeeds and removing the source gives EIO. An entry
    // holding nullopt equals no step, so it is never matched here.
    platform::set_rename_step_fault([&](RenameStep step, const fs::path& from, const fs::path&) -> std::error_code {
        auto it = faults.find(from.filename().string());
        if (it != faults.end() && it->second.second == step) return {it->second.first, std::generic_category()};
        if (step == RenameStep::no_replace_rename) return {EINVAL, std::generic_category()};
        return {};
    });
    tcl.call({dlg->widgets().apply_button, "invoke"});
    tcl.pump();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_EQ(prompts.boxes[0].title, "部分成功");
    // Failures are listed in batch order under the old names. File 2 got a different name from the
    // one its pattern gives, but the preview had said so, so no line about changed names follows.
    EXPECT_EQ(prompts.boxes[0].text, "成功重命名 4 个文件，失败 4 个:\n1.txt: " + message_of(EACCES) + "\n3.txt: " +
                                         message_of(EXDEV) + "\n4.txt: " + message_of(EIO) + "\n6.txt: " +
                                         message_of(ENAMETOOLONG));  // new_2_1.txt was foretold
    EXPECT_FALSE(dlg->is_open());
    EXPECT_EQ(refreshed, 1);
    // new_2.txt was taken: file 2 steps to new_2_1.txt, the bystander keeps its body.
    EXPECT_EQ(files_under(dir.path()), (std::map<std::string, std::string>{{"1.txt", "body 1"},
                                                                          {"new_2.txt", "already here"},
                                                                          {"new_2_1.txt", "body 2"},
                                                                          {"3.txt", "body 3"},
                                                                          {"4.txt", "body 4"},
                                                                          {"new_5.txt", "body 5"},
                                                                          {"6.txt", "body 6"},
                                                                          {"new_7.txt", "body 7"},
                                                                          {"new_8.txt", "body 8"}}));
    // The dialog goes while the interpreter it was built on still lives, and the pump then runs
    // what its destruction left queued.
    dlg.reset();
    tcl.pump();
}

// The disk fills up in the middle of a batch (here: the file size limit past
// the plan): the batch stops at the file it could not record, which keeps its
// name, the summary says so, and what was renamed is undone from the plan.
TEST(RenameDialogFaults, AJournalThatFailsMidwayStopsTheBatchThere) {
    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir, state;
    // The journal lies in a second temporary folder, so its files never mix with those being
    // renamed.
    const fs::path journal_dir = state.path() / "journal";
    std::vector<std::string> paths;
    for (int i = 0; i < 600; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.txt", i);
        paths.push_back(platform::path_to_text(dir.write(name, name)));
    }
    auto dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [] {});
    // The journal has to be in place before the apply button is pressed, since that batch is the
    // one to be recorded.
    dlg->set_journal(std::make_shared<renaming::RenameJournal>(journal_dir));
    tcl.pump();
    tcl.call({dlg->widgets().filename_entry, "delete", 0, "end"});
    tcl.call({dlg->widgets().filename_entry, "insert", 0, "new_[C]"});
    tcl.call({dlg->widgets().counter.button, "invoke"});
    tcl.pump_for(30);
    // The names read from the table below go into the measured plan, so the table must be complete
    // first. A half-filled one would give too small a size and move the point of failure into the
    // plan itself.
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    std::vector<std::string> names;
    const std::string& table = dlg->widgets().preview_tree;
    for (const auto& id : tcl.call({table, "children", ""}).elements())
        names.push_back(tcl.call({table, "item", id, "-values"}).strings().at(0));
    ASSERT_EQ(names.size(), paths.size());
    // The plan's size, from the same batch recorded elsewhere.
    const auto plan_size = [&] {
        // A fresh folder makes this batch number 1, hence the file name. The size is taken while
        // the journal object is still alive, so it covers what begin has already put into the
        // file.
        renaming::RenameJournal scratch(state.path() / "scratch");
        scratch.begin(platform::now_seconds(), paths, names, names);
        return fs::file_size(state.path() / "scratch" / "00000001.batch");
    }();

    struct rlimit old_limit {};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    // The size limit and the signal setting belong to the whole process. Restoring them in a
    // destructor keeps a failed ASSERT from leaving later tests unable to write files.
    struct Restore {
        rlimit limit;
        ~Restore() {
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_DFL);
        }
    } restore{old_limit};
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails with
    // EFBIG instead, which is the error the summary must show.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // The plan fits with one byte to spare: a plan of 40000 bytes would get a limit of 40001, so a
    // longer record appended to it cannot be written whole. Only the soft limit is lowered,
    // because an ordinary process may raise that again up to the hard one.
    small.rlim_cur = plan_size + 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    tcl.call({dlg->widgets().apply_button, "invoke"});
    tcl.pump();
    // The limit is lifted before the checks, so that reading the journal and undoing the batch
    // below run under normal conditions.
    setrlimit(RLIMIT_FSIZE, &old_limit);

    ASSERT_EQ(prompts.boxes.size(), 1u);
    const std::string& text = prompts.boxes[0].text;
    const std::string reason = "无法保存撤消记录：" + message_of(EFBIG);
    EXPECT_NE(text.find(reason), std::string::npos) << text;
    EXPECT_NE(text.find(renaming::kNoUndoRecordNote), std::string::npos) << text;
    std::size_t renamed = 0;
    // The value paths.size() means that no kept file has been met yet, so the comparison in the
    // loop holds for each leading renamed file. If files 0 to 4 are gone and file 5 is still
    // there, first_kept becomes 5, and a missing file 7 would then fail as 7 < 5.
    std::size_t first_kept = paths.size();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!fs::exists(paths[i])) {
            ++renamed;
            EXPECT_LT(i, first_kept) << "a file renamed after the one the journal could not take";
        } else if (first_kept == paths.size()) {
            first_kept = i;
        }
    }
    // This must be an ASSERT: with no file kept, first_kept would index one past the end of paths
    // below.
    ASSERT_LT(first_kept, paths.size()) << "the batch did not stop";
    EXPECT_NE(text.find(platform::file_name_text(platform::text_to_path(paths[first_kept])) + ": " + reason), std::string::npos) << text;

    // Undone from the plan and what records reached the disk.
    renaming::RenameJournal journal(journal_dir);
    // A new journal object reads the folder, so the result rests on what is on disk and not on
    // anything the dialog's journal holds in memory.
    const auto listing = journal.read();
    // If the very first record could not be written, nothing was renamed and there is no batch to
    // expect. Otherwise the tally and the undo must both match the number counted on disk.
    if (renamed > 0) {
        ASSERT_EQ(listing.batches.size(), 1u);
        EXPECT_EQ(listing.batches[0].tally.renamed, renamed);
        EXPECT_EQ(journal.undo(listing.batches[0].id).restored, renamed);
    }
    for (const auto& p : paths) EXPECT_TRUE(fs::exists(p)) << p;
    dlg.reset();
    tcl.pump();
}

}  // namespace

#endif  // _WIN32
