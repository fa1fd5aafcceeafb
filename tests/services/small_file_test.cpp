// Reading a file the program keeps but anything may have replaced: only a
// regular file of a bounded size, never blocking, links as asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/services/file_reading.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Links;
using Status = platform::SmallFile::Status;

TEST(ReadRegularFile, ReadsOnlyARegularFileWithinItsBound) {
    testsupport::TempDir dir;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir.path() / "ten", std::ios::binary) << "0123456789";
    fs::create_directory(dir.path() / "folder");
    struct Case {
        const char* title;
        const char* name;
        // The largest size accepted, inclusive: ten bytes pass with a bound of 10 and are
        // too_large with 9.
        std::uint64_t bound;
        Status status;
    } cases[] = {
        {"a file within the bound", "ten", 10, Status::ok},
        {"one byte over it is not read", "ten", 9, Status::too_large},
        {"nothing there", "missing", 10, Status::missing},
        {"a folder", "folder", 10, Status::not_regular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto read = platform::read_regular_file(dir.path() / c.name, c.bound);
        EXPECT_EQ(read.status, c.status);
        // A refused read must hand back no content, not even the first bytes that would have
        // fitted the bound.
        EXPECT_EQ(read.content, c.status == Status::ok ? "0123456789" : "");
    }
}

#ifndef _WIN32
TEST(ReadRegularFile, ALinkIsFollowedOnlyWhenAskedAndAPipeNeverWaits) {
    testsupport::TempDir dir;
    std::ofstream(dir.path() / "target", std::ios::binary) << "data";
    fs::create_symlink(dir.path() / "target", dir.path() / "link");
    // The target is a readable regular file within the bound, so the link itself is what gets
    // refused, with the same status a folder gets.
    EXPECT_EQ(platform::read_regular_file(dir.path() / "link", 100, Links::refuse).status, Status::not_regular);
    const auto followed = platform::read_regular_file(dir.path() / "link", 100, Links::follow);
    EXPECT_EQ(followed.status, Status::ok);
    EXPECT_EQ(followed.content, "data");
    // With no writer, an open that waited would hang here for good.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    // Following links is allowed here, so the refusal must come from the kind of file and not from
    // the link rule.
    EXPECT_EQ(platform::read_regular_file(dir.path() / "pipe", 100, Links::follow).status, Status::not_regular);
}
#endif

}  // namespace
