// Many files given one name: the batch remembers the numbers it found taken,
// and must still give exactly what a search from "_1" for each file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/file_name_parts.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/services/rename_prediction.hpp"
#include "rename/core/taken_numbers.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

// Builds a numbered name and takes it apart again. Only the last number comes off: "x_1.txt" with
// 9 is "x_1_9.txt" and splits into "x_1.txt" and 9. The refused forms further down include zero, a
// leading zero and twenty nines, which is more than 64 bits can hold.
TEST(NumberedNames, SplitIsTheInverseOfNumbering) {
    for (const char* name : {"photo.jpg", "archive.tar.gz", "README", ".config", "notes.", "x_1.txt", "_", "..x",
                             "中文.txt"}) {
        for (unsigned long long n : {1ULL, 9ULL, 10ULL, 123456789ULL}) {
            const auto split = renaming::split_numbered(renaming::numbered_name(name, n));
            // Stops before the lines below would read an empty result.
            ASSERT_TRUE(split) << name;
            EXPECT_EQ(split->first, name);
            EXPECT_EQ(split->second, n);
        }
    }
    // Forms no batch builds.
    for (const char* name : {"photo.jpg", "photo_.jpg", "photo_01.jpg", "photo_0.jpg", "photo_1a.jpg", "photo-1.jpg",
                             "p_99999999999999999999.jpg"})
        EXPECT_FALSE(renaming::split_numbered(name)) << name;
}

// The memo is kept by folder and exact target name. It holds the lowest number still worth trying,
// so it may be too low, which costs extra tries, but must not be too high, which would skip a free
// number.
TEST(NumberedNames, FreeingANumberOnlyLowersWhatIsKnown) {
    renaming::TakenNumbers taken;
    EXPECT_EQ(taken.first_untried("/d", "a.txt"), 1u);
    // Says that 1 to 6 are known to be taken, so the next search for this target starts at 7.
    taken.taken_below("/d", "a.txt", 7);
    taken.taken_below("/d", "A.txt", 3);  // another spelling is another target
    EXPECT_EQ(taken.first_untried("/d", "a.txt"), 7u);
    EXPECT_EQ(taken.first_untried("/d", "A.txt"), 3u);
    EXPECT_EQ(taken.first_untried("/e", "a.txt"), 1u);
    // Neither call touches "a.txt" in "/d": the first frees a number of another name, the second
    // one in another folder.
    taken.freed("/d", "b_2.txt");
    taken.freed("/e", "a_2.txt");
    EXPECT_EQ(taken.first_untried("/d", "a.txt"), 7u);
    // On a case-ignoring disk "A_5.txt" leaving frees "a_5.txt" as well.
    taken.freed("/d", "A_5.txt");
    // The freed 5 is below 7, so the search for "a.txt" goes back to 5. For "A.txt" 3 is already
    // lower and stays: freeing never raises the number.
    EXPECT_EQ(taken.first_untried("/d", "a.txt"), 5u);
    EXPECT_EQ(taken.first_untried("/d", "A.txt"), 3u);
}

TEST(ManyToOneName, EveryFileArrivesUnderItsOwnNumber) {
    TempDir dir;
    // Sits in the middle of the numbers the batch will use, so the count has to step over it.
    dir.write("same_7.txt", "bystander");
    std::vector<std::string> files, names;
    for (int i = 0; i < 300; ++i) {
        files.push_back(platform::path_to_text(dir.write("f" + std::to_string(i), std::to_string(i))));
        names.push_back("same.txt");
    }
    const auto result = renaming::apply_renames(files, names);
    EXPECT_EQ(result.success_count, 300u);
    EXPECT_TRUE(result.failed_files.empty());
    EXPECT_EQ(read_file(dir.path() / "same_7.txt"), "bystander");
    for (int i = 0; i < 300; ++i) {
        // The first file gets the plain name. File 6 gets "same_6.txt", file 7 steps over the
        // bystander to "same_8.txt", and file 299 ends at "same_300.txt".
        const int n = i < 7 ? i : i + 1;  // 7 was taken before the batch
        const std::string expected = n == 0 ? "same.txt" : "same_" + std::to_string(n) + ".txt";
        EXPECT_EQ(files[i], platform::path_to_text(dir.path() / expected));
        EXPECT_EQ(read_file(dir.path() / expected), std::to_string(i));
    }
    // The 300 files and the bystander: nothing was lost, overwritten or left behind under a
    // passing name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 301);
}

