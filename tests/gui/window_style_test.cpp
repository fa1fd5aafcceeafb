#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.hpp"
#include "ui/window_style.hpp"

namespace {

class WindowStyle : public ::testing::Test {
protected:
    ~WindowStyle() override { tcl.call({"destroy", "."}); }
    tk::Interp tcl;
};

TEST_F(WindowStyle, BrokenOrMissingIconIsIgnoredSilently) {
    testsupport::TempDir dir;
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    tcl.call({"toplevel", ".t"});
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ui::apply_window_icon(tcl, ".t");  // nothing to find here
    dir.write("filora.png", "not a picture");
    ui::apply_window_icon(tcl, ".t");  // a file the toolkit refuses
    ui::apply_window_icon(tcl, ".gone");  // a window that does not exist
    tcl.pump();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::filesystem::current_path(old);
    EXPECT_EQ(tcl.call({"winfo", "children", "."}).strings(), std::vector<std::string>{".t"});
}

TEST_F(WindowStyle, CenteringWritesOffsetsFromTheWindowAndScreenSize) {
    tcl.call({"toplevel", ".t"});
    tcl.call({"wm", "geometry", ".t", "681x301"});
    ui::center_window(tcl, ".t");
    tcl.call({"update"});
    int sw = static_cast<int>(tcl.call({"winfo", "screenwidth", "."}).as_int());
    int sh = static_cast<int>(tcl.call({"winfo", "screenheight", "."}).as_int());
    auto expected = ui::centre_offset(681, 301, sw, sh);
    EXPECT_EQ(tcl.call({"wm", "geometry", ".t"}).str(),
              "681x301+" + std::to_string(expected.x) + "+" + std::to_string(expected.y));
}

TEST_F(WindowStyle, HoverSwapRestoresExactlyTheNormalBackground) {
    tcl.call({"button", ".b", "-background", "#95a5a6"});
    tcl.call({"pack", ".b"});
    ui::bind_hover_colours(tcl, ".b", "#95a5a6", "#7f8c8d");
    tcl.call({"update"});
    tcl.call({"event", "generate", ".b", "<Enter>"});
    EXPECT_EQ(tcl.call({".b", "cget", "-background"}).str(), "#7f8c8d");
    tcl.call({"event", "generate", ".b", "<Leave>"});
    EXPECT_EQ(tcl.call({".b", "cget", "-background"}).str(), "#95a5a6");
}

}  // namespace
