// The Windows half of the platform layer against the real thing: UTF-16
// names as lossless text, drive roots, case-insensitive paths, renames that
// never replace, the known Downloads folder. Run under Wine by
// scripts/test-windows.sh; on Linux this file holds no test.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/failure_texts.hpp"
#include "core/unicode_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/roots.hpp"
#include "platform/services/windows/win_error.hpp"
#include "rename/services/rename_engine.hpp"
#include "support/home_switch.hpp"
#include "support/listing_order.hpp"
#include "support/temp_dir.hpp"
#include "update/services/archive_download.hpp"
#include "update/services/downloads_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Path;
using testsupport::TempDir;

// Text form of a path, used for comparisons and failure messages, so that names outside the system
// code page stay readable.
std::string text_of(const Path& p) { return platform::path_to_text(p); }

// A file named by program text, written through the wide API.
Path make_file(const Path& folder, const std::string& name, const std::string& content) {
    // The name is UTF-8. Building a Path straight from a narrow string would read it in the
    // system's narrow encoding and could spoil non-ASCII names.
    Path p = folder / platform::text_to_path(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

// Reads the whole file, so that tests can tell which file now stands under a name after a rename.
std::string content_of(const Path& p) { return testsupport::read_file(p); }

// Sorted by the bytes of the text, because the listing order is not part of what is tested.
// Expected lists must follow the same order: capitals before small letters, and ASCII before
// Chinese.
std::vector<std::string> names_in(const Path& folder) {
    std::vector<std::string> out;
    for (const auto& n : platform::list_names(folder)) out.push_back(text_of(n));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(WindowsNames, TravelAsTextAndComeBackUnitForUnit) {
    // Besides ordinary names and proper surrogate pairs, these hold surrogates with no partner and
    // a pair in the wrong order. Windows allows such names although they are not valid UTF-16, so
    // a plain conversion to UTF-8 would lose them.
    const std::wstring names[] = {
        L"plain.txt", L"\u4E2D\u6587\u6587\u4EF6.txt", L"\U0001F4C2 photo.jpg",
        L"lone\xD800high", L"lone\xDC80low", L"\xDBFF", L"pair\xD83D\xDCC2ok", L"\xDC00\xD800",
    };
    for (const auto& name : names) {
        const std::string text = platform::native_name_to_text(name);
        // Compares the native UTF-16 units, so a lone surrogate replaced by U+FFFD on the way
        // would fail here.
        EXPECT_EQ(platform::text_to_path(text).native(), name);
        // The text stays well-formed for the core: decoding and encoding it again changes nothing.
        EXPECT_EQ(core::to_utf8(core::to_code_points(text)), text);
    }
    EXPECT_EQ(platform::native_name_to_text(L"\u4E2D\u6587.txt"), "中文.txt");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xD800 escape. Display text, unlike the lossless text, shows the lone surrogate as U+FFFD.
    EXPECT_EQ(platform::display_text(platform::native_name_to_text(L"a\xD800" L"b")), "a\uFFFDb");
    // Two low surrogates do not form a pair, so each gets its own replacement character.
    EXPECT_EQ(platform::display_text(platform::native_name_to_text(L"\xDC80\xDC81")), "\uFFFD\uFFFD");
}

TEST(WindowsNames, JoinAndSplitAroundDriveRoots) {
    EXPECT_EQ(platform::path_separator(), '\\');
    // A separator is added only where the folder does not already end in one, and a trailing
    // forward slash counts: "C:/Users/" keeps its slashes and gains no backslash.
    const std::pair<std::pair<const char*, const char*>, const char*> joins[] = {
        {{"C:\\", "x.txt"}, "C:\\x.txt"},
        {{"C:\\Users", "x.txt"}, "C:\\Users\\x.txt"},
        {{"C:/Users/", "x.txt"}, "C:/Users/x.txt"},
    };
    for (const auto& [in, out] : joins) EXPECT_EQ(platform::join_path_text(in.first, in.second), out);
    // Going up stops at a root: "C:\" is its own parent, and a share's root keeps its final
    // backslash. The parent of a bare name is ".", the current folder.
    const std::pair<const char*, const char*> parents[] = {
        {"C:\\a\\b.txt", "C:\\a"}, {"C:\\a", "C:\\"}, {"C:\\", "C:\\"},
        {"\\\\server\\share\\a", "\\\\server\\share\\"}, {"C:/a/b", "C:/a"}, {"name", "."},
    };
    for (const auto& [in, out] : parents) EXPECT_EQ(platform::parent_path_text(in), out) << in;
    EXPECT_EQ(platform::native_path_text("C:/Users/用户/Downloads"), "C:\\Users\\用户\\Downloads");
}

TEST(WindowsFileSystem, ChineseNamesAreListedWithSizeTimeAndKind) {
    TempDir dir;
    make_file(dir.path(), "中文文件.txt", "12345");
    make_file(dir.path(), "照片 📷.jpg", "");
    fs::create_directory(dir.path() / platform::text_to_path("子文件夹"));

    auto files = platform::list_regular_files(dir.path());
    // The sub-folder made above must not be counted among the regular files. The assertion also
    // guards the code below.
    ASSERT_EQ(files.size(), 2u);
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const auto now = platform::now_seconds();
    for (const auto& f : files) {
        EXPECT_TRUE(f.status.is_regular);
        // Allows two minutes either way between the file's time and the clock, enough to catch a
        // wrong epoch or unit without failing on a slow run.
        EXPECT_LE(std::llabs(f.status.mtime - now), 120) << text_of(f.name);
    }
    std::vector<std::string> got;
    for (const auto& f : files) got.push_back(platform::native_name_to_text(f.name));
    EXPECT_TRUE((got == std::vector<std::string>{"中文文件.txt", "照片 📷.jpg"}) ||
                (got == std::vector<std::string>{"照片 📷.jpg", "中文文件.txt"}));
    auto text_file = platform::status(dir.path() / platform::text_to_path("中文文件.txt"));
    // The status is optional, so it has to hold a value before its size is read.
    ASSERT_TRUE(text_file);
    EXPECT_EQ(text_file->size, 5u);

    auto folders = platform::list_folders(dir.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(text_of(folders[0]), "子文件夹");
    EXPECT_TRUE(platform::has_subfolder(dir.path()));
    EXPECT_TRUE(platform::is_directory(dir.path() / folders[0]));

    // A missing folder fails with the system's error, in a readable message.
    try {
        platform::list_names(dir.path() / "gone");
        ADD_FAILURE() << "listing a missing folder succeeded";
    } catch (const std::system_error& e) {
        // Comparing with std::errc goes through the error category's mapping, so a native Windows
        // code passes as long as it maps to this portable condition.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_FALSE(e.code().message().empty());
    }
}

TEST(WindowsFileSystem, ASubFolderCountsWhereverItIsListed) {
    TempDir dir;
    const Path folder = dir.path() / "photos";
    // With 49 names listed ahead of the sub-folder, a probe that looked only at the first few
    // entries would wrongly answer no.
    auto last = testsupport::subfolder_at(folder, 49, 49, 49);
    ASSERT_TRUE(last) << "could not make the sub-folder the 50th name of the listing";
    EXPECT_TRUE(platform::has_subfolder(folder));
    // Takes away the sub-folder but leaves the files, so the answer has to change for the very
    // same folder.
    fs::remove_all(folder / *last);
    EXPECT_FALSE(platform::has_subfolder(folder)) << "files alone";
    EXPECT_FALSE(platform::has_subfolder(dir.path() / "gone")) << "a failing listing";
}

// Failures read as the system words them in the user's language, as UTF-8
// without the line break FormatMessageW ends with, whichever call failed.
TEST(WindowsFileSystem, FailuresCarryTheSystemsOwnWords) {
    for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS, ERROR_INVALID_NAME}) {
        // In the user's display language where the system has its messages in it.
        const auto words_in = [code](DWORD language) {
            wchar_t* buffer = nullptr;
            // With ALLOCATE_BUFFER the system allocates the text and stores its address through
            // the buffer argument, hence the cast and the LocalFree below. IGNORE_INSERTS leaves
            // placeholders such as %1 alone, as no values for them are passed.
            const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                               FORMAT_MESSAGE_IGNORE_INSERTS,
                                           nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
            // The length is passed explicitly. A failed call gives an empty string, which triggers
            // the fallback below.
            std::wstring words = n && buffer ? std::wstring(buffer, n) : std::wstring();
            if (buffer) LocalFree(buffer);
            return words;
        };
        std::wstring words = words_in(GetUserDefaultUILanguage());
        // Language 0 lets the system pick a language it does have messages for.
        if (words.empty()) words = words_in(0);
        ASSERT_FALSE(words.empty()) << code;
        const std::string message = platform::win32_error_code(code).message();
        // The expected text comes from the running system and goes through the same tidying, so
        // the test does not depend on the machine's language.
        EXPECT_EQ(message, core::tidy_system_message(platform::native_name_to_text(words))) << code;
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << code;
        EXPECT_NE(message.back(), '.') << code;
    }
    // This code is kept out of the loop because it has a fixed text of its own in place of the
    // system's words.
    EXPECT_EQ(platform::win32_error_code(ERROR_SHARING_VIOLATION).message(), "文件正被其他程序使用");
    // A folder that cannot be made because a file holds its place.
    TempDir dir;
    make_file(dir.path(), "taken", "");
    try {
        // "taken" is a regular file, so no folder can be made beneath it and the call has to
        // throw.
        platform::create_directories(dir.path() / "taken" / "inner");
        ADD_FAILURE() << "made a folder inside a file";
    } catch (const std::system_error& e) {
        // The error may carry either the generic category or the platform's own. Categories are
        // compared by address because each one is a single object whose identity is its address.
        if (e.code().category() != std::generic_category())
            EXPECT_EQ(&e.code().category(), &platform::win32_category()) << e.code().message();
        EXPECT_FALSE(e.code().message().empty());
    }
}

TEST(WindowsFileSystem, SamePathIgnoresLetterCaseAndSeparators) {
    // The third pair needs case folding beyond ASCII. The last one makes sure that a path which
    // merely begins with the other is not taken as equal.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"C:\\Dir\\a.txt", "c:\\dir\\A.TXT", true},
        {"C:/Dir/a.txt", "C:\\DIR\\a.txt", true},
        {"C:\\Ä\\é.txt", "C:\\ä\\É.TXT", true},
        {"C:\\a.txt", "C:\\b.txt", false},
        {"C:\\a.txt", "C:\\a.txt.bak", false},
    };
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(platform::same_path(platform::text_to_path(a), platform::text_to_path(b)), same) << a << " " << b;
}

TEST(WindowsFileSystem, RenamesNeverReplaceAndCaseOnlyRenamesTakeEffect) {
    TempDir dir;
    Path a = make_file(dir.path(), "a.txt", "A");
    Path b = make_file(dir.path(), "b.txt", "B");
    try {
        platform::rename_no_replace(a, b);
        ADD_FAILURE() << "rename replaced b.txt";
    } catch (const std::system_error& e) {
        // The reason matters as well as the failure: the target must be reported as already
        // existing.
        EXPECT_EQ(e.code(), std::errc::file_exists) << e.code().message();
    }
    // Both contents are read back, so neither file was overwritten or emptied by the refused
    // rename.
    EXPECT_EQ(content_of(a), "A");
    EXPECT_EQ(content_of(b), "B");

    // Onto itself: nothing changes.
    platform::rename_no_replace(a, a);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));

    // A change of letter case only shows on disk, with nothing left beside it.
    platform::rename_no_replace(a, dir.path() / "A.txt");
    // The listing is what proves the new spelling. Opening "A.txt" would succeed under the old
    // spelling too, because lookups ignore letter case.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A.txt", "b.txt"}));
    EXPECT_EQ(content_of(dir.path() / "A.txt"), "A");

    platform::rename_no_replace(dir.path() / "A.txt", dir.path() / platform::text_to_path("新名字.txt"));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"b.txt", "新名字.txt"}));
}

