// Names built to break a Tcl front end, driven through the real main window
// and rename dialog: listed, selected, previewed, renamed with a template and
// with find-and-replace, and renamed back. Nothing of them is ever evaluated,
// every file keeps its content, every name ends as composed or as a reported
// failure.
// File names are bytes here, and most of these names cannot exist on Windows.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/file_name_parts.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/naming_rules.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/main_window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Native file names (bytes), each one hostile in its own way.
std::vector<std::string> hostile_names() {
    std::set<std::string> names;
    const std::string punctuation = "!\"#$%&'()*+,-.:;<=>?@[\\]^_`{|}~";  // all but '/'
    for (char c : punctuation) {
        names.insert(std::string("a") + c + "b.txt");
        names.insert(std::string(1, c) + "lead" + c);
    }
    for (const char* n : {
             "[canary].txt", "[canary]", "{[canary]}.txt", "}{", "{", "}", "$x", "$env(HOME).txt",
             "\\", "\\n.txt", "\"", "\";canary;\".txt", "; canary", "[exec touch PWNED]", "[exec touch PWNED].sh",
             "-command", "-text", "-command canary.txt", "--", "-", "-e.E",
             " lead blank.txt", "trail blank.txt ", "   ", "...", "..dots", "dots...", " . ", "x.",
             "new\nline.txt", "tab\there.txt", "\r\n", "\v\f.txt",
             "caf\xE9.txt", "\xFF.txt", "\xEF\xBF\xBD.txt", "\xC0\x80.txt", "\xED\xA0\x80.txt", "\xD6\xD0\xCE\xC4.\xCE\xC4",
             // Bytes that spell the program's own stand-in for another name's byte, beside that name.
             "x\xED\xB3\x80.txt", "x\xC0.txt", "\xED\xB3\xBF.txt", "\xED\xB2\x80", "\x80",
             "📂照片 2024.jpg", "👨‍👩‍👧.png", "文件.文本", "Ｅ全角.ｔｘｔ", "e\xCC\x81.txt", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
         })
        names.insert(n);
    names.insert(std::string(251, 'L') + ".txt");    // 255 bytes
    std::string cjk;
    for (int i = 0; i < 85; ++i) cjk += "中";           // 255 bytes, no suffix
    names.insert(cjk);
    names.insert("x." + std::string(253, 'y'));       // 255 bytes, a suffix too long for any new stem
    return {names.begin(), names.end()};
}

std::string content_of(const std::string& name) { return "content<" + name + ">"; }

class HostileNamesTest : public testsupport::MainWindowTest {
protected:
    HostileNamesTest() {
        tcl.call({"proc", "canary", "args", "set ::canary_ran 1"});
        tcl.set_var("canary_ran", 0);
        for (const auto& n : names) dir.write(fs::path(n), content_of(n));
        cwd = fs::current_path();
    }
    ~HostileNamesTest() override {
        EXPECT_FALSE(tcl.get_var("canary_ran").as_bool()) << "a name was evaluated";
        EXPECT_FALSE(fs::exists(cwd / "PWNED"));
        EXPECT_FALSE(fs::exists(dir.path() / "PWNED"));
    }

    std::string path_text(const std::string& native_name) { return platform::path_to_text(dir.path() / native_name); }
    std::string name_text(const std::string& native_name) { return platform::native_name_to_text(native_name); }

    // The file list's "全选" check button, found by its text.
    std::string select_all_button(const std::string& parent = ".") {
        for (const auto& child : tcl.call({"winfo", "children", parent}).strings()) {
            if (tcl.call({"winfo", "class", child}).str() == "Checkbutton" &&
                tcl.call({child, "cget", "-text"}).str() == "全选")
                return child;
            if (auto found = select_all_button(child); !found.empty()) return found;
        }
        return "";
    }

    // Lists the folder, selects every row through "全选" and opens the dialog with Ctrl+M.
    renaming::RenameDialog* open_dialog_on_all() {
        choose_folder(dir.str());
        const std::string all = select_all_button();
        if (all.empty()) return nullptr;
        tcl.call({all, "invoke"});
        return press_ctrl_m();
    }

