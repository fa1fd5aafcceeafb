#include <gtest/gtest.h>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/preview_files.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(ReadPreviewFiles, SizeAndModificationTimeOfEachFileAndNothingForOneThatIsGone) {
    testsupport::TempDir dir;
    const std::vector<std::string> files = {platform::path_to_text(dir.write("a.txt", "abc")),
                                            platform::path_to_text(dir.path() / "gone.txt"),
                                            platform::path_to_text(dir.mkdir("folder")),
                                            platform::path_to_text(dir.write("b.txt", "12345"))};
    const auto found = renaming::read_preview_files(files);
    ASSERT_EQ(found.size(), files.size());
    EXPECT_FALSE(found[1]);
    EXPECT_TRUE(found[2]);  // a folder is there too
    for (std::size_t i : {0u, 3u}) {
        ASSERT_TRUE(found[i]) << files[i];
        // The time is compared with what platform::status gives for the same path, not with the
        // clock.
        const auto status = platform::status(platform::text_to_path(files[i]));
        EXPECT_EQ(found[i]->size, i == 0 ? 3u : 5u);
        EXPECT_EQ(found[i]->mtime, status->mtime);
    }
}

// Enough files to be read by several threads: each answer stays with its file.
TEST(ReadPreviewFiles, ThousandsOfFilesKeepTheirOwnAnswers) {
    testsupport::TempDir dir;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 9000; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        // Gaps and varying sizes make a misplaced answer visible: i = 100 is written with 100 % 97
        // = 3 bytes, while i = 101 is never written because 101 % 7 = 3.
        files.push_back(platform::path_to_text(i % 7 == 3 ? dir.path() / name : dir.write(name, std::string(i % 97, 'x'))));
    }
    const auto found = renaming::read_preview_files(files);
    ASSERT_EQ(found.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i % 7 == 3) {
            EXPECT_FALSE(found[i]) << files[i];
        } else {
            ASSERT_TRUE(found[i]) << files[i];
            EXPECT_EQ(found[i]->size, i % 97) << files[i];
        }
    }
}

}  // namespace