// The rule as written: each file searches from its target, then "_1", "_2", ...
// A name with a separator is refused and touches nothing.
void apply_one_by_one(std::vector<std::string>& files, const std::vector<std::string>& names,
                      const renaming::ConflictFormat& format = {}) {
    // The text to put before and after the number; only the parenthesized style has something
    // after it.
    const auto [open, close] = format.style == renaming::ConflictStyle::parenthesized ? std::pair{" (", ")"}
                               : format.style == renaming::ConflictStyle::hyphen      ? std::pair{"-", ""}
                                                                                      : std::pair{"_", ""};
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Skipping leaves both the file and its entry in the list as they were, as a refused
        // rename does.
        if (names[i].find('/') != std::string::npos) continue;
        const std::string target = platform::join_path_text(platform::parent_path_text(files[i]), names[i]);
        const std::string name = platform::file_name_text(platform::text_to_path(target));
        // Splits the whole target once, and every candidate is built from these parts. So a target
        // "a_1.txt" that is taken goes on to "a_1_1.txt", not to "a_2.txt".
        const auto parts = core::split_name(name);
        std::string candidate = target;
        // The first pass tries the bare target, and a number is added only when that is taken.
        // With a start of 2 the order is "a.txt", "a (2).txt", "a (3).txt". The loop has no bound
        // of its own and ends at the first candidate that can be used.
        for (unsigned long long n = format.start;; ++n) {
            const auto native = platform::text_to_path(candidate);
            // The file's own present path counts as free. If "a_1.txt" is to become "a.txt" and
            // that is taken, the search stops at "a_1.txt" and the file keeps its name.
            if (!platform::exists(native) || platform::same_path(native, platform::text_to_path(files[i]))) break;
            std::string number = std::to_string(n);
            // Digits is a least width: with three digits 5 becomes "005", while 1234 is left as it
            // is.
            if (number.size() < format.digits) number.insert(0, format.digits - number.size(), '0');
            candidate = platform::join_path_text(platform::parent_path_text(target),
                                                 std::string(parts.stem) + open + number + close +
                                                     std::string(parts.suffix));
        }
        try {
            // The path in the list changes only after the rename has succeeded; when it throws,
            // the entry still names the file where it is.
            platform::rename_no_replace(platform::text_to_path(files[i]), platform::text_to_path(candidate));
            files[i] = candidate;
        } catch (const std::system_error&) {
        }
    }
}

// Maps each name to what the file holds. Comparing two such maps finds a missing file, an extra
// one and two files that changed places.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = read_file(e.path());
    return out;
}

TEST(ManyToOneName, RandomBatchesMatchTheSearchFromOne) {
    // Few names, so that batches collide, free numbered names and hold them.
    const std::vector<std::string> pool{"a.txt", "a_1.txt", "a_2.txt", "a_3.txt", "a_1_1.txt", "b",
                                        "b_1",   "b_2",     "c.d.e",   "c.d_1.e", "a_10.txt"};
    // A fixed seed gives the same row of random numbers on each run, so a failing round can be met
    // again.
    std::mt19937 random(20261216);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir ours, reference;
        std::vector<std::string> listed;
        // Each name is present with a chance of about two in three, so gaps among the numbered
        // names differ from round to round.
        for (const auto& name : pool)
            if (random() % 3 != 0) listed.push_back(name);
        std::shuffle(listed.begin(), listed.end(), random);
        std::vector<std::string> files_ours, files_reference, names;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            // Drawn once for both folders, so that they stay twins. About one file in four stays
            // out of the batch and only blocks a name.
            const bool in_batch = random() % 4 != 0;  // the others are bystanders
            auto a = ours.write(listed[i], listed[i]);
            auto b = reference.write(listed[i], listed[i]);
            if (!in_batch) continue;
            // The three lists grow together, one entry per file in the batch. About one new name
            // in eight is a refused path; of the others, three in four come from the first three
            // names of the pool, which makes collisions common.
            files_ours.push_back(platform::path_to_text(a));
            files_reference.push_back(platform::path_to_text(b));
            // "./a.txt", a path to the same target, is refused amid the batch.
            if (random() % 8 == 0)
                names.push_back(random() % 2 ? "./a.txt" : "./a_1.txt");
            else
                names.push_back(pool[random() % 4 == 0 ? random() % pool.size() : random() % 3]);
        }
        renaming::apply_renames(files_ours, names);
        apply_one_by_one(files_reference, names);
        EXPECT_EQ(contents(ours.path()), contents(reference.path()));
        // Compares names only, since the full paths lie in two different temporary folders.
        for (std::size_t i = 0; i < files_ours.size(); ++i)
            EXPECT_EQ(platform::file_name_text(platform::text_to_path(files_ours[i])),
                      platform::file_name_text(platform::text_to_path(files_reference[i])));
    }
}

