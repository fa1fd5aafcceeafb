/*
 * Runs browse::read_folder on temporary folders and checks the listing it returns: which entries
 * are in it, the display order, and that names and status stay matched by index. A missing folder
 * must throw.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "browse/services/folder_listing.hpp"
#include "platform/services/file_names.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(ReadFolder, ListsRegularFilesWithTheirStatusByStemIgnoringCase) {
    testsupport::TempDir dir;
    // Byte order would put C.md before b.txt; ignoring case gives A, b, C. The sizes 0, 2 and 4
    // show which status belongs to which name.
    dir.write("b.txt", "bb");
    dir.write("A.txt", "");
    dir.write("C.md", "1234");
    dir.mkdir("a folder");
    dir.write("a folder/inside.txt");
    const std::string folder = platform::path_to_text(dir.path());

    const browse::FolderListing listing = browse::read_folder(folder);
    EXPECT_EQ(listing.folder, folder);
    ASSERT_EQ(listing.order.size(), 3u);
    const std::pair<const char*, std::uint64_t> expected[] = {{"A.txt", 0}, {"b.txt", 2}, {"C.md", 4}};
    for (std::size_t row = 0; row < 3; ++row) {
        // order turns a display row into an index shared by names and status, while full_path
        // takes the row itself.
        const auto at = listing.order[row];
        EXPECT_EQ(listing.names[at], expected[row].first);
        EXPECT_EQ(listing.status[at].size, expected[row].second);
        EXPECT_EQ(listing.full_path(row), platform::join_path_text(folder, expected[row].first));
    }
}

// Big enough that the status reads are shared among threads: every file,
// each with its own status, and no folder.
TEST(ReadFolder, AFolderOfThousandsListsEachFileWithItsOwnStatus) {
    testsupport::TempDir dir;
    constexpr std::size_t kFiles = 9000;
    for (std::size_t i = 0; i < kFiles; ++i) dir.write("f" + std::to_string(i) + ".txt", std::string(i % 97, 'x'));
    dir.mkdir("sub");
#ifndef _WIN32
    std::filesystem::create_symlink("nowhere", dir.path() / "dangling");
#endif
    const browse::FolderListing listing = browse::read_folder(platform::path_to_text(dir.path()));
    ASSERT_EQ(listing.names.size(), kFiles);
    for (std::size_t at = 0; at < kFiles; ++at) {
        const std::string& name = listing.names[at];
        // The name tells which file this is, whatever its index: for "f123.txt" stoul stops at the
        // dot, giving 123, so the size must be 123 % 97 = 26.
        const std::size_t i = std::stoul(name.substr(1));
        EXPECT_EQ(listing.status[at].size, i % 97) << name;
        EXPECT_TRUE(listing.status[at].is_regular) << name;
    }
}

TEST(ReadFolder, AFolderThatIsNotThereFailsWithTheSystemsError) {
    testsupport::TempDir dir;
    EXPECT_THROW(browse::read_folder(platform::path_to_text(dir.path() / "missing")), std::system_error);
}

}  // namespace
