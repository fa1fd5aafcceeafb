// The rename dialog's rule list ("[高级规则]"), its editor and the saved presets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/naming_rules.hpp"
#include "rename/services/preset_file.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rules/core/lexicons.hpp"
#include "rules/core/rule_list.hpp"
#include "rules/services/lexicons.hpp"
#include "support/main_window_fixture.hpp"
#include "support/photo_fixtures.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"

namespace {

namespace fs = std::filesystem;
using renaming::CounterOrder;
using renaming::RenameRules;

// Works a real rename dialog through its widgets and checks the rules it reads from them, the
// preview, the saved presets and finally the files on disk. A step changes a widget, sends the
// event Tk would have sent for a user, and pumps until the preview is no longer pending; results
// read before that may be stale. Files are mostly written with their own name as content, so after
// a rename the content tells which file it was. Opening again replaces the dialog but keeps the
// presets file, which is how the tests see what was really saved. Questions are answered from
// lists in the prompt recorder, which must be filled before the button that asks.
class RenameAdvancedTest : public ::testing::Test {
protected:
    // Tk reads these defaults when a widget is created, so this has to run before the first dialog
    // is built. With exportSelection off, marking text in one entry does not take the selection
    // away from another.
    RenameAdvancedTest() { tcl.call({"option", "add", "*exportSelection", 0}); }
    ~RenameAdvancedTest() override {
        // The dialog goes first, while the interpreter and the prompts it refers to still live,
        // and the pump then runs what it left in the event queue.
        dlg.reset();
        tcl.pump();
    }

