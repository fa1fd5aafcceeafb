// The preview's prediction against real folders: predicted, then applied,
// every row compared with what applying really did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rename/core/naming_rules.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_prediction.hpp"
#include "support/fat_disk.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Kind = renaming::RenameOutcome::Kind;

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// One row of a case: the file, the name asked for it, and the outcome that both the prediction and
// the real rename must show.
struct Expected {
    std::string old_name, new_name;
    Kind kind;
    std::string final_name;  // for every kind but fails
};

// The rows are in batch order, which matters because earlier rows take and free names for later
// ones. dangling_links has a default so that most cases can leave it out.
struct PredictionCase {
    const char* title;
    std::vector<std::string> bystanders;  // files already there, not renamed
    std::vector<Expected> rows;
    std::vector<std::string> dangling_links = {};  // links to nothing, not renamed
};

// Predicts, checks the prediction, applies, and checks that applying did what
// was predicted, row by row.
void predict_then_apply(const fs::path& root, const std::vector<PredictionCase>& cases, bool as_previewed = false) {
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A folder of its own for each case, p0, p1 and so on, keeps names left by one case from
        // colliding with those of the next.
        const fs::path dir = root / ("p" + std::to_string(n++));
        fs::create_directory(dir);
        for (const auto& name : c.bystanders) write_file(dir / name, "bystander");
        // The target nowhere is not created, so a test for existence that follows links would call
        // the name free although the link occupies it.
        for (const auto& name : c.dangling_links) fs::create_symlink(dir / "nowhere", dir / name);
        std::vector<std::string> files, new_names;
        for (const auto& row : c.rows) {
            // The content is the old name, which lets the check after applying tell the files
            // apart whatever they are called by then.
            write_file(dir / row.old_name, row.old_name);
            files.push_back(platform::path_to_text(dir / row.old_name));
            new_names.push_back(row.new_name);
        }
        // Must run before apply_renames, while the folder is still in the state the prediction is
        // about.
        const auto outcomes = renaming::predict_renames(files, new_names, as_previewed);
        ASSERT_EQ(outcomes.size(), c.rows.size());
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            EXPECT_EQ(outcomes[i].kind, c.rows[i].kind) << c.rows[i].old_name;
            if (c.rows[i].kind != Kind::fails) EXPECT_EQ(outcomes[i].final_name, c.rows[i].final_name);
        }

        // apply_renames writes the new paths into files, so the old ones are copied to show later
        // that a failed row kept its path.
        const std::vector<std::string> before = files;
        renaming::ApplyControl control;
        // The same mode has to reach both calls: in list order a swap gets a numbered name, as
        // previewed it does not.
        control.as_previewed = as_previewed;
        const auto result = renaming::apply_renames(files, new_names, control);
        std::size_t failures = 0;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            if (outcomes[i].kind == Kind::fails) {
                ++failures;
                EXPECT_EQ(files[i], before[i]) << "predicted to fail, but renamed: " << c.rows[i].old_name;
            } else {
                // Compared with the prediction itself, numbered names included, and not merely
                // with the asked name.
                EXPECT_EQ(platform::file_name_text(platform::text_to_path(files[i])), outcomes[i].final_name);
                // After a swap the folder shows the same two names as before, so names alone prove
                // nothing; the content shows that the files really changed places.
                if (as_previewed) EXPECT_EQ(testsupport::read_file(files[i]), c.rows[i].old_name);
            }
        }
        // Failures are counted as well, so a row predicted to succeed but reported as failed is
        // caught. The printed list then names it.
        EXPECT_EQ(result.failed_files.size(), failures) << ::testing::PrintToString(result.failed_files);
    }
}

