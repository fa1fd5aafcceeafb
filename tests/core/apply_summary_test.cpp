/*
 * Tests the two functions that tell the user how a batch of renames ended. apply_summary turns an
 * ApplyResult, the number of listed files and the unexpected names into a box's kind, title and
 * text. unexpected_names supplies such a list by comparing the final names with those the preview
 * predicted. The tables feed both functions hand-made data, so no file is touched, and the small
 * helpers below stand in for the callbacks that format a text or take the name from a path.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "rename/core/apply_summary.hpp"

namespace {

using Kind = renaming::ApplySummary::Kind;
using renaming::RenameOutcome;
using renaming::UnexpectedName;

// The marks make it visible in the expected texts which parts went through the callback: whole
// failure lines, and each file name on its own, but not the words around them.
std::string shown(std::string_view text) { return "«" + std::string(text) + "»"; }

// The batch ran to its end: every listed file was handled.
renaming::ApplyResult finished(std::size_t success_count, std::vector<std::string> failed_files, std::size_t listed) {
    renaming::ApplyResult result;
    result.success_count = success_count;
    result.failed_files = std::move(failed_files);
    // apply_summary gets the length of the list separately. A done equal to it means the batch ran
    // to its end; the tests of a stopped batch pass a smaller one.
    result.done = listed;
    return result;
}

// One failure is enough for a warning, even when nothing was renamed. The heading counts all
// failures while the lines below it end after the fifth: the last case says 7 and shows 5.
TEST(ApplySummary, SuccessOrPartialSuccessWithFiveFailureLinesAtMost) {
    struct Case {
        std::size_t success_count;
        std::vector<std::string> failed_files;
        Kind kind;
        const char* title;
        std::string text;
    } cases[] = {
        {2, {}, Kind::information, "成功", "成功重命名 2 个文件！"},
        // Every file kept its name: none was renamed, and the box says so.
        {0, {}, Kind::information, "提示", "没有文件需要重命名。"},
        {1, {"a.txt: denied"}, Kind::warning, "部分成功", "成功重命名 1 个文件，失败 1 个:\n«a.txt: denied»"},
        {0, {"1: e", "2: e"}, Kind::warning, "部分成功", "成功重命名 0 个文件，失败 2 个:\n«1: e»\n«2: e»"},
        {4,
         {"1: e", "2: e", "3: e", "4: e", "5: e", "6: e", "7: e"},
         Kind::warning,
         "部分成功",
         "成功重命名 4 个文件，失败 7 个:\n«1: e»\n«2: e»\n«3: e»\n«4: e»\n«5: e»"},
    };
    for (const auto& c : cases) {
        // The extra file is neither a success nor a failure, so it must not show up in the text:
        // the first case lists 3 files and still reports 2. In the second case it is the only
        // file, which gives the "nothing to rename" text.
        const std::size_t listed = c.success_count + c.failed_files.size() + 1;  // one kept its name
        const auto summary = renaming::apply_summary(finished(c.success_count, c.failed_files, listed), listed, {}, shown);
        EXPECT_EQ(summary.kind, c.kind) << c.text;
        EXPECT_EQ(summary.title, c.title) << c.text;
        EXPECT_EQ(summary.text, c.text);
    }
}

// A done below listed marks the stop. The files called unchanged are listed minus success_count,
// not listed minus done: with 2 renamed, 1 failed and 5 listed the text says 3, because the failed
// file kept its name as well. Without failures a stop is plain information; with them it is a
// warning.
TEST(ApplySummary, AStoppedBatchSaysSoWithWhatWasRenamedAndWhatFailed) {
    struct Case {
        std::size_t success_count;
        std::vector<std::string> failed_files;
        std::size_t done, listed;
        Kind kind;
        std::string text;
    } cases[] = {
        {3, {}, 3, 10, Kind::information, "已停止：重命名了 3 个文件，其余 7 个未改动。"},
        {0, {}, 0, 4, Kind::information, "已停止：重命名了 0 个文件，其余 4 个未改动。"},
        // Failed files are among those left as they were.
        {2, {"x: denied"}, 3, 5, Kind::warning, "已停止：重命名了 2 个文件，其余 3 个未改动。\n其中失败 1 个:\n«x: denied»"},
        {1,
         {"1: e", "2: e", "3: e", "4: e", "5: e", "6: e"},
         7,
         9,
         Kind::warning,
         "已停止：重命名了 1 个文件，其余 8 个未改动。\n其中失败 6 个:\n«1: e»\n«2: e»\n«3: e»\n«4: e»\n«5: e»"},
    };
    for (const auto& c : cases) {
        renaming::ApplyResult result = finished(c.success_count, c.failed_files, c.done);
        const auto summary = renaming::apply_summary(result, c.listed, {}, shown);
        EXPECT_EQ(summary.kind, c.kind) << c.text;
        EXPECT_EQ(summary.title, "已停止") << c.text;
        EXPECT_EQ(summary.text, c.text);
    }
    // Stopped after the last file: the batch ran to its end.
    EXPECT_EQ(renaming::apply_summary(finished(2, {}, 2), 2, {}, shown).title, "成功");
}

// Failures and unexpected names form separate blocks, failures first, each with its own heading.
// The last case counts 6 unexpected names in the heading but lists five.
TEST(ApplySummary, FilesNamedOtherwiseThanPredictedMakeAWarningWithFiveLinesAtMost) {
    struct Case {
        std::size_t success_count;
        std::vector<std::string> failed_files;
        std::vector<UnexpectedName> unexpected;
        const char* title;
        std::string text;
    } cases[] = {
        {2,
         {},
         {{"b.txt", "x_7.txt", "x_6.txt"}},
         "成功",
         "成功重命名 2 个文件！\n其中 1 个文件的名称与预览不同:\n«b.txt» → «x_7.txt»（预览：«x_6.txt»）"},
        {3,
         {"c.txt: denied"},
         {{"a.txt", "n_1.txt", "n.txt"}, {"b.txt", "n_2.txt", "n_1.txt"}},
         "部分成功",
         "成功重命名 3 个文件，失败 1 个:\n«c.txt: denied»\n其中 2 个文件的名称与预览不同:\n"
         "«a.txt» → «n_1.txt»（预览：«n.txt»）\n«b.txt» → «n_2.txt»（预览：«n_1.txt»）"},
        {7,
         {},
         {{"1", "a_1", "a"}, {"2", "b_1", "b"}, {"3", "c_1", "c"}, {"4", "d_1", "d"}, {"5", "e_1", "e"}, {"6", "f_1", "f"}},
         "成功",
         "成功重命名 7 个文件！\n其中 6 个文件的名称与预览不同:\n«1» → «a_1»（预览：«a»）\n«2» → «b_1»（预览：«b»）\n"
         "«3» → «c_1»（预览：«c»）\n«4» → «d_1»（预览：«d»）\n«5» → «e_1»（预览：«e»）"},
    };
    for (const auto& c : cases) {
        const std::size_t listed = c.success_count + c.failed_files.size();
        const auto summary = renaming::apply_summary(finished(c.success_count, c.failed_files, listed), listed,
                                                     c.unexpected, shown);
        // Unexpected names alone raise the kind to warning, while the title still depends on the
        // failures: two of these cases are titled as a full success.
        EXPECT_EQ(summary.kind, Kind::warning) << c.text;
        EXPECT_EQ(summary.title, c.title) << c.text;
        EXPECT_EQ(summary.text, c.text);
    }
}

// For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is
// returned.
std::string name_of(std::string_view path) { return std::string(path.substr(path.rfind('/') + 1)); }

// final_name stays empty for a predicted failure, since such a row foretells no name.
RenameOutcome outcome(RenameOutcome::Kind kind, std::string final_name = {}) {
    RenameOutcome o;
    o.kind = kind;
    o.final_name = std::move(final_name);
    return o;
}

// What the rows' marks foretold is no surprise; anything else is, named by
// the file's old name.
TEST(UnexpectedNames, OnlyOutcomesThePreviewDidNotForetell) {
    using K = RenameOutcome::Kind;
    // A final_path equal to old_path means the file was not renamed, and that is not reported,
    // whatever was predicted. Where the prediction is a failure but the file was renamed after
    // all, new_name serves as the predicted name, as the red row's "x.txt" shows.
    struct Case {
        const char* what;
        std::string old_path, final_path, new_name;
        RenameOutcome predicted;
        std::optional<UnexpectedName> want;
    } cases[] = {
        {"renamed as shown", "/d/a.txt", "/d/b.txt", "b.txt", outcome(K::renamed, "b.txt"), std::nullopt},
        {"numbered as the yellow row said", "/d/a.txt", "/d/x_6.txt", "x.txt", outcome(K::numbered, "x_6.txt"),
         std::nullopt},
        {"another number than the yellow row's", "/d/a.txt", "/d/x_7.txt", "x.txt", outcome(K::numbered, "x_6.txt"),
         UnexpectedName{"a.txt", "x_7.txt", "x_6.txt"}},
        {"numbered where the row was white", "/d/a.txt", "/d/x_1.txt", "x.txt", outcome(K::renamed, "x.txt"),
         UnexpectedName{"a.txt", "x_1.txt", "x.txt"}},
        {"failed as the red row said", "/d/a.txt", "/d/a.txt", "x.txt", outcome(K::fails), std::nullopt},
        {"renamed where the row was red", "/d/a.txt", "/d/x.txt", "x.txt", outcome(K::fails),
         UnexpectedName{"a.txt", "x.txt", "x.txt"}},
        // Failed or not reached: told among the failures, or by "其余 … 未改动".
        {"failed where the row was white", "/d/a.txt", "/d/a.txt", "x.txt", outcome(K::renamed, "x.txt"),
         std::nullopt},
        {"kept its name as foretold", "/d/a.txt", "/d/a.txt", "a.txt", outcome(K::unchanged, "a.txt"), std::nullopt},
        {"moved where it was to keep its name", "/d/a.txt", "/d/a_1.txt", "a.txt", outcome(K::unchanged, "a.txt"),
         UnexpectedName{"a.txt", "a_1.txt", "a.txt"}},
        {"a change of letter case only", "/d/a.txt", "/d/A.txt", "A.txt", outcome(K::renamed, "A.txt"), std::nullopt},
    };
    for (const auto& c : cases) {
        // The lists run parallel, one entry per file at the same index; here each holds a single
        // file.
        const std::vector<std::string> old_paths{c.old_path}, final_paths{c.final_path}, new_names{c.new_name};
        const std::vector<RenameOutcome> predicted{c.predicted};
        const auto got = renaming::unexpected_names(old_paths, final_paths, new_names, predicted, name_of);
        // ASSERT rather than EXPECT, because got[0] is read below and must exist when a name is
        // wanted.
        ASSERT_EQ(got.size(), c.want ? 1u : 0u) << c.what;
        if (!c.want) continue;
        EXPECT_EQ(got[0].old_name, c.want->old_name) << c.what;
        EXPECT_EQ(got[0].final_name, c.want->final_name) << c.what;
        EXPECT_EQ(got[0].predicted, c.want->predicted) << c.what;
    }
}

// An empty prediction list is allowed, and new_names then takes its place. File 2 became "y" as
// asked and file 3 kept its old name, so neither is reported. Files 1 and 4 both wanted "x" but
// ended as "x_1" and "x_2", and they come back in list order.
TEST(UnexpectedNames, WithoutAPredictionEachFileWasExpectedUnderItsNewNameInListOrder) {
    const std::vector<std::string> old_paths{"/d/1", "/d/2", "/d/3", "/d/4"};
    const std::vector<std::string> final_paths{"/d/x_1", "/d/y", "/d/3", "/d/x_2"};
    const std::vector<std::string> new_names{"x", "y", "z", "x"};
    const auto got = renaming::unexpected_names(old_paths, final_paths, new_names, {}, name_of);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].old_name, "1");
    EXPECT_EQ(got[0].final_name, "x_1");
    EXPECT_EQ(got[0].predicted, "x");
    EXPECT_EQ(got[1].old_name, "4");
    EXPECT_EQ(got[1].final_name, "x_2");

    // A prediction list that is not empty must match the files in length: one entry for four files
    // throws instead of leaving three without a prediction.
    const std::vector<RenameOutcome> too_few{outcome(RenameOutcome::Kind::renamed, "x")};
    EXPECT_THROW(renaming::unexpected_names(old_paths, final_paths, new_names, too_few, name_of), std::invalid_argument);
}

}  // namespace
