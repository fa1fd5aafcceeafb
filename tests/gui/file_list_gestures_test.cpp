// The file list's double click (file details) and drag selection.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <system_error>

#include "platform/services/error_text.hpp"
#include "browse/ui/file_details_window.hpp"
#include "support/main_window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

// Seconds since the epoch of a local date and time.
std::int64_t local_seconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // With -1, mktime works out from the local rules whether summer time holds at that moment. A
    // fixed 0 would be off in zones where it does, and the local time shown in the window would
    // not match.
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

// Gives an existing file both times, in whole seconds. The arguments run modified first, while
// both system calls want the access time before it. A failed ASSERT leaves only this function, so
// the calling test goes on.
void set_times(const fs::path& path, std::int64_t modified, std::int64_t accessed) {
#ifdef _WIN32
    auto filetime = [](std::int64_t seconds) {
        // FILETIME counts ticks of 100 nanoseconds from 1601, so a second is 10,000,000 ticks and
        // the constant moves the start from 1970 back to 1601: second 1 becomes
        // 116444736010000000.
        const auto ticks = static_cast<std::uint64_t>(seconds * 10000000 + 116444736000000000LL);
        return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    };
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const FILETIME m = filetime(modified), a = filetime(accessed);
    EXPECT_TRUE(SetFileTime(h, nullptr, &a, &m));
    CloseHandle(h);
#else
    const struct timespec times[2] = {{static_cast<time_t>(accessed), 0}, {static_cast<time_t>(modified), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
#endif
}

// The list's rows have the item ids f0, f1 and so on, and the tests name rows by that number.
// Input goes in as generated mouse events on the tree widget; results are read back from Tk, from
// the details window's entries and from the status text, after pumping so that waiting handlers
// have run.
class FileListGesturesTest : public testsupport::MainWindowTest {
protected:
    const std::string& tree() { return tool->widgets().file_tree; }

    // A point inside row k, which must be in view.
    std::pair<int, int> point_of(std::size_t k) {
        tcl.call({"update"});
        // bbox answers x, y, width and height, or an empty list for a row scrolled out of view. A
        // box of 0 25 300 20 gives the point (20, 35): 20 pixels in from the left, halfway down
        // the row.
        auto box = tcl.call({tree(), "bbox", "f" + std::to_string(k)}).elements();
        EXPECT_EQ(box.size(), 4u) << "row " << k << " is out of view";
        // The EXPECT above does not end the function, so this return keeps the indexing below from
        // running past an empty list. ASSERT cannot be used in a function that returns a value.
        if (box.size() != 4) return {0, 0};
        return {static_cast<int>(box[0].as_int() + 20), static_cast<int>(box[1].as_int() + box[3].as_int() / 2)};
    }
    // The event's modifiers (Control, Shift, B1) come from its pattern.
    void mouse(const char* event, std::pair<int, int> at) {
        tcl.call({"event", "generate", tree(), event, "-x", at.first, "-y", at.second});
    }
    void double_click(std::pair<int, int> at) {
        tcl.call({"focus", "-force", tree()});
        for (int i = 0; i < 2; ++i) {
            mouse("<ButtonPress-1>", at);
            mouse("<ButtonRelease-1>", at);
        }
        tcl.pump();
    }
    std::set<std::string> selection() {
        auto ids = tcl.call({tree(), "selection"}).strings();
        return {ids.begin(), ids.end()};
    }
    std::vector<std::string> detail_values() {
        std::vector<std::string> out;
        for (const auto& entry : tool->details_window()->widgets().values)
            out.push_back(tcl.call({entry, "get"}).str());
        return out;
    }
    int selection_events() { return static_cast<int>(tcl.get_var("::selection_events").as_int()); }
    void count_selection_events() {
        tcl.set_var("::selection_events", 0);
        // The leading + adds the script to the tree's binding for this event; without it the
        // counter would take the place of a handler bound there. The variable is set to 0 first so
        // that it can be read before an event has come.
        tcl.call({"bind", tree(), "<<TreeviewSelect>>", "+incr ::selection_events"});
    }
};

std::set<std::string> rows_named(std::initializer_list<int> ks) {
    std::set<std::string> out;
    for (int k : ks) out.insert("f" + std::to_string(k));
    return out;
}

TEST_F(FileListGesturesTest, DoubleClickOnARowShowsItsDetailsReadNow) {
    TempDir dir;
    struct Case {
        const char* name;
        std::size_t size;
        bool writable;
        const char* read_only;
    };
    // The names sort in the order of the cases, so case k is row k of the list. 1023 bytes is
    // still shown in plain B, while 1234567 needs two group separators and a larger unit.
    const Case cases[] = {
        {"a report.pdf", 1234567, true, "否"},
        {"b locked.txt", 1023, false, "是"},
    };
    const std::int64_t modified = local_seconds(2025, 3, 7, 14, 5, 9);
    const std::int64_t accessed = local_seconds(2024, 12, 31, 23, 59, 58);
    for (const auto& c : cases) dir.write(c.name, std::string(c.size, 'x'));
    choose_folder(dir.str());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / c.name;
        // Changed after the listing: the window reads the file again.
        dir.write(c.name, std::string(c.size, 'y'));
        // Has to follow the write, which sets the modification time to now. The write bits are
        // taken away later still, because the write needs them.
        set_times(file, modified, accessed);
        if (!c.writable) fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        double_click(point_of(k));
        ASSERT_NE(tool->details_window(), nullptr);
        ASSERT_TRUE(tool->details_window()->is_open());
        const std::string dialog = tool->details_window()->widgets().dialog;
        EXPECT_EQ(tcl.call({"wm", "title", dialog}).str(), "文件详情");
        EXPECT_EQ(tcl.call({"wm", "transient", dialog}).str(), ".");
        const auto values = detail_values();
        ASSERT_EQ(values.size(), 7u);
        EXPECT_EQ(values[0], c.name);
        EXPECT_EQ(values[1], file.string());
        const std::string list_size = tcl.call({tree(), "set", "f" + std::to_string(k), "大小"}).str();
        // Compares from the first space on: "1,234,567 字节（1.2 MB）" leaves " 字节（1.2 MB）", whose
        // brackets have to hold the list's own size text. The rewritten file kept its length, so
        // the size listed earlier still fits.
        EXPECT_EQ(values[2].substr(values[2].find(' ')), " 字节（" + list_size + "）");
        EXPECT_EQ(values[3], "2025-03-07 14:05:09");
        EXPECT_EQ(values[4], "2024-12-31 23:59:58");
        EXPECT_TRUE(std::regex_match(values[5], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d|不可用)"))) << values[5];
        EXPECT_EQ(values[6], c.read_only);
        for (const auto& entry : tool->details_window()->widgets().values)
            EXPECT_EQ(tcl.call({entry, "cget", "-state"}).str(), "readonly");
        // The double click selected its row, as a click does.
        EXPECT_EQ(selection(), rows_named({static_cast<int>(k)}));
        EXPECT_EQ(status(), "已选择 1 个文件");
        // Windows removes no read-only file with its folder.
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(detail_values()[2], "1,023 字节（1023 B）");
    tcl.call({"focus", "-force", tool->details_window()->widgets().dialog});
    // A generated key event goes to the window with the focus, so the focus change has to take
    // effect before Escape is sent.
    tcl.call({"update"});
    tcl.call({"event", "generate", tool->details_window()->widgets().dialog, "<Escape>"});
    tcl.pump();
    EXPECT_FALSE(tool->details_window()->is_open());
    // The first row's own texts, sizes of more than three digits grouped.
    double_click(point_of(0));
    ASSERT_TRUE(tool->details_window()->is_open());
    EXPECT_EQ(detail_values()[2], "1,234,567 字节（1.2 MB）");
    tcl.call({tool->details_window()->widgets().close_btn, "invoke"});
    tcl.pump();
    EXPECT_FALSE(tool->details_window()->is_open());
}

TEST_F(FileListGesturesTest, DoubleClickOffTheRowsOpensNothing) {
    TempDir dir;
    dir.write("only.txt", "1");
    choose_folder(dir.str());
    const auto row = point_of(0);
    const std::pair<int, int> places[] = {{row.first, 5}, {row.first, row.second + 100}};  // heading, empty space
    for (const auto& at : places) {
        double_click(at);
        EXPECT_EQ(tool->details_window(), nullptr);
        EXPECT_TRUE(prompts.boxes.empty());
    }
}

TEST_F(FileListGesturesTest, AFileGoneBeforeTheDoubleClickGetsTheErrorBox) {
    TempDir dir;
    dir.write("gone.txt", "soon");
    choose_folder(dir.str());
    fs::remove(dir.path() / "gone.txt");
    double_click(point_of(0));
    EXPECT_EQ(tool->details_window(), nullptr);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::error);
    EXPECT_EQ(prompts.boxes[0].title, "错误");
#ifdef _WIN32
    // rfind with start 0 finds the text only at the very beginning, so this tests the prefix. The
    // system's wording after it is left open and only has to be there.
    EXPECT_EQ(prompts.boxes[0].text.rfind("gone.txt: ", 0), 0u) << prompts.boxes[0].text;
    EXPECT_GT(prompts.boxes[0].text.size(), std::string("gone.txt: ").size());
#else
    EXPECT_EQ(prompts.boxes[0].text, "gone.txt: " + platform::error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
#endif
}

#ifndef _WIN32  // Windows names are UTF-16: no stray bytes to keep
TEST_F(FileListGesturesTest, DetailsOfANameThatIsNotUtf8) {
    TempDir dir;
    const std::string raw = "caf\xE9 \xB2\xE2.txt";  // Latin-1 and GBK bytes
    dir.write(raw, "12345");
    choose_folder(dir.str());
    double_click(point_of(0));
    ASSERT_NE(tool->details_window(), nullptr);
    const auto values = detail_values();
    // Each byte that is not part of valid UTF-8 shows as one U+FFFD: E9 and E2 start sequences
    // that the next character breaks off, and B2 cannot start one.
    EXPECT_EQ(values[0], "caf\uFFFD \uFFFD\uFFFD.txt");
    EXPECT_EQ(values[1], dir.str() + "/caf\uFFFD \uFFFD\uFFFD.txt");
    EXPECT_EQ(values[2], "5 字节（5 B）");  // read through the real bytes
}
#endif

// Sixty files in one folder, more than the view holds. The two-digit numbers make name order and
// number order the same, so row f7 is file07.txt. The event counter is bound only after the folder
// is loaded.
class DragSelectTest : public FileListGesturesTest {
protected:
    DragSelectTest() {
        for (int i = 0; i < 60; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "file%02d.txt", i);
            dir.write(name, "x");
        }
        choose_folder(dir.str());
        tcl.call({"focus", "-force", tree()});
        count_selection_events();
    }
    TempDir dir;
};

TEST_F(DragSelectTest, DraggingSelectsFromTheAnchorToThePointerBothWays) {
    struct Step {
        int row;
        std::set<std::string> selected;
    };
    const Step steps[] = {
        {2, rows_named({2})},  // still on the pressed row
        {5, rows_named({2, 3, 4, 5})},
        {7, rows_named({2, 3, 4, 5, 6, 7})},
        {3, rows_named({2, 3})},        // back toward the anchor
        {0, rows_named({0, 1, 2})},     // past it
        {2, rows_named({2})},           // onto it again
        {4, rows_named({2, 3, 4})},
    };
    mouse("<ButtonPress-1>", point_of(2));
    tcl.pump();
    EXPECT_EQ(selection(), rows_named({2}));
    // The last selection seen, to tell whether a move should report a change: the first step stays
    // on row 2 and must add 0 events, the step to row 5 must add 1.
    std::set<std::string> before = selection();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        const int events = selection_events();
        mouse("<B1-Motion>", point_of(step.row));
        tcl.pump();
        EXPECT_EQ(selection(), step.selected);
        EXPECT_EQ(status(), "已选择 " + std::to_string(step.selected.size()) + " 个文件");
        // One selection change per move, reported once.
        EXPECT_EQ(selection_events() - events, step.selected == before ? 0 : 1);
        before = step.selected;
    }
    mouse("<ButtonRelease-1>", point_of(4));
    tcl.pump();
    EXPECT_EQ(selection(), rows_named({2, 3, 4}));
    // A plain click afterwards is a click again; Shift+click extends as Tk does.
    mouse("<ButtonPress-1>", point_of(6));
    mouse("<ButtonRelease-1>", point_of(6));
    tcl.pump();
    EXPECT_EQ(selection(), rows_named({6}));
    mouse("<Shift-ButtonPress-1>", point_of(8));
    mouse("<ButtonRelease-1>", point_of(8));
    tcl.pump();
    EXPECT_EQ(selection(), rows_named({6, 7, 8}));
    EXPECT_EQ(status(), "已选择 3 个文件");
}

TEST_F(DragSelectTest, CtrlDragAddsTheRangeToTheSelectionThere) {
    // Row 0 lies outside the coming drag and row 6 within its reach; both have to stay selected
    // whatever the range does.
    tcl.call({tree(), "selection", "set", tk::Obj::list({"f0", "f6"})});
    tcl.pump();
    struct Step {
        int row;
        std::set<std::string> selected;
    };
    // Each set is the rows from 3 to the pointer joined with 0 and 6. At row 8 that is 3 to 8 and
    // 0; back at row 4 it is 3 and 4 with 0 and 6, while 5, 7 and 8 drop out.
    const Step steps[] = {
        {5, rows_named({0, 3, 4, 5, 6})},
        {8, rows_named({0, 3, 4, 5, 6, 7, 8})},
        {4, rows_named({0, 3, 4, 6})},  // the rows selected before stay
        {1, rows_named({0, 1, 2, 3, 6})},
    };
    mouse("<Control-ButtonPress-1>", point_of(3));
    tcl.pump();
    EXPECT_EQ(selection(), rows_named({0, 3, 6}));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        const int events = selection_events();
        mouse("<Control-B1-Motion>", point_of(step.row));
        tcl.pump();
        EXPECT_EQ(selection(), step.selected);
        EXPECT_EQ(status(), "已选择 " + std::to_string(step.selected.size()) + " 个文件");
        EXPECT_EQ(selection_events() - events, 1);
    }
    mouse("<Control-ButtonRelease-1>", point_of(1));
    tcl.pump();
    EXPECT_EQ(selection(), rows_named({0, 1, 2, 3, 6}));
}