TEST(RenamePrediction, AgreesWithApplyingOnACaseKeepingDisk) {
    testsupport::TempDir tmp;
    // Here rows are settled strictly one after the other. With photo.jpg and photo_1.jpg present,
    // x.jpg gets photo_2.jpg. In the chain, 1.txt asks for 2.txt while that file is still there
    // and gets 2_1.txt; listed the other way round, 2.txt has already left and the name is free. A
    // file named photo_2.jpg that asks for photo.jpg finds the first two names taken and then its
    // own, so it stays. The name with a zero byte is built with its length, as a plain literal
    // would end at the zero.
    predict_then_apply(tmp.path(), {
        {"distinct free names", {}, {{"1.txt", "a.txt", Kind::renamed, "a.txt"}, {"2.txt", "b.txt", Kind::renamed, "b.txt"}}},
        {"a batch collision", {},
         {{"1.txt", "a.txt", Kind::renamed, "a.txt"},
          {"2.txt", "a.txt", Kind::numbered, "a_1.txt"},
          {"3.txt", "a.txt", Kind::numbered, "a_2.txt"}}},
        {"an existing file", {"photo.jpg", "photo_1.jpg"}, {{"x.jpg", "photo.jpg", Kind::numbered, "photo_2.jpg"}}},
        {"a chain in list order", {},
         {{"1.txt", "2.txt", Kind::numbered, "2_1.txt"}, {"2.txt", "3.txt", Kind::renamed, "3.txt"}}},
        {"a name freed by an earlier rename", {},
         {{"2.txt", "3.txt", Kind::renamed, "3.txt"}, {"1.txt", "2.txt", Kind::renamed, "2.txt"}}},
        {"the search stops at the file itself", {"photo.jpg", "photo_1.jpg"},
         {{"photo_2.jpg", "photo.jpg", Kind::numbered, "photo_2.jpg"}}},
        {"unchanged names", {}, {{"a.txt", "a.txt", Kind::unchanged, "a.txt"}}},
        {"invalid names fail and take nothing", {},
         {{"1.txt", "", Kind::fails, ""},
          {"2.txt", std::string(256, 'x'), Kind::fails, ""},
          {"3.txt", std::string("a\0b", 3), Kind::fails, ""},
          {"4.txt", "z.txt", Kind::renamed, "z.txt"}}},
#ifndef _WIN32  // Windows ignores case on every disk
        {"a case-only difference is another name here", {"A.txt"}, {{"1.txt", "a.txt", Kind::renamed, "a.txt"}}},
        {"a link to nothing takes its name", {},
         {{"1.txt", "a.txt", Kind::numbered, "a_1.txt"}}, {"a.txt"}},
#endif
        {"a sub-folder that is not there", {}, {{"1.txt", "missing/a.txt", Kind::fails, ""}}},
        {"paths and the folder itself are no names", {},
         {{"1.txt", "../escaped", Kind::fails, ""},
          {"2.txt", ".", Kind::fails, ""},
          {"3.txt", "..", Kind::fails, ""},
          {"4.txt", "escaped", Kind::renamed, "escaped"}}},
        // y×251 + ".txt" is 255 bytes, its numbered form 257; y×249 + "_1.txt" just fits.
        {"a numbered name past the limit", {std::string(251, 'y') + ".txt"},
         {{"1.txt", std::string(251, 'y') + ".txt", Kind::fails, ""},
          {"2.txt", std::string(249, 'y') + ".txt", Kind::renamed, std::string(249, 'y') + ".txt"},
          {"3.txt", std::string(249, 'y') + ".txt", Kind::numbered, std::string(249, 'y') + "_1.txt"}}},
    });
}

