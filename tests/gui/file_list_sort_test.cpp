// Sorting the file list by a header click: the order shown, the arrow, the
// selection kept, and the rename dialog counting in the order shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rules/services/lexicons.hpp"
#include "support/main_window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

// Sorts by clicking on the header's own pixels and checks the outcome by file names, not by item
// ids, so the helpers hold whatever id a row has after a sort. Each test gets five fresh files,
// loaded before its body runs.
class FileListSortTest : public testsupport::MainWindowTest {
protected:
    FileListSortTest() {
        rules::provide_lexicons(&rules::service_lexicons());
        // Name, size, minutes after a fixed time: each column orders them differently.
        const struct {
            const char* name;
            std::size_t size;
            int minute;
        } files[] = {{"img10.txt", 30, 1}, {"img2.txt", 5, 3}, {"北京.md", 100, 2}, {"阿里.jpg", 1, 0}, {"Apple.log", 50, 4}};
        // Two days back, so that the latest file, 4 minutes after it, still has a time in the
        // past.
        const auto base = fs::file_time_type::clock::now() - std::chrono::hours(48);
        for (const auto& f : files) {
            const fs::path path = dir.write(platform::text_to_path(f.name), std::string(f.size, 'x'));
            fs::last_write_time(path, base + std::chrono::minutes(f.minute));
        }
        choose_folder(dir.str());
    }

    const std::string& tree() { return tool->widgets().file_tree; }

    // Clicks the header of `column` as the mouse does.
    void click_heading(const std::string& column) {
        tcl.call({"update"});
        int x = 0;
        // Adds up the widths of the columns to the left of the wanted one and then steps 10 pixels
        // into it. This relies on the columns being shown in the order of -columns and not
        // scrolled sideways; the region check below stops the click if the point is on no heading.
        for (const auto& c : tcl.call({tree(), "cget", "-columns"}).strings()) {
            if (c == column) break;
            x += static_cast<int>(tcl.call({tree(), "column", c, "-width"}).as_int());
        }
        x += 10;
        ASSERT_EQ(tcl.call({tree(), "identify", "region", x, 5}).str(), "heading");
        tcl.call({"event", "generate", tree(), "<ButtonPress-1>", "-x", x, "-y", 5});
        tcl.call({"event", "generate", tree(), "<ButtonRelease-1>", "-x", x, "-y", 5});
        // Tk runs a header's command when idle.
        tcl.call({"update"});
        // The sort may settle after the click has returned, so reading the rows without this wait
        // could still find the old order.
        ASSERT_TRUE(pump_until([&] { return tool->file_sort_settled(); }));
    }
    // The shown names in row order.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // Name and extension are separate columns: "img2" and ".txt" become "img2.txt".
        for (const auto& r : rows()) out.push_back(r[0] + r[1]);
        return out;
    }
    std::vector<std::string> headings() {
        std::vector<std::string> out;
        for (const char* c : {"文件名", "扩展名", "大小", "修改日期", "完整路径"})
            out.push_back(tcl.call({tree(), "heading", c, "-text"}).str());
        return out;
    }
    std::set<std::string> selected_names() {
        std::set<std::string> out;
        for (const auto& id : tcl.call({tree(), "selection"}).elements()) {
            const auto v = tcl.call({tree(), "item", id, "-values"}).strings();
            out.insert(v[0] + v[1]);
        }
        return out;
    }
    // Needs at least one name that is in the list, since the focus goes to the last row found.
    // With the four names of the first test, in the order at load, that is 阿里.jpg.
    void select(const std::set<std::string>& wanted) {
        std::vector<tk::Obj> ids;
        for (const auto& id : tcl.call({tree(), "children", ""}).elements()) {
            const auto v = tcl.call({tree(), "item", id, "-values"}).strings();
            if (wanted.count(v[0] + v[1])) ids.push_back(id);
        }
        tcl.call({tree(), "selection", "set", tk::Obj::list(ids)});
        tcl.call({tree(), "focus", ids.back()});
    }

    TempDir dir;
};

