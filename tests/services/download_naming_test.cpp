/*
 * Checks the steps that decide where a downloaded archive goes: turning a version into a file
 * name, finding a free name in a folder, and finding the Downloads folder. The naming tests
 * compare plain strings or fill a temporary folder step by step. The folder tests point the home
 * folder into a temporary one and capture standard output, because the fallback reports itself
 * there.
 */
#include "update/download_naming.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_system.hpp"
#include "support/home_switch.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace update;
using testsupport::TempDir;

TEST(ArchiveNaming, VersionCharactersAWindowsNameCannotHoldBecomeUnderscores) {
    struct Case {
        std::string version;
        std::string name;
    };
    // One character gives one underscore, whatever its length in bytes: U+202E takes three bytes
    // in UTF-8 and becomes a single "_". The control case joins two strings because a NUL inside a
    // literal is easily cut off; its four control characters and the NUL make five underscores.
    const Case cases[] = {
        {"v1.0.8", "Filora_Tool_v1.0.8.zip"},
        {"v1/0\\8", "Filora_Tool_v1_0_8.zip"},
        {"../../etc/x", "Filora_Tool_.._.._etc_x.zip"},
        {"a:b*c?d\"e<f>g|h", "Filora_Tool_a_b_c_d_e_f_g_h.zip"},
        {std::string("v\x01\x1f\t\n", 5) + std::string(1, '\0') + "x", "Filora_Tool_v_____x.zip"},
        {"v2.0-\xE6\xAD\xA3\xE5\xBC\x8F\xE7\x89\x88", "Filora_Tool_v2.0-\xE6\xAD\xA3\xE5\xBC\x8F\xE7\x89\x88.zip"},
        {"", "Filora_Tool_.zip"},
        // Marks that reorder or hide text: "1.0\u202Epiz.exe" reads as "1.0exe.zip".
        {"1.0\u202Epiz.exe", "Filora_Tool_1.0_piz.exe.zip"},
        {"\u200E\u200Fa\u202A\u202B\u202C\u202Db\u2066\u2067\u2068\u2069\uFEFF", "Filora_Tool___a____b_____.zip"},
        {"\u2065\u206A\u200D\u2029", "Filora_Tool_\u2065\u206A\u200D\u2029.zip"},  // neighbours stay
    };
    for (const auto& c : cases) EXPECT_EQ(archive_file_name(c.version), c.name) << c.version;
    EXPECT_EQ(archive_file_name("v1.0.8", 1), "Filora_Tool_v1.0.8_1.zip");
    EXPECT_EQ(archive_file_name("v1.0.8", 12), "Filora_Tool_v1.0.8_12.zip");
    // The number brings its own underscore, so an empty version leaves two in a row.
    EXPECT_EQ(archive_file_name("", 3), "Filora_Tool__3.zip");
}

TEST(ArchiveNaming, TakesTheFirstFreeNameAndCountsFoldersAsTaken) {
    TempDir dir;
    EXPECT_EQ(choose_archive_path(dir.path(), "v1.0.8"), dir.path() / "Filora_Tool_v1.0.8.zip");

    dir.write("Filora_Tool_v1.0.8.zip", "old");
    EXPECT_EQ(choose_archive_path(dir.path(), "v1.0.8"), dir.path() / "Filora_Tool_v1.0.8_1.zip");

    dir.mkdir("Filora_Tool_v1.0.8_1.zip");
    dir.write("Filora_Tool_v1.0.8_2.zip");
    EXPECT_EQ(choose_archive_path(dir.path(), "v1.0.8"), dir.path() / "Filora_Tool_v1.0.8_3.zip");

    // A slash in the version never leads into a sub-folder.
    dir.mkdir("Filora_Tool_v1");
    // Filora_Tool_v1 exists as a folder, so an unreplaced slash would give a usable path inside
    // it, "0.zip", and the mistake would otherwise go unnoticed.
    EXPECT_EQ(choose_archive_path(dir.path(), "v1/0"), dir.path() / "Filora_Tool_v1_0.zip");
}

using testsupport::HomeSwitch;

TEST(DownloadsDir, IsCreatedWithItsParentsWhenMissing) {
    TempDir dir;
    // Neither "a" nor "b" exists yet, so three levels have to be created. Success prints nothing.
    HomeSwitch home(dir.path() / "a" / "b");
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
    // No error is raised here for a plain file in the folder's place; it comes later, when an
    // archive is to be created below it.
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
    // rfind with position 0 tests for a prefix. The text after it depends on the system's error,
    // so it is not compared.
    EXPECT_EQ(out.rfind("无法创建下载目录: ", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line only";
}

}  // namespace