// Each conflict format, digits and start: the batch's memo gives what the
// search from the start gives, the prediction foretells it, and nothing is
// overwritten. The pools hold names already in each format, so a target
// like "a (1).txt" collides too (and gets "a (1) (1).txt": numbers are always
// built from the whole target).
TEST(ConflictFormats, RandomBatchesMatchTheSearchFromTheStartAndThePrediction) {
    using renaming::ConflictStyle;
    // In each pool the first name is a plain one and the second is that name with the format's
    // starting number, as "a.txt" and "a-005.txt" for three digits from 5. The test draws most
    // targets from these two.
    const struct {
        renaming::ConflictFormat format;
        std::vector<std::string> pool;
    } cases[] = {
        {{ConflictStyle::underscore, 2, 1}, {"a.txt", "a_01.txt", "a_02.txt", "a_1.txt", "a_01_01.txt", "b", "b_01"}},
        {{ConflictStyle::parenthesized, 1, 1},
         {"a.txt", "a (1).txt", "a (2).txt", "A (3).txt", "a (1) (1).txt", "b", "b (1)", "a_1.txt"}},
        {{ConflictStyle::parenthesized, 1, 2}, {"a.txt", "a (2).txt", "a (3).txt", "a (1).txt", "b", "b (2)"}},
        {{ConflictStyle::hyphen, 3, 5}, {"a.txt", "a-005.txt", "a-006.txt", "a-5.txt", "b", "b-005", "a-005-005.txt"}},
    };
    std::mt19937 random(20270103);
    for (const auto& c : cases) {
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(c.pool[1] + " round " + std::to_string(round));
            TempDir ours, reference;
            std::vector<std::string> listed;
            for (const auto& name : c.pool)
                if (random() % 3 != 0) listed.push_back(name);
            std::shuffle(listed.begin(), listed.end(), random);
            std::vector<std::string> files_ours, files_reference, names;
            for (const auto& name : listed) {
                auto a = ours.write(name, name);
                auto b = reference.write(name, name);
                // Comes after both writes, so a bystander is present in both folders but in none
                // of the lists.
                if (random() % 4 == 0) continue;  // a bystander
                files_ours.push_back(platform::path_to_text(a));
                files_reference.push_back(platform::path_to_text(b));
                // One time in three any name of the pool, otherwise one of the first two, so that
                // several files often want the same target.
                names.push_back(c.pool[random() % 3 == 0 ? random() % c.pool.size() : random() % 2]);
            }
            // The prediction must see the folder before the batch changes it, and applying also
            // rewrites files_ours.
            const auto predicted = renaming::predict_renames(files_ours, names, false, c.format);
            const auto before = contents(ours.path());
            renaming::ApplyControl control;
            control.conflict = c.format;
            renaming::apply_renames(files_ours, names, control);
            apply_one_by_one(files_reference, names, c.format);
            EXPECT_EQ(contents(ours.path()), contents(reference.path()));
            EXPECT_EQ(contents(ours.path()).size(), before.size());  // nothing overwritten
            ASSERT_EQ(predicted.size(), files_ours.size());
            for (std::size_t i = 0; i < files_ours.size(); ++i) {
                const std::string got = platform::file_name_text(platform::text_to_path(files_ours[i]));
                EXPECT_EQ(got, platform::file_name_text(platform::text_to_path(files_reference[i])));
                // Entries predicted as unchanged are left out of the comparison with final_name;
                // the check against the reference above still covers them.
                if (predicted[i].kind != renaming::RenameOutcome::Kind::unchanged)
                    EXPECT_EQ(predicted[i].final_name, got) << i;
            }
        }
    }
}

