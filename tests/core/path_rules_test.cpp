/*
 * Tables of a path, the folder it is relative to and the text expected back check
 * posix_absolute_path and windows_absolute_path, all on plain strings, with no folder created on
 * disk.
 */
#include "platform/core/path_rules.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* path;
    const char* folder;
    const char* expected;
};

TEST(PathRules, PosixPathsBecomeAbsoluteOnTheirText) {
    // Surplus ".." steps stop at the root: four of them from the two-level /work/photos still give
    // "/".
    const Case cases[] = {
        {"a.jpg", "/work/photos", "/work/photos/a.jpg"},
        {"/other", "/work/photos", "/other"},
        {"sub/", "/work/photos", "/work/photos/sub"},
        {".", "/work/photos", "/work/photos"},
        {"sub/.", "/work/photos", "/work/photos/sub"},
        {"../photos/./a.jpg", "/work/photos", "/work/photos/a.jpg"},
        {"../../../..", "/work/photos", "/"},
        {"a//b", "/", "/a/b"},
        {"-a.jpg", "/work", "/work/-a.jpg"},
        // A byte that is not UTF-8 travels as its stand-in, untouched.
        {"caf\xED\xB3\xA9.jpg", "/work", "/work/caf\xED\xB3\xA9.jpg"},
        // A backslash is a letter of a POSIX name.
        {"a\\b", "/work", "/work/a\\b"},
    };
    for (const auto& c : cases) {
        // Names the failing row, since the assertion sits in a loop.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::posix_absolute_path(c.path, c.folder), c.expected);
    }
}

TEST(PathRules, WindowsPathsBecomeAbsoluteOnTheirText) {
    // A drive letter without a slash joins the folder when the drive is the same in either case,
    // so c:x.jpg lands in C:\work, while D:x.jpg starts at the root of D. In a network path
    // \\server\share is the root, so ".." cannot remove the share.
    const Case cases[] = {
        {"a.jpg", "C:\\work\\photos", "C:\\work\\photos\\a.jpg"},
        {"sub/b.jpg", "C:\\work\\photos", "C:\\work\\photos\\sub\\b.jpg"},
        {"D:\\other", "C:\\work\\photos", "D:\\other"},
        {"D:/other/", "C:\\work\\photos", "D:\\other"},
        {"\\top", "C:\\work\\photos", "C:\\top"},
        {"c:x.jpg", "C:\\work", "C:\\work\\x.jpg"},
        {"D:x.jpg", "C:\\work", "D:\\x.jpg"},
        {"..\\photos\\.\\a.jpg", "C:\\work\\photos", "C:\\work\\photos\\a.jpg"},
        {"..\\..\\..", "C:\\work\\photos", "C:\\"},
        {"\\\\server\\share\\a\\..\\..\\b", "C:\\work", "\\\\server\\share\\b"},
        {"a.jpg", "\\\\server\\share\\photos", "\\\\server\\share\\photos\\a.jpg"},
        {".", "C:\\", "C:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::windows_absolute_path(c.path, c.folder), c.expected);
    }
}

}  // namespace
