// The preview tells beforehand what applying will do: rows that get a number
// or will fail are marked, a line under the table counts them, a row's
// tooltip names the final name or the reason, and a result that differs from
// the preview is never reported as plain success.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/main_window_fixture.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"

namespace {

namespace fs = std::filesystem;

class RenamePreviewMarks : public ::testing::Test {
protected:
    RenamePreviewMarks() { tcl.call({"option", "add", "*exportSelection", 0}); }
    ~RenamePreviewMarks() override {
        dlg.reset();
        tcl.pump();
    }

    void open(const std::vector<std::string>& names, renaming::Renamer renamer = platform::rename_no_replace) {
        std::vector<std::string> paths;
        for (const auto& n : names) paths.push_back(platform::path_to_text(dir.write(n, n)));
        dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [] {}, std::move(renamer));
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); }));
    }
    // Replaces every "b" of the stems by "aa".
    void replace_b() {
        tcl.call({dlg->widgets().replace_entry, "insert", 0, "aa"});
        testsupport::type_text(tcl, dlg->widgets().find_entry, "b");
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    std::vector<std::string> tags(const std::string& row) {
        return tcl.call({dlg->widgets().preview_tree, "item", row, "-tags"}).strings();
    }
    std::string line() { return tcl.call({dlg->widgets().outcome_line, "cget", "-text"}).str(); }
    // Rests the pointer on a row and reads the tooltip that shows.
    std::string tip_over(const std::string& row) {
        return testsupport::row_tip_text(tcl, dlg->widgets().preview_tree, row, dlg->widgets().row_tip);
    }

    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    std::unique_ptr<renaming::RenameDialog> dlg;
};

// "aa.txt" stays, "b.txt" asks for the name "aa.txt" that the first holds,
// "bc.txt" is renamed as shown, and the long one grows past 255 bytes.
const std::string kLong = "b" + std::string(250, 'x') + ".txt";
const std::vector<std::string> kFiles = {"aa.txt", "b.txt", "bc.txt", kLong};

TEST_F(RenamePreviewMarks, RowsLineAndTooltipsTellWhatApplyingWillDo) {
    open(kFiles);
    replace_b();
    // The first column and the names applying reads stay the rule's names.
    const std::vector<std::string> rule_names = {"aa.txt", "aa.txt", "aac.txt", "aa" + std::string(250, 'x') + ".txt"};
    EXPECT_EQ(dlg->preview_names(), rule_names);
    EXPECT_EQ(tcl.call({dlg->widgets().preview_tree, "set", "r1", "扩展新名称"}).str(), "aa.txt");

    EXPECT_EQ(tags("r0"), std::vector<std::string>{});
    EXPECT_EQ(tags("r1"), std::vector<std::string>{"numbered"});
    EXPECT_EQ(tags("r2"), std::vector<std::string>{});
    EXPECT_EQ(tags("r3"), std::vector<std::string>{"fails"});
    EXPECT_EQ(line(), "将重命名 2 个文件：1 个自动加编号；另有 1 个名称无效，1 个名称不变");

    EXPECT_EQ(tip_over("r1"), "将重命名为 aa_1.txt");
    EXPECT_EQ(tip_over("r3"), "无法重命名: 名称过长");
    EXPECT_EQ(tip_over("r2"), "");

    if (const char* shot = std::getenv("FILORA_PREVIEW_SHOT")) {
        // docs/rename-preview-marked.png: the dialog alone, pointer on the numbered row.
        tip_over("r1");
        tcl.call({"update"});
        const auto x = tcl.call({"winfo", "rootx", dlg->dialog}).as_int(), y = tcl.call({"winfo", "rooty", dlg->dialog}).as_int();
        const auto w = tcl.call({"winfo", "width", dlg->dialog}).as_int(), h = tcl.call({"winfo", "height", dlg->dialog}).as_int();
        tcl.call({"exec", "import", "-window", "root", "-crop",
                  std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y),
                  "+repage", shot});
    }

    // Marks follow the inputs: without the replacement nothing is marked.
    testsupport::type_text(tcl, dlg->widgets().find_entry, "");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    for (const char* row : {"r0", "r1", "r2", "r3"}) EXPECT_EQ(tags(row), std::vector<std::string>{}) << row;
    EXPECT_EQ(line(), "将重命名 0 个文件；另有 4 个名称不变");
}

// The yellow and red rows were foretold: the box names no file as a surprise,
// and aa.txt, which keeps its name, is not counted as renamed.
TEST_F(RenamePreviewMarks, AppliedAsPredictedTheSummaryTellsNoSurprise) {
    open(kFiles);
    replace_b();
    tcl.call({dlg->widgets().apply_button, "invoke"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_EQ(prompts.boxes[0].title, "部分成功");
    // The reason is the one the row's tooltip gave.
    EXPECT_EQ(prompts.boxes[0].text, "成功重命名 2 个文件，失败 1 个:\n" + kLong + ": 名称过长");
    EXPECT_TRUE(fs::exists(dir.path() / "aa_1.txt"));
    EXPECT_TRUE(fs::exists(dir.path() / kLong));
}

TEST_F(RenamePreviewMarks, ATargetTakenBetweenPreviewAndApplyIsNoPlainSuccess) {
    // While the first file is renamed another program takes the second's target.
    auto renamer = [this](const platform::Path& from, const platform::Path& to) {
        if (from.filename() == "1.txt") dir.write("y.txt", "meanwhile");
        platform::rename_no_replace(from, to);
    };
    open({"1.txt", "2.txt"}, renamer);
    tcl.call({dlg->widgets().find_entry, "insert", 0, "2"});
    tcl.call({dlg->widgets().replace_entry, "insert", 0, "y"});
    testsupport::type_text(tcl, dlg->widgets().filename_entry, "");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    ASSERT_EQ(dlg->preview_names(), (std::vector<std::string>{"1.txt", "y.txt"}));
    EXPECT_EQ(line(), "将重命名 1 个文件；另有 1 个名称不变");

    tcl.call({dlg->widgets().apply_button, "invoke"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    // 1.txt keeps its name; 2.txt is named by its old name, and so is what the row foretold.
    EXPECT_EQ(prompts.boxes[0].text, "成功重命名 1 个文件！\n其中 1 个文件的名称与预览不同:\n2.txt → y_1.txt（预览：y.txt）");
    EXPECT_EQ(testsupport::read_file(dir.path() / "y_1.txt"), "2.txt");
}

}  // namespace

namespace {

TEST_F(RenamePreviewMarks, ManyFilesAreMarkedAfterTheirRowsFromTheWorker) {
    // Enough for the worker's chunks; every file asks for one name.
    constexpr std::size_t kMany = renaming::RenameDialog::kInlinePreviewBelow + 100;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kMany; ++i) names.push_back("f" + std::to_string(i) + ".txt");
    open(names);
    testsupport::type_text(tcl, dlg->widgets().filename_entry, "g");
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    ASSERT_EQ(dlg->preview_names(), std::vector<std::string>(kMany, "g.txt"));
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return dlg->outcomes().size() == kMany; }));
    const auto numbered = tcl.call({dlg->widgets().preview_tree, "tag", "has", "numbered"}).strings();
    EXPECT_EQ(numbered.size(), kMany - 1);
    EXPECT_EQ(tags("r0"), std::vector<std::string>{});
    EXPECT_EQ(line(), "将重命名 " + std::to_string(kMany) + " 个文件：" + std::to_string(kMany - 1) + " 个自动加编号");
    EXPECT_EQ(tip_over("r2"), "将重命名为 g_2.txt");
}

}  // namespace
