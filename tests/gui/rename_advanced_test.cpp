// The rename dialog's advanced panel and its saved presets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "rename/naming_rules.hpp"
#include "rename/panel_texts.hpp"
#include "rename/preset_file.hpp"
#include "rename/rename_dialog.hpp"
#include "support/photo_fixtures.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"

namespace {

namespace fs = std::filesystem;
using renaming::CounterOrder;

// A setting of the list's first rule of `kind`; "" when it has none.
std::string setting_of(const renaming::RenameRules& r, const char* kind, const char* key) {
    for (const auto& rule : r.rule_list)
        if (rule.kind == kind) return rules::setting(*rules::find_kind(kind), rule.settings, key);
    return {};
}
using renaming::RenameRules;

class RenameAdvancedTest : public ::testing::Test {
protected:
    RenameAdvancedTest() { tcl.call({"option", "add", "*exportSelection", 0}); }
    ~RenameAdvancedTest() override {
        dlg.reset();
        tcl.pump();
    }

    void open(const std::vector<std::string>& names = {"a.txt", "b.jpg"}) {
        for (const auto& n : names) dir.write(n, n);
        open_written(names);
    }
    // Files already in the folder, listed in this order.
    void open_written(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const auto& n : names) paths.push_back(platform::path_to_text(dir.path() / n));
        dlg.reset();
        tcl.pump();
        dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [] {});
        dlg->set_presets_file(presets_file);
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); }));
    }
    const renaming::RenameDialog::Widgets& w() { return dlg->widgets(); }
    std::string first_size() {
        const auto first = tcl.call({w().preview_tree, "children", ""}).elements().at(0);
        return tcl.call({w().preview_tree, "item", first, "-values"}).strings().at(1);
    }
    bool mapped(const std::string& widget) { return tcl.call({"winfo", "ismapped", widget}).as_bool(); }
    long long height() { return tcl.call({"winfo", "height", dlg->dialog}).as_int(); }
    void set_entry(const std::string& entry, const std::string& text) {
        tcl.call({entry, "delete", 0, "end"});
        tcl.call({entry, "insert", 0, text});
        // Key events go to the focus on Windows, whatever window they name.
        tcl.call({"focus", "-force", entry});
        tcl.call({"update"});
        tcl.call({"event", "generate", entry, "<KeyRelease>"});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    void choose(const std::string& box, const std::string& text) {
        tcl.call({box, "set", text});
        tcl.call({"event", "generate", box, "<<ComboboxSelected>>"});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    void toggle(const renaming::RenameDialog::CheckButton& check) {
        tcl.call({check.button, "invoke"});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    // Waits for the window manager to give the dialog its new height.
    bool height_settles(const std::function<bool(long long)>& ok) {
        return testsupport::pump_until(tcl, [&] {
            tcl.call({"update", "idletasks"});
            return ok(height());
        });
    }

    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    testsupport::TempDir config;
    fs::path presets_file = config.path() / "filora" / "presets.json";
    std::unique_ptr<renaming::RenameDialog> dlg;
};

TEST_F(RenameAdvancedTest, ThePanelComesAndGoesWithItsCheckAndTheDialogWithinTheScreen) {
    open();
    EXPECT_EQ(tcl.call({w().advanced.button, "cget", "-text"}).str(), "[高级规则]");
    EXPECT_EQ(tcl.call({"winfo", "parent", w().advanced.button}).str(), tcl.call({"winfo", "parent", w().time.button}).str());
    EXPECT_FALSE(mapped(w().advanced_panel));
    EXPECT_FALSE(dlg->rules_snapshot().advanced);
    const long long closed = height();

    toggle(w().advanced);
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return mapped(w().advanced_panel) && mapped(w().preset_box); }));
    const long long screen = tcl.call({"winfo", "screenheight", dlg->dialog}).as_int();
    EXPECT_TRUE(height_settles([&](long long h) { return h > closed; })) << height();
    EXPECT_LE(tcl.call({"winfo", "rooty", dlg->dialog}).as_int() + height(), screen);
    EXPECT_GE(tcl.call({"winfo", "rooty", dlg->dialog}).as_int(), 0);
    EXPECT_TRUE(mapped(w().preview_tree));
    EXPECT_TRUE(dlg->rules_snapshot().advanced);

    toggle(w().advanced);
    EXPECT_TRUE(height_settles([&](long long h) { return h == closed; })) << height();
    EXPECT_FALSE(mapped(w().advanced_panel));
}