// A batch changes the letter case in two told moves and checks the spelling
// the folder holds afterwards.
TEST(WindowsRenames, ALetterCaseChangeInABatchTakesTheNewSpelling) {
    TempDir dir;
    std::vector<std::string> files{platform::path_to_text(make_file(dir.path(), "photo.JPG", "P"))};
    std::vector<std::string> moves;
    renaming::ApplyControl control;
    // Records the destination of each move it is told of. The vector is captured by reference, so
    // it must outlive the apply_renames call.
    control.moving = [&](std::size_t, const std::string&, const std::string& to) { moves.push_back(to); };
    const auto result = renaming::apply_renames(files, {"photo.jpg"}, control);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(result.failed_files.empty()) << result.failed_files.front();
    EXPECT_EQ(moves.size(), 1u);  // the hop through a free name
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"photo.jpg"}));
    // Exactly one of the two spellings may be reported as the stored one, although Windows would
    // open the file under either.
    EXPECT_TRUE(platform::spelled_as(dir.path() / "photo.jpg"));
    EXPECT_FALSE(platform::spelled_as(dir.path() / "photo.JPG"));
    EXPECT_EQ(content_of(dir.path() / "photo.jpg"), "P");
}

TEST(WindowsRenames, CollisionNumberingIgnoresLetterCase) {
    struct Case {
        const char* title;
        std::vector<std::string> existing;
        // Pairs of old name and new name, applied in this order. Order matters where two files
        // want the same name: the first gets it and the second is numbered.
        std::vector<std::pair<std::string, std::string>> renames;
        std::vector<std::string> expected;  // names in the folder afterwards
    };
    // In the last case "x.txt" is taken and "x_1.txt" is blocked by "X_1.TXT", so the file becomes
    // "x_2.txt". A number takes the spelling of the requested name, as "photo_1.jpg" shows beside
    // "Photo.JPG".
    const Case cases[] = {
        {"a name taken in another case counts as taken", {"Photo.JPG"}, {{"x.jpg", "photo.jpg"}},
         {"Photo.JPG", "photo_1.jpg"}},
        {"a case-only change is no collision", {}, {{"a.txt", "A.txt"}}, {"A.txt"}},
        {"two files, one name in two cases", {}, {{"p.txt", "报告.TXT"}, {"q.txt", "报告.txt"}},
         {"报告.TXT", "报告_1.txt"}},
        {"numbers skip taken names of any case", {"x.txt", "X_1.TXT"}, {{"y.txt", "x.txt"}},
         {"X_1.TXT", "x.txt", "x_2.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        for (const auto& e : c.existing) make_file(dir.path(), e, e);
        std::vector<std::string> files, new_names;
        for (const auto& [old_name, new_name] : c.renames) {
            files.push_back(text_of(make_file(dir.path(), old_name, old_name)));
            new_names.push_back(new_name);
        }
        auto result = renaming::apply_renames(files, new_names);
        // A rename that ended up with a numbered name still counts as a success.
        EXPECT_EQ(result.success_count, c.renames.size());
        EXPECT_TRUE(result.failed_files.empty());
        // The case table is const, so a copy is sorted to match the order names_in returns.
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(dir.path()), expected);
    }
}

// Held open by another program that does not share deleting: the rename
// fails with the tool's words, and the file keeps its name.
TEST(WindowsRenames, AFileAnotherProgramHoldsIsSaidToBeInUse) {
    TempDir dir;
    const Path held = make_file(dir.path(), "held.txt", "x");
    make_file(dir.path(), "free.txt.keep", "");
    // FILE_SHARE_DELETE is left out on purpose. Renaming needs delete access, so Windows refuses
    // it with a sharing violation while this handle is open.
    HANDLE h = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<std::string> files{text_of(held)};
    const auto result = renaming::apply_renames(files, {"free.txt"});
    // Closed as soon as the attempt is over, because the open handle blocks deleting the file as
    // well as renaming it.
    CloseHandle(h);
    EXPECT_EQ(result.success_count, 0u);
    // A failed entry is the old file name, a colon and the reason. The reason is the fixed text
    // checked for ERROR_SHARING_VIOLATION above.
    EXPECT_EQ(result.failed_files, std::vector<std::string>{"held.txt: 文件正被其他程序使用"});
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"free.txt.keep", "held.txt"}));
}