    // Names are UTF-8 texts on either system.
    void open(const std::vector<std::string>& names = {"a.txt", "b.jpg"}) {
        // The content is the file's own name, which the tests read back after renaming.
        for (const auto& n : names) dir.write(platform::text_to_path(n), n);
        open_written(names);
    }
    // Files already in the folder, listed in this order.
    void open_written(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const auto& n : names) paths.push_back(platform::path_to_text(dir.path() / platform::text_to_path(n)));
        // The old dialog is gone, with its pending events, before the new one appears; two at once
        // would happen only where a test builds the second itself.
        dlg.reset();
        tcl.pump();
        dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [] {});
        // Points the dialog at the test's own presets file before any step can read or save one.
        dlg->set_presets_file(presets_file);
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); }));
    }
    // Asked for anew at each use, since opening again replaces the dialog and its widgets.
    const renaming::RenameDialog::Widgets& w() { return dlg->widgets(); }
    std::string first_size() {
        // The size column of the first row serves as a witness: a test rewrites the file with
        // another length, and the new number appears only if the preview was computed again.
        const auto first = tcl.call({w().preview_tree, "children", ""}).elements().at(0);
        return tcl.call({w().preview_tree, "item", first, "-values"}).strings().at(1);
    }
    bool mapped(const std::string& widget) { return tcl.call({"winfo", "ismapped", widget}).as_bool(); }
    long long height() { return tcl.call({"winfo", "height", dlg->dialog}).as_int(); }
    long long width() { return tcl.call({"winfo", "width", dlg->dialog}).as_int(); }
    void set_entry(const std::string& entry, const std::string& text) {
        // Changing an entry by command raises no key event, so the dialog would not notice the new
        // text without the <KeyRelease> sent below.
        tcl.call({entry, "delete", 0, "end"});
        tcl.call({entry, "insert", 0, text});
        // Key events go to the focus on Windows, whatever window they name.
        tcl.call({"focus", "-force", entry});
        tcl.call({"update"});
        tcl.call({"event", "generate", entry, "<KeyRelease>"});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    void choose(const std::string& box, const std::string& text) {
        // Setting a combobox by command changes its text but sends no event, so
        // <<ComboboxSelected>> has to follow by hand.
        tcl.call({box, "set", text});
        tcl.call({"event", "generate", box, "<<ComboboxSelected>>"});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    void toggle(const renaming::RenameDialog::CheckButton& check) {
        // invoke flips the variable and also runs the button's command, as a click would.
        tcl.call({check.button, "invoke"});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    renaming::RuleListView& view() { return dlg->rule_list(); }
    const renaming::RuleListView::Widgets& v() { return dlg->rule_list().widgets(); }
    std::vector<std::vector<std::string>> list_rows() {
        // A row has four values: the position counted from 1, the check mark, the kind's title and
        // the summary.
        std::vector<std::vector<std::string>> out;
        for (const auto& id : tcl.call({v().list, "children", ""}).strings())
            out.push_back(tcl.call({v().list, "item", id, "-values"}).strings());
        return out;
    }
    // "添加规则" and the kind's entry of its menu.
    void add_from_menu(std::size_t kind) {
        // Menu entries stand in the order of rule_kinds(), so a kind's index there is its index in
        // the menu.
        tcl.call({v().add_menu, "invoke", static_cast<int>(kind)});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    void key_on_list(const char* key) {
        tcl.call({"focus", "-force", v().list});
        tcl.call({"update"});
        tcl.call({"event", "generate", v().list, key});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    void click_check(std::size_t row) {
        tcl.call({"update"});
        // bbox gives x, y, width and height of the check cell, and nothing when the row is out of
        // view; the size check catches that before the numbers are read. Half the width and height
        // are added to hit the middle of the cell.
        const auto box = tcl.call({v().list, "bbox", "rule" + std::to_string(row), "on"}).strings();
        ASSERT_EQ(box.size(), 4u);
        const int x = std::stoi(box[0]) + std::stoi(box[2]) / 2, y = std::stoi(box[1]) + std::stoi(box[3]) / 2;
        tcl.call({"event", "generate", v().list, "<ButtonPress-1>", "-x", x, "-y", y});
        tcl.call({"event", "generate", v().list, "<ButtonRelease-1>", "-x", x, "-y", y});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    std::vector<std::string> kinds_listed() {
        std::vector<std::string> out;
        for (const auto& rule : view().rules()) out.push_back(rule.kind);
        return out;
    }
    // Waits for the window manager to give the dialog its new height.
    bool height_settles(const std::function<bool(long long)>& ok) {
        return testsupport::pump_until(tcl, [&] {
            tcl.call({"update", "idletasks"});
            return ok(height());
        });
    }

    // Declared before the dialog, which uses it, so it is destroyed after it.
    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    // Kept apart from `dir`, so the presets file does not turn up among the renamed files where a
    // test compares the whole folder.
    testsupport::TempDir config;
    // Built from `config`, which therefore has to be declared first. The filora folder does not
    // exist yet; saving a preset has to create it.
    fs::path presets_file = config.path() / "filora" / "presets.json";
    std::unique_ptr<renaming::RenameDialog> dlg;
};

TEST_F(RenameAdvancedTest, TheListComesAndGoesWithItsCheckBesideRowsOneToThree) {
    open();
    EXPECT_EQ(tcl.call({w().advanced.button, "cget", "-text"}).str(), "[高级规则]");
    // The same parent widget means the check stands in the same row as the time check.
    EXPECT_EQ(tcl.call({"winfo", "parent", w().advanced.button}).str(), tcl.call({"winfo", "parent", w().time.button}).str());
    EXPECT_FALSE(mapped(w().advanced_panel));
    EXPECT_FALSE(dlg->rules_snapshot().advanced);
    // The closed size is the measure for both ways: opening must add width and no height, and
    // closing must come back to exactly this width.
    const long long closed_width = width(), closed_height = height();

    toggle(w().advanced);
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return mapped(v().list) && mapped(w().preset_box); }));
    EXPECT_EQ(tcl.call({v().group, "cget", "-text"}).str(), "规则列表");
    for (const auto& [button, text] : {std::pair{v().add_button, "添加规则"}, std::pair{v().delete_button, "删除规则"},
                                       std::pair{v().up_button, "上移"}, std::pair{v().down_button, "下移"},
                                       std::pair{w().save_preset_button, "保存预设…"},
                                       std::pair{w().delete_preset_button, "删除预设"}})
        EXPECT_EQ(tcl.call({button, "cget", "-text"}).str(), text);
    EXPECT_EQ(tcl.call({w().as_previewed.button, "cget", "-text"}).str(), "[按预览执行]");
    // Wider, not taller: the preview keeps its rows.
    EXPECT_TRUE(testsupport::pump_until(tcl, [&] {
        tcl.call({"update", "idletasks"});
        return width() > closed_width;
    })) << width();
    EXPECT_EQ(height(), closed_height);
    // The list has to begin to the right of the preview's right edge, which is its left edge plus
    // its width.
    EXPECT_GT(tcl.call({"winfo", "rootx", v().list}).as_int(),
              tcl.call({"winfo", "rootx", w().preview_tree}).as_int() + tcl.call({"winfo", "width", w().preview_tree}).as_int());
    const long long screen = tcl.call({"winfo", "screenwidth", dlg->dialog}).as_int();
    // Growing wider must not push the dialog past the right edge of the screen.
    EXPECT_LE(tcl.call({"winfo", "rootx", dlg->dialog}).as_int() + width(), screen);
    EXPECT_TRUE(dlg->rules_snapshot().advanced);

    toggle(w().advanced);
    EXPECT_TRUE(testsupport::pump_until(tcl, [&] {
        tcl.call({"update", "idletasks"});
        return width() == closed_width;
    })) << width();
    EXPECT_FALSE(mapped(w().advanced_panel));
}

// Every kind of the menu, added, shown in its row and edited through each
// of its declared settings: the rule, its row and the preview follow.
TEST_F(RenameAdvancedTest, EveryKindIsAddedAndEveryOneOfItsSettingsEdited) {
    open();
    toggle(w().advanced);
    const auto kinds = rules::rule_kinds();
    // The index of the last entry is one less than the count, so a kind missing from the menu or
    // an extra entry shows here.
    ASSERT_EQ(static_cast<std::size_t>(tcl.call({v().add_menu, "index", "end"}).as_int()) + 1, kinds.size());
    // The file grows by one byte before each change, to 21, 22 and so on. The size shown in the
    // first row then proves that this very change recomputed the preview.
    std::size_t size = 20;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const rules::RuleKind& kind = *kinds[k];
        SCOPED_TRACE(kind.title);
        EXPECT_EQ(tcl.call({v().add_menu, "entrycget", static_cast<int>(k), "-label"}).str(), kind.title);
        dir.write("a.txt", std::string(++size, 'x'));
        add_from_menu(k);
        ASSERT_EQ(view().rules().size(), k + 1);
        // A rule fresh from the menu carries its kind's defaults, and it becomes the selected one,
        // so the editor below shows its settings.
        EXPECT_EQ(view().rules()[k], rules::make_rule(kind));
        EXPECT_EQ(view().selected(), k);
        EXPECT_EQ(dlg->rules_snapshot().rule_list, view().rules());
        EXPECT_EQ(first_size(), std::to_string(size)) << "adding did not recompute the preview";
        const auto row = list_rows().at(k);
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[0], std::to_string(k + 1));
        EXPECT_EQ(row[1], "☑");
        EXPECT_EQ(row[2], kind.title);

        for (const rules::SettingDecl& decl : kind.settings) {
            SCOPED_TRACE(decl.key);
            const std::string editor = view().editor_widget(decl.key);
            ASSERT_FALSE(editor.empty());
            const std::string before = rules::setting(kind, view().rules()[k].settings, decl.key);
            std::string want;
            dir.write("a.txt", std::string(++size, 'x'));
            // The branches work the editor in the way its type needs. Flags, choices and
            // suggestions take a value that differs from the present one, since an unchanged value
            // would prove nothing.
            switch (decl.type) {
                case rules::SettingType::flag:
                    EXPECT_EQ(tcl.call({editor, "cget", "-text"}).str(), decl.label);
                    want = before == "1" ? "0" : "1";
                    // The editor hands out only the widget's name, so the pair of button and
                    // variable that toggle expects is put together from the widget's own
                    // -variable.
                    toggle({editor, tcl.call({editor, "cget", "-variable"}).str()});
                    break;
                case rules::SettingType::choice:
                    EXPECT_EQ(tcl.call({editor, "cget", "-state"}).str(), "readonly");
                    // The last choice is taken unless it is set already, then the first. The rule
                    // stores the key while the box shows the text, so the two are picked side by
                    // side.
                    want = decl.choices.back().key == before ? decl.choices.front().key : decl.choices.back().key;
                    choose(editor, decl.choices.back().key == before ? decl.choices.front().text : decl.choices.back().text);
                    break;
                case rules::SettingType::number:
                    want = "3";
                    set_entry(editor, want);
                    break;
                case rules::SettingType::text:
                    if (!decl.suggestions.empty()) {
                        // A text setting with suggestions is edited in a combobox that offers them
                        // all.
                        EXPECT_EQ(tcl.call({editor, "cget", "-values"}).strings().size(), decl.suggestions.size());
                        want = decl.suggestions.back() == before ? decl.suggestions[0] : decl.suggestions.back();
                        choose(editor, want);
                    } else {
                        want = before + "x";
                        set_entry(editor, want);
                    }
                    break;
                case rules::SettingType::lines:
                    EXPECT_EQ(tcl.call({"winfo", "class", editor}).str(), "Text");
                    want = before + "x\ny";
                    tcl.call({editor, "insert", "end", "x\ny"});
                    // The change of a Text widget reaches the rule by way of the event loop, so
                    // the wait is for the value too; the preview alone might not be pending yet.
                    ASSERT_TRUE(testsupport::pump_until(tcl, [&] {
                        return view().rules()[k].settings.at(decl.key) == want && !dlg->preview_pending();
                    }));
                    break;
            }
            EXPECT_EQ(view().rules()[k].settings.at(decl.key), want);
            EXPECT_EQ(dlg->rules_snapshot().rule_list, view().rules());
            EXPECT_EQ(first_size(), std::to_string(size)) << "the edit did not recompute the preview";
            const std::string summary = rules::rule_summary(view().rules()[k]);
            // The row leaves out the title that the summary begins with, so its text is looked for
            // inside the summary and not compared whole.
            EXPECT_NE(summary.find(list_rows().at(k)[3]), std::string::npos) << summary;
        }
    }
    // The whole summary over a row, however narrow its column.
    tcl.call({v().list, "see", "rule0"});  // more rules than the list shows rows
    ASSERT_TRUE(testsupport::rest_pointer_on_row(tcl, v().list, "rule0", "summary", 5));
    EXPECT_TRUE(testsupport::pump_until(tcl, [&] {
        return tcl.call({v().tip, "cget", "-text"}).str() == rules::rule_summary(view().rules()[0]);
    })) << tcl.call({v().tip, "cget", "-text"}).str();
}