// A name refused as a path, as the folder itself or as too long once numbered:
// the row tells why, and applying refuses it with those very words, a
// sub-folder of that name present or not.
TEST(RenamePrediction, ARefusedNameFailsWithThePreviewsReason) {
    using core::NameFault;
    // 251 + 4 = 255 bytes, which fits on its own. It becomes too long only because a bystander
    // holds it and the numbered form needs two bytes more, 257.
    const std::string full = std::string(251, 'y') + ".txt";
    // fault is the cause as a value, tip the whole sentence shown for the row; both are checked,
    // so the wording cannot drift from the cause.
    struct Row {
        const char* old_name;
        std::string new_name;
        NameFault fault;
        const char* tip;
    };
    std::vector<Row> rows{
        {"ab.txt", "../escaped", NameFault::slash, "无法重命名: 名称不能包含 /"},
        {"ab2.txt", "a/b.txt", NameFault::slash, "无法重命名: 名称不能包含 /"},
        {"dot", ".", NameFault::dot_name, "无法重命名: 名称不能是 . 或 .."},
        {"dots", "..", NameFault::dot_name, "无法重命名: 名称不能是 . 或 .."},
        {"long", full, NameFault::too_long, "无法重命名: 名称过长"},
    };
#ifdef _WIN32
    // Device names fail before the system is asked, whatever it would make of them.
    const char* device_tip = "无法重命名: 名称是系统保留的设备名";
    // These rows vary the digit's form, the extension, the letter case and a space before the
    // extension. All must be refused as reserved names.
    rows.push_back({"com.txt", "COM¹.txt", NameFault::reserved_name, device_tip});
    rows.push_back({"lpt", "lpt³", NameFault::reserved_name, device_tip});
    rows.push_back({"c2.log", "Com² .log", NameFault::reserved_name, device_tip});
    rows.push_back({"x.txt", "AUX.txt", NameFault::reserved_name, device_tip});
#endif
    for (bool as_previewed : {false, true}) {
        SCOPED_TRACE(as_previewed ? "as previewed" : "in list order");
        testsupport::TempDir tmp;
        // With the folder a present, a/b.txt would be a reachable path, so the refusal must come
        // from the slash itself and not from a missing folder.
        tmp.mkdir("a");
        // Without this file the row named long would simply be renamed.
        tmp.write(full, "bystander");
        std::vector<std::string> files, new_names;
        for (const auto& row : rows) {
            files.push_back(platform::path_to_text(tmp.write(row.old_name, row.old_name)));
            new_names.push_back(row.new_name);
        }
        const auto outcomes = renaming::predict_renames(files, new_names, as_previewed);
        ASSERT_EQ(outcomes.size(), rows.size());
        std::vector<std::string> expected_failures;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(outcomes[i].kind, Kind::fails) << rows[i].old_name;
            EXPECT_EQ(outcomes[i].fault, rows[i].fault) << rows[i].old_name;
            // The second argument turns each text into the one to show. Returning it unchanged
            // lets the result be compared with the literal tips above.
            EXPECT_EQ(renaming::outcome_tip(outcomes[i], [](std::string_view t) { return std::string(t); }),
                      rows[i].tip);
            // The applied batch gives the bare reason after the old name, without the tip's
            // opening words: the last common row reads "long: 名称过长".
            expected_failures.push_back(std::string(rows[i].old_name) + ": " +
                                        renaming::name_fault_text(outcomes[i].fault));
        }
        EXPECT_EQ(renaming::outcome_line(outcomes),
                  "将重命名 0 个文件；另有 " + std::to_string(rows.size()) + " 个名称无效");

        renaming::ApplyControl control;
        control.as_previewed = as_previewed;
        const auto result = renaming::apply_renames(files, new_names, control);
        EXPECT_EQ(result.success_count, 0u);
        EXPECT_EQ(result.failed_files, expected_failures);
        // A name with a slash must create nothing in the sub-folder, and the one with two dots
        // nothing beside the temporary folder.
        EXPECT_FALSE(fs::exists(tmp.path() / "a" / "b.txt"));
        EXPECT_FALSE(fs::exists(tmp.path().parent_path() / "escaped"));
        // Reading by the old name checks two things at once: the file is still there, and its
        // content is its own.
        for (const auto& row : rows) EXPECT_EQ(testsupport::read_file(tmp.path() / row.old_name), row.old_name);
    }
}