// Numbers are written and read back in one given format, and a name in another format is not taken
// for a numbered one.
TEST(ConflictFormats, NamesSplitBackOnlyInTheirOwnFormat) {
    using renaming::ConflictStyle;
    const renaming::ConflictFormat paren{ConflictStyle::parenthesized, 1, 1}, hyphen2{ConflictStyle::hyphen, 2, 1};
    EXPECT_EQ(renaming::numbered_name("a.txt", 3, paren), "a (3).txt");
    EXPECT_EQ(renaming::numbered_name("a (1).txt", 1, paren), "a (1) (1).txt");
    // Two digits pad 7 to "07", while 123 on the next line is already longer and stays whole.
    EXPECT_EQ(renaming::numbered_name("README", 7, hyphen2), "README-07");
    EXPECT_EQ(renaming::numbered_name("a.txt", 123, hyphen2), "a-123.txt");
    EXPECT_EQ(renaming::split_numbered("a (12).txt", paren), std::make_optional(std::pair<std::string, unsigned long long>("a.txt", 12)));
    EXPECT_EQ(renaming::split_numbered("x-07", hyphen2), std::make_optional(std::pair<std::string, unsigned long long>("x", 7)));
    // "a (01).txt" is refused because one-digit numbering writes 1 without padding, and "a
    // (0).txt" because zero is not a number a batch gives.
    for (const char* name : {"a_1.txt", "a(1).txt", "a (01).txt", "a (1.txt", "a ().txt", "a (0).txt"})
        EXPECT_FALSE(renaming::split_numbered(name, paren)) << name;
    // With two digits 7 is written "07", so both "x-7" and "x-007" have the wrong width.
    for (const char* name : {"x-7", "x-007", "x_07", "x-00"}) EXPECT_FALSE(renaming::split_numbered(name, hyphen2)) << name;
    // The texts of "位数:" and "起始:": a start of 0 or no number counts as 1.
    EXPECT_EQ(renaming::conflict_format(ConflictStyle::hyphen, "3", "0"), (renaming::ConflictFormat{ConflictStyle::hyphen, 3, 1}));
    // Text that is no number gives one digit.
    EXPECT_EQ(renaming::conflict_format(ConflictStyle::underscore, "x", "12"), (renaming::ConflictFormat{ConflictStyle::underscore, 1, 12}));
    // Forty digits are cut down to 19, and an empty start counts as 1.
    EXPECT_EQ(renaming::conflict_format(ConflictStyle::underscore, "40", ""), (renaming::ConflictFormat{ConflictStyle::underscore, 19, 1}));
}

// Many files given one name count from the start, past a number taken before the batch.
TEST(ConflictFormats, AManyToOneBatchCountsFromTheStartPastTakenNumbers) {
    TempDir dir;
    dir.write("same (3).txt", "bystander");
    dir.write("same.txt", "first");
    std::vector<std::string> files, names;
    for (int i = 0; i < 5; ++i) {
        files.push_back(platform::path_to_text(dir.write("f" + std::to_string(i), std::to_string(i))));
        names.push_back("same.txt");
    }
    renaming::ApplyControl control;
    // One digit, counting from 2.
    control.conflict = {renaming::ConflictStyle::parenthesized, 1, 2};
    const auto predicted = renaming::predict_renames(files, names, false, control.conflict);
    renaming::apply_renames(files, names, control);
    // The plain name is taken by the file written before the batch, so all five are numbered. The
    // first gets 2, the second steps over the bystander at 3 to 4, and the rest follow up to 7.
    // The number 1 stays unused though it is free, because the count starts at 2.
    const char* expected[] = {"same (2).txt", "same (4).txt", "same (5).txt", "same (6).txt", "same (7).txt"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(read_file(dir.path() / expected[i]), std::to_string(i));
        EXPECT_EQ(predicted[i].final_name, expected[i]);
        EXPECT_EQ(predicted[i].kind, renaming::RenameOutcome::Kind::numbered);
    }
    EXPECT_EQ(read_file(dir.path() / "same (3).txt"), "bystander");
    EXPECT_EQ(read_file(dir.path() / "same.txt"), "first");
}

}  // namespace
