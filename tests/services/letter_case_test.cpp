// Renames that change only the letter case, and collisions that differ only
// in case: on a real FAT disk (which ignores case) and on the case-keeping
// disk under the temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/rename_steps.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_prediction.hpp"
#include "support/fat_disk.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;

// Collects the names with the exact spelling the folder lists. Asking a case-ignoring disk whether
// "A.txt" exists would also say yes for "a.txt", so only a listing can show which case is held.
// The set makes the listing order irrelevant.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// Binary mode keeps the bytes as given, so a later read can be compared exactly. A failed
// assertion here ends only this helper, not the test that called it.
void write(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

struct CaseBatch {
    const char* title;
    std::vector<std::string> bystanders;
    // The order matters: an earlier rename can take or free a name for a later one. Entry i here
    // belongs to entry i of files_after.
    std::vector<std::pair<std::string, std::string>> renames;  // listed file -> new name
    std::set<std::string> folder_after;                         // exact spellings
    std::vector<std::string> files_after;
};

// Runs each batch in a fresh folder under `root` and checks the spellings.
void run_batches(const fs::path& root, const std::vector<CaseBatch>& batches) {
    // Numbers the folders case0, case1 and so on, so batches sharing a root never see each other's
    // files.
    int folder = 0;
    for (const auto& b : batches) {
        SCOPED_TRACE(b.title);
        const fs::path dir = root / ("case" + std::to_string(folder++));
        fs::create_directory(dir);
        for (const auto& name : b.bystanders) write(dir / name, "bystander " + name);
        std::vector<std::string> files, new_names;
        for (const auto& [old_name, new_name] : b.renames) {
            // Each listed file holds its own old name as content, which later tells which file
            // arrived under a given name.
            write(dir / old_name, old_name);
            files.push_back(platform::path_to_text(dir / old_name));
            new_names.push_back(new_name);
        }
        // Besides renaming on disk, this call rewrites the paths in files to where each file ended
        // up; the loop below checks both.
        const auto result = renaming::apply_renames(files, new_names);
        EXPECT_TRUE(result.failed_files.empty()) << ::testing::PrintToString(result.failed_files);
        EXPECT_EQ(result.success_count, b.renames.size());
        EXPECT_EQ(names_in(dir), b.folder_after);
        // Must stop here on a mismatch, since the loop indexes files_after by the positions of
        // files.
        ASSERT_EQ(files.size(), b.files_after.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i], platform::path_to_text(dir / b.files_after[i]));
            EXPECT_EQ(read_file(dir / b.files_after[i]), b.renames[i].first) << "not the file that was listed";
        }
        for (const auto& name : b.bystanders) {
            // On a case-ignoring disk the bystander may answer to another spelling.
            if (b.folder_after.count(name)) EXPECT_EQ(read_file(dir / name), "bystander " + name);
        }
    }
}

TEST(LetterCase, OnAFatDiskOnlyTheCaseChangesAndCollisionsIgnoreCase) {
    testsupport::FatDisk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << "no FAT disk: " << disk.unavailable();
    RecordProperty("mounted_with", disk.how());
    // In the third batch "a.txt" blocks "A.txt", so b.txt becomes "A_1.txt"; c.TXT then finds
    // "a.TXT" and "a_1.TXT" both taken in another case and becomes "a_2.TXT". In the fourth,
    // x_1.txt has left by the time q.txt needs a number, so "X_1.txt" can be used.
    run_batches(disk.root(), {
        {"a case-only rename", {}, {{"IMG_0001.JPG", "img_0001.jpg"}, {"a.txt", "A.txt"}},
         {"img_0001.jpg", "A.txt"}, {"img_0001.jpg", "A.txt"}},
        {"a case-only change of the extension", {}, {{"photo.JPG", "photo.jpg"}}, {"photo.jpg"}, {"photo.jpg"}},
        {"a name taken in another case is taken", {"a.txt"}, {{"b.txt", "A.txt"}, {"c.TXT", "a.TXT"}},
         {"a.txt", "A_1.txt", "a_2.TXT"}, {"A_1.txt", "a_2.TXT"}},
        {"a name the batch frees in another case is free again", {},
         {{"x_1.txt", "y.txt"}, {"p.txt", "X.txt"}, {"q.txt", "X.txt"}},
         {"y.txt", "X.txt", "X_1.txt"}, {"y.txt", "X.txt", "X_1.txt"}},
    });

    // The second step failing puts the file back under its old name.
    const fs::path dir = disk.root() / "failing";
    fs::create_directory(dir);
    write(dir / "a.txt", "a");
    // Fails only the step that ends at exactly "A.txt". The comparison heeds case, so the step
    // that puts the file back as "a.txt" is let through.
    platform::set_rename_step_fault([](platform::RenameStep, const fs::path&, const fs::path& to) {
        return to.filename() == "A.txt" ? std::make_error_code(std::errc::io_error) : std::error_code{};
    });
    std::vector<std::string> files{platform::path_to_text(dir / "a.txt")};
    const auto result = renaming::apply_renames(files, {"A.txt"});
    // Clears the hook before the checks, so that no later rename meets the fault.
    platform::set_rename_step_fault(nullptr);
    EXPECT_EQ(result.failed_files,
              std::vector<std::string>{"a.txt: " + platform::error_text(std::make_error_code(std::errc::io_error))});
    EXPECT_EQ(names_in(dir), std::set<std::string>{"a.txt"});
    EXPECT_EQ(read_file(dir / "a.txt"), "a");

    // Another spelling finds the file but is not how the folder holds it.
    EXPECT_TRUE(platform::spelled_as(dir / "a.txt"));
    // The disk would open the file by this spelling too, so finding it is not enough: the name
    // must match the listed one exactly.
    EXPECT_FALSE(platform::spelled_as(dir / "A.TXT"));
    EXPECT_FALSE(platform::spelled_as(dir / "nothing.txt"));
}

