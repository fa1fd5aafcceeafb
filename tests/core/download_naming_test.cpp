/*
 * Pins the archive name built from a version string: a fixed prefix, the version with its unusable
 * characters replaced, an optional number, then .zip.
 */
#include "update/core/download_naming.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace update;

TEST(ArchiveNaming, VersionCharactersAWindowsNameCannotHoldBecomeUnderscores) {
    struct Case {
        std::string version;
        std::string name;
    };
    // Replacement goes by character, not by byte: U+202E takes three bytes in UTF-8 but leaves one
    // underscore, while four control characters and a NUL leave five.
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

}  // namespace