    // Applies with `rules` already typed into the dialog, then checks the
    // outcome against compose_new_name: each file has its composed name, or
    // failed for a name too long and is listed in the box; contents all kept.
    void apply_and_check(renaming::RenameDialog* dlg, const renaming::RenameRules& rules) {
        ASSERT_EQ(dlg->files().size(), names.size());
        const std::vector<std::string> files = dlg->files();
        ASSERT_EQ(dlg->preview_names().size(), files.size());
        std::map<std::string, std::string> expected;  // native name -> content
        std::vector<std::string> too_long;
        std::size_t kept = 0;  // composed as they are: not counted as renamed
        std::set<std::string> composed_names;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string old_native = platform::text_to_path(files[i]).filename().native();
            const std::string old_text = platform::file_name_text(platform::text_to_path(files[i]));
            const std::string composed = renaming::compose_new_name(old_text, i, rules, rules::Stamps{});
            EXPECT_EQ(dlg->preview_names()[i], composed) << "row " << i;
            const std::string new_native = platform::text_to_path(composed).native();
            ASSERT_TRUE(composed_names.insert(new_native).second) << "the case needs distinct new names";
            if (new_native.size() > 255) {
                too_long.push_back(old_text);
                expected[old_native] = content_of(old_native);
            } else {
                expected[new_native] = content_of(old_native);
                if (new_native == old_native) ++kept;
            }
        }
        tcl.call({dlg->widgets().apply_button, "invoke"});
        tcl.pump();

        ASSERT_FALSE(prompts.boxes.empty());
        const auto& box = prompts.boxes.back();
        const std::size_t renamed = files.size() - too_long.size() - kept;
        if (too_long.empty() && renamed == 0) {
            EXPECT_EQ(box.title, "提示");
            EXPECT_EQ(box.text, "没有文件需要重命名。");
        } else if (too_long.empty()) {
            EXPECT_EQ(box.title, "成功");
            EXPECT_EQ(box.text, "成功重命名 " + std::to_string(renamed) + " 个文件！");
        } else {
            EXPECT_EQ(box.title, "部分成功");
            std::string text = "成功重命名 " + std::to_string(renamed) + " 个文件，失败 " +
                               std::to_string(too_long.size()) + " 个:";
            for (std::size_t k = 0; k < too_long.size() && k < 5; ++k)
                text += "\n" + platform::display_text(too_long[k]) + ": 名称过长";
            EXPECT_EQ(box.text, text);
        }
        std::map<std::string, std::string> on_disk;
        for (const auto& e : fs::directory_iterator(dir.path()))
            on_disk[e.path().filename().native()] = testsupport::read_file(e.path());
        EXPECT_EQ(on_disk, expected);
        // The list was reloaded with the new names.
        EXPECT_EQ(rows().size(), expected.size());
    }

    const std::vector<std::string> names = hostile_names();
    TempDir dir;
    fs::path cwd;
};

TEST_F(HostileNamesTest, AreListedAsTextAndSelectedByIdentity) {
    RecordProperty("cases", static_cast<int>(names.size()));
    RecordProperty("tried", "hostile names listed in the real main window and selected with 全选 + Ctrl+M into the real dialog and its preview");
    choose_folder(dir.str());
    std::multiset<std::string> shown, wanted;
    for (const auto& row : rows()) shown.insert(row.at(4));
    for (const auto& n : names) wanted.insert(platform::display_text(path_text(n)));
    EXPECT_EQ(shown, wanted);
    EXPECT_EQ(count_text(), std::to_string(names.size()) + " 个文件");

    // "\xFF.txt" and "\xEF\xBF\xBD.txt" look the same on screen; the selection
    // still hands over the real files, each once.
    const std::string all = select_all_button();
    ASSERT_FALSE(all.empty());
    tcl.call({all, "invoke"});
    press(tool->widgets().file_tree, "<Control-m>");
    std::set<std::string> handed(tool->selected_files().begin(), tool->selected_files().end()), expected;
    for (const auto& n : names) expected.insert(path_text(n));
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(tool->selected_files().size(), names.size());
    std::set<std::string> handed_native;
    for (const auto& f : tool->selected_files()) handed_native.insert(platform::text_to_path(f).filename().native());
    EXPECT_EQ(handed_native, std::set<std::string>(names.begin(), names.end()));
    auto* dlg = tool->rename_dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->files(), tool->selected_files());
    EXPECT_EQ(dlg->preview_names().size(), names.size());
    EXPECT_EQ(tcl.call({dlg->widgets().preview_tree, "children", ""}).elements().size(), names.size());
}