TEST(RenamePrediction, AgreesWithApplyingOnACaseIgnoringDisk) {
    testsupport::FatDisk disk;
    // unavailable() gives the reason the disk cannot be used, empty when it can. The test is then
    // skipped, not failed.
    if (!disk.unavailable().empty()) GTEST_SKIP() << "no FAT disk: " << disk.unavailable();
    // On such a disk A.txt already exists when a.txt asks for it, but it is the very same file, so
    // no number is added. When another file holds the name, the number goes onto the asked
    // spelling: X.TXT becomes X_1.TXT beside x.txt.
    predict_then_apply(disk.root(), {
        {"a case-only rename", {}, {{"a.txt", "A.txt", Kind::renamed, "A.txt"}}},
        {"a name taken in another case", {"a.txt"}, {{"b.txt", "A.txt", Kind::numbered, "A_1.txt"}}},
        {"a batch collision in two cases", {},
         {{"1.txt", "x.txt", Kind::renamed, "x.txt"}, {"2.txt", "X.TXT", Kind::numbered, "X_1.TXT"}}},
    });
}

// Cases for the mode where a name counts as free if its holder in the batch is going to leave it.
// They are built once and shared by the tests on both kinds of disk.
const std::vector<PredictionCase>& as_previewed_cases() {
    // The chain that list order answers with 2_1.txt goes through here unnumbered. Where two files
    // want one name the earlier row wins, so 1 gets 3 and 2 gets 3_1. A holder that fails, like 2
    // with its empty name, keeps its name, and 1 gets 2_1. A ring goes before a file that waits on
    // it: x is listed first, yet b takes a, and x gets a_1.
    static const std::vector<PredictionCase> cases{
        {"a chain of three listed from its start", {},
         {{"1.txt", "2.txt", Kind::renamed, "2.txt"},
          {"2.txt", "3.txt", Kind::renamed, "3.txt"},
          {"3.txt", "4.txt", Kind::renamed, "4.txt"}}},
        {"a swap", {}, {{"a.txt", "b.txt", Kind::renamed, "b.txt"}, {"b.txt", "a.txt", Kind::renamed, "a.txt"}}},
        {"a rotation of three", {},
         {{"a", "b", Kind::renamed, "b"}, {"b", "c", Kind::renamed, "c"}, {"c", "a", Kind::renamed, "a"}}},
        {"a chain ending on a file outside the batch", {"keep.txt"},
         {{"1.txt", "2.txt", Kind::renamed, "2.txt"}, {"2.txt", "keep.txt", Kind::numbered, "keep_1.txt"}}},
        {"two files wanting the name a third leaves", {},
         {{"1", "3", Kind::renamed, "3"}, {"2", "3", Kind::numbered, "3_1"}, {"3", "4", Kind::renamed, "4"}}},
        {"a name held by a file of the batch that fails", {},
         {{"1", "2", Kind::numbered, "2_1"}, {"2", "", Kind::fails, ""}}},
        {"a ring with a file waiting on it", {},
         {{"x", "a", Kind::numbered, "a_1"}, {"a", "b", Kind::renamed, "b"}, {"b", "a", Kind::renamed, "a"}}},
    };
    return cases;
}

TEST(RenamePrediction, AsPreviewedAgreesWithApplyingOnACaseKeepingDisk) {
    testsupport::TempDir tmp;
    predict_then_apply(tmp.path(), as_previewed_cases(), true);
}

TEST(RenamePrediction, AsPreviewedAgreesWithApplyingOnACaseIgnoringDisk) {
    testsupport::FatDisk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << "no FAT disk: " << disk.unavailable();
    // A copy, because the shared list is const and the cases added below hold only where letter
    // case is ignored.
    std::vector<PredictionCase> cases = as_previewed_cases();
    // B.TXT is the name b.txt holds and A.TXT the one a.txt holds, so the swap is recognised only
    // if names are matched without regard to case.
    cases.push_back({"a swap in other letter cases", {},
                     {{"a.txt", "B.TXT", Kind::renamed, "B.TXT"}, {"b.txt", "A.TXT", Kind::renamed, "A.TXT"}}});
    // c.txt asks for a name it already holds on this disk. That is no ring with other files, and
    // it must not disturb the real one beside it.
    cases.push_back({"a ring beside a case-only rename", {},
                     {{"a.txt", "b.txt", Kind::renamed, "b.txt"},
                      {"b.txt", "a.txt", Kind::renamed, "a.txt"},
                      {"c.txt", "C.txt", Kind::renamed, "C.txt"}}});
    // Going from c.txt to C.txt does not free the name here. 1.txt therefore cannot have it and
    // gets c_1.txt, although the holder is renamed.
    cases.push_back({"a name held by a case-only rename stays held", {},
                     {{"1.txt", "c.txt", Kind::numbered, "c_1.txt"}, {"c.txt", "C.txt", Kind::renamed, "C.txt"}}});
    predict_then_apply(disk.root(), cases, true);
}

