// The main window on Windows (under Wine): up with the application icon from
// beside the program, drive letters under "此电脑", Chinese names listed and
// renamed. On Linux this file holds no test.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "platform/resources.hpp"
#include "support/main_window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

class WindowsDesktopTest : public testsupport::MainWindowTest {
protected:
    std::string tree() { return tool->folder_tree; }
    std::vector<std::string> children(const std::string& node) { return tcl.call({tree(), "children", node}).strings(); }
    std::string text(const std::string& node) { return tcl.call({tree(), "item", node, "-text"}).str(); }
    void open(const std::string& node) {
        tcl.call({tree(), "selection", "set", node});
        tcl.pump();
        tcl.call({"event", "generate", tree(), "<<TreeviewOpen>>"});
        tcl.call({tree(), "item", node, "-open", 1});
        tcl.pump();
    }
    std::string computer() {
        for (int waited = 0; waited < 5000 && children("").empty(); waited += 50) tcl.pump_for(50);
        return children("").at(0);
    }
};

TEST_F(WindowsDesktopTest, OpensWithTheIconBesideTheProgram) {
    const std::string icon = platform::application_icon_path();
    ASSERT_FALSE(icon.empty()) << "filora.ico is not beside the test program";
    EXPECT_TRUE(platform::icon_is_windows_icon_file());
    EXPECT_EQ(icon.substr(icon.size() - 10), "filora.ico");
    EXPECT_NE(tcl.call({"wm", "title", "."}).str().find("澄序·批量文件重命名工具"), std::string::npos);
    tcl.call({"update"});
    EXPECT_TRUE(tcl.call({"winfo", "viewable", "."}).as_bool());
    // The window manager takes the file as a Windows icon (X11's would refuse an .ico).
    EXPECT_NO_THROW(tcl.call({"wm", "iconbitmap", ".", icon}));
}

TEST_F(WindowsDesktopTest, ThisPcListsTheDriveLetters) {
    const std::string pc = computer();
    EXPECT_EQ(text(pc), "此电脑");
    open(pc);
    std::vector<std::string> drives;
    for (const auto& node : children(pc)) drives.push_back(text(node));
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().substr(0, 8), "C: (C:\\)") << drives.front();
    for (const auto& d : drives) {
        EXPECT_NE(d.substr(0, 2), "A:");
        EXPECT_NE(d.substr(0, 2), "B:");
    }
    if (const char* extra = std::getenv("FILORA_TEST_EXTRA_DRIVE"); extra && *extra) {
        const std::string label = std::string(1, extra[0]) + ": (" + extra[0] + ":\\)";
        EXPECT_NE(std::find(drives.begin(), drives.end(), label), drives.end()) << label;
        // Selecting the drive lists the files in its root.
        for (const auto& node : children(pc)) {
            if (text(node) != label) continue;
            tcl.call({tree(), "selection", "set", node});
            tcl.pump();
            EXPECT_EQ(status(), "当前文件夹: " + std::string(1, extra[0]) + ":\\");
            bool listed = false;
            for (const auto& row : rows())
                if (!row.empty() && row[0] == "drive-marker") listed = true;
            EXPECT_TRUE(listed) << "drive-marker.txt in the extra drive's root";
        }
    }
}

TEST_F(WindowsDesktopTest, ChineseNamesAreListedWithBackslashPaths) {
    TempDir dir;
    std::ofstream(dir.path() / platform::text_to_path("报告 2024.docx"), std::ios::binary) << "x";
    std::ofstream(dir.path() / platform::text_to_path("照片.JPG"), std::ios::binary) << "yy";
    const std::string folder = platform::path_to_text(dir.path());
    choose_folder(folder);
    auto got = rows();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0], "报告 2024");
    EXPECT_EQ(got[0][1], ".docx");
    EXPECT_EQ(got[1][0], "照片");
    EXPECT_EQ(got[1][1], ".JPG");
    EXPECT_EQ(got[1].back(), folder + "\\照片.JPG");
}

}  // namespace

#endif  // _WIN32