TEST(WindowsDownloads, FollowsTheKnownFolderWhereverTheUserMovedIt) {
    TempDir dir;
    const Path moved = dir.path() / platform::text_to_path("别处") / platform::text_to_path("我的下载");
    // Must be a named object: a temporary would be destroyed at the end of this statement, before
    // the folder is looked up.
    testsupport::DownloadsFolderSwitch relocate(moved);
    // Capturing starts just before the lookup and ends right after it, to show that the lookup
    // prints nothing.
    testing::internal::CaptureStdout();
    const Path got = update::get_downloads_dir();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(platform::same_path(got, moved)) << text_of(got);
    EXPECT_TRUE(platform::is_directory(moved));
    // The archive's name is chosen in that folder.
    EXPECT_TRUE(platform::same_path(update::choose_archive_path(got, "v1.0.8"), moved / "Filora_Tool_v1.0.8.zip"));
}

// The manifest declares longPathAware; Windows honours it where long paths
// are switched on (LongPathsEnabled), Wine always. What this shows is that
// nothing of the program's own stops at MAX_PATH: the listing, the status
// and the rename engine take paths past 260 characters, as on Linux.
TEST(WindowsRenames, PathsPastMaxPathAreListedAndRenamed) {
    TempDir dir;
    // Each part stays below the 255-character limit for a single name, with 120 and 102
    // characters, so it is the total length that is tested. With the 44-character file name and
    // three separators that makes 269 characters, past 260 even before the temporary folder's own
    // path is added.
    const Path folder = dir.path() / std::wstring(120, L'a') / (std::wstring(100, L'\u6587') + L"\u4EF6\u5939");
    std::filesystem::create_directories(folder);
    const Path old_file = make_file(folder, std::string(40, 'x') + ".txt", "long");
    const Path new_file = folder / (std::wstring(60, L'\u65B0') + L".txt");
    // These checks confirm that both paths really are long; otherwise the test could pass without
    // showing anything. The new name has 64 characters against 44, so the rename makes the path
    // longer still.
    ASSERT_GT(old_file.native().size(), 260u);
    ASSERT_GT(new_file.native().size(), old_file.native().size());
    EXPECT_EQ(names_in(folder), std::vector<std::string>{text_of(old_file.filename())});

    std::vector<std::string> files{text_of(old_file)};
    // The engine takes full paths for the files but bare names for the targets, so each file stays
    // in its folder.
    auto result = renaming::apply_renames(files, {text_of(new_file.filename())});
    EXPECT_EQ(result.success_count, 1u);
    EXPECT_TRUE(result.failed_files.empty()) << result.failed_files.front();
    EXPECT_EQ(names_in(folder), std::vector<std::string>{text_of(new_file.filename())});
    auto status = platform::status(new_file);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->is_regular);
    // Reading through the long path shows that the file arrived with its content and not just as a
    // name.
    EXPECT_EQ(content_of(new_file), "long");
}