// A conflict format of one's own on a case-ignoring disk: "a (1).txt" is
// taken by "A (1).TXT", and the prediction says what applying does.
TEST(LetterCase, OnAFatDiskTheConflictFormatSkipsNumbersTakenInAnotherCase) {
    testsupport::FatDisk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << "no FAT disk: " << disk.unavailable();
    const fs::path dir = disk.root() / "conflict";
    fs::create_directory(dir);
    for (const char* name : {"a.txt", "A (1).TXT"}) write(dir / name, "bystander");
    std::vector<std::string> files;
    for (const char* name : {"b.txt", "c.txt"}) {
        write(dir / name, name);
        files.push_back(platform::path_to_text(dir / name));
    }
    const std::vector<std::string> names{"A.txt", "a.TXT"};
    renaming::ApplyControl control;
    // Style, digits and start: numbers of at least one digit, counted from 1.
    control.conflict = {renaming::ConflictStyle::parenthesized, 1, 1};
    // Has to come before applying, because it works from the files as they stand under their old
    // names.
    const auto predicted = renaming::predict_renames(files, names, false, control.conflict);
    const auto result = renaming::apply_renames(files, names, control);
    EXPECT_TRUE(result.failed_files.empty()) << ::testing::PrintToString(result.failed_files);
    // For b.txt, "A.txt" is taken by "a.txt" and "A (1).txt" by "A (1).TXT", so it gets 2. For
    // c.txt, 2 is now taken as well, so it gets 3. Each keeps the case of its own target.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"a.txt", "A (1).TXT", "A (2).txt", "a (3).TXT"}));
    ASSERT_EQ(predicted.size(), 2u);
    EXPECT_EQ(predicted[0].final_name, "A (2).txt");
    EXPECT_EQ(predicted[1].final_name, "a (3).TXT");
    EXPECT_EQ(read_file(dir / "A (2).txt"), "b.txt");
}

#ifndef _WIN32
TEST(LetterCase, OnACaseKeepingDiskTwoSpellingsAreTwoFiles) {
    testsupport::TempDir dir;
    run_batches(dir.path(), {
        {"both spellings exist: numbered as any other name", {"A.txt"}, {{"a.txt", "A.txt"}},
         {"A.txt", "A_1.txt"}, {"A_1.txt"}},
        {"only one spelling exists: a plain rename", {}, {{"b.txt", "B.txt"}}, {"B.txt"}, {"B.txt"}},
    });
    // A second hard link is never the file itself, whatever its spelling.
    const fs::path a = dir.write("h/a.txt", "linked");
    // Both names now lead to the same file data, so comparing file identity alone would call them
    // one file. They are two folder entries, and "A.txt" must count as taken: the rename below
    // goes to "A_1.txt".
    fs::create_hard_link(a, dir.path() / "h" / "A.txt");
    EXPECT_FALSE(platform::same_path(a, dir.path() / "h" / "A.txt"));
    std::vector<std::string> files{platform::path_to_text(a)};
    EXPECT_EQ(renaming::apply_renames(files, {"A.txt"}).success_count, 1u);
    EXPECT_EQ(names_in(dir.path() / "h"), (std::set<std::string>{"A.txt", "A_1.txt"}));
}
#endif

}  // namespace