TEST_F(FileListSortTest, EachHeaderSortsBothWaysAndTheCounterFollowsTheOrderShown) {
    // The listing's own order at load, no arrow anywhere.
    EXPECT_EQ(names(), (std::vector<std::string>{"Apple.log", "img10.txt", "img2.txt", "北京.md", "阿里.jpg"}));
    EXPECT_EQ(headings(), (std::vector<std::string>{"文件名", "扩展名", "大小", "修改日期", "完整路径"}));
    // img10.txt is left out, so the dialog must leave it out as well and not count it.
    const std::set<std::string> chosen = {"img2.txt", "北京.md", "Apple.log", "阿里.jpg"};
    select(chosen);

    const struct {
        const char* column;
        std::vector<std::string> ascending;
    } cases[] = {
        // Natural (img2 before img10) and 拼音顺序 (阿 a before 北 bei, though U+963F > U+5317).
        {"文件名", {"Apple.log", "img2.txt", "img10.txt", "阿里.jpg", "北京.md"}},
        {"扩展名", {"阿里.jpg", "Apple.log", "北京.md", "img10.txt", "img2.txt"}},
        {"大小", {"阿里.jpg", "img2.txt", "img10.txt", "Apple.log", "北京.md"}},
        {"修改日期", {"阿里.jpg", "img10.txt", "北京.md", "img2.txt", "Apple.log"}},
    };
    for (const auto& c : cases) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(std::string(c.column) + (descending ? " ▼" : " ▲"));
            click_heading(c.column);
            std::vector<std::string> want = c.ascending;
            // Descending is the exact reverse, ties included: the two .txt files show img10 before
            // img2 ascending and img2 before img10 descending.
            if (descending) std::reverse(want.begin(), want.end());
            EXPECT_EQ(names(), want);
            const auto heads = headings();
            for (std::size_t k = 0; k < heads.size(); ++k) {
                const std::string title = tcl.call({tree(), "cget", "-columns"}).strings()[k];
                // Only the sorted column carries an arrow and the others show their bare id, so an
                // arrow left over from the column before would fail here.
                EXPECT_EQ(heads[k], title == c.column ? title + (descending ? " ▼" : " ▲") : title);
            }
            // The same files stay selected, and the focus with them.
            EXPECT_EQ(selected_names(), chosen);
            const auto focus = tcl.call({tree(), "item", tcl.call({tree(), "focus"}), "-values"}).strings();
            EXPECT_EQ(focus[0] + focus[1], "阿里.jpg");

            // The dialog gets them in the order shown, and "[C]" counts that way.
            auto* dialog = press_ctrl_m();
            ASSERT_NE(dialog, nullptr);
            // By size, ascending, the chosen files come as 阿里.jpg, img2.txt, Apple.log, 北京.md, so
            // the dialog has to preview 1.jpg, 2.txt, 3.log, 4.md. Descending, 北京.md comes first
            // and becomes 1.md.
            std::vector<std::string> shown_selected, expect_paths, expect_names;
            for (const auto& name : want)
                if (chosen.count(name)) shown_selected.push_back(name);
            for (const auto& name : shown_selected) expect_paths.push_back(platform::join_path_text(dir.str(), name));
            EXPECT_EQ(dialog->files(), expect_paths);
            tcl.call({dialog->widgets().counter.button, "invoke"});
            type_in_dialog(dialog->widgets().filename_entry, "[C]");
            for (std::size_t k = 0; k < shown_selected.size(); ++k) {
                const std::string ext = fs::path(platform::text_to_path(shown_selected[k])).extension().string();
                expect_names.push_back(std::to_string(k + 1) + ext);
            }
            EXPECT_EQ(dialog->preview_names(), expect_names);
            // Cancelled, so no file is renamed and the next pass starts from the same five names.
            tcl.call({dialog->widgets().cancel_button, "invoke"});
            tcl.pump();
        }
    }
}

// Two clicks leave the size column descending; the click on the date column must not take that
// direction over. The refresh then drops the sort altogether: the order, the headings and the
// ListSort value are back at their starting state.
TEST_F(FileListSortTest, ALoadStartsInTheListingsOrderAgainAndAnotherColumnStartsAscending) {
    click_heading("大小");
    click_heading("大小");
    click_heading("修改日期");
    EXPECT_EQ(names(), (std::vector<std::string>{"阿里.jpg", "img10.txt", "北京.md", "img2.txt", "Apple.log"}));
    tool->refresh_files();
    EXPECT_EQ(names(), (std::vector<std::string>{"Apple.log", "img10.txt", "img2.txt", "北京.md", "阿里.jpg"}));
    EXPECT_EQ(headings(), (std::vector<std::string>{"文件名", "扩展名", "大小", "修改日期", "完整路径"}));
    EXPECT_EQ(tool->file_sort(), browse::ListSort{});
}

// A drag selects the rows it passes as they are shown, not as they were loaded.
TEST_F(FileListSortTest, ADragAfterASortSelectsTheRowsShown) {
    click_heading("大小");
    tcl.call({"update"});
    const auto ids = tcl.call({tree(), "children", ""}).elements();
    // at() throws if bbox is empty, as it is for a row out of view, where [] would read past the
    // end.
    auto point = [&](const tk::Obj& id) {
        const auto box = tcl.call({tree(), "bbox", id}).elements();
        return std::pair<int, int>(static_cast<int>(box.at(0).as_int() + 20),
                                   static_cast<int>(box.at(1).as_int() + box.at(3).as_int() / 2));
    };
    // By size the first three rows are 阿里.jpg (1), img2.txt (5) and img10.txt (30). In the order
    // of loading, the range from 阿里.jpg to img10.txt would hold 北京.md as well, which is how a
    // wrong range would show.
    const auto from = point(ids[0]), to = point(ids[2]);
    tcl.call({"focus", "-force", tree()});
    tcl.call({"event", "generate", tree(), "<ButtonPress-1>", "-x", from.first, "-y", from.second});
    tcl.call({"event", "generate", tree(), "<B1-Motion>", "-x", to.first, "-y", to.second});
    tcl.call({"event", "generate", tree(), "<ButtonRelease-1>", "-x", to.first, "-y", to.second});
    EXPECT_EQ(selected_names(), (std::set<std::string>{"阿里.jpg", "img2.txt", "img10.txt"}));
}

}  // namespace