// "x" ED B3 80 is ill-formed UTF-8 but a name Linux keeps; the same three
// bytes are how the program's text writes the stand-in for the byte C0 of
// "x" C0. Renaming the one must leave the other alone.
TEST_F(HostileNamesTest, ANameSpelledLikeAStandInIsRenamedAndNotItsTwin) {
    RecordProperty("tried", "x ED B3 80 .txt selected beside x C0 .txt, extension changed to md in the real dialog");
    TempDir twins;
    const std::string spelled = "x\xED\xB3\x80", twin = "x\xC0";
    twins.write(spelled + ".txt", std::string(19, 's'));
    twins.write(twin + ".txt", std::string(17, 't'));
    choose_folder(twins.str());
    auto ids = tcl.call({tool->widgets().file_tree, "children", ""}).elements();
    const auto listed = rows();
    ASSERT_EQ(listed.size(), 2u);
    const std::size_t row = listed[0].at(2) == "19 B" ? 0 : 1;
    ASSERT_EQ(listed[row].at(2), "19 B");
    tcl.call({tool->widgets().file_tree, "selection", "set", ids[row]});
    auto* dlg = press_ctrl_m();
    ASSERT_EQ(tool->selected_files().size(), 1u);
    EXPECT_EQ(platform::text_to_path(tool->selected_files()[0]), twins.path() / (spelled + ".txt"));
    ASSERT_NE(dlg, nullptr);
    type_in_dialog(dlg->widgets().extension_entry, "md");
    tcl.call({dlg->widgets().apply_button, "invoke"});
    tcl.pump();

    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(prompts.boxes.back().title, "成功");
    EXPECT_EQ(prompts.boxes.back().text, "成功重命名 1 个文件！");
    std::map<std::string, std::string> on_disk;
    for (const auto& e : fs::directory_iterator(twins.path()))
        on_disk[e.path().filename().native()] = testsupport::read_file(e.path());
    EXPECT_EQ(on_disk, (std::map<std::string, std::string>{{spelled + ".md", std::string(19, 's')},
                                                           {twin + ".txt", std::string(17, 't')}}));

    // The reloaded list holds both, each selecting its own file.
    tool->refresh_files();
    tcl.pump();
    ASSERT_EQ(rows().size(), 2u);
    tcl.call({tool->widgets().file_tree, "selection", "set", tcl.call({tool->widgets().file_tree, "children", ""})});
    press_ctrl_m();
    std::set<platform::Path> handed;
    for (const auto& f : tool->selected_files()) handed.insert(platform::text_to_path(f));
    EXPECT_EQ(handed, (std::set<platform::Path>{twins.path() / (spelled + ".md"), twins.path() / (twin + ".txt")}));
}

TEST_F(HostileNamesTest, RenameWithAHostileTemplate) {
    auto* dlg = open_dialog_on_all();
    ASSERT_NE(dlg, nullptr);
    renaming::RenameRules rules;
    RecordProperty("cases", static_cast<int>(names.size()));
    RecordProperty("tried", "hostile names renamed with the template \"[exec touch PWNED] $x {[canary]} -text [C]\", counter on, 3 digits");
    rules.filename_text = "[exec touch PWNED] $x {[canary]} -text [C]";
    rules.use_counter = true;
    rules.digits = 3;
    type_in_dialog(dlg->widgets().filename_entry, rules.filename_text);
    tcl.call({dlg->widgets().counter.button, "invoke"});
    type_in_dialog(dlg->widgets().digits_entry, "3");
    apply_and_check(dlg, rules);
}

TEST_F(HostileNamesTest, RenameWithAHostileFindAndReplaceOverTheWholeName) {
    auto* dlg = open_dialog_on_all();
    ASSERT_NE(dlg, nullptr);
    renaming::RenameRules rules;
    RecordProperty("cases", static_cast<int>(names.size()));
    RecordProperty("tried", "hostile names renamed with find t / replace \"[canary]{$\" over the whole name");
    rules.find_text = "t";
    rules.replace_text = "[canary]{$";
    rules.fullname_replace = true;
    type_in_dialog(dlg->widgets().find_entry, rules.find_text);
    type_in_dialog(dlg->widgets().replace_entry, rules.replace_text);
    tcl.call({dlg->widgets().fullname.button, "invoke"});
    apply_and_check(dlg, rules);
}

TEST_F(HostileNamesTest, UndoGivesTheHostileNamesBack) {
    auto* dlg = open_dialog_on_all();
    ASSERT_NE(dlg, nullptr);
    RecordProperty("cases", static_cast<int>(names.size()));
    RecordProperty("tried", "hostile names given back by the real dialog's undo");
    // As an apply that kept the dialog would leave it: every file moved to a
    // plain name and the dialog's list pointing there.
    std::vector<std::string> moved;
    for (std::size_t i = 0; i < dlg->files().size(); ++i) {
        const fs::path from = platform::text_to_path(dlg->files()[i]);
        const fs::path to = dir.path() / ("plain_" + std::to_string(i));
        fs::rename(from, to);
        moved.push_back(platform::path_to_text(to));
    }
    dlg->files_moved(std::move(moved));
    prompts.answers = {true};
    tcl.call({dlg->widgets().undo_button, "invoke"});
    tcl.pump();
    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(prompts.boxes.back().title, "撤消完成");
    EXPECT_EQ(prompts.boxes.back().text, "已撤消 " + std::to_string(names.size()) + " 个文件的重命名");
    std::map<std::string, std::string> on_disk, expected;
    for (const auto& e : fs::directory_iterator(dir.path()))
        on_disk[e.path().filename().native()] = testsupport::read_file(e.path());
    for (const auto& n : names) expected[n] = content_of(n);
    EXPECT_EQ(on_disk, expected);
}

}  // namespace

#endif  // _WIN32
