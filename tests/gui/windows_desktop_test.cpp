// The main window on Windows (under Wine): up with the application icon from
// beside the program, drive letters under "此电脑", Chinese names listed and
// renamed. On Linux this file holds no test.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/resources.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/main_window_fixture.hpp"
#include "ui/window_style.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

class WindowsDesktopTest : public testsupport::MainWindowTest {
protected:
    std::string tree() { return tool->widgets().folder_tree; }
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
        pump_until([&] { return !children("").empty(); });
        return children("").at(0);
    }
    // The path a drive or folder node stands for, as the tree shows it.
    std::string value(const std::string& node) {
        auto values = tcl.call({tree(), "item", node, "-values"}).strings();
        return values.empty() ? std::string() : values[0];
    }

    // Walks to `folder` as a user does: opens "此电脑", the folder's drive and
    // every folder below it, then selects the folder. Returns its node, or
    // "" (with the failure recorded) where the way is not in the tree.
    std::string select_through_tree(const fs::path& folder) {
        std::string node = computer();
        open(node);
        std::string drive = platform::path_to_text(folder.root_path());  // "C:\"
        drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
        const std::string label = drive.substr(0, 2) + " (" + drive + ")";
        node = child_where(node, [&](const std::string& n) { return text(n) == label; });
        if (node.empty()) {
            ADD_FAILURE() << "no drive node " << label;
            return "";
        }
        fs::path reached = folder.root_path();
        for (const auto& part : folder.relative_path()) {
            open(node);
            reached /= part;
            // Names compare as the file system does: GetTempPath's spelling
            // need not be the listing's.
            node = child_where(node, [&](const std::string& n) {
                return platform::same_path(platform::text_to_path(value(n)), reached);
            });
            if (node.empty()) {
                ADD_FAILURE() << "no node for " << platform::path_to_text(reached);
                return "";
            }
        }
        tcl.call({tree(), "selection", "set", node});
        tcl.pump();
        return node;
    }
    template <class Match>
    std::string child_where(const std::string& node, Match match) {
        for (const auto& c : children(node))
            if (match(c)) return c;
        return "";
    }

    // A left click in the middle of a widget: the pointer comes in, presses, lets go.
    // The release carries the button's state bit, as a real one does: inside
    // the dialog's grab Tk ends the press's implicit grab only then, and
    // without it the next click would go to this widget again.
    void click(const std::string& widget) {
        tcl.call({"update"});
        const int x = tcl.call({"winfo", "width", widget}).as_int() / 2;
        const int y = tcl.call({"winfo", "height", widget}).as_int() / 2;
        constexpr int kButton1Mask = 1 << 8;
        tcl.call({"event", "generate", widget, "<Enter>", "-x", x, "-y", y});
        tcl.call({"event", "generate", widget, "<ButtonPress-1>", "-x", x, "-y", y});
        tcl.call({"event", "generate", widget, "<ButtonRelease-1>", "-x", x, "-y", y, "-state", kButton1Mask});
        tcl.pump();
    }

    // Selects the rows of the file list at `indices` and presses Ctrl+M in
    // the main window; returns the dialog once it has settled (centred, modal).
    renaming::RenameDialog* rename_rows(const std::vector<std::size_t>& indices) {
        auto ids = tcl.call({tool->widgets().file_tree, "children", ""}).strings();
        std::vector<tk::Obj> picked;
        for (auto i : indices) picked.emplace_back(ids.at(i));
        tcl.call({tool->widgets().file_tree, "selection", "set", tk::Obj::list(picked)});
        tcl.pump();
        return press_ctrl_m();
    }
    std::vector<std::string> preview_names(renaming::RenameDialog* dlg) {
        std::vector<std::string> out;
        for (const auto& id : tcl.call({dlg->widgets().preview_tree, "children", ""}).elements())
            out.push_back(tcl.call({dlg->widgets().preview_tree, "item", id, "-values"}).strings().at(0));
        return out;
    }
    // Exact names on disk (exists() would not tell a.txt from A.txt here), with contents.
    std::map<std::string, std::string> on_disk(const fs::path& folder) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out[platform::path_to_text(e.path().filename())] = testsupport::read_file(e.path());
        return out;
    }
    std::vector<std::string> listed_names() {
        std::vector<std::string> out;
        for (const auto& r : rows()) out.push_back(r.at(0) + r.at(1));
        return out;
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

// An icon's colour pixels, top row first, with its width.
std::pair<int, std::vector<std::uint32_t>> pixels_of(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmWidth;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmWidth);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor ? info.hbmColor : info.hbmMask, 0, bitmap.bmWidth, out.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return {bitmap.bmWidth, out};
}

