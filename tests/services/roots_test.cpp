/*
 * Checks the list of top-level places a user can browse from: drive letters on Windows; elsewhere
 * home, the root and mounted volumes. The two platforms compile different tests. The non-Windows
 * tests mostly build a temporary folder tree, describe it through a RootSources value and compare
 * the paths and display texts that root_folders returns. Turning off the mount-point condition
 * lets plain folders act as volumes, so no real mounting is needed. A few tests use the real
 * system instead, such as /proc or the actual home folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/roots.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::RootFolder;
using testsupport::TempDir;

#ifdef _WIN32

TEST(Roots, DriveLettersFromCToZOnly) {
    auto roots = platform::root_folders();
    // Starts one before 'C', so the strict comparison below rejects A and B on the first entry,
    // and repeated or unordered letters on later ones.
    char last = 'B';
    for (const auto& r : roots) {
        ASSERT_EQ(r.path.size(), 3u) << r.path;
        char letter = r.path[0];
        EXPECT_GT(letter, last) << "drives in letter order, A and B never";
        EXPECT_LE(letter, 'Z');
        EXPECT_EQ(r.path.substr(1), ":\\");
        EXPECT_EQ(r.text, r.path.substr(0, 2) + " (" + r.path + ")");
        last = letter;
    }
}

#else

std::vector<std::string> texts(const std::vector<RootFolder>& roots) {
    std::vector<std::string> out;
    for (const auto& r : roots) out.push_back(r.text);
    return out;
}

// The result points into the caller's vector, so that vector must outlive it. A temporary may be
// passed only when the result is just compared with null.
const RootFolder* find_path(const std::vector<RootFolder>& roots, const std::string& path) {
    for (const auto& r : roots)
        if (r.path == path) return &r;
    return nullptr;
}

// Folders that stand in for /media/<user> and /mnt: no real mounts there, so
// every sub-folder counts as a volume.
struct FakeSystem {
    FakeSystem() {
        home = tmp.mkdir("home/ann").string();
        media = tmp.mkdir("media/ann").string();
        mnt = tmp.mkdir("mnt").string();
    }
    platform::RootSources sources() const {
        platform::RootSources s;
        s.home = home;
        // The missing parent sits between two real ones on purpose: it must be skipped without
        // stopping the search before mnt is reached.
        s.mount_parents = {media, tmp.str() + "/no-such-parent", mnt};
        s.only_mount_points = false;
        return s;
    }
    TempDir tmp;
    std::string home, media, mnt;
};

TEST(Roots, HomeThenRootThenEachParentsVolumesByCaseInsensitiveName) {
    FakeSystem sys;
    sys.tmp.mkdir("media/ann/usb");
    sys.tmp.mkdir("media/ann/Backup");
    sys.tmp.mkdir("media/ann/alpha");
    sys.tmp.write("media/ann/notes.txt", "a file is not a volume");
    sys.tmp.mkdir("mnt/data");

    auto roots = platform::root_folders(sys.sources());

    // Plain byte order would put "Backup" before "alpha", since capitals sort first. Sorting is
    // also per parent: "data" comes last because mnt follows media, although it would sort before
    // "usb".
    std::vector<std::string> expected = {
        "主文件夹 (" + sys.home + ")",
        "根目录 (/)",
        "alpha (" + sys.media + "/alpha)",
        "Backup (" + sys.media + "/Backup)",
        "usb (" + sys.media + "/usb)",
        "data (" + sys.mnt + "/data)",
    };
    EXPECT_EQ(texts(roots), expected);
    // The comparison above does not stop the test when it fails, so the size is asserted before
    // indexing.
    ASSERT_EQ(roots.size(), expected.size());
    EXPECT_EQ(roots[0].path, sys.home);
    EXPECT_EQ(roots[1].path, "/");
    EXPECT_EQ(roots[3].path, sys.media + "/Backup");
}

TEST(Roots, APlaceReachedTwiceIsShownOnce) {
    FakeSystem sys;
    // /Volumes/Macintosh HD on macOS is a link to "/"; a link to home is alike.
    fs::create_directory_symlink("/", sys.tmp.path() / "mnt" / "Macintosh HD");
    // This link leads to a folder already listed as home, so it must not appear a second time
    // under its own name.
    fs::create_directory_symlink(sys.home, sys.tmp.path() / "mnt" / "home-again");
    sys.tmp.mkdir("mnt/disk");

    auto roots = platform::root_folders(sys.sources());
    EXPECT_EQ(texts(roots), (std::vector<std::string>{"主文件夹 (" + sys.home + ")", "根目录 (/)",
                                                      "disk (" + sys.mnt + "/disk)"}));

    // A home that is the root itself is the root node alone.
    auto s = sys.sources();
    s.home = "/";
    EXPECT_EQ(platform::root_folders(s).front().text, "根目录 (/)");
}

TEST(Roots, MissingHomeOrUnreadableParentsAddNothing) {
    FakeSystem sys;
    auto s = sys.sources();
    s.home = sys.tmp.str() + "/gone";
    // The second parent exists but is a regular file, so it cannot be listed as a folder. Both
    // kinds of bad parent must leave the root entry intact.
    s.mount_parents = {sys.tmp.str() + "/gone-too", sys.tmp.write("plain-file").string()};
    EXPECT_EQ(texts(platform::root_folders(s)), (std::vector<std::string>{"根目录 (/)"}));

    s.home.clear();
    EXPECT_EQ(texts(platform::root_folders(s)), (std::vector<std::string>{"根目录 (/)"}));
}

TEST(Roots, OnlyRealMountPointsCountAsVolumesByDefault) {
    FakeSystem sys;
    sys.tmp.mkdir("mnt/stale-empty-folder");
    auto s = sys.sources();
    // The same kind of folder counts as a volume in the earlier tests; only this flag makes it
    // drop out.
    s.only_mount_points = true;
    EXPECT_EQ(find_path(platform::root_folders(s), sys.mnt + "/stale-empty-folder"), nullptr);

    // Under "/", /proc is another file system and /etc never is.
    s.mount_parents = {"/"};
    auto roots = platform::root_folders(s);
    // Stops here if /proc is not mounted, so that a missing precondition is not mistaken for a
    // wrong volume list.
    ASSERT_TRUE(platform::is_directory("/proc/self")) << "needs a mounted /proc";
    const RootFolder* proc = find_path(roots, "/proc");
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->text, "proc (/proc)");
    EXPECT_EQ(find_path(roots, "/etc"), nullptr);
}

TEST(Roots, AVolumeNameThatIsNotUtf8KeepsItsBytesInThePath) {
    FakeSystem sys;
    const std::string gbk_name = "\xB2\xE2\xCA\xD4";  // "测试" in GBK
    fs::create_directory(sys.tmp.path() / "mnt" / gbk_name);

    auto roots = platform::root_folders(sys.sources());
    // Home, the root and the one volume, which makes the volume index 2.
    ASSERT_EQ(roots.size(), 3u);
    const RootFolder& vol = roots[2];
    EXPECT_EQ(platform::text_to_path(vol.path).native(), sys.mnt + "/" + gbk_name);
    EXPECT_TRUE(platform::is_directory(platform::text_to_path(vol.path)));
    // None of the four bytes forms valid UTF-8 with its neighbour, so each becomes one U+FFFD in
    // the display text, while the path above still gives the original bytes back.
    EXPECT_EQ(vol.text, "\uFFFD\uFFFD\uFFFD\uFFFD (" + sys.mnt + "/\uFFFD\uFFFD\uFFFD\uFFFD)");
}

TEST(Roots, MountParentsOfAUser) {
    struct Case {
        const char* user;
        std::vector<std::string> parents;
    } cases[] = {
        {"ann", {"/media/ann", "/run/media/ann", "/mnt"}},
        // No user, or a name that would lead outside those folders: /mnt alone.
        {"", {"/mnt"}},
        {"..", {"/mnt"}},
        {"a/../../etc", {"/mnt"}},
    };
    for (auto& c : cases) {
#ifdef __APPLE__
        // Added to each case, the refused user names included, because this parent does not depend
        // on the user.
        c.parents.push_back("/Volumes");
#endif
        EXPECT_EQ(platform::default_mount_parents(c.user), c.parents) << c.user;
    }
}

TEST(Roots, TheRealSystemShowsHomeAndTheRoot) {
    auto roots = platform::root_folders();
    const RootFolder* root = find_path(roots, "/");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text, "根目录 (/)");
    std::string home = platform::path_to_text(platform::home_dir());
    // The directory check comes first because fs::canonical throws for a path that does not exist.
    // A home that resolves to "/" is left out, as the root entry then stands alone.
    if (platform::is_directory(platform::home_dir()) && fs::canonical(platform::home_dir()) != "/") {
        EXPECT_EQ(roots.front().path, home);
        EXPECT_EQ(roots.front().text, "主文件夹 (" + platform::display_text(home) + ")");
    }
}

#endif  // _WIN32

}  // namespace
