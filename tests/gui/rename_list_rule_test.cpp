// The "列表" rule in the real dialog: a list pasted, then a file opened,
// then applied; and the preview exported, edited and read back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"

namespace {

class RenameListRuleTest : public ::testing::Test {
protected:
    ~RenameListRuleTest() override {
        dlg.reset();
        tcl.pump();
    }
    void open(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const auto& n : names) {
            files.write(platform::text_to_path(n), n);
            paths.push_back(platform::path_to_text(files.path() / platform::text_to_path(n)));
        }
        dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [] {});
        ASSERT_TRUE(settled());
        tcl.call({dlg->widgets().advanced.button, "invoke"});
        dlg->rule_list().add("list");
        ASSERT_TRUE(settled());
    }
    bool settled() {
        return testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); });
    }
    std::string box() { return dlg->rule_list().editor_widget("list"); }
    std::string line() { return tcl.call({dlg->widgets().outcome_line, "cget", "-text"}).str(); }
    std::string setting() { return dlg->rule_list().rules().at(0).settings.at("list"); }

    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir files, elsewhere;
    std::unique_ptr<renaming::RenameDialog> dlg;
};

TEST_F(RenameListRuleTest, PastedThenOpenedThenApplied) {
    open({"a.txt", "b.jpg", "c.png"});
    ASSERT_FALSE(box().empty());
    EXPECT_EQ(tcl.call({dlg->rule_list().open_file_button("list"), "cget", "-text"}).str(), "打开文件…");

    // Pasted as the clipboard gives it: the box's own binding does the insert.
    tcl.call({"clipboard", "clear"});
    tcl.call({"clipboard", "append", "一\n二\n"});
    tcl.call({"focus", "-force", box()});
    tcl.call({"update"});
    tcl.call({"event", "generate", box(), "<<Paste>>"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return setting() == "一\n二\n"; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"一.txt", "二.jpg", "c.png"}));
    EXPECT_NE(line().find("；列表有 2 行，选中了 3 个文件"), std::string::npos) << line();

    // A spreadsheet's table in GBK with CRLF: 原名称,新名称 / b.jpg,海边 / "c.png","山,边.gif".
    const auto list = elsewhere.write("list.csv", "\xD4\xAD\xC3\xFB\xB3\xC6,\xD0\xC2\xC3\xFB\xB3\xC6\r\n"
                                                  "b.jpg,\xBA\xA3\xB1\xDF\r\n"
                                                  "\"c.png\",\"\xC9\xBD,\xB1\xDF.gif\"\r\n");
    prompts.open_files = {platform::path_to_text(list)};
    tcl.call({dlg->rule_list().open_file_button("list"), "invoke"});
    ASSERT_TRUE(settled());
    EXPECT_EQ(prompts.file_titles, std::vector<std::string>{"打开列表文件"});
    const std::string decoded = "原名称,新名称\nb.jpg,海边\n\"c.png\",\"山,边.gif\"\n";
    EXPECT_EQ(tcl.call({box(), "get", "1.0", "end-1c"}).str(), decoded);
    EXPECT_EQ(setting(), decoded);
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"a.txt", "海边.jpg", "山,边.gif"}));
    EXPECT_EQ(line().find("列表有"), std::string::npos) << line();

    // A file that cannot be read is told, and the list stays.
    prompts.open_files = {platform::path_to_text(elsewhere.path() / "gone.txt")};
    tcl.call({dlg->rule_list().open_file_button("list"), "invoke"});
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].text.find("文件已不存在"), std::string::npos) << prompts.boxes[0].text;
    EXPECT_EQ(setting(), decoded);

    prompts.answers = {true};
    dlg->apply_rename();
    EXPECT_EQ(testsupport::folder_contents(files.path()),
              (std::map<std::string, std::string>{{"a.txt", "a.txt"}, {"海边.jpg", "b.jpg"}, {"山,边.gif", "c.png"}}));
}