TEST_F(RenameAdvancedTest, EveryPanelInputReachesTheRules) {
    open();
    toggle(w().advanced);
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<bool(const RenameRules&)> holds;
    };
    // A find text and [日期], so that the list has a 替换 and a 日期 rule to show them.
    set_entry(w().find_entry, "a");
    toggle(w().date);
    const auto is = [](const char* kind, const char* key, const char* value) {
        return [=](const RenameRules& r) { return setting_of(r, kind, key) == value; };
    };
    const auto position = [](const char* kind, const char* key, std::int64_t value) {
        return [=](const RenameRules& r) { return renaming::read_position_text(setting_of(r, kind, key)) == value; };
    };
    const std::vector<Case> cases{
        {"regex", [&] { toggle(w().regex); }, is("replace", "regex", "1")},
        {"insert", [&] { set_entry(w().insert_entry, "前 $x [y]"); }, is("insert", "text", "前 $x [y]")},
        {"insert at", [&] { set_entry(w().insert_at_entry, "-3"); }, position("insert", "at", -3)},
        {"insert at invalid", [&] { set_entry(w().insert_at_entry, "x"); }, position("insert", "at", 0)},
        {"delete", [&] { set_entry(w().delete_entry, "２"); }, position("delete", "count", 2)},
        {"delete at", [&] { set_entry(w().delete_at_entry, "4"); }, position("delete", "at", 4)},
        {"delete negative", [&] { set_entry(w().delete_entry, "-2"); },
         [](const RenameRules& r) { return setting_of(r, "delete", "count").empty(); }},  // no 删除 rule
        {"stem case", [&] { choose(w().stem_case_box, "首字母大写"); }, is("case", "stem", "capitalized")},
        {"extension case", [&] { choose(w().extension_case_box, "全部大写"); }, is("case", "extension", "upper")},
        {"date source", [&] { choose(w().date_source_box, "拍摄时间"); }, is("date", "source", "taken")},
        {"date format offered", [&] { choose(w().date_format_box, "YYYY-MM-DD_HH-MM-SS"); },
         is("date", "format", "YYYY-MM-DD_HH-MM-SS")},
        {"date format typed", [&] { set_entry(w().date_format_box, "DD.MM.YYYY"); }, is("date", "format", "DD.MM.YYYY")},
        {"date position", [&] { choose(w().date_position_box, "后缀"); }, is("date", "position", "suffix")},
        {"counter order", [&] { choose(w().counter_order_box, "自然顺序"); },
         [](const RenameRules& r) { return r.counter_order == CounterOrder::natural; }},
        {"as previewed", [&] { toggle(w().as_previewed); }, [](const RenameRules& r) { return r.as_previewed; }},
    };
    const RenameRules defaults = dlg->rules_snapshot();
    EXPECT_EQ(setting_of(defaults, "replace", "regex"), "0");
    EXPECT_EQ(setting_of(defaults, "date", "format"), "YYYYMMDD");
    EXPECT_EQ(defaults.counter_order, CounterOrder::list);
    EXPECT_FALSE(defaults.use_date);  // the 日期 rule in its place
    std::size_t size = 20;
    for (const auto& c : cases) {
        // A new size on disk shows only when the input recomputed the preview.
        dir.write("a.txt", std::string(++size, 'x'));
        c.set();
        EXPECT_TRUE(c.holds(dlg->rules_snapshot())) << c.what;
        EXPECT_EQ(first_size(), std::to_string(size)) << c.what << ": the preview was not recomputed";
    }
    // Each input is read at the snapshot: now is the clock's.
    EXPECT_NEAR(static_cast<double>(dlg->rules_snapshot().now), static_cast<double>(platform::now_seconds()), 5);
    // Off, the panel's inputs stand but are not read.
    toggle(w().advanced);
    const RenameRules off = dlg->rules_snapshot();
    EXPECT_FALSE(off.advanced);
    EXPECT_TRUE(off.rule_list.empty());
    EXPECT_EQ(off.find_text, "a");
    EXPECT_TRUE(off.use_date);
}

