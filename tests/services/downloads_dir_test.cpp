/*
 * Checks which folder get_downloads_dir returns, with HomeSwitch pointing the home folder into a
 * temporary one. A missing folder is created silently, an existing entry is returned unchanged,
 * and a folder that cannot be created leads to the system's temporary directory and one console
 * line.
 */
#include "update/services/downloads_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/services/file_system.hpp"
#include "support/home_switch.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace update;
using testsupport::TempDir;
using testsupport::HomeSwitch;

TEST(DownloadsDir, IsCreatedWithItsParentsWhenMissing) {
    TempDir dir;
    HomeSwitch home(dir.path() / "a" / "b");
    // Captured to prove that success prints nothing.
    testing::internal::CaptureStdout();
    auto got = get_downloads_dir();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(got, dir.path() / "a" / "b" / "Downloads");
    EXPECT_TRUE(fs::is_directory(got));
}

TEST(DownloadsDir, AnExistingEntryIsTakenAsItIsEvenAFile) {
    TempDir dir;
    HomeSwitch home(dir.path());
    dir.write("Downloads", "not a folder");
    // The plain file is returned as the path; nothing replaces it or reports an error here.
    EXPECT_EQ(get_downloads_dir(), dir.path() / "Downloads");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "Downloads"));
}

TEST(DownloadsDir, FallsBackToTheTemporaryDirectoryWithAConsoleLine) {
    TempDir dir;
    dir.write("plainfile", "x");
    HomeSwitch home(dir.path() / "plainfile" / "home");  // a file stands where a folder must go
    testing::internal::CaptureStdout();
    auto got = get_downloads_dir();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, platform::temp_dir());
    // rfind with position 0 matches at the start alone, so this tests the prefix; the system's
    // reason may follow it.
    EXPECT_EQ(out.rfind("无法创建下载目录: ", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
    // The first line break is also the last character, so there is no second line.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line only";
}

}  // namespace