// Off and on (the check column, Space), up and down (Ctrl+arrows, 上移, 下移),
// removed (Delete, 删除规则): the rules themselves stay as they were.
TEST_F(RenameAdvancedTest, RulesAreSwitchedOffMovedAndRemovedByButtonsAndKeys) {
    open();
    toggle(w().advanced);
    const auto kinds = rules::rule_kinds();
    ASSERT_GE(kinds.size(), 3u);
    // Three rules of different kinds, so their keys alone tell the order after each move.
    for (std::size_t k = 0; k < 3; ++k) add_from_menu(k);
    const std::string a = kinds[0]->key, b = kinds[1]->key, c = kinds[2]->key;
    ASSERT_EQ(kinds_listed(), (std::vector<std::string>{a, b, c}));

    // Rows count from 0 here, so this is the second rule.
    click_check(1);
    EXPECT_FALSE(view().rules()[1].enabled);
    EXPECT_EQ(list_rows()[1][1], "☐");
    EXPECT_FALSE(dlg->rules_snapshot().rule_list[1].enabled);
    click_check(1);
    EXPECT_TRUE(view().rules()[1].enabled);
    view().select(2);
    key_on_list("<space>");
    EXPECT_FALSE(view().rules()[2].enabled);
    EXPECT_EQ(list_rows()[2][1], "☐");

    // The third rule, just switched off, moves up: a, b, c becomes a, c, b. The selection moves
    // with it from 2 to 1, so the next key still acts on the same rule.
    key_on_list("<Control-Up>");
    EXPECT_EQ(kinds_listed(), (std::vector<std::string>{a, c, b}));
    EXPECT_EQ(view().selected(), 1u);
    EXPECT_FALSE(view().rules()[1].enabled) << "the rule moves with its state";
    key_on_list("<Control-Up>");
    key_on_list("<Control-Up>");  // at the top: stays
    EXPECT_EQ(kinds_listed(), (std::vector<std::string>{c, a, b}));
    EXPECT_EQ(view().selected(), 0u);
    // Row ids name positions and not rules: after the moves rule0 is the row of c.
    EXPECT_EQ(tcl.call({v().list, "selection"}).strings(), std::vector<std::string>{"rule0"});
    key_on_list("<Control-Down>");
    EXPECT_EQ(kinds_listed(), (std::vector<std::string>{a, c, b}));
    // The buttons act on the selected rule as the keys do: c goes down to the end and with the
    // next click back to the middle.
    tcl.call({v().down_button, "invoke"});
    EXPECT_EQ(kinds_listed(), (std::vector<std::string>{a, b, c}));
    tcl.call({v().up_button, "invoke"});
    EXPECT_EQ(kinds_listed(), (std::vector<std::string>{a, c, b}));
    EXPECT_EQ(dlg->rules_snapshot().rule_list, view().rules());
    EXPECT_EQ(list_rows()[0][0], "1");
    EXPECT_EQ(list_rows()[2][0], "3");

    // Removing c from the middle leaves the selection at index 1, where b has moved up. Removing
    // b, the last one, lets it fall back to a, so the delete button can empty the list without a
    // new selection.
    key_on_list("<Delete>");
    EXPECT_EQ(kinds_listed(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(view().selected(), 1u);
    tcl.call({v().delete_button, "invoke"});
    EXPECT_EQ(kinds_listed(), std::vector<std::string>{a});
    tcl.call({v().delete_button, "invoke"});
    EXPECT_TRUE(view().rules().empty());
    EXPECT_TRUE(list_rows().empty());
    // With no rule left there is nothing to edit, and the editor answers with an empty widget
    // name.
    EXPECT_EQ(view().editor_widget(kinds[0]->settings[0].key), "");
    EXPECT_TRUE(dlg->rules_snapshot().rule_list.empty());
}

TEST_F(RenameAdvancedTest, APresetBringsBackEveryInputAndTheRuleListInANewDialog) {
    open();
    toggle(w().advanced);
    // Brackets, braces and the dollar sign mean something to Tcl, so a text passed through a
    // script unquoted would come back changed.
    set_entry(w().filename_entry, "Trip_[C] {x} $y");
    set_entry(w().extension_entry, "png");
    set_entry(w().find_entry, "a");
    set_entry(w().replace_entry, "b");
    set_entry(w().range_entry, "1-3");
    set_entry(w().start_entry, "5");
    set_entry(w().step_entry, "2");
    set_entry(w().digits_entry, "3");
    // Each of these checks is flipped once from its state in a fresh dialog, so a check the preset
    // forgets shows up as a difference.
    for (const auto* c : {&w().extension, &w().date, &w().time, &w().case_sensitive, &w().fullname, &w().counter,
                          &w().as_previewed})
        toggle(*c);
    choose(w().counter_order_box, "修改时间");
    const auto kinds = rules::rule_kinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) add_from_menu(k);
    view().select(0);
    // A setting of the first rule changed, and the second switched off.
    const rules::SettingDecl& first = kinds[0]->settings[0];
    if (first.type == rules::SettingType::text) set_entry(view().editor_widget(first.key), "前 $x [y]");
    click_check(1);
    // Copies, since the view and the dialog they come from are replaced by the second open.
    const rules::RuleList list = view().rules();
    const RenameRules saved_rules = dlg->rules_snapshot();

    // The recorder gives this text as the answer when the dialog asks for the preset's name.
    prompts.texts.push_back("旅行 [1]");
    tcl.call({w().save_preset_button, "invoke"});
    EXPECT_EQ(prompts.text_titles, std::vector<std::string>{"保存预设"});
    EXPECT_EQ(tcl.call({w().preset_box, "get"}).str(), "旅行 [1]");
    ASSERT_TRUE(fs::exists(presets_file));

    open();
    // A fresh dialog starts with the list hidden, so what appears below comes from the preset.
    EXPECT_FALSE(mapped(w().advanced_panel));
    EXPECT_EQ(tcl.call({w().preset_box, "cget", "-values"}).strings(), std::vector<std::string>{"旅行 [1]"});
    choose(w().preset_box, "旅行 [1]");
    // Choosing the preset also has to bring the list up, because the preset was saved with it
    // shown.
    EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return mapped(v().list); }));
    EXPECT_EQ(view().rules(), list);
    EXPECT_EQ(list_rows().size(), list.size());
    // The off state of the second rule is saved with it, not just its settings.
    EXPECT_EQ(list_rows()[1][1], "☐");
    const RenameRules restored = dlg->rules_snapshot();
    EXPECT_EQ(restored.filename_text, saved_rules.filename_text);
    EXPECT_EQ(restored.extension_text, "png");
    EXPECT_EQ(restored.start, 5u);
    EXPECT_TRUE(restored.use_time);
    EXPECT_EQ(restored.counter_order, CounterOrder::modified);
    EXPECT_TRUE(restored.as_previewed);
    EXPECT_EQ(restored.rule_list, list);
    EXPECT_EQ(dlg->preview_names().size(), 2u);
}