// A swap cut across two stretches: the second file frees the first's name
// only once the whole batch is known.
TEST(RenamePrediction, AsPreviewedInStretchesItEqualsOneCall) {
    testsupport::TempDir tmp;
    std::vector<std::string> files;
    // a, b and c form a ring and 1 goes its own way, so every cut from 1 to 3 either splits the
    // ring or separates the lone file from it.
    for (const char* name : {"a", "b", "c", "1"}) files.push_back(platform::path_to_text(tmp.write(name)));
    const std::vector<std::string> names{"b", "c", "a", "2"};
    const auto whole = renaming::predict_renames(files, names, true);
    for (std::size_t cut : {1, 2, 3}) {
        SCOPED_TRACE(cut);
        // The folders are listed from the whole batch at the start, even though the files arrive
        // in two parts.
        renaming::RenamePredictor predictor(renaming::ListedFolders::of(files), true);
        // Both spans are cut at the same place, so each file stays paired with its name, and the
        // parts are added in list order. With a cut of 1, a asks for b before the predictor has
        // been told that b leaves; the outcomes are asked for only after the last part.
        predictor.add(std::span(files).first(cut), std::span(names).first(cut));
        predictor.add(std::span(files).subspan(cut), std::span(names).subspan(cut));
        const auto stretched = predictor.take();
        ASSERT_EQ(stretched.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // Checked against the asked names directly, so a number on any row fails even if the
            // single call had given it too.
            EXPECT_EQ(stretched[i].kind, Kind::renamed) << i;
            EXPECT_EQ(stretched[i].final_name, names[i]) << i;
        }
    }
}

// Stretch by stretch, as the preview's worker feeds it, the prediction keeps
// what earlier stretches took and freed, and the folders listed beforehand.
TEST(RenamePrediction, InStretchesItEqualsOneCall) {
    testsupport::TempDir tmp;
    tmp.write("photo.jpg");
    std::vector<std::string> files;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"})
        files.push_back(platform::path_to_text(tmp.write(name)));
    // A collision across stretches, a name freed by an earlier one, a chain.
    const std::vector<std::string> names{"photo.jpg", "x.jpg", "photo.jpg", "1.jpg", "3.jpg"};
    // Traced in list order: photo.jpg is taken, so 1.jpg becomes photo_1.jpg; 2.jpg becomes x.jpg;
    // 3.jpg finds both forms taken and becomes photo_2.jpg; 4.jpg gets 1.jpg, freed by the first;
    // 5.jpg gets 3.jpg, freed by the third.
    const auto whole = renaming::predict_renames(files, names);
    // A cut of 2 leaves photo_1.jpg in the first part and the request that must step past it in
    // the second, so names taken earlier have to be remembered between the two calls.
    for (std::size_t cut : {1, 2, 3, 4}) {
        SCOPED_TRACE(cut);
        renaming::RenamePredictor predictor(renaming::ListedFolders::of(files));
        predictor.add(std::span(files).first(cut), std::span(names).first(cut));
        predictor.add(std::span(files).subspan(cut), std::span(names).subspan(cut));
        const auto stretched = predictor.take();
        ASSERT_EQ(stretched.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(stretched[i].kind, whole[i].kind) << i;
            EXPECT_EQ(stretched[i].final_name, whole[i].final_name) << i;
        }
    }
    // Pins two results of the single call, since two predictions that agree could still be wrong
    // in the same way.
    EXPECT_EQ(whole[2].final_name, "photo_2.jpg");
    EXPECT_EQ(whole[3].final_name, "1.jpg");
}