TEST_F(DragSelectTest, DraggingBeyondAnEdgeScrollsTheList) {
    tcl.call({"update"});
    const int height = static_cast<int>(tcl.call({"winfo", "height", tree()}).as_int());
    auto top = [&] { return tcl.call({tree(), "yview"}).elements()[0].as_double(); };
    ASSERT_EQ(top(), 0.0);
    ASSERT_TRUE(tcl.call({tree(), "bbox", "f40"}).elements().empty()) << "the list must be longer than its view";
    const auto start = point_of(1);
    mouse("<ButtonPress-1>", start);
    // A single motion event, 10 pixels below the lower edge. No further events follow, so the
    // scrolling that pump_until waits for has to come from the list itself.
    mouse("<B1-Motion>", {start.first, height + 10});
    // Held there, the list goes on scrolling and the range with it.
    ASSERT_TRUE(pump_until([&] { return selection().count("f45") == 1; }));
    EXPECT_GT(top(), 0.0);
    EXPECT_EQ(selection().count("f0"), 0u);
    EXPECT_EQ(selection().count("f1"), 1u);
    // Back over the headings and above: up again, past the anchor.
    mouse("<B1-Motion>", {start.first, -10});
    // A view back at the top does not by itself mean that the range has shrunk to rows 1 and 0, so
    // both are waited for together.
    ASSERT_TRUE(pump_until([&] { return top() == 0.0 && selection() == rows_named({0, 1}); }));
    mouse("<ButtonRelease-1>", {start.first, -10});
    tcl.pump();
    EXPECT_EQ(selection(), rows_named({0, 1}));
    EXPECT_EQ(status(), "已选择 2 个文件");
}

}  // namespace