// The batch options count only with the list shown; hidden, the list stays
// as it was and names nothing.
TEST_F(RenameAdvancedTest, TheBatchOptionsReachTheRulesAndHidingTheListKeepsIt) {
    open();
    toggle(w().advanced);
    // The panel is open but untouched, so these are the batch options' defaults; the hidden panel
    // further down has to give the same ones.
    const RenameRules defaults = dlg->rules_snapshot();
    EXPECT_EQ(defaults.counter_order, CounterOrder::list);
    EXPECT_FALSE(defaults.as_previewed);
    EXPECT_TRUE(defaults.rule_list.empty());
    EXPECT_EQ(tcl.call({w().counter_order_box, "cget", "-values"}).strings(),
              (std::vector<std::string>{"列表顺序", "自然顺序", "修改时间", "拍摄时间", "拼音顺序"}));
    // A new length for the first file, to show that changing the counter order recomputes the
    // preview.
    dir.write("a.txt", std::string(30, 'x'));
    choose(w().counter_order_box, "自然顺序");
    EXPECT_EQ(dlg->rules_snapshot().counter_order, CounterOrder::natural);
    EXPECT_EQ(first_size(), "30") << "the order did not recompute the preview";
    toggle(w().as_previewed);
    EXPECT_TRUE(dlg->rules_snapshot().as_previewed);
    // Each snapshot reads the clock for "当前时间".
    EXPECT_NEAR(static_cast<double>(dlg->rules_snapshot().now), static_cast<double>(platform::now_seconds()), 5);

    add_from_menu(0);
    const rules::RuleList list = view().rules();
    toggle(w().advanced);
    // Hidden, the list is absent from the snapshot but kept in the view, which the comparison
    // after the next toggle shows.
    const RenameRules off = dlg->rules_snapshot();
    EXPECT_FALSE(off.advanced);
    EXPECT_TRUE(off.rule_list.empty());
    EXPECT_EQ(off.counter_order, CounterOrder::list);
    EXPECT_FALSE(off.as_previewed);
    toggle(w().advanced);
    EXPECT_EQ(dlg->rules_snapshot().rule_list, list);
}

// A 替换 rule whose expression does not compile says why in red under the
// editor, its row turns red, and 确定, 应用, Return and Ctrl+M all wait for
// rules that can be used, never the last good ones in their place.
TEST_F(RenameAdvancedTest, ARuleThatCannotBeUsedSaysWhyAndApplyingWaits) {
    open();
    const auto state = [&](const std::string& button) { return tcl.call({button, "cget", "-state"}).str(); };
    // Buttons and keys are tried as a user would, then the two methods directly. The direct calls
    // go around the disabled buttons, so the dialog itself has to refuse too.
    const auto try_every_way = [&] {
        tcl.call({w().confirm_button, "invoke"});
        tcl.call({w().apply_button, "invoke"});
        for (const char* key : {"<Return>", "<Control-m>"}) {
            tcl.call({"focus", "-force", w().find_entry});
            tcl.call({"update"});
            tcl.call({"event", "generate", w().find_entry, key});
        }
        dlg->confirm_rename();
        dlg->apply_rename();
        tcl.pump();
    };
    toggle(w().advanced);
    dlg->rule_list().add("replace");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    // The replacement goes in first, so the rule is complete once the expression is typed.
    set_entry(view().editor_widget("replace"), "x");
    set_entry(view().editor_widget("find"), "a");  // a good expression first: its rules are the last good ones
    toggle({view().editor_widget("regex"), tcl.call({view().editor_widget("regex"), "cget", "-variable"}).str()});
    // The a of a.txt becomes x while the extension stays, and b.jpg has no a in its stem.
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"x.txt", "b.jpg"}));
    EXPECT_EQ(tcl.call({v().error, "cget", "-text"}).str(), "");

    set_entry(view().editor_widget("find"), "(a");
    // The expected message comes from the rule's own preparation, so the test does not depend on
    // the wording of the expression library. An open bracket without its partner does not compile.
    const std::string message = rules::find_kind("replace")->prepare(view().rules()[0].settings).error;
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(tcl.call({v().error, "cget", "-text"}).str(), message);
    EXPECT_EQ(tcl.call({v().error, "cget", "-foreground"}).str(), "#D32F2F");
    EXPECT_EQ(tcl.call({v().list, "item", "rule0", "-tags"}).str(), "bad");
    EXPECT_EQ(state(w().confirm_button), "disabled");
    EXPECT_EQ(state(w().apply_button), "disabled");
    // Cancelling stays possible while the rules cannot be used.
    EXPECT_EQ(state(w().cancel_button), "normal");
    try_every_way();
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front().text;
    EXPECT_TRUE(dlg->is_open());
    EXPECT_TRUE(fs::exists(dir.path() / "a.txt"));

    // Another rule selected: the editor still names the one at fault.
    dlg->rule_list().add("insert");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    EXPECT_EQ(tcl.call({v().error, "cget", "-text"}).str(), "规则 1：" + message);
    // Switched off, the rule is kept and faults nothing.
    click_check(0);
    // A rule that is off is not held against the list, and switching it on again brings the fault
    // back.
    EXPECT_EQ(state(w().apply_button), "normal");
    EXPECT_EQ(tcl.call({v().error, "cget", "-text"}).str(), "");
    click_check(0);
    EXPECT_EQ(state(w().apply_button), "disabled");
    view().select(0);
    // The closed group compiles and matches the same letter, so the buttons return and the row
    // loses its tag.
    set_entry(view().editor_widget("find"), "(a)");
    EXPECT_EQ(state(w().confirm_button), "normal");
    EXPECT_EQ(state(w().apply_button), "normal");
    EXPECT_EQ(tcl.call({v().list, "item", "rule0", "-tags"}).str(), "");
    tcl.call({w().apply_button, "invoke"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    // b.jpg keeps its name and is not counted, so one file is reported of two.
    EXPECT_EQ(prompts.boxes[0].text, "成功重命名 1 个文件！");
    EXPECT_TRUE(fs::exists(dir.path() / "x.txt"));
}

// "简繁转换" as a user adds it: its dictionary read off the GUI thread, the
// preview showing the converted names, and applying giving them.
TEST_F(RenameAdvancedTest, TheChineseScriptsAreConvertedInThePreviewAndOnApplying) {
    // Has to come before the rule is used: the conversion takes its dictionaries from whatever was
    // provided.
    rules::provide_lexicons(&rules::service_lexicons());
    // The second name has an extension in Chinese, which shows whether the rule reaches past the
    // stem. The third has nothing to convert.
    open({"头发.txt", "后来的软件.文档", "IMG_0001.jpg"});
    toggle(w().advanced);
    const auto kinds = rules::rule_kinds();
    std::size_t index = 0;
    while (index < kinds.size() && std::string(kinds[index]->key) != "chinese_script") ++index;
    ASSERT_LT(index, kinds.size());
    add_from_menu(index);
    // By default the rule leaves extensions alone, so 文档 stays while the stem before it is
    // converted.
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"頭髮.txt", "後來的軟件.文档", "IMG_0001.jpg"}));
    EXPECT_EQ(tcl.call({v().example, "cget", "-text"}).str(), "示例：头发 → 頭髮");

    // The regional words change more than the characters: 软件 was 軟件 above and becomes 軟體 here.
    choose(view().editor_widget("mode"), "简体→繁体（台湾）");
    toggle({view().editor_widget("regional_words"),
            tcl.call({view().editor_widget("regional_words"), "cget", "-variable"}).str()});
    toggle({view().editor_widget("extension"), tcl.call({view().editor_widget("extension"), "cget", "-variable"}).str()});
    // The region's words reach the extension too: 文档 is 文件 in Taiwan.
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"頭髮.txt", "後來的軟體.文件", "IMG_0001.jpg"}));
    EXPECT_EQ(tcl.call({v().example, "cget", "-text"}).str(), "示例：软件 → 軟體");
    EXPECT_EQ(list_rows().at(0).at(3), "简体→繁体（台湾），含地区词汇，含扩展名");

    tcl.call({w().apply_button, "invoke"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, "成功重命名 2 个文件！");
    // Maps each name to its content, and the content is the old name, so the map shows that every
    // file went where the preview said and that no other file appeared.
    EXPECT_EQ(testsupport::folder_contents(dir.path()),
              (std::map<std::string, std::string>{
                  {"頭髮.txt", "头发.txt"}, {"後來的軟體.文件", "后来的软件.文档"}, {"IMG_0001.jpg", "IMG_0001.jpg"}}));
}