TEST(WindowsRoots, DriveLettersFromCToZInOrder) {
    auto roots = platform::root_folders();
    ASSERT_FALSE(roots.empty());
    std::vector<std::string> paths;
    for (const auto& r : roots) {
        // Stops at a malformed path before its characters are picked apart below.
        ASSERT_EQ(r.path.size(), 3u) << r.path;
        EXPECT_EQ(r.path.substr(1), ":\\");
        EXPECT_GE(r.path[0], 'C');
        EXPECT_LE(r.path[0], 'Z');
        EXPECT_EQ(r.text, r.path.substr(0, 2) + " (" + r.path + ")");
        paths.push_back(r.path);
    }
    // The paths differ only in their first character, so text order is the same as drive-letter
    // order.
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    // The system drive is expected to be C here, so an otherwise well-formed list without it still
    // fails.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "C:\\"), paths.end());
    // scripts/test-windows.sh maps an extra letter to a folder of its own.
    if (const char* extra = std::getenv("FILORA_TEST_EXTRA_DRIVE"); extra && *extra) {
        // Only the first character of the variable counts, so "X" and "X:" both give "X:\". It has
        // to be a capital, because the search below compares exactly.
        const std::string root = std::string(1, extra[0]) + ":\\";
        EXPECT_NE(std::find(paths.begin(), paths.end(), root), paths.end()) << root;
    }
}

}  // namespace

#endif  // _WIN32
