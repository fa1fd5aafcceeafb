// Whether a folder holds a sub-folder, against real folders: the answer
// decides if the folder tree can reach what is inside, so neither listing
// order nor links may change it.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/file_system.hpp"
#include "support/as_nobody.hpp"
#include "support/listing_order.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

void files(const fs::path& folder, int count) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) std::ofstream(folder / ("f" + std::to_string(i) + ".jpg"));
}

TEST(HasSubfolder, AnswersForWhatTheFolderHoldsWhereverItIsListed) {
    TempDir tmp;
    auto last = testsupport::subfolder_at(tmp.path() / "last", 49, 49, 49);
    ASSERT_TRUE(last) << "could not make the sub-folder the 50th name of the listing";

    const fs::path target_dir = tmp.mkdir("elsewhere/folder");
    const fs::path target_file = tmp.write("elsewhere/file.txt");
    files(tmp.path() / "files-only", 49);
    tmp.mkdir("empty");
    files(tmp.path() / "link-to-folder", 5);
    fs::create_directory_symlink(target_dir, tmp.path() / "link-to-folder" / "link");
    files(tmp.path() / "link-to-file", 5);
    fs::create_symlink(target_file, tmp.path() / "link-to-file" / "link");
    files(tmp.path() / "dangling-link", 5);
    fs::create_directory_symlink(tmp.path() / "gone", tmp.path() / "dangling-link" / "link");
    fs::create_directory_symlink(tmp.path() / "link-to-folder", tmp.path() / "linked-folder");

    const struct {
        const char* folder;
        bool expected;
    } cases[] = {
        {"last", true},
        {"files-only", false},
        {"empty", false},
        {"link-to-folder", true},   // a link to a folder is a way into it
        {"link-to-file", false},
        {"dangling-link", false},
        {"linked-folder", true},    // the folder asked about may be a link itself
        {"missing", false},         // a failing listing counts as none
        {"elsewhere/file.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::has_subfolder(tmp.path() / c.folder), c.expected) << c.folder;
}

TEST(HasSubfolder, AFolderThatCannotBeListedCountsAsNone) {
    if (testsupport::rerun_as_nobody()) return;
    TempDir tmp;
    const fs::path locked = tmp.mkdir("locked/inner");
    const fs::path open = tmp.mkdir("open/inner");
    ::chmod(locked.parent_path().c_str(), 0311);
    ::chmod(open.parent_path().c_str(), 0755);

    EXPECT_FALSE(platform::has_subfolder(locked.parent_path()));
    EXPECT_TRUE(platform::has_subfolder(open.parent_path()))
        << "the same folder with read access, to show the refusal was the cause";
}

}  // namespace
#endif  // _WIN32