// presets.json as the fixed panel wrote it loads as the equivalent list.
TEST_F(RenameAdvancedTest, APresetsFileOfTheFixedPanelLoadsAsTheEquivalentList) {
    // copy_file does not create folders, so the one for the presets has to be there first.
    fs::create_directories(presets_file.parent_path());
    fs::copy_file(fs::path(FILORA_SOURCE_DIR) / "tests" / "fixtures" / "presets_v1.json", presets_file);
    open({"IMG_0001.JPG", "img_0042.jpeg", "photo_a.jpg"});
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(tcl.call({w().preset_box, "cget", "-values"}).strings(),
              (std::vector<std::string>{"照片整理", "基本", "全名", "插入"}));

    choose(w().preset_box, "照片整理");
    EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return mapped(v().list); }));
    std::vector<std::string> titles;
    for (const auto& row : list_rows()) titles.push_back(row.at(2));
    EXPECT_EQ(titles, (std::vector<std::string>{"替换", "删除", "插入", "大小写", "日期"}));
    // The row shows the summary without the title and the space after it. The length is taken in
    // bytes from the same UTF-8 text, so the cut falls between characters.
    EXPECT_EQ(list_rows()[0][3], rules::rule_summary(view().rules()[0]).substr(std::string("替换 ").size()));
    EXPECT_EQ(tcl.call({w().counter_order_box, "get"}).str(), "自然顺序");
    EXPECT_TRUE(dlg->rules_snapshot().as_previewed);
    EXPECT_FALSE(dlg->rules_snapshot().use_date);  // the 日期 rule in its place

    choose(w().preset_box, "插入");
    // This preset inserts _x after the second character and changes the extension: IMG_0001.JPG
    // becomes IM_xG_0001.md.
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"IM_xG_0001.md", "im_xg_0042.md", "ph_xoto_a.md"}));
    EXPECT_EQ(tcl.call({w().counter_order_box, "get"}).str(), "修改时间");

    // The panel off: the base rules alone, and no list.
    choose(w().preset_box, "基本");
    // A preset saved with the panel off has to close it and clear the rules the earlier preset
    // brought.
    EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return !mapped(w().advanced_panel); }));
    EXPECT_TRUE(view().rules().empty());
    EXPECT_FALSE(dlg->rules_snapshot().advanced);

    // Saved again, the file takes the list's layout and still loads alike.
    prompts.texts = {"照片整理"};
    // The name is taken, so saving asks, and this answer lets it overwrite.
    prompts.answers = {true};
    choose(w().preset_box, "照片整理");
    const rules::RuleList list = view().rules();
    tcl.call({w().save_preset_button, "invoke"});
    // Loading alone leaves the file as it was written; the new layout comes with the save.
    EXPECT_NE(testsupport::read_file(presets_file).find("\"version\": 2"), std::string::npos);
    open_written({"IMG_0001.JPG", "img_0042.jpeg", "photo_a.jpg"});
    choose(w().preset_box, "照片整理");
    EXPECT_EQ(view().rules(), list);
}