// "$0" written 400 times makes each name a few hundred times longer: it stops
// at the bound, and the row and the applied batch both refuse it as too long.
TEST(RenamePrediction, AnExpansionPastAnyNameIsRefusedAsTooLong) {
    renaming::RenameRules rules;
    rules.advanced = true;
    rules::Rule replace = rules::make_rule(*rules::find_kind("replace"));
    replace.settings["find"] = ".+";
    replace.settings["regex"] = "1";
    // Even the eight bytes of IMG_0001 repeated 400 times would make 3200, far more than the 255 a
    // name may have.
    for (int k = 0; k < 400; ++k) replace.settings["replace"] += "$0";
    rules.rule_list = {replace};
    // An empty text means the rules were accepted. This comes before any name is composed, and the
    // test stops here if it fails.
    ASSERT_EQ(renaming::prepare_rules(rules), "");
    testsupport::TempDir tmp;
    std::vector<std::string> files, new_names;
    for (const char* name : {"IMG_0001.jpg", "照片.jpg"}) {
        files.push_back(platform::path_to_text(tmp.write(platform::text_to_path(name), name)));
        // The file has just been pushed, so size() - 1 is its own index: 0, then 1.
        new_names.push_back(renaming::compose_new_name(name, files.size() - 1, rules, {}));
        // Shows that composing stops near the bound instead of building the full expansion; up to
        // 8 bytes beyond it are accepted.
        EXPECT_LE(new_names.back().size(), renaming::kMaxComposedBytes + 8);
    }
    const auto outcomes = renaming::predict_renames(files, new_names);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.kind, Kind::fails);
        EXPECT_EQ(outcome.fault, core::NameFault::too_long);
    }
    const auto result = renaming::apply_renames(files, new_names);
    EXPECT_EQ(result.failed_files, (std::vector<std::string>{"IMG_0001.jpg: 名称过长", "照片.jpg: 名称过长"}));
}

TEST(RenamePrediction, TheAppliedBatchTellsWhichFilesGotANumber) {
    testsupport::TempDir tmp;
    tmp.write("taken.txt");
    std::vector<std::string> files{platform::path_to_text(tmp.write("1.txt")), platform::path_to_text(tmp.write("2.txt"))};
    const auto result = renaming::apply_renames(files, {"taken.txt", "free.txt"});
    ASSERT_EQ(result.differences.size(), 1u);
    EXPECT_EQ(result.differences[0].preview_name, "taken.txt");
    EXPECT_EQ(result.differences[0].final_name, "taken_1.txt");
}

TEST(PredictRenames, AFileGoneSinceItWasListedIsPredictedToFailAsApplyingSays) {
    testsupport::TempDir dir;
    write_file(dir.path() / "here.txt", "here");
    // gone.txt is listed but was not created, and a.txt is free, so the failure can come only from
    // the missing source. The next row must still go through.
    std::vector<std::string> files{platform::path_to_text(dir.path() / "gone.txt"),
                                   platform::path_to_text(dir.path() / "here.txt")};
    const std::vector<std::string> names{"a.txt", "b.txt"};
    const auto outcomes = renaming::predict_renames(files, names);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].kind, Kind::fails);
    // The same constant is expected in the prediction and, after the old name, in the applied
    // batch, so the two cannot give different reasons.
    EXPECT_EQ(outcomes[0].reason, renaming::kFileGoneText);
    EXPECT_EQ(outcomes[1].kind, Kind::renamed);
    const auto result = renaming::apply_renames(files, names);
    ASSERT_EQ(result.failed_files.size(), 1u);
    EXPECT_EQ(result.failed_files[0], std::string("gone.txt: ") + renaming::kFileGoneText);
}

}  // namespace