// Where no filora.ico lies beside the program, a window shows the program
// file's own icon once it is mapped, in the sizes of its DPI: the pictures
// of the program's icon resource, not Tk's feather. (The test program carries
// the program's icon.)
TEST_F(WindowsDesktopTest, AWindowShowsTheProgramsOwnIconWithoutTheIconFile) {
    const std::string probe = ".iconprobe";
    tcl.call({"toplevel", probe});
    tcl.call({"wm", "withdraw", probe});
    ui::show_program_icon_when_mapped(tcl, probe);
    tcl.call({"wm", "deiconify", probe});
    HWND frame = nullptr;
    auto shown = [&](WPARAM kind) {
        return pixels_of(reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, kind, 0)));
    };
    pump_until([&] {
        if (!tcl.call({"winfo", "ismapped", probe}).as_bool()) return false;
        frame = reinterpret_cast<HWND>(
            static_cast<UINT_PTR>(std::stoull(tcl.call({"wm", "frame", probe}).str(), nullptr, 16)));
        return shown(ICON_SMALL).first > 0 && shown(ICON_BIG).first > 0;
    });
    const struct {
        WPARAM kind;
        int metric;
    } icons[] = {{ICON_SMALL, SM_CXSMICON}, {ICON_BIG, SM_CXICON}};
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.kind == ICON_SMALL ? "small icon" : "big icon");
        const auto got = shown(icon.kind);
        EXPECT_EQ(got.first, GetSystemMetrics(icon.metric));
        HANDLE own = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, got.first, got.first, 0);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(got.second, pixels_of(static_cast<HICON>(own)).second);
        DestroyIcon(static_cast<HICON>(own));
    }
    tcl.call({"destroy", probe});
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

TEST_F(WindowsDesktopTest, RenamesChineseNamesReachedThroughTheTreeWithACounter) {
    TempDir dir;
    for (const char* name : {"报告 2024.docx", "照片.JPG", "会议记录.txt", "保留.md"})
        std::ofstream(dir.path() / platform::text_to_path(name), std::ios::binary) << name;

    const std::string node = select_through_tree(dir.path());
    ASSERT_FALSE(node.empty());
    const std::string folder = value(node);
    EXPECT_TRUE(platform::same_path(platform::text_to_path(folder), dir.path())) << folder;
    EXPECT_EQ(status(), "当前文件夹: " + folder);
    // Stems in case-insensitive code point order.
    ASSERT_EQ(listed_names(), (std::vector<std::string>{"会议记录.txt", "保留.md", "报告 2024.docx", "照片.JPG"}));
    EXPECT_EQ(rows()[2].back(), folder + "\\报告 2024.docx");

    auto* dlg = rename_rows({0, 2, 3});
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->is_open());
    EXPECT_EQ(dlg->files(), (std::vector<std::string>{folder + "\\会议记录.txt", folder + "\\报告 2024.docx",
                                                    folder + "\\照片.JPG"}));
    type_in_dialog(dlg->widgets().filename_entry, "资料_[C]");
    click(dlg->widgets().counter.button);
    EXPECT_TRUE(tcl.get_var(dlg->widgets().counter.variable).as_bool());
    type_in_dialog(dlg->widgets().digits_entry, "2");
    EXPECT_EQ(preview_names(dlg), (std::vector<std::string>{"资料_01.txt", "资料_02.docx", "资料_03.JPG"}));

    click(dlg->widgets().apply_button);
    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(prompts.boxes.back().kind, ui::BoxKind::information);
    EXPECT_EQ(prompts.boxes.back().title, "成功");
    EXPECT_EQ(prompts.boxes.back().text, "成功重命名 3 个文件！");
    EXPECT_FALSE(dlg->is_open());
    EXPECT_EQ(on_disk(dir.path()), (std::map<std::string, std::string>{{"资料_01.txt", "会议记录.txt"},
                                                                       {"资料_02.docx", "报告 2024.docx"},
                                                                       {"资料_03.JPG", "照片.JPG"},
                                                                       {"保留.md", "保留.md"}}));
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"保留.md", "资料_01.txt", "资料_02.docx", "资料_03.JPG"}));
    EXPECT_EQ(status(), "文件列表已刷新");
}

TEST_F(WindowsDesktopTest, ACaseOnlyRenameChangesTheNameOnDisk) {
    TempDir dir;
    std::ofstream(dir.path() / "a.txt", std::ios::binary) << "ay";
    ASSERT_FALSE(select_through_tree(dir.path()).empty());
    ASSERT_EQ(listed_names(), std::vector<std::string>{"a.txt"});

    auto* dlg = rename_rows({0});
    ASSERT_NE(dlg, nullptr);
    type_in_dialog(dlg->widgets().filename_entry, "A");
    EXPECT_EQ(preview_names(dlg), std::vector<std::string>{"A.txt"});
    click(dlg->widgets().apply_button);
    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(prompts.boxes.back().title, "成功");
    EXPECT_EQ(prompts.boxes.back().text, "成功重命名 1 个文件！");
    EXPECT_EQ(on_disk(dir.path()), (std::map<std::string, std::string>{{"A.txt", "ay"}}));
    EXPECT_EQ(listed_names(), std::vector<std::string>{"A.txt"});
}

}  // namespace

#endif  // _WIN32