// With the naming rules' expression check in place this shows its real
// message; until then prepare_rules accepts anything and the label stays
// empty. Either way the label says exactly what prepare_rules says.
TEST_F(RenameAdvancedTest, TheFindLineSaysWhatIsWrongWithTheExpressionAndClearsWhenFixed) {
    open();
    toggle(w().advanced);
    toggle(w().regex);
    set_entry(w().find_entry, "(");
    set_entry(w().replace_entry, "x");
    RenameRules wrong = dlg->rules_snapshot();
    const std::string message = renaming::prepare_rules(wrong);
    EXPECT_EQ(tcl.call({w().find_error, "cget", "-text"}).str(), message);
    EXPECT_EQ(mapped(w().find_error), !message.empty());
    if (!message.empty())
        EXPECT_EQ(tcl.call({w().find_error, "cget", "-foreground"}).str(), "#D32F2F");
    EXPECT_TRUE(prompts.boxes.empty());

    set_entry(w().find_entry, "(a)");
    EXPECT_EQ(tcl.call({w().find_error, "cget", "-text"}).str(), "");
    EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return !mapped(w().find_error); }));
}

// Rules the red line faults are never applied, nor the last good ones in
// their place: 确定, 应用, Return and Ctrl+M all wait for a usable expression.
TEST_F(RenameAdvancedTest, AnInvalidExpressionDisablesApplyingUntilFixedOrRegexIsOff) {
    open();
    const auto state = [&](const std::string& button) { return tcl.call({button, "cget", "-state"}).str(); };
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
    set_entry(w().replace_entry, "x");
    set_entry(w().find_entry, "a");  // a good expression first: its rules are the last good ones
    toggle(w().regex);
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"x.txt", "b.jpg"}));
    set_entry(w().find_entry, "(a");
    ASSERT_NE(tcl.call({w().find_error, "cget", "-text"}).str(), "");
    EXPECT_EQ(state(w().confirm_button), "disabled");
    EXPECT_EQ(state(w().apply_button), "disabled");
    EXPECT_EQ(state(w().cancel_button), "normal");
    try_every_way();
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front().text;
    EXPECT_TRUE(dlg->is_open());
    EXPECT_TRUE(fs::exists(dir.path() / "a.txt"));

    toggle(w().regex);  // the same text, taken literally
    EXPECT_EQ(tcl.call({w().find_error, "cget", "-text"}).str(), "");
    EXPECT_EQ(state(w().confirm_button), "normal");
    EXPECT_EQ(state(w().apply_button), "normal");
    toggle(w().regex);
    EXPECT_EQ(state(w().apply_button), "disabled");
    set_entry(w().find_entry, "(a)");
    EXPECT_EQ(state(w().confirm_button), "normal");
    EXPECT_EQ(state(w().apply_button), "normal");
    tcl.call({w().apply_button, "invoke"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, "成功重命名 1 个文件！");
    EXPECT_TRUE(fs::exists(dir.path() / "x.txt"));
}