// Export, edit the file as a spreadsheet would (one new name changed), open
// it in the list rule: every other name comes back exactly as exported.
TEST_F(RenameListRuleTest, TheExportEditedAndReadBack) {
    // Quotes only in the new names: Windows takes none in a file's name, but the preview shows them.
    const std::vector<std::string> names{"a b.txt", "名, 称.jpg", "say 'hi'.png", " 照片 .jpeg"};
    open(names);
    tcl.call({box(), "insert", "1.0", "甲\n乙, 丙\n\"\"\"引\"\"号\"\"\"\n  空 格  \n"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !setting().empty(); }));
    ASSERT_TRUE(settled());
    const std::vector<std::string> shown{"甲.txt", "乙, 丙.jpg", "\"引\"号\".png", "  空 格  .jpeg"};
    ASSERT_EQ(dlg->preview_names(), shown);

    const auto exported = elsewhere.path() / "预览.csv";
    prompts.save_files = {platform::path_to_text(exported)};
    tcl.call({dlg->widgets().export_button, "invoke"});
    ASSERT_TRUE(prompts.boxes.empty()) << prompts.boxes[0].text;
    std::string csv = testsupport::read_file(exported);
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF原名称,新名称,预计结果,原因,位置\r\n")) << csv;
    EXPECT_NE(csv.find("\"名, 称.jpg\",\"乙, 丙.jpg\",重命名,,"), std::string::npos) << csv;
    // Exporting again over the same file replaces it whole.
    prompts.save_files = {platform::path_to_text(exported)};
    tcl.call({dlg->widgets().export_button, "invoke"});
    EXPECT_EQ(testsupport::read_file(exported), csv);

    const std::string edited = "a b.txt,甲.txt,";
    const auto at = csv.find(edited);
    ASSERT_NE(at, std::string::npos) << csv;
    csv.replace(at, edited.size(), "a b.txt,丁.md,");
    elsewhere.write("预览.csv", csv);
    prompts.open_files = {platform::path_to_text(exported)};
    tcl.call({dlg->rule_list().open_file_button("list"), "invoke"});
    ASSERT_TRUE(settled());
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"丁.md", shown[1], shown[2], shown[3]}));
}

// Many files are predicted after their rows are shown; the export waits
// for that, so no row's 预计结果 is left empty.
TEST_F(RenameListRuleTest, AnExportOfManyFilesWaitsForTheirPrediction) {
    std::vector<std::string> names;
    std::string list;
    for (int i = 0; i < 2100; ++i) {
        names.push_back("f" + std::to_string(i) + ".txt");
        list += "新" + std::to_string(i) + "\n";
    }
    open(names);
    // The prediction is held until the export has begun, after the rows are in.
    std::atomic<bool> predict{false};
    dlg->preview_session().set_prediction_hook([&predict] {
        while (!predict) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    tcl.call({box(), "insert", "1.0", list});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !setting().empty(); }));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(dlg->outcomes().empty());
    const auto exported = elsewhere.path() / "预览.csv";
    prompts.save_files = {platform::path_to_text(exported)};
    tcl.call({"after", 0, tcl.command([&predict] { predict = true; }, "predict")});
    tcl.call({dlg->widgets().export_button, "invoke"});
    predict = true;
    ASSERT_TRUE(prompts.boxes.empty()) << prompts.boxes[0].text;

    const std::string csv = testsupport::read_file(exported);
    std::size_t rows = 0, renamed = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos && at + 2 < csv.size();
         at = csv.find("\r\n", at + 2)) {
        ++rows;
        const std::string verdict = ",重命名,";
        if (csv.compare(csv.find(',', csv.find(',', at) + 1), verdict.size(), verdict) == 0) ++renamed;
    }
    EXPECT_EQ(rows, names.size());
    EXPECT_EQ(renamed, names.size()) << csv.substr(0, 400);
}

}  // namespace
