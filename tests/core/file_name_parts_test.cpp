/*
 * Pins where split_name cuts a file name into stem and suffix, with the dot kept in the suffix.
 */
#include <gtest/gtest.h>

#include "core/file_name_parts.hpp"

namespace {

// Leading dots start no suffix: ..x stays whole, while .config.d is cut at its second dot.
TEST(FileNameParts, SplitsAtTheLastDotAfterSomethingOtherThanDots) {
    struct Case {
        const char* name;
        const char* stem;
        const char* suffix;
    } cases[] = {
        {"photo.jpg", "photo", ".jpg"}, {"archive.tar.gz", "archive.tar", ".gz"},
        {"README", "README", ""},       {".gitignore", ".gitignore", ""},
        {"notes.", "notes", "."},       {"..x", "..x", ""},
        {"...", "...", ""},             {"", "", ""},
        {"a..b", "a.", ".b"},           {".config.d", ".config", ".d"},
    };
    for (const auto& c : cases) {
        auto parts = core::split_name(c.name);
        EXPECT_EQ(parts.stem, c.stem) << c.name;
        EXPECT_EQ(parts.suffix, c.suffix) << c.name;
    }
}

}  // namespace