TEST_F(RenameAdvancedTest, APresetBringsBackEveryInputInANewDialog) {
    open();
    toggle(w().advanced);
    set_entry(w().filename_entry, "Trip_[C] {x} $y");
    set_entry(w().extension_entry, "png");
    set_entry(w().find_entry, "a");
    set_entry(w().replace_entry, "b");
    set_entry(w().range_entry, "1-3");
    set_entry(w().start_entry, "5");
    set_entry(w().step_entry, "2");
    set_entry(w().digits_entry, "3");
    for (const auto* c : {&w().extension, &w().date, &w().time, &w().case_sensitive, &w().fullname, &w().counter,
                          &w().regex, &w().as_previewed})
        toggle(*c);
    set_entry(w().insert_entry, "新");
    set_entry(w().insert_at_entry, "-1");
    set_entry(w().delete_entry, "2");
    set_entry(w().delete_at_entry, "1");
    choose(w().stem_case_box, "全部小写");
    choose(w().extension_case_box, "全部大写");
    choose(w().date_source_box, "当前时间");
    set_entry(w().date_format_box, "YYYY年");
    choose(w().date_position_box, "后缀");
    choose(w().counter_order_box, "修改时间");
    auto saved = dlg->inputs();
    const RenameRules saved_rules = dlg->rules_snapshot();
    const auto saved_names = dlg->preview_names();
    // [时间] lives on in the 日期 rule, which shows as [日期] with its format.
    saved["use_time"] = "0";

    prompts.texts.push_back("旅行 [1]");
    tcl.call({w().save_preset_button, "invoke"});
    EXPECT_EQ(prompts.text_titles, std::vector<std::string>{"保存预设"});
    EXPECT_EQ(tcl.call({w().preset_box, "get"}).str(), "旅行 [1]");
    ASSERT_TRUE(fs::exists(presets_file));

    open();
    EXPECT_FALSE(mapped(w().advanced_panel));
    EXPECT_EQ(tcl.call({w().preset_box, "cget", "-values"}).strings(), std::vector<std::string>{"旅行 [1]"});
    choose(w().preset_box, "旅行 [1]");
    EXPECT_EQ(dlg->inputs(), saved);
    EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return mapped(w().advanced_panel); }));
    const RenameRules restored = dlg->rules_snapshot();
    EXPECT_EQ(restored.filename_text, saved_rules.filename_text);
    EXPECT_EQ(restored.counter_order, CounterOrder::modified);
    EXPECT_EQ(setting_of(restored, "date", "source"), "now");
    EXPECT_EQ(restored.rule_list, saved_rules.rule_list);
    EXPECT_EQ(restored.start, 5u);
    EXPECT_EQ(dlg->preview_names().size(), 2u);
    EXPECT_EQ(dlg->preview_names(), saved_names);
}

TEST_F(RenameAdvancedTest, SavingUnderATakenNameAsksAndDeletingAsks) {
    open();
    prompts.texts = {"p", "p", "p"};
    tcl.call({w().save_preset_button, "invoke"});
    set_entry(w().find_entry, "changed");
    prompts.answers = {false};  // keep the old one
    tcl.call({w().save_preset_button, "invoke"});
    ASSERT_EQ(dlg->presets().size(), 1u);
    EXPECT_EQ(dlg->presets()[0].inputs.at("find"), "");
    prompts.answers = {true};
    tcl.call({w().save_preset_button, "invoke"});
    ASSERT_EQ(dlg->presets().size(), 1u);
    EXPECT_EQ(dlg->presets()[0].inputs.at("find"), "changed");
    EXPECT_EQ(prompts.boxes.size(), 2u);

    prompts.answers = {false};
    tcl.call({w().delete_preset_button, "invoke"});
    EXPECT_EQ(dlg->presets().size(), 1u);
    prompts.answers = {true};
    tcl.call({w().delete_preset_button, "invoke"});
    EXPECT_TRUE(dlg->presets().empty());
    EXPECT_EQ(tcl.call({w().preset_box, "cget", "-values"}).str(), "");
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
    open();
    open();
    EXPECT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(testsupport::read_file(presets_file), "{\"version\": 1, \"presets\": [{");

    prompts.texts = {"fresh"};
    tcl.call({w().save_preset_button, "invoke"});
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(presets_file.parent_path()))
        if (e.path().filename().string().rfind("presets.json.damaged-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testsupport::read_file(aside[0]), "{\"version\": 1, \"presets\": [{");
    open();
    ASSERT_EQ(dlg->presets().size(), 1u);
    EXPECT_EQ(dlg->presets()[0].name, "fresh");
    EXPECT_EQ(prompts.boxes.size(), 1u);
}

TEST_F(RenameAdvancedTest, APresetsFileOverSixteenMebibytesIsRefusedWithABox) {
    fs::create_directories(presets_file.parent_path());
    { std::ofstream(presets_file) << "{\"version\": 1, \"presets\": []}"; }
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
    auto other = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", dlg->files(), [] {});
    other->set_presets_file(presets_file);
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !other->settling() && !other->preview_pending(); }));

    prompts.texts = {"from other"};
    tcl.call({other->widgets().save_preset_button, "invoke"});
    prompts.texts = {"from first"};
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
    tcl.call({other->widgets().preset_box, "set", "from other"});
    prompts.answers = {true};
    tcl.call({other->widgets().delete_preset_button, "invoke"});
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
                ASSERT_FALSE(entry.empty());
                EXPECT_EQ(tcl.call({entry, "get"}).str(), "old");
                tcl.call({entry, "delete", 0, "end"});
                tcl.call({entry, "insert", 0, c.typed});
                const std::string key = c.key;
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
        tcl.call({"after", 100, answer});
        EXPECT_EQ(prompts.ask_text(".", "保存预设", "预设名称:", "old"), c.want) << c.what;
        tcl.delete_command(answer);
    }
}