TEST_F(RenameAdvancedTest, SavingUnderATakenNameAsksAndDeletingAsks) {
    open();
    // One name for each of the three saves. The first finds no preset of that name and asks
    // nothing.
    prompts.texts = {"p", "p", "p"};
    tcl.call({w().save_preset_button, "invoke"});
    set_entry(w().find_entry, "changed");
    prompts.answers = {false};  // keep the old one
    tcl.call({w().save_preset_button, "invoke"});
    ASSERT_EQ(dlg->presets().size(), 1u);
    // Refused, the save must leave the stored input empty as it was, though the dialog shows the
    // changed text.
    EXPECT_EQ(dlg->presets()[0].inputs.at("find"), "");
    prompts.answers = {true};
    tcl.call({w().save_preset_button, "invoke"});
    ASSERT_EQ(dlg->presets().size(), 1u);
    EXPECT_EQ(dlg->presets()[0].inputs.at("find"), "changed");
    // Two questions for three saves, both about the name in use.
    EXPECT_EQ(prompts.boxes.size(), 2u);

    prompts.answers = {false};
    // The box still shows the name saved last, so deletion acts on p and has to ask first.
    tcl.call({w().delete_preset_button, "invoke"});
    EXPECT_EQ(dlg->presets().size(), 1u);
    prompts.answers = {true};
    tcl.call({w().delete_preset_button, "invoke"});
    EXPECT_TRUE(dlg->presets().empty());
    EXPECT_EQ(tcl.call({w().preset_box, "cget", "-values"}).str(), "");
    // A new dialog reads the file, so an empty list here means the deletion was written and not
    // just shown.
    open();
    EXPECT_TRUE(dlg->presets().empty());

    // A cancelled or blank name saves nothing.
    prompts.texts = {std::nullopt, "  "};
    tcl.call({w().save_preset_button, "invoke"});
    tcl.call({w().save_preset_button, "invoke"});
    EXPECT_TRUE(dlg->presets().empty());
}

TEST_F(RenameAdvancedTest, ADamagedPresetsFileIsToldOnceAndKeptUntilSaving) {
    fs::create_directories(presets_file.parent_path());
    { std::ofstream(presets_file) << "{\"version\": 1, \"presets\": [{"; }
    open();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_TRUE(dlg->presets().empty());
    // Two more dialogs over the same file raise no second box, so what has been told must outlast
    // the dialog that told it.
    open();
    open();
    EXPECT_EQ(prompts.boxes.size(), 1u);
    // Opening only reads: the damaged text stays byte for byte until something is saved.
    EXPECT_EQ(testsupport::read_file(presets_file), "{\"version\": 1, \"presets\": [{");

    prompts.texts = {"fresh"};
    tcl.call({w().save_preset_button, "invoke"});
    std::vector<fs::path> aside;
    // Saving moves the damaged file aside under a name that begins with presets.json.damaged-. The
    // ending varies, so the folder is searched by that beginning.
    for (const auto& e : fs::directory_iterator(presets_file.parent_path()))
        if (e.path().filename().string().rfind("presets.json.damaged-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testsupport::read_file(aside[0]), "{\"version\": 1, \"presets\": [{");
    open();
    ASSERT_EQ(dlg->presets().size(), 1u);
    EXPECT_EQ(dlg->presets()[0].name, "fresh");
    // The file written by the save loads cleanly, so the count stays at the one box from the
    // start.
    EXPECT_EQ(prompts.boxes.size(), 1u);
}

TEST_F(RenameAdvancedTest, APresetsFileOverSixteenMebibytesIsRefusedWithABox) {
    fs::create_directories(presets_file.parent_path());
    { std::ofstream(presets_file) << "{\"version\": 1, \"presets\": []}"; }
    // 16 << 20 is 16777216 bytes, and one more makes the smallest size that is refused. The JSON
    // at its head is well formed, so it is the size that the box has to name.
    fs::resize_file(presets_file, (16u << 20) + 1);
    open();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_EQ(prompts.boxes[0].title, "预设");
    EXPECT_EQ(prompts.boxes[0].text, "预设文件过大（超过 16 MiB），已忽略：" + presets_file.string());
    EXPECT_TRUE(dlg->presets().empty());
    EXPECT_EQ(fs::file_size(presets_file), (16u << 20) + 1);  // left as it is until a save
}

// Two dialogs open on one presets file: what one saves or deletes leaves the other's.
TEST_F(RenameAdvancedTest, TwoDialogsKeepEachOthersPresets) {
    open();
    // Built by hand, since the fixture holds one dialog and open would replace it. Both work on
    // the same files and the same presets file.
    auto other = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", dlg->files(), [] {});
    other->set_presets_file(presets_file);
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !other->settling() && !other->preview_pending(); }));

    prompts.texts = {"from other"};
    tcl.call({other->widgets().save_preset_button, "invoke"});
    prompts.texts = {"from first"};
    // This dialog read the presets before the other one saved, so its own list lacks that entry.
    // Saving has to take the file's present content and add to it; writing out the old list would
    // lose the other's preset.
    tcl.call({w().save_preset_button, "invoke"});
    const auto names = [](const std::vector<renaming::RenamePreset>& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.name);
        return out;
    };
    EXPECT_EQ(names(dlg->presets()), (std::vector<std::string>{"from other", "from first"}));
    EXPECT_EQ(names(renaming::load_presets(presets_file).presets), (std::vector<std::string>{"from other", "from first"}));
    EXPECT_TRUE(prompts.boxes.empty()) << "nothing asked: the names differ";

    // The other dialog still lists only its own, and deletes only that.
    EXPECT_EQ(names(other->presets()), std::vector<std::string>{"from other"});
    // The name is put into the box without an event: deleting reads the box, and the preset need
    // not be applied first.
    tcl.call({other->widgets().preset_box, "set", "from other"});
    prompts.answers = {true};
    tcl.call({other->widgets().delete_preset_button, "invoke"});
    // The deletion too works on the file as it stands now, so the other dialog learns of "from
    // first" while removing its own.
    EXPECT_EQ(names(other->presets()), std::vector<std::string>{"from first"});
    EXPECT_EQ(names(renaming::load_presets(presets_file).presets), std::vector<std::string>{"from first"});
    other.reset();
}

// The name box behind "保存预设…": its text on 确定 or Return, nothing on 取消.
TEST(NameBox, AnswersWithItsTextOrNothing) {
    tk::Interp tcl;
    ui::TkPrompts prompts(tcl);
    struct Case {
        const char* what;
        std::string typed;
        const char* key;  // a button's name, or an event on the entry
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"ok", "我的 [预设] $x", "ok", "我的 [预设] $x"},
        {"return", "r", "<Return>", "r"},
        {"cancel", "c", "cancel", std::nullopt},
    };
    for (const auto& c : cases) {
        // Answers once the box is up, as a user would.
        const std::string answer = tcl.command([&] {
            for (const auto& box : tcl.call({"winfo", "children", "."}).strings()) {
                if (tcl.call({"winfo", "class", box}).str() != "Toplevel") continue;
                std::string entry;
                for (const auto& w : tcl.call({"winfo", "children", box}).strings())
                    if (tcl.call({"winfo", "class", w}).str() == "Entry") entry = w;
                // Inside the lambda this leaves the lambda alone; the box would then stay up with
                // nobody to answer it.
                ASSERT_FALSE(entry.empty());
                EXPECT_EQ(tcl.call({entry, "get"}).str(), "old");
                tcl.call({entry, "delete", 0, "end"});
                tcl.call({entry, "insert", 0, c.typed});
                const std::string key = c.key;
                // A leading angle bracket marks an event for the entry. Anything else is looked
                // for in the names of the buttons, which lie one level deeper in a frame of the
                // box.
                if (key[0] == '<') {
                    tcl.call({"focus", "-force", entry});
                    tcl.call({"update"});
                    tcl.call({"event", "generate", entry, key});
                } else {
                    for (const auto& b : tcl.call({"winfo", "children", box}).strings())
                        for (const auto& button : tcl.call({"winfo", "children", b}).strings())
                            if (button.find(key) != std::string::npos) tcl.call({button, "invoke"});
                }
            }
        });
        // Scheduled before the box is opened, and late enough that it is up when the command looks
        // for it.
        tcl.call({"after", 100, answer});
        EXPECT_EQ(prompts.ask_text(".", "保存预设", "预设名称:", "old"), c.want) << c.what;
        // Each case makes its own command with its own captures, so it is removed before the next
        // one.
        tcl.delete_command(answer);
    }
}

