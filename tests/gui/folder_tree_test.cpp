// Runs where the roots under "此电脑" are the home folder, "/" and the mounted
// volumes: a test can make its temporary tree the home folder. Drive letters
// cannot be faked that way.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "support/as_nobody.hpp"
#include "support/listing_order.hpp"
#include "support/main_window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using Rows = std::vector<std::vector<std::string>>;

// A tree view draws an expand indicator only for an item with children, so a folder that can be
// opened but has not been yet gets one child with this text.
const std::string kPlaceholder = "加载中...";

// The home folder is the first root under "此电脑" on this system, so a test
// makes its temporary tree the home folder while it opens "此电脑".
class ScopedHome {
public:
    explicit ScopedHome(const std::string& home) {
        if (const char* old = std::getenv("HOME")) old_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    // Puts the variable back on leaving the scope. A HOME that was not set before is removed
    // again, as an empty value would not be the same as none.
    ~ScopedHome() {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::optional<std::string> old_;
};

// Nodes are handled by their Tk item ids, with the folder's path in the item's values. Opening a
// node lists it afresh, so ids of its children taken before are out of date and have to be looked
// up again. A test usually builds its folders in tmp, makes tmp the home folder with
// open_computer_at() and opens nodes from there.
class FolderTreeTest : public testsupport::MainWindowTest {
protected:
    // The start-up timer gives the tree its root; waiting for it keeps it
    // from firing again in the middle of a test.
    void SetUp() override {
        pump_until([&] { return !tcl.call({tree(), "children", ""}).elements().empty(); });
        // A fatal failure here keeps the test body from running, so computer() can rely on the
        // root being there.
        ASSERT_EQ(tcl.call({tree(), "children", ""}).elements().size(), 1u) << "no root";
        tcl.call({"update"});
    }

    std::string computer() { return tcl.call({tree(), "children", ""}).strings().at(0); }
    const std::string& tree() { return tool->widgets().folder_tree; }
    std::vector<std::string> children(const std::string& node) {
        return tcl.call({tree(), "children", node}).strings();
    }
    std::string text(const std::string& node) { return tcl.call({tree(), "item", node, "-text"}).str(); }
    std::vector<std::string> values(const std::string& node) {
        return tcl.call({tree(), "item", node, "-values"}).strings();
    }
    std::vector<std::string> child_texts(const std::string& node) {
        std::vector<std::string> out;
        for (const auto& c : children(node)) out.push_back(text(c));
        return out;
    }
    // A missing child is reported without ending the test. The empty id returned then stands for
    // the tree's invisible root item, so later checks go on against that and may fail too.
    std::string child_named(const std::string& node, const std::string& name) {
        for (const auto& c : children(node))
            if (text(c) == name) return c;
        ADD_FAILURE() << "no child " << name << " under " << text(node);
        return {};
    }
    // The values must be empty too: a real folder that happened to have this name would carry its
    // path there.
    bool has_placeholder(const std::string& node) {
        auto kids = children(node);
        return kids.size() == 1 && text(kids[0]) == kPlaceholder && values(kids[0]).empty();
    }

    // Selects a node as a click does, letting <<TreeviewSelect>> run.
    void select(const std::string& node) {
        tcl.call({tree(), "selection", "set", node});
        tcl.pump();
    }
    // Opens a node the way the tree view's own bindings do: select, then
    // <<TreeviewOpen>>, then mark it open.
    void open(const std::string& node) {
        select(node);
        tcl.call({tree(), "focus", node});
        tcl.call({"event", "generate", tree(), "<<TreeviewOpen>>"});
        tcl.call({tree(), "item", node, "-open", 1});
        tcl.pump();
    }
    // Only clears the open flag: no event is sent, and the children stay as they are until the
    // next open().
    void close(const std::string& node) { tcl.call({tree(), "item", node, "-open", 0}); }

    // Opens "此电脑" with `home` as the home folder; returns the home node.
    std::string open_computer_at(const std::string& home) {
        // HOME points at `home` only while the roots are being listed and is restored on return.
        // Opening the nodes later does not depend on it, because they carry their paths.
        ScopedHome scoped(home);
        open(computer());
        return children(computer()).at(0);
    }

    TempDir tmp;
};

void touch(const fs::path& path, std::string_view content = "") {
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out) << path;
}

// Folders named `names`, in the order the file system lists them.
std::vector<std::string> listing_order(const fs::path& folder, const std::vector<std::string>& names) {
    // Walks the real listing and keeps the wanted names, so the result has the file system's own
    // order, which can differ between machines. A name that is not there is left out, so the
    // caller checks the size.
    std::vector<std::string> out;
    for (const auto& n : platform::list_names(folder))
        if (std::find(names.begin(), names.end(), n.string()) != names.end()) out.push_back(n.string());
    return out;
}

TEST_F(FolderTreeTest, StartsWithThisPcAndItsPlaceholderOnly) {
    auto top = tcl.call({tree(), "children", ""}).strings();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(text(top[0]), "此电脑");
    EXPECT_EQ(values(top[0]), (std::vector<std::string>{"Computer"}));
    EXPECT_FALSE(tcl.call({tree(), "item", top[0], "-open"}).as_bool());
    EXPECT_TRUE(has_placeholder(top[0]));
    EXPECT_EQ(tcl.call({tree(), "cget", "-show"}).str(), "tree");

    // Giving the tree its root again leaves one root, not two.
    tool->populate_tree();
    EXPECT_EQ(tcl.call({tree(), "children", ""}).strings().size(), 1u);
}

TEST_F(FolderTreeTest, ThisPcOpensToHomeThenTheRootWithNoDriveLetters) {
    tmp.mkdir("sub");
    std::string home = open_computer_at(tmp.str());
    auto roots = children(computer());
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(text(roots[0]), "主文件夹 (" + tmp.str() + ")");
    EXPECT_EQ(values(roots[0]), (std::vector<std::string>{tmp.str()}));
    EXPECT_EQ(text(roots[1]), "根目录 (/)");
    EXPECT_EQ(values(roots[1]), (std::vector<std::string>{"/"}));
    for (const auto& r : roots) {
        EXPECT_FALSE(tcl.call({tree(), "item", r, "-open"}).as_bool()) << text(r);
        EXPECT_EQ(text(r).find(":\\"), std::string::npos) << text(r);
    }
    EXPECT_TRUE(has_placeholder(home));

    // Opening again lists the roots afresh instead of adding to them.
    close(computer());
    open_computer_at(tmp.str());
    EXPECT_EQ(children(computer()).size(), roots.size());
}

TEST_F(FolderTreeTest, FoldersOrderCaseInsensitivelyAndTiesKeepListingOrder) {
    for (const char* n : {"B", "a", "A", "c-file"}) tmp.mkdir(n);
    fs::remove(tmp.path() / "c-file");
    tmp.write("c-file", "a file is not a folder");
    fs::create_directory_symlink(tmp.path() / "B", tmp.path() / "b-link");
    tmp.mkdir("Ä");  // after every ASCII letter in code point order

    std::string home = open_computer_at(tmp.str());
    open(home);

    std::vector<std::string> expected = listing_order(tmp.path(), {"a", "A"});
    // "a" and "A" are equal without case, so the listing decides between them: a listing of A, a
    // gives A, a, B, b-link, Ä. The size check stops the test where the two names are one folder.
    ASSERT_EQ(expected.size(), 2u);
    expected.insert(expected.end(), {"B", "b-link", "Ä"});
    EXPECT_EQ(child_texts(home), expected);
    std::string b = child_named(home, "B");
    EXPECT_EQ(values(b), (std::vector<std::string>{tmp.str() + "/B"}));
    EXPECT_TRUE(children(b).empty()) << "an empty folder has no expand indicator";
}

TEST_F(FolderTreeTest, ASubFolderListedAfterFortyNineFilesStillGivesAnIndicator) {
    auto late = testsupport::subfolder_at(tmp.path() / "photos", 49, 49, 49);
    ASSERT_TRUE(late) << "could not make the sub-folder the 50th name of the listing";

    std::string home = open_computer_at(tmp.str());
    open(home);
    std::string photos = child_named(home, "photos");
    // 49 files come before the only sub-folder, so a check that gave up before the 50th name would
    // find none and leave the indicator out.
    ASSERT_TRUE(has_placeholder(photos));

    // Opening it reaches the sub-folder and, being selected, lists the files.
    open(photos);
    EXPECT_EQ(child_texts(photos), (std::vector<std::string>{*late}));
    EXPECT_TRUE(has_placeholder(children(photos).at(0)));
    EXPECT_EQ(rows().size(), 49u);
    EXPECT_EQ(count_text(), "49 个文件");
    EXPECT_EQ(status(), "当前文件夹: " + tmp.str() + "/photos");
}

TEST_F(FolderTreeTest, OnlyAFolderHoldingASubFolderGetsAnIndicator) {
    auto fill = [&](const std::string& folder) {
        for (int i = 0; i < 49; ++i) tmp.write(folder + "/img" + std::to_string(i) + ".jpg");
    };
    const fs::path target = tmp.mkdir("target/inner");
    fill("files-only");
    fill("link-to-folder");
    fs::create_directory_symlink(target, tmp.path() / "link-to-folder" / "zz-link");
    fill("link-to-file");
    fs::create_symlink(tmp.path() / "files-only" / "img0.jpg", tmp.path() / "link-to-file" / "zz-link");
    fill("dangling-link");
    fs::create_directory_symlink(tmp.path() / "gone", tmp.path() / "dangling-link" / "zz-link");

    std::string home = open_computer_at(tmp.str());
    open(home);
    // A link is judged by what it points to: one to a folder counts as a sub-folder, one to a file
    // does not, and neither does one whose target is missing.
    const std::pair<const char*, bool> cases[] = {
        {"target", true}, {"files-only", false}, {"link-to-folder", true}, {"link-to-file", false},
        {"dangling-link", false},
    };
    for (const auto& [name, indicator] : cases) {
        std::string node = child_named(home, name);
        if (indicator)
            EXPECT_TRUE(has_placeholder(node)) << name;
        else
            EXPECT_TRUE(children(node).empty()) << name;
    }
}

TEST_F(FolderTreeTest, AFolderThatCannotBeListedGetsNoIndicator) {
    // Permission bits do not hold root back, so the check only means something for an ordinary
    // user. When the helper returns true, this process has nothing left to do.
    if (testsupport::rerun_as_nobody()) return;
    tmp.mkdir("locked/inside");
    ::chmod((tmp.path() / "locked").c_str(), 0311);
    // Mode 0311 lets the owner enter the folder but not list its names, so the sub-folder inside
    // cannot be found and the node stays without children.
    std::string home = open_computer_at(tmp.str());
    open(home);
    EXPECT_TRUE(children(child_named(home, "locked")).empty());
}

TEST_F(FolderTreeTest, ARootGetsItsIndicatorFromAnySubFolderToo) {
    auto late = testsupport::subfolder_at(tmp.path() / "late", 49, 49, 49);
    ASSERT_TRUE(late) << "could not make the sub-folder the 50th name of the listing";
    std::string home = open_computer_at((tmp.path() / "late").string());
    EXPECT_TRUE(has_placeholder(home));

    // Only the 49 files are left once the sub-folder is gone. "此电脑" is closed and opened again so
    // that the root is judged anew, and its id is fetched again.
    fs::remove_all(tmp.path() / "late" / *late);
    close(computer());
    home = open_computer_at((tmp.path() / "late").string());
    EXPECT_TRUE(children(home).empty()) << "files alone give a root no indicator";
}

TEST_F(FolderTreeTest, AFolderWithoutReadAccessShowsAccessDenied) {
    if (testsupport::rerun_as_nobody()) return;
    auto locked = tmp.mkdir("locked");
    tmp.mkdir("locked/inside");
    std::string home = open_computer_at(tmp.str());
    open(home);
    std::string node = child_named(home, "locked");
    // The indicator must be there while the folder can still be read: locked from the start, it
    // would have got none and there would be nothing to expand.
    ASSERT_TRUE(has_placeholder(node));
    ::chmod(locked.c_str(), 0);
    select(node);  // the file list reports its own failure to read the folder
    const auto boxes_before = prompts.boxes.size();
    // Called directly, since open() would select the node first, and a box counted after that
    // could come from the file list.
    tool->on_tree_expand();
    EXPECT_EQ(child_texts(node), (std::vector<std::string>{"(拒绝访问)"}));
    EXPECT_EQ(prompts.boxes.size(), boxes_before) << "the tree shows no message box";
}

TEST_F(FolderTreeTest, AFolderDeletedSinceItWasListedShowsErrorAndSelectsNothing) {
    tmp.mkdir("kept/x");
    tmp.write("kept/photo.jpg");
    // The inner folder gives "doomed" its indicator; the whole folder is then deleted between
    // being listed and being opened.
    tmp.mkdir("doomed/inner");
    std::string home = open_computer_at(tmp.str());
    open(home);
    select(child_named(home, "kept"));
    ASSERT_EQ(rows().size(), 1u);
    const std::string status_before = status();

    std::string doomed = child_named(home, "doomed");
    fs::remove_all(tmp.path() / "doomed");
    open(doomed);
    EXPECT_EQ(child_texts(doomed), (std::vector<std::string>{"(错误)"}));
    EXPECT_TRUE(values(children(doomed)[0]).empty());
    EXPECT_TRUE(prompts.boxes.empty());
    // Selecting it (opening selected it) left the list and the status alone.
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(status(), status_before);
    EXPECT_EQ(tool->current_folder(), tmp.str() + "/kept");
}

TEST_F(FolderTreeTest, ReopeningListsAfreshAndChildrenStartClosed) {
    tmp.mkdir("top/old");
    tmp.mkdir("top/stay/deeper/deepest");
    std::string home = open_computer_at(tmp.str());
    open(home);
    std::string top = child_named(home, "top");
    open(top);
    std::string stay = child_named(top, "stay");
    open(stay);
    ASSERT_EQ(child_texts(stay), (std::vector<std::string>{"deeper"}));

    fs::remove(tmp.path() / "top" / "old");
    tmp.mkdir("top/new");
    close(top);
    // The disk has changed already: "old" is gone and "new" is there. The tree shows it only when
    // "top" is opened again.
    EXPECT_EQ(child_texts(top), (std::vector<std::string>{"old", "stay"})) << "closing keeps the children";
    open(top);
    EXPECT_EQ(child_texts(top), (std::vector<std::string>{"new", "stay"}));
    // The new listing replaced the children of "top", so the id in `stay` no longer serves. "stay"
    // was open before; its new node starts closed, with a placeholder.
    std::string stay_again = child_named(top, "stay");
    EXPECT_FALSE(tcl.call({tree(), "item", stay_again, "-open"}).as_bool());
    EXPECT_TRUE(has_placeholder(stay_again));
    // The fresh node still knows its path: it opens and lists.
    open(stay_again);
    EXPECT_EQ(child_texts(stay_again), (std::vector<std::string>{"deeper"}));
}

TEST_F(FolderTreeTest, SelectingThisPcPlaceholdersOrMarkersChangesNothing) {
    tmp.mkdir("docs/sub");
    tmp.write("docs/a.txt");
    tmp.write("docs/b.txt");
    std::string home = open_computer_at(tmp.str());
    open(home);
    std::string docs = child_named(home, "docs");
    select(docs);
    ASSERT_EQ(rows().size(), 2u);
    ASSERT_EQ(status(), "当前文件夹: " + tmp.str() + "/docs");
    const Rows before = rows();

    std::string placeholder = children(docs).at(0);
    ASSERT_EQ(text(placeholder), kPlaceholder);
    // Neither node names a folder: the root's value is "Computer" and the placeholder has no
    // values. Selecting them must leave the files and the folder of "docs" in place.
    for (const std::string& node : {computer(), placeholder}) {
        select(node);
        EXPECT_EQ(rows(), before) << text(node);
        EXPECT_EQ(status(), "当前文件夹: " + tmp.str() + "/docs") << text(node);
        EXPECT_EQ(tool->current_folder(), tmp.str() + "/docs") << text(node);
    }
    // Opening the placeholder's parent is what fills it; opening nothing does nothing.
    tcl.call({tree(), "selection", "set", ""});
    tool->on_tree_expand();
    tool->on_folder_select();
    EXPECT_TRUE(has_placeholder(docs));
}

TEST_F(FolderTreeTest, SelectingAHomeNodeListsItsFiles) {
    tmp.write("one.txt");
    std::string home = open_computer_at(tmp.str());
    select(home);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(status(), "当前文件夹: " + tmp.str());
}

TEST_F(FolderTreeTest, AFolderNameThatIsNotUtf8OpensAndListsItsFiles) {
    const std::string gbk = "\xB2\xE2\xCA\xD4";  // "测试" in GBK
    const fs::path odd = tmp.path() / gbk;
    fs::create_directories(odd / "inner");
    touch(odd / "photo.jpg", "jpeg");

    std::string home = open_computer_at(tmp.str());
    open(home);
    // None of the four bytes forms valid UTF-8 with its neighbour, so each shows as one U+FFFD and
    // the name is four marks long.
    ASSERT_EQ(child_texts(home), (std::vector<std::string>{"\uFFFD\uFFFD\uFFFD\uFFFD"}));
    std::string node = children(home)[0];
    ASSERT_TRUE(has_placeholder(node));
    open(node);
    EXPECT_EQ(child_texts(node), (std::vector<std::string>{"inner"}));

    Rows r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "photo");
    ASSERT_TRUE(tool->current_folder());
    // The shown name has lost the bytes, so the folder cannot be found from it. The text of
    // current_folder() has to turn back into the exact native path, B2 E2 CA D4 included.
    EXPECT_EQ(platform::text_to_path(*tool->current_folder()).native(), odd.native());
    EXPECT_EQ(status(), "当前文件夹: " + tmp.str() + "/\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST_F(FolderTreeTest, FolderNamesThatLookLikeTclStayText) {
    tcl.call({"proc", "canary", "", "set ::canary_ran 1"});
    tcl.set_var("canary_ran", 0);
    // These names would go wrong if they were evaluated or split as Tcl: "[canary]" would run the
    // proc and set canary_ran, "$env(HOME)" would be replaced by a variable's value, and the open
    // brace or the last backslash would upset a list.
    const std::vector<std::string> names = {"[canary]", "a b {c", "$env(HOME)", "x\\"};
    for (const auto& n : names) {
        tmp.mkdir(n + "/sub");
        touch(tmp.path() / n / "f.txt");
    }
    std::string home = open_computer_at(tmp.str());
    open(home);
    for (const auto& n : names) {
        std::string node = child_named(home, n);
        EXPECT_EQ(values(node), (std::vector<std::string>{tmp.str() + "/" + n}));
        open(node);
        EXPECT_EQ(child_texts(node), (std::vector<std::string>{"sub"})) << n;
        EXPECT_EQ(rows().size(), 1u) << n;
    }
    EXPECT_FALSE(tcl.get_var("canary_ran").as_bool());
}

TEST_F(FolderTreeTest, ClickingAnExpandIndicatorSelectsListsAndOpens) {
    tmp.mkdir("pics/2024");
    tmp.write("pics/cat.jpg");
    std::string home = open_computer_at(tmp.str());
    open(home);
    std::string pics = child_named(home, "pics");
    tcl.call({tree(), "see", pics});
    tcl.call({"update"});

    auto box = tcl.call({tree(), "bbox", pics}).elements();
    ASSERT_EQ(box.size(), 4u);
    long long y = box[1].as_int() + box[3].as_int() / 2;
    std::optional<long long> x;
    // Tries each pixel along the middle of the row, from its left edge up to x 199, until Tk names
    // an element with "indicator" in it. Only part of the name is matched and no position is
    // fixed, as both can depend on the theme.
    for (long long px = box[0].as_int(); px < 200 && !x; ++px)
        if (tcl.call({tree(), "identify", "element", px, y}).str().find("indicator") != std::string::npos) x = px;
    ASSERT_TRUE(x) << "no expand indicator on the row";

    // A click on the indicator runs the tree view's own bindings, which open() only imitates, so
    // selecting, listing and opening are seen working together.
    tcl.call({"event", "generate", tree(), "<ButtonPress-1>", "-x", *x, "-y", y});
    tcl.call({"event", "generate", tree(), "<ButtonRelease-1>", "-x", *x, "-y", y});
    tcl.pump();
    EXPECT_TRUE(tcl.call({tree(), "item", pics, "-open"}).as_bool());
    EXPECT_EQ(child_texts(pics), (std::vector<std::string>{"2024"}));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(status(), "当前文件夹: " + tmp.str() + "/pics");
}

}  // namespace
#endif  // _WIN32