// The panel's rules reach the names end to end: photo dates read from the
// files, a row without one falling back and saying so, and the counter given
// out in natural order.
TEST_F(RenameAdvancedTest, PhotoDatesAndNaturalOrderMakeTheNamesAndTheTipSaysWhichFellBack) {
    dir.write("img10.jpg", testsupport::photo_taken_at("2023:08:15 09:30:05"));
    dir.write("img2.jpg", "no photo");
    dir.write("img1.jpg", testsupport::photo_taken_at("2021:01:02 03:04:05"));
    open_written({"img10.jpg", "img2.jpg", "img1.jpg"});
    toggle(w().advanced);
    toggle(w().counter);
    toggle(w().date);
    set_entry(w().filename_entry, "P[C]");
    choose(w().date_source_box, "拍摄时间");
    choose(w().date_format_box, "YYYY-MM-DD");
    choose(w().counter_order_box, "自然顺序");

    const auto& names = dlg->preview_names();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "2023-08-15_P3.jpg");
    EXPECT_EQ(names[2], "2021-01-02_P1.jpg");
    // The file without a photo date takes its modification date.
    EXPECT_TRUE(names[1].size() == std::string("YYYY-MM-DD_P2.jpg").size() && names[1].ends_with("_P2.jpg")) << names[1];

    const std::string& tree = w().preview_tree;
    auto tip_over = [&](const std::string& row) {
        tcl.call({"update"});
        const auto box = tcl.call({tree, "bbox", row}).strings();
        if (box.size() < 4) return std::string("(row not visible)");
        tcl.call({"event", "generate", tree, "<Motion>", "-x", std::stoi(box[0]) + 20, "-y",
                  std::stoi(box[1]) + std::stoi(box[3]) / 2});
        tcl.pump();
        if (tcl.call({"wm", "state", tree + "_tip"}).str() == "withdrawn") return std::string();
        return tcl.call({w().row_tip, "cget", "-text"}).str();
    };
    EXPECT_NE(tip_over("r1").find("无拍摄时间，使用修改时间"), std::string::npos) << tip_over("r1");
    EXPECT_EQ(tip_over("r0").find("无拍摄时间"), std::string::npos) << tip_over("r0");

    // Back in the plain mode the same inputs give the names they always gave.
    toggle(w().advanced);
    EXPECT_EQ(dlg->preview_names().at(2).substr(8), "_P3.jpg");
}

// 1 → 2 and 2 → 3: as previewed, each file ends under its preview name and
// keeps its content; without it the first would have been numbered.
TEST_F(RenameAdvancedTest, AChainAppliedAsPreviewedEndsUnderThePreviewNames) {
    open({"1.txt", "2.txt"});
    toggle(w().counter);
    set_entry(w().filename_entry, "[C]");
    set_entry(w().start_entry, "2");
    ASSERT_EQ(dlg->preview_names(), (std::vector<std::string>{"2.txt", "3.txt"}));
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 2; }));
    EXPECT_EQ(dlg->outcomes()[0].final_name, "2_1.txt");

    toggle(w().advanced);
    toggle(w().as_previewed);
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == 2; }));
    EXPECT_EQ(dlg->outcomes()[0].final_name, "2.txt");
    dlg->apply_rename();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));

    auto content = [&](const std::string& name) {
        std::ifstream in(dir.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(fs::exists(dir.path() / "1.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "2_1.txt"));
    EXPECT_EQ(content("2.txt"), "1.txt");
    EXPECT_EQ(content("3.txt"), "2.txt");
}

}  // namespace