// The list's rules reach the names end to end: photo dates read from the
// files, a row without one falling back and saying so, and the counter given
// out in natural order.
TEST_F(RenameAdvancedTest, PhotoDatesAndNaturalOrderMakeTheNamesAndTheTipSaysWhichFellBack) {
    // Two files carry a date taken and the middle one is no photo at all, so the date rule has to
    // fall back for it.
    dir.write("img10.jpg", testsupport::photo_taken_at("2023:08:15 09:30:05"));
    dir.write("img2.jpg", "no photo");
    dir.write("img1.jpg", testsupport::photo_taken_at("2021:01:02 03:04:05"));
    // Listed as 10, 2, 1: natural order is the reverse of this, and plain text order would put
    // img10 before img2, so the three orders give different numbers.
    open_written({"img10.jpg", "img2.jpg", "img1.jpg"});
    toggle(w().advanced);
    toggle(w().counter);
    set_entry(w().filename_entry, "P[C]");
    dlg->rule_list().add("date");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    choose(view().editor_widget("source"), "拍摄时间");
    choose(view().editor_widget("format"), "YYYY-MM-DD");
    // In natural order img1 gets 1, img2 gets 2 and img10 gets 3, though img10 is the first row.
    choose(w().counter_order_box, "自然顺序");
    EXPECT_EQ(tcl.call({v().example, "cget", "-text"}).str().rfind("示例：", 0), 0u);

    const auto& names = dlg->preview_names();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "2023-08-15_P3.jpg");
    EXPECT_EQ(names[2], "2021-01-02_P1.jpg");
    // The file without a photo date takes its modification date.
    EXPECT_TRUE(names[1].size() == std::string("YYYY-MM-DD_P2.jpg").size() && names[1].ends_with("_P2.jpg")) << names[1];

    const std::string& tree = w().preview_tree;
    auto tip_over = [&](const std::string& row) { return testsupport::row_tip_text(tcl, tree, row, w().row_tip); };
    // Row r1 is img2.jpg, the file without a date; r0 has one, and its tip must not mention a
    // fallback.
    EXPECT_NE(tip_over("r1").find("无拍摄时间，使用修改时间"), std::string::npos) << tip_over("r1");
    EXPECT_EQ(tip_over("r0").find("无拍摄时间"), std::string::npos) << tip_over("r0");

    // Back in the plain mode the same inputs give the names they always gave.
    toggle(w().advanced);
    // With the list hidden both the date and the natural order are gone, so the counter follows
    // the rows again: img10.jpg becomes P1.jpg.
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"P1.jpg", "P2.jpg", "P3.jpg"}));
}

