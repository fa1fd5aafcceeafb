/*
 * Runs rename batches in list order on real folders and checks the paths, counts and messages they
 * give back, then does the same for undo and for the single rename beneath both. Where it matters
 * which file arrived, a file's content is its original name. Files and new names are parallel
 * lists; apply_renames rewrites the first in place, and undo_renames takes it in that state
 * together with the old names. Rename functions handed in as the last argument inject errors,
 * count calls or play another program at the moment of the rename.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/naming_rules.hpp"
#include "rename/services/rename_engine.hpp"
#include "support/failing_renames.hpp"
#include "support/temp_dir.hpp"

#ifdef _WIN32
#include "platform/services/windows/win_error.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::failing_renamer;
using testsupport::read_file;
using testsupport::TempDir;

// Every entry of a folder tree, relative, folders marked with a trailing "/".
std::set<std::string> tree_of(const fs::path& root) {
    // A set, because the directory iterator gives no fixed order and the tests compare whole trees
    // with literals.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        // The slash makes a file that took a folder's name, or the reverse, show up as a
        // difference.
        out.insert(e.is_directory() ? rel + "/" : rel);
    }
    return out;
}

// The system's own texts for the failures a rename meets, as the program lists them.
#ifdef _WIN32
std::string no_such_file_text() { return platform::win32_error_code(ERROR_FILE_NOT_FOUND).message(); }
std::string name_taken_text() { return platform::win32_error_code(ERROR_ALREADY_EXISTS).message(); }
#else
std::string no_such_file_text() { return platform::error_text(std::make_error_code(std::errc::no_such_file_or_directory)); }
// Built by the program's own error_text, so the expected message follows the system's wording
// instead of fixing one.
std::string name_taken_text() { return platform::error_text(std::make_error_code(std::errc::file_exists)); }
#endif

// One row of the table below. expected_paths runs parallel to renames, and a file that failed or
// stayed appears there under its old name; files that stayed are in neither the successes nor the
// failures.
struct Batch {
    const char* title;
    std::vector<std::string> existing;  // created first; "x/" is a folder; content = own name
    std::vector<std::pair<std::string, std::string>> renames;  // listed file -> new name
    std::vector<std::string> expected_paths;                   // files[] afterwards, relative
    std::size_t expected_success;
    std::vector<std::string> expected_failures;
};

TEST(ApplyRenames, RenamesInListOrderSteppingAroundTakenNames) {
    // A taken name is looked up when the file's turn comes, not once for the batch. In the row
    // with a freed number, p finds x.txt and x_1.txt held and becomes x_2.txt; x_1.txt then leaves
    // for z.txt, so q gets x_1.txt. In the row where the search stops at the file itself,
    // photo_2.jpg finds photo.jpg and photo_1.jpg held and its own name next, so it stays and is
    // not counted.
    const Batch batches[] = {
        {"two files, one new name", {}, {{"p.txt", "a.txt"}, {"q.txt", "a.txt"}},
         {"a.txt", "a_1.txt"}, 2, {}},
        {"a name a later file still holds counts as taken", {}, {{"1.txt", "2.txt"}, {"2.txt", "3.txt"}},
         {"2_1.txt", "3.txt"}, 2, {}},
        {"renamed onto itself: unchanged and not counted as renamed", {}, {{"a.txt", "a.txt"}, {"b", "b"}},
         {"a.txt", "b"}, 0, {}},
        {"the search stops at the file itself", {"photo.jpg", "photo_1.jpg"},
         {{"photo_2.jpg", "photo.jpg"}}, {"photo_2.jpg"}, 0, {}},
        {"numbers are built from the target, never piled up", {"photo.jpg", "photo_1.jpg"},
         {{"x.jpg", "photo.jpg"}}, {"photo_2.jpg"}, 1, {}},
#ifndef _WIN32
        {"the number goes before the last extension",
         {"archive.tar.gz", "README", ".config", "notes."},
         {{"a", "archive.tar.gz"}, {"b", "README"}, {"c", ".config"}, {"d", "notes."}},
         {"archive.tar_1.gz", "README_1", ".config_1", "notes_1."}, 4, {}},
#else
        {"the number goes before the last extension", {"archive.tar.gz", "README", ".config"},
         {{"a", "archive.tar.gz"}, {"b", "README"}, {"c", ".config"}},
         {"archive.tar_1.gz", "README_1", ".config_1"}, 3, {}},
        // Windows would drop the dot and give the file another name than asked.
        {"a trailing dot is refused", {}, {{"d", "notes."}}, {"d"}, 0, {"d: 名称不能以点或空格结尾"}},
#endif
        {"a folder takes a name as well", {"sub/"}, {{"a.txt", "sub"}}, {"sub_1"}, 1, {}},
        {"a name made of digits", {}, {{"a", "001"}, {"b", "002"}}, {"001", "002"}, 2, {}},
        // A new name is a name beside the file, never a path: not into a
        // sub-folder, there or not, nor out of the folder.
        {"a separator fails that file, the sub-folder there or not", {"sub/", "sub/a.txt"},
         {{"a.txt", "sub/a.txt"}, {"b.txt", "sub/b.txt"}, {"c.txt", "nowhere/c.txt"}, {"d.txt", "../d.txt"},
          {"e.txt", "f.txt"}},
         {"a.txt", "b.txt", "c.txt", "d.txt", "f.txt"}, 1,
         {"a.txt: 名称不能包含 /", "b.txt: 名称不能包含 /", "c.txt: 名称不能包含 /", "d.txt: 名称不能包含 /"}},
        {"the folder itself and its parent are no names", {}, {{"a.txt", "."}, {"b.txt", ".."}},
         {"a.txt", "b.txt"}, 0, {"a.txt: 名称不能是 . 或 ..", "b.txt: 名称不能是 . 或 .."}},
        {"a NUL in a new name fails that file instead of cutting the name", {},
         {{"a.txt", std::string("b\0c.txt", 7)}, {"d.txt", "e.txt"}}, {"a.txt", "e.txt"}, 1,
         {"a.txt: 名称不能包含空字符"}},
        {"a number freed by the batch is taken again", {"x.txt"},
         {{"p", "x.txt"}, {"x_1.txt", "z.txt"}, {"q", "x.txt"}}, {"x_2.txt", "z.txt", "x_1.txt"}, 3, {}},
        {"a file holding a numbered form of its target keeps it", {"x.txt"},
         {{"p", "x.txt"}, {"x_1.txt", "x.txt"}}, {"x_2.txt", "x_1.txt"}, 1, {}},
        // y×251 + ".txt" is 255 bytes; its numbered form would be 257.
        {"a numbered name past the limit fails before the system sees it", {std::string(251, 'y') + ".txt"},
         {{"a.txt", std::string(251, 'y') + ".txt"}, {"b.txt", std::string(250, 'y') + ".txt"}},
         {"a.txt", std::string(250, 'y') + ".txt"}, 1, {"a.txt: 名称过长"}},
    };
    for (const auto& b : batches) {
        SCOPED_TRACE(b.title);
        TempDir dir;
        for (const auto& e : b.existing) {
            if (e.back() == '/')
                dir.mkdir(e);
            else
                dir.write(e, e);
        }
        std::vector<std::string> files, new_names;
        for (const auto& [old_name, new_name] : b.renames) {
            // The listed files are all written before the batch starts, so the name of a later
            // file is really taken when an earlier one asks for it.
            files.push_back(platform::path_to_text(dir.write(old_name, old_name)));
            new_names.push_back(new_name);
        }
        // Without a control the batch runs in list order: 1.txt asking for 2.txt becomes 2_1.txt,
        // although 2.txt leaves right after.
        auto result = renaming::apply_renames(files, new_names);
        EXPECT_EQ(result.success_count, b.expected_success);
        EXPECT_EQ(result.failed_files, b.expected_failures);
        // Stops here on a mismatch, since the loop below indexes expected_paths by the position in
        // files.
        ASSERT_EQ(files.size(), b.expected_paths.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i], platform::path_to_text(dir.path() / b.expected_paths[i]));
            EXPECT_EQ(read_file(files[i]), b.renames[i].first) << "the file that arrived is not the one listed";
        }
        // Bystanders are read under their first names, so one that was overwritten or moved is
        // noticed even if the listed files came out right.
        for (const auto& e : b.existing)
            if (e.back() != '/') EXPECT_EQ(read_file(dir.path() / e), e) << "a bystander was touched";
    }
}

// Refused names, the numbered one too, fail with the preview's reason before
// the system or the journal sees them, in list order and as previewed; the
// folder, its sub-folder and its parent keep every entry where it was.
TEST(ApplyRenames, RefusedNamesReachNeitherTheSystemNorTheJournal) {
    // 251 + 4 = 255 bytes, as long as a name may be. The name itself is allowed; a file in the
    // folder already holds it, and the numbered form of 257 bytes is what gets refused.
    const std::string full = std::string(251, 'y') + ".txt";
    struct Refused {
        const char* old_name;
        std::string new_name;
        const char* reason;
    };
    const std::vector<Refused> refused{
        {"ab.txt", "../escaped", "名称不能包含 /"},
        {"ab2.txt", "a/b.txt", "名称不能包含 /"},
        {"dot", ".", "名称不能是 . 或 .."},
        {"dots", "..", "名称不能是 . 或 .."},
        {"nul", std::string("a\0", 2), "名称不能包含空字符"},
        {"long", full, "名称过长"},
#ifdef _WIN32
        {"back", "..\\escaped", "名称不能包含 \\"},
#endif
    };
    // Both modes choose their targets differently, yet a refused name has to fail the same way in
    // each.
    for (bool as_previewed : {false, true}) {
        SCOPED_TRACE(as_previewed ? "as previewed" : "in list order");
        // The batch works one level below the temporary folder, so a file that followed ../escaped
        // would land in root, where tree_of sees it.
        TempDir root;
        const fs::path folder = root.mkdir("photos");
        // This folder exists on purpose: a/b.txt would have somewhere to go, so it is the name
        // that is refused and not a missing folder.
        root.mkdir("photos/a");
        root.write("photos/" + full, "bystander");
        std::vector<std::string> files, new_names, expected_failures;
        for (const auto& r : refused) {
            files.push_back(platform::path_to_text(root.write(fs::path("photos") / r.old_name, r.old_name)));
            new_names.push_back(r.new_name);
            expected_failures.push_back(std::string(r.old_name) + ": " + r.reason);
        }
        // Taken after the listed files are written, so an equal tree at the end means that no
        // entry was renamed, added or lost.
        const auto before = tree_of(root.path());
        const std::vector<std::string> listed = files;
        std::size_t system_calls = 0, journalled = 0;
        // Counts and still renames, so a name that slipped through would also change the tree
        // compared below.
        const renaming::Renamer renamer = [&](const platform::Path& from, const platform::Path& to) {
            ++system_calls;
            platform::rename_no_replace(from, to);
        };
        renaming::ApplyControl control;
        control.as_previewed = as_previewed;
        // The hook the journal is fed from when a rename is about to start; a refused file must be
        // turned away before it, or the journal would hold a step that was never tried.
        control.renaming = [&](std::size_t, const std::string&) { ++journalled; };
        const auto result = renaming::apply_renames(files, new_names, control, renamer);
        EXPECT_EQ(result.success_count, 0u);
        EXPECT_EQ(result.failed_files, expected_failures);
        EXPECT_EQ(system_calls, 0u);
        EXPECT_EQ(journalled, 0u);
        // A refused file keeps its path in files[], so the caller can go on using the list as it
        // was.
        EXPECT_EQ(files, listed);
        EXPECT_EQ(tree_of(root.path()), before);
    }
}

TEST(ApplyRenames, FailuresAreListedWithTheSystemMessageAndTheRestGoesOn) {
    TempDir dir;
    std::vector<std::string> files, new_names;
    for (int i = 0; i < 8; ++i) {
        std::string name = "f" + std::to_string(i) + ".txt";
        files.push_back(platform::path_to_text(dir.write(name, name)));
        new_names.push_back("g" + std::to_string(i) + ".txt");
    }
    // A copy, because apply_renames overwrites the entries of the files it moved.
    const auto original = files;
    // Files 0, 1, 3, 4, 6 and 7 fail with two different system errors.
    const auto renamer = failing_renamer([](const fs::path& from, const fs::path&) -> std::error_code {
        std::string n = from.filename().string();
        // An empty error code lets the real rename go through, so files 2 and 5 change on disk.
        if (n == "f2.txt" || n == "f5.txt") return {};
        return std::make_error_code(n == "f0.txt" ? std::errc::permission_denied : std::errc::device_or_resource_busy);
    });
    auto result = renaming::apply_renames(files, new_names, {}, renamer);
    EXPECT_EQ(result.success_count, 2u);
    const std::string denied = platform::error_text(std::make_error_code(std::errc::permission_denied));
    // A busy file is reported in the tool's own words, while the denied one above carries the text
    // error_text gives.
    const std::string busy = "文件正被其他程序使用";
    EXPECT_EQ(result.failed_files,
              (std::vector<std::string>{"f0.txt: " + denied, "f1.txt: " + busy, "f3.txt: " + busy,
                                        "f4.txt: " + busy, "f6.txt: " + busy, "f7.txt: " + busy}));
    for (std::size_t i = 0; i < files.size(); ++i) {
        bool renamed = (i == 2 || i == 5);
        // File 2 must now be listed as g2.txt while file 3 is still f3.txt: a failure leaves its
        // own entry alone and does not shift the ones after it.
        EXPECT_EQ(files[i], renamed ? platform::path_to_text(dir.path() / new_names[i]) : original[i]);
        EXPECT_TRUE(fs::exists(files[i]));
    }
}

TEST(ApplyRenames, EveryFileFailing) {
    TempDir dir;
    std::vector<std::string> files{platform::path_to_text(dir.write("a.txt")),
                                   platform::path_to_text(dir.write("b.txt"))};
    // The error is injected on all calls, so neither file reaches the disk and the tree must be as
    // it was written.
    const auto renamer = failing_renamer(
        [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::read_only_file_system); });
    auto result = renaming::apply_renames(files, {"c.txt", "d.txt"}, {}, renamer);
    EXPECT_EQ(result.success_count, 0u);
    EXPECT_EQ(result.failed_files.size(), 2u);
    EXPECT_EQ(tree_of(dir.path()), (std::set<std::string>{"a.txt", "b.txt"}));
}

TEST(ApplyRenames, ATargetAppearingBeforeTheRenameIsNeverOverwritten) {
    TempDir dir;
    std::vector<std::string> files{platform::path_to_text(dir.write("a.txt", "mine")),
                                   platform::path_to_text(dir.write("b.txt", "b"))};
    // Another program takes the free name between the existence test and the rename.
    const auto renamer = failing_renamer([&](const fs::path& from, const fs::path& to) -> std::error_code {
        // The stranger's file is created after x.txt was found free and before the real rename,
        // which then meets a taken name. Only a rename that refuses to replace leaves both
        // contents whole.
        if (from.filename() == "a.txt") std::ofstream(to) << "theirs";
        return {};
    });
    auto result = renaming::apply_renames(files, {"x.txt", "y.txt"}, {}, renamer);
    EXPECT_EQ(read_file(dir.path() / "x.txt"), "theirs");
    EXPECT_EQ(read_file(dir.path() / "a.txt"), "mine");
    EXPECT_EQ(read_file(dir.path() / "y.txt"), "b");
    EXPECT_EQ(result.success_count, 1u);
    // A name lost this late is a failure and not a reason for a number: a.txt stays where it is
    // instead of becoming x_1.txt.
    EXPECT_EQ(result.failed_files, std::vector<std::string>{"a.txt: " + name_taken_text()});
    EXPECT_EQ(files[0], platform::path_to_text(dir.path() / "a.txt"));
}

TEST(ApplyRenames, AFileGoneSinceThePreviewFailsAlone) {
    TempDir dir;
    // This path is only built, never written, which is how a file deleted since the preview looks
    // to the batch.
    std::vector<std::string> files{platform::path_to_text(dir.path() / "gone.txt"),
                                   platform::path_to_text(dir.write("b.txt"))};
    auto result = renaming::apply_renames(files, {"x.txt", "y.txt"});
    EXPECT_EQ(result.success_count, 1u);
    EXPECT_EQ(result.failed_files, std::vector<std::string>{"gone.txt: 文件已不存在"});
}

// What the preview told of a file is what the summary tells: a refused name
// with the preview's reason, a file gone (before the batch or just before its
// own rename) with the tool's words, never the system's "no such file".
TEST(ApplyRenames, RefusedAndVanishedFilesReachTheSummaryWithTheToolsReasons) {
    TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"AUXq.txt", "ab.txt", "gone.txt", "late.txt", "ok.txt"})
        files.push_back(platform::path_to_text(dir.write(name, name)));
    // Pairs with the files above by position: a device name, a path, two ordinary names for files
    // that will vanish, and one that succeeds.
    const std::vector<std::string> new_names{"AUX.txt", "a/b.txt", "x.txt", "y.txt", "fine.txt"};
    renaming::ApplyControl control;
#ifndef _WIN32
    // A device name only Windows refuses: here the preview's judgement is handed over.
    control.refused = {core::NameFault::reserved_name, core::NameFault::none, core::NameFault::none,
                       core::NameFault::none, core::NameFault::none};
#endif
    // Only gone.txt gets a recorded identity; the others are left without one. It has to be read
    // here, before the file is removed on the next line.
    control.identities = {std::nullopt, std::nullopt, platform::entry_identity(platform::text_to_path(files[2])),
                          std::nullopt, std::nullopt};
    fs::remove(dir.path() / "gone.txt");
    const renaming::Renamer renamer = [&](const platform::Path& from, const platform::Path& to) {
        // late.txt is still there when the batch checks it and vanishes inside its own rename. The
        // real rename then fails with the system's error, and the summary must still use the
        // tool's words.
        if (from.filename() == "late.txt") fs::remove(from);
        platform::rename_no_replace(from, to);
    };
    const auto result = renaming::apply_renames(files, new_names, control, renamer);
    // Takes the result and the size of the whole list. One success and four failures give a
    // warning whose first line has both counts, with the failures below it in list order.
    const auto summary = renaming::apply_summary(result, files.size(), {}, platform::display_text);
    EXPECT_EQ(summary.kind, renaming::ApplySummary::Kind::warning);
    EXPECT_EQ(summary.text,
              "成功重命名 1 个文件，失败 4 个:\n"
              "AUXq.txt: 名称是系统保留的设备名\n"
              "ab.txt: 名称不能包含 /\n"
              "gone.txt: 文件已不存在\n"
              "late.txt: 文件已不存在");
    // The refused name leaves the file under its old one, while the last file is renamed despite
    // four failures before it.
    EXPECT_TRUE(fs::exists(dir.path() / "AUXq.txt"));
    EXPECT_TRUE(fs::exists(dir.path() / "fine.txt"));
}

TEST(ApplyRenames, BytesThatAreNotUtf8AreKeptWhereTheNameIsUntouched) {
    TempDir dir;
    const std::string gbk = "\xD6\xD0\xCE\xC4";  // 中文 in GBK: not UTF-8
    dir.write(gbk + "_old.txt", "data");
    std::vector<std::string> files{platform::path_to_text(dir.path() / (gbk + "_old.txt"))};
    renaming::RenameRules rules;
    // Written in capitals while the file name has it in small letters: the match ignores case
    // under the rules as they stand here.
    rules.find_text = "OLD";
    rules.replace_text = "new";
    std::string current = platform::file_name_text(platform::text_to_path(files[0]));
    // Only the matched part is replaced. The bytes around it have to pass through compose_new_name
    // and both path conversions unchanged, or the file would end under a name made of substitutes.
    auto result = renaming::apply_renames(files, {renaming::compose_new_name(current, 0, rules, {})});
    EXPECT_EQ(result.success_count, 1u);
    EXPECT_EQ(tree_of(dir.path()), std::set<std::string>{gbk + "_new.txt"});
    // Compares the native form, since two names could look alike as text after a conversion and
    // still differ in their bytes.
    EXPECT_EQ(platform::text_to_path(files[0]).native(), (dir.path() / (gbk + "_new.txt")).native());
    EXPECT_EQ(read_file(platform::text_to_path(files[0])), "data");
}

TEST(ApplyRenames, ListsOfDifferentLengthAreAProgrammingFault) {
    // One file against no names has to throw and not be listed as a failed file: the lists pair by
    // position, so a missing name leaves no way to tell what was asked.
    std::vector<std::string> files{"/nowhere/a"};
    EXPECT_THROW(renaming::apply_renames(files, {}), std::invalid_argument);
}

TEST(UndoRenames, GivesBackOriginalNamesWhereTheyAreFree) {
    TempDir dir;
    std::vector<std::string> files;
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"}) files.push_back(platform::path_to_text(dir.write(n, n)));
    const std::vector<std::string> originals{"a.txt", "b.txt", "c.txt", "d.txt"};
    // files now holds 1.txt to 4.txt, which is what undo starts from. The two changes below are
    // made between the batch and its undo.
    auto applied = renaming::apply_renames(files, {"1.txt", "2.txt", "3.txt", "4.txt"});
    ASSERT_EQ(applied.success_count, 4u);
    dir.write("b.txt", "newcomer");         // b's old name is taken again: b stays 2.txt
    fs::remove(dir.path() / "3.txt");       // c is gone: nothing to restore
    std::ostringstream console;
    auto undone = renaming::undo_renames(files, originals, console);
    // Four files less b, whose name is taken, and less c, which is gone.
    EXPECT_EQ(undone.success_count, 2u);
    // Neither case writes a line. Only a rename back that was tried and failed does, as the test
    // with the failing renamer shows.
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(tree_of(dir.path()), (std::set<std::string>{"a.txt", "b.txt", "2.txt", "d.txt"}));
    EXPECT_EQ(read_file(dir.path() / "b.txt"), "newcomer");
    // b's file keeps the name the batch gave it. Undo neither replaces the newcomer nor looks for
    // a numbered form such as b_1.txt.
    EXPECT_EQ(read_file(dir.path() / "2.txt"), "b.txt");
    EXPECT_EQ(read_file(dir.path() / "d.txt"), "d.txt");
    EXPECT_EQ(files[0], platform::path_to_text(dir.path() / "a.txt"));
    // The entry of a file that could not go back still leads to where it is, so the list stays
    // usable after a partial undo.
    EXPECT_EQ(files[1], platform::path_to_text(dir.path() / "2.txt"));
}

TEST(UndoRenames, NothingAppliedMeansNothingRenamed) {
    TempDir dir;
    std::vector<std::string> files{platform::path_to_text(dir.write("a.txt")), platform::path_to_text(dir.write("b"))};
    std::ostringstream console;
    // Current and old names are equal here, and a file already under its old name is not counted
    // as restored.
    EXPECT_EQ(renaming::undo_renames(files, {"a.txt", "b"}, console).success_count, 0u);
    EXPECT_EQ(tree_of(dir.path()), (std::set<std::string>{"a.txt", "b"}));
}

TEST(UndoRenames, AFailedRenameBackIsAConsoleLineAndTheRestGoesOn) {
    TempDir dir;
    std::vector<std::string> files{platform::path_to_text(dir.write("x.txt")), platform::path_to_text(dir.write("y.txt"))};
    // Only the way back of x.txt fails; the empty code for y.txt lets the real rename run.
    const auto renamer = failing_renamer([](const fs::path& from, const fs::path&) -> std::error_code {
        if (from.filename() == "x.txt") return std::make_error_code(std::errc::permission_denied);
        return {};
    });
    std::ostringstream console;
    auto undone = renaming::undo_renames(files, {"a.txt", "b.txt"}, console, renamer);
    EXPECT_EQ(undone.success_count, 1u);
    // The line carries the system's message without the file's name, and the exact comparison also
    // proves that y.txt added nothing.
    EXPECT_EQ(console.str(),
              "撤消失败: " + platform::error_text(std::make_error_code(std::errc::permission_denied)) + "\n");
    EXPECT_EQ(tree_of(dir.path()), (std::set<std::string>{"x.txt", "b.txt"}));
}

TEST(RenameNoReplace, OntoItselfSucceedsWhenThereAndFailsWhenGone) {
    TempDir dir;
    auto a = dir.write("a.txt", "a");
    // The target exists here, as it is the file itself, and must not be mistaken for a taken name.
    EXPECT_NO_THROW(platform::rename_no_replace(a, a));
    EXPECT_EQ(read_file(a), "a");
    // A try block instead of EXPECT_THROW, because the code inside the exception is checked as
    // well; ADD_FAILURE covers the case where nothing is thrown.
    try {
        platform::rename_no_replace(dir.path() / "gone", dir.path() / "gone");
        ADD_FAILURE() << "renaming a missing file onto itself succeeded";
    } catch (const std::system_error& e) {
        // Compared with a portable condition, so a system's own error number also matches if it
        // maps to the same meaning.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
    // A second link to the same file is another name: it is never replaced.
    fs::create_hard_link(a, dir.path() / "b.txt");
    // POSIX rename does nothing and reports success when both names are links to one file. Here
    // that would look like a rename that left the old name behind, so the call has to throw.
    EXPECT_THROW(platform::rename_no_replace(a, dir.path() / "b.txt"), std::system_error);
    EXPECT_TRUE(fs::exists(a));
}

}  // namespace
