/*
 * Checks how command-line words become an action and a list of absolute paths, and how file names
 * survive the trip between native bytes and the program's text form. The parsing cases run from
 * one table against a made-up current folder, which is passed in rather than read from the
 * process. Outside Windows, further tests push bytes that are not UTF-8 through the parser and
 * through the X11 drop conversion, then compare the native path byte for byte.
 */
#include "app/core/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filora_version.hpp"
#include "platform/services/command_line.hpp"
#include "platform/services/dropped_paths.hpp"
#include "platform/services/file_names.hpp"
#include "support/temp_dir.hpp"
#include "support/x11_drop_text.hpp"

namespace {

using app::CommandLine;
using Action = CommandLine::Action;

// One row of the parsing table. gather defaults to false, so rows that don't concern it leave it
// out.
struct Case {
    const char* what;
    std::vector<std::string> args;
    Action action;
    std::vector<std::string> paths;  // relative to the case's current folder, "" for itself
    std::string bad_option;
    bool gather = false;
};

#ifdef _WIN32
// No test creates these folders; they serve as path text, in the form each system treats as
// absolute.
const std::string kHere = "C:\\work\\photos";
const std::string kElsewhere = "D:\\other";
#else
const std::string kHere = "/work/photos";
const std::string kElsewhere = "/other";
#endif

// Builds the full path a row expects, since got.paths is compared with Case::paths as it stands.
// An empty name gives kHere itself, with no separator at the end.
std::string here(const std::string& name) { return name.empty() ? kHere : platform::join_path_text(kHere, name); }

TEST(CommandLine, ReadsFoldersFilesAndOptions) {
    // Rows build their paths with the platform's separator, so one table serves both systems.
    // "../photos/./a.jpg" from /work/photos must come back as /work/photos/a.jpg.
    const std::string sep(1, platform::path_separator());
    const Case cases[] = {
        {"nothing", {}, Action::open, {}, ""},
        {"a folder", {kElsewhere}, Action::open, {kElsewhere}, ""},
        {"relative files", {"a.jpg", "sub" + sep + "b.jpg"}, Action::open, {here("a.jpg"), here("sub" + sep + "b.jpg")}, ""},
        {"the current folder", {"."}, Action::open, {here("")}, ""},
        {"a folder with its separator", {"sub" + sep}, Action::open, {here("sub")}, ""},
        {"steps up and back", {".." + sep + "photos" + sep + "." + sep + "a.jpg"}, Action::open, {here("a.jpg")}, ""},
        {"options end at --", {"--", "-a.jpg", "--help"}, Action::open, {here("-a.jpg"), here("--help")}, ""},
        {"help", {"a.jpg", "--help"}, Action::help, {}, ""},
        {"short help", {"-h"}, Action::help, {}, ""},
        {"version", {"--version", "a.jpg"}, Action::version, {}, ""},
        {"unknown long option", {"a.jpg", "--open"}, Action::bad_option, {}, "--open"},
        {"unknown short option", {"-x"}, Action::bad_option, {}, "-x"},
        {"a lone dash", {"-"}, Action::bad_option, {}, "-"},
        {"an empty word", {"", "a.jpg"}, Action::open, {here("a.jpg")}, ""},
        {"gathering", {"--gather", kElsewhere}, Action::open, {kElsewhere}, "", true},
        {"gathering after a path", {"a.jpg", "--gather"}, Action::open, {here("a.jpg")}, "", true},
        {"a path named like the option", {"--", "--gather"}, Action::open, {here("--gather")}, ""},
        {"help wins over gathering", {"--gather", "--help"}, Action::help, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLine got = app::parse_command_line(c.args, kHere);
        EXPECT_EQ(got.action, c.action);
        // Help, version and bad-option rows expect no paths, even when a.jpg came before the
        // option.
        EXPECT_EQ(got.paths, c.paths);
        EXPECT_EQ(got.bad_option, c.bad_option);
        EXPECT_EQ(got.gather, c.gather);
    }
}

TEST(CommandLine, KeepsBytesThatAreNotUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16";
#else
    // A lone E9 byte is not valid UTF-8. The name must pass through the text form and the parser
    // and still give the same byte back.
    const std::string name = platform::native_name_to_text(std::string("caf\xE9.jpg"));
    const auto got = app::parse_command_line({name}, "/work");
    // Stops here on a wrong count, because the next line indexes the first path.
    ASSERT_EQ(got.paths.size(), 1u);
    EXPECT_EQ(platform::text_to_path(got.paths[0]).native(), std::string("/work/caf\xE9.jpg"));
#endif
}

TEST(CommandLine, HelpAndVersionTexts) {
    EXPECT_NE(app::usage_text().find("Usage: filora"), std::string::npos);
    EXPECT_EQ(app::version_text(), std::string("filora ") + filora::kVersion + "\n");
}

#ifndef _WIN32
TEST(DroppedPaths, ReadsX11FileListsAsBytes) {
    testsupport::TempDir dir;
    // These two files exist on disk; plain.txt and the old\xE9.txt name are never created, so
    // their rows must convert without a file to match.
    dir.write("caf\xC3\xA9.jpg");    // "café" in UTF-8
    dir.write("\xE5\x9B\xBE.png");   // "图"
    const std::string base = dir.str() + "/";
    // dropped is the text as X11 hands it over, native the exact bytes the path must end up with.
    struct DropCase {
        const char* what;
        std::string dropped;
        std::string native;
    };
    const DropCase cases[] = {
        {"ASCII", base + "plain.txt", base + "plain.txt"},
        {"escaped UTF-8", testsupport::x11_drop_text(base + "caf\xC3\xA9.jpg"), base + "caf\xC3\xA9.jpg"},
        {"an escaped byte that is not UTF-8", testsupport::x11_drop_text(base + "old\xE9.txt"), base + "old\xE9.txt"},
        {"unescaped letters beyond U+00FF", base + "\xE5\x9B\xBE.png", base + "\xE5\x9B\xBE.png"},
        {"an unescaped letter below U+0100 naming a file", base + "caf\xC3\xA9.jpg", base + "caf\xC3\xA9.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing native() keeps the check on bytes, so a name that is not UTF-8 can be compared
        // too.
        EXPECT_EQ(platform::text_to_path(platform::dropped_path_text(c.dropped)).native(), c.native);
    }
}
#endif

}  // namespace
