/*
 * Checks platform::file_details against real files: each test makes a temporary folder, puts a
 * file with known bytes, permissions or times there, and compares the returned fields. A path with
 * no file must end in a std::system_error.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <filesystem>
#include <system_error>

#include "platform/services/file_details_reading.hpp"
#include "platform/services/file_system.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(FileDetails, SizeAndReadOnlyStateAsTheSystemHasThemNow) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::size_t size;
        fs::perms perms;
        bool read_only;
    };
    const fs::perms read_all = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const Case cases[] = {
        {"writable.txt", 1234567, read_all | fs::perms::owner_write, false},
        // No write bit at all: read-only for root as well, whom access() lets write.
        {"locked.txt", 3, read_all, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.write(c.name, std::string(c.size, 'x'));
        // Permissions can be set only once the file exists, and locked.txt could not be filled
        // after losing its write bits.
        fs::permissions(file, c.perms);
        const core::FileDetails d = platform::file_details(file);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.read_only, c.read_only);
        EXPECT_EQ(d.mtime, platform::status_or_throw(file).mtime);
        // Windows removes no read-only file with its folder.
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
}

#ifndef _WIN32
TEST(FileDetails, TimesFollowTheLinkToTheFile) {
    testsupport::TempDir dir;
    const fs::path file = dir.write("target.txt", "12345");
    // The two times differ so that a mix-up of atime and mtime would show.
    const struct timespec times[2] = {{1700000000, 0}, {1600000000, 0}};  // access, modification
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // The link has its own size and was made just now, so 5 bytes and 1600000000 can only come
    // from the target.
    fs::create_symlink(file, dir.path() / "link.txt");
    const core::FileDetails d = platform::file_details(dir.path() / "link.txt");
    EXPECT_EQ(d.size, 5u);
    EXPECT_EQ(d.mtime, 1600000000);
    EXPECT_EQ(d.atime, 1700000000);
    if (d.btime) EXPECT_GT(*d.btime, 1600000000);  // made just now, where the file system tells
}
#endif

TEST(FileDetails, AGoneFileThrowsTheSystemsError) {
    testsupport::TempDir dir;
    try {
        platform::file_details(dir.path() / "gone.txt");
        // Without this line a call that returned normally would let the test pass.
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.code().message();
    }
}

}  // namespace