// "全角半角" and "数字" through the dialog: a full-width slash turns into a
// name that fails as any name with a slash does, never into a path, and
// "重新编号" gives the last digit run the counter's value in its order.
TEST_F(RenameAdvancedTest, WidthAndNumberRulesNameTheFilesAndASlashNeverMakesAPath) {
    open({"IMG_0120.jpg", "IMG_0005.jpg", "IMG_0009.jpg", "ａ／ｂ.txt", "第十二集.mp4"});
    toggle(w().advanced);
    dlg->rule_list().add("width");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    EXPECT_EQ(tcl.call({v().example, "cget", "-text"}).str(), rules::find_kind("width")->example(view().rules()[0].settings));
    // The full-width slash becomes a plain one. The preview shows it as it is, and the fault is
    // told by the outcome.
    EXPECT_EQ(dlg->preview_names()[3], "a/b.txt");
    // The outcomes are worked out after the names, so there is a wait of its own for all five.
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 5; }));
    EXPECT_EQ(dlg->outcomes()[3].kind, renaming::RenameOutcome::Kind::fails);
    EXPECT_EQ(dlg->outcomes()[3].fault, core::NameFault::slash);
    EXPECT_EQ(tcl.call({w().preview_tree, "item", "r3", "-tags"}).str(), "fails");

    dlg->rule_list().add("numbers");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    // In its first mode the rule turns the Chinese number into digits: 十二 becomes 12.
    EXPECT_EQ(dlg->preview_names()[4], "第12集.mp4");
    choose(view().editor_widget("mode"), "重新编号");
    choose(view().editor_widget("target"), "最后一个");
    set_entry(view().editor_widget("digits"), "4");
    choose(w().counter_order_box, "自然顺序");
    EXPECT_EQ(tcl.call({v().example, "cget", "-text"}).str(), rules::find_kind("numbers")->example(view().rules()[1].settings));
    EXPECT_EQ(list_rows().at(1)[3], rules::rule_summary(view().rules()[1]).substr(std::string("数字 ").size()));
    // Natural order is 5, 9, 120, so these get 1, 2 and 3, padded to four digits; the first row,
    // 0120, therefore ends as 0003. The last name has no digit run in its stem, and the 4 of its
    // extension is not touched.
    const std::vector<std::string> names = {"IMG_0003.jpg", "IMG_0001.jpg", "IMG_0002.jpg", "a/b.txt", "第十二集.mp4"};
    EXPECT_EQ(dlg->preview_names(), names);

    tcl.call({w().apply_button, "invoke"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    // Three files get new names and the one with the slash fails under its old name. The fifth
    // keeps its name and is counted in neither number.
    EXPECT_EQ(prompts.boxes[0].text, "成功重命名 3 个文件，失败 1 个:\nａ／ｂ.txt: 名称不能包含 /");
    auto content = [&](const std::string& name) {
        std::ifstream in(dir.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // IMG_0005.jpg was second in the list but first in natural order, which its content under the
    // new name confirms.
    EXPECT_EQ(content("IMG_0001.jpg"), "IMG_0005.jpg");
    EXPECT_EQ(content("IMG_0002.jpg"), "IMG_0009.jpg");
    EXPECT_EQ(content("IMG_0003.jpg"), "IMG_0120.jpg");
    EXPECT_TRUE(fs::exists(dir.path() / platform::text_to_path("ａ／ｂ.txt")));
    // Taken as a path, a/b.txt would have needed a folder a.
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
}

// 1 → 2 and 2 → 3: as previewed, each file ends under its preview name and
// keeps its content; without it the first would have been numbered.
TEST_F(RenameAdvancedTest, AChainAppliedAsPreviewedEndsUnderThePreviewNames) {
    open({"1.txt", "2.txt"});
    toggle(w().counter);
    set_entry(w().filename_entry, "[C]");
    // Starting at 2, the first file wants the name the second still has, which makes the chain.
    set_entry(w().start_entry, "2");
    ASSERT_EQ(dlg->preview_names(), (std::vector<std::string>{"2.txt", "3.txt"}));
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 2; }));
    // Renamed one after the other, 1.txt finds 2.txt taken and has to step aside to 2_1.txt.
    EXPECT_EQ(dlg->outcomes()[0].final_name, "2_1.txt");

    toggle(w().advanced);
    toggle(w().as_previewed);
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 2; }));
    EXPECT_TRUE(dlg->rules_snapshot().as_previewed);
    EXPECT_EQ(dlg->outcomes()[0].final_name, "2.txt");
    dlg->apply_rename();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));

    auto content = [&](const std::string& name) {
        std::ifstream in(dir.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(fs::exists(dir.path() / "1.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "2_1.txt"));
    // The contents are the old names: the first file is now 2.txt and has not overwritten the
    // second, which moved on to 3.txt.
    EXPECT_EQ(content("2.txt"), "1.txt");
    EXPECT_EQ(content("3.txt"), "2.txt");
}

// 拼音 through the dialog: the names read by word, numbered in pinyin
// order, and applied to the files on disk.
TEST_F(RenameAdvancedTest, PinyinNamesTheFilesAndItsOrderNumbersThem) {
    // Reading by word needs the dictionaries, and both the order and the rule below use them.
    rules::provide_lexicons(&rules::service_lexicons());
    open({"重庆.txt", "北京.txt", "銀行.txt"});
    toggle(w().advanced);
    toggle(w().counter);
    set_entry(w().filename_entry, "[C]");
    choose(w().counter_order_box, "拼音顺序");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    // Read by word the names are chongqing, beijing and yinhang, so Beijing gets 1, Chongqing 2
    // and the bank 3. Reading 重 by itself as zhong would have put the first file last.
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"2.txt", "1.txt", "3.txt"}));

    // The rule works on the name the base rules give. [C] left only a number there, and N brings
    // the file's own name back.
    set_entry(w().filename_entry, "N");
    dlg->rule_list().add("pinyin");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    EXPECT_EQ(tcl.call({v().example, "cget", "-text"}).str(), "示例：银行 → yinhang");
    choose(view().editor_widget("case"), "首字母大写");
    EXPECT_EQ(tcl.call({v().example, "cget", "-text"}).str(), "示例：银行 → YinHang");
    // The third name is written in traditional characters and has to be read like the simplified
    // one in the example.
    ASSERT_EQ(dlg->preview_names(), (std::vector<std::string>{"ChongQing.txt", "BeiJing.txt", "YinHang.txt"}));
    dlg->apply_rename();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    for (const char* name : {"ChongQing.txt", "BeiJing.txt", "YinHang.txt"}) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_FALSE(fs::exists(dir.path() / platform::text_to_path("重庆.txt")));
}

}  // namespace

namespace {

// "冲突编号格式:" with its digits and start: the preview's marks and the
// batch give the same numbered names, and a preset brings the choice back.
TEST_F(RenameAdvancedTest, TheConflictFormatNumbersThePreviewAndTheBatchAndPresetsKeepIt) {
    // Neither file is in the dialog's list. They take up names on disk that the batch must go
    // around.
    dir.write("photo.jpg", "bystander");
    dir.write("photo (3).jpg", "bystander 3");
    open({"x1.jpg", "x2.jpg"});
    // Both files now want photo.jpg, which is taken, so both have to be numbered.
    set_entry(w().filename_entry, "photo");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 2; }));
    EXPECT_EQ(dlg->outcomes()[0].final_name, "photo_1.jpg");  // the default, as before

    toggle(w().advanced);
    EXPECT_EQ(tcl.call({w().conflict_style_box, "cget", "-values"}).strings(),
              (std::vector<std::string>{"_{n}", " ({n})", "-{n}"}));
    choose(w().conflict_style_box, " ({n})");
    set_entry(w().conflict_start_entry, "3");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 2; }));
    // Counting starts at 3, but photo (3).jpg exists, so the first file gets 4 and the second 5.
    EXPECT_EQ(dlg->outcomes()[0].final_name, "photo (4).jpg");
    EXPECT_EQ(dlg->outcomes()[1].final_name, "photo (5).jpg");
    EXPECT_EQ(dlg->outcomes()[1].kind, renaming::RenameOutcome::Kind::numbered);

    prompts.texts = {"copies"};
    tcl.call({w().save_preset_button, "invoke"});
    // Changed after saving, so the preset has something to undo when it is chosen later.
    choose(w().conflict_style_box, "-{n}");
    set_entry(w().conflict_digits_entry, "2");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 2; }));
    // The start is still 3, and two digits make it 03. No file has that name in this style, so
    // nothing is skipped.
    EXPECT_EQ(dlg->outcomes()[0].final_name, "photo-03.jpg");

    // From the file, in a dialog opened anew.
    open_written({"x1.jpg", "x2.jpg"});
    choose(w().preset_box, "copies");
    EXPECT_EQ(tcl.call({w().conflict_style_box, "get"}).str(), " ({n})");
    // The preset was saved before the digits were changed, so the single digit comes back.
    EXPECT_EQ(tcl.call({w().conflict_digits_entry, "get"}).str(), "1");
    EXPECT_EQ(tcl.call({w().conflict_start_entry, "get"}).str(), "3");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 2; }));
    EXPECT_EQ(dlg->outcomes()[1].final_name, "photo (5).jpg");

    dlg->apply_rename();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    // The files end under the numbers the preview gave, and the two bystanders keep their own
    // content.
    EXPECT_EQ(testsupport::read_file(dir.path() / "photo (4).jpg"), "x1.jpg");
    EXPECT_EQ(testsupport::read_file(dir.path() / "photo (5).jpg"), "x2.jpg");
    EXPECT_EQ(testsupport::read_file(dir.path() / "photo (3).jpg"), "bystander 3");
    EXPECT_EQ(testsupport::read_file(dir.path() / "photo.jpg"), "bystander");
}

}  // namespace
