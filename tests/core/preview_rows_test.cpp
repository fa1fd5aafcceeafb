/*
 * Builds preview rows from lists of paths and hand-made file facts, and compares names, column
 * texts, flags and errors with what they should be. The files and their facts are parallel lists
 * in which an empty entry means a gone file, and the functions for paths and local time are passed
 * in, so neither the disk nor the machine's time zone matters. The last tests cover counter_ranks,
 * whose result can be handed to preview_rows to decide which counter value each file gets.
 * Stretches of a list must give the same rows as the whole list, provided the index of their first
 * file is passed along.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "rename/core/preview_rows.hpp"
#include "rename/core/rename_presets.hpp"
#include "rename/core/preview_texts.hpp"

namespace {

using renaming::PreviewFile;
using renaming::PreviewRows;

// Paths written with "/"; the shown form is marked so a test sees which texts went through it.
std::string shown(std::string_view text) { return "«" + std::string(text) + "»"; }
// Cuts at the last slash, so "/photos/a.jpg" gives "/photos". A path without a slash would come
// back whole.
std::string folder_of(std::string_view path) { return std::string(path.substr(0, path.rfind('/'))); }
const renaming::PathTexts kPaths{shown, folder_of, '/'};

// Seconds from 2025-03-07 00:00:00 in the test's own zone.
std::tm local_time(std::int64_t seconds) {
    // Stands in for the system's conversion, so the expected dates hold in every time zone. Months
    // count from 0, so 2 is March.
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    // Days are added without carrying into the next month, so only times from March 7 to March 31
    // give a real date.
    t.tm_mday = 7 + static_cast<int>(seconds / 86400);
    t.tm_hour = static_cast<int>(seconds / 3600 % 24);
    t.tm_min = static_cast<int>(seconds / 60 % 60);
    t.tm_sec = static_cast<int>(seconds % 60);
    return t;
}
constexpr std::int64_t kMarch7At090501 = 9 * 3600 + 5 * 60 + 1;
// The last second of the second day: 172,799 / 86,400 is 1, which makes the day 7 + 1 = 8, and the
// rest is 23:59:59.
constexpr std::int64_t kMarch8At235959 = 2 * 86400 - 1;

// Copies a row's column texts (name, size, date, folder) into strings of their own, so a whole row
// can be compared at once.
std::vector<std::string> texts(const PreviewRows& model, std::size_t k) {
    const auto t = model.texts(k);
    return {t.begin(), t.end()};
}

TEST(PreviewRows, OneRowPerPresentFileAndAGoneFileKeepsItsIndex) {
    const std::vector<std::string> files = {"/photos/a.jpg", "/photos/gone.jpg", "/photos/c.JPG", "/docs/d.txt"};
    // The fields are the size, the modification time and, where given, the time the picture was
    // taken.
    const std::vector<std::optional<PreviewFile>> found = {PreviewFile{1234567, kMarch7At090501}, std::nullopt,
                                                           PreviewFile{0, kMarch7At090501},
                                                           PreviewFile{1'000'000'000, kMarch8At235959}};
    renaming::RenameRules rules;
    rules.filename_text = "Trip_[C]";
    rules.use_counter = true;

    const PreviewRows model = renaming::preview_rows(files, found, rules, kPaths, local_time);
    EXPECT_TRUE(model.error.empty());
    ASSERT_EQ(model.rows.size(), 3u);
    // Rows are numbered without the gone files, so row 1 is the third file of the list.
    EXPECT_EQ(model.new_name(0), "Trip_1.jpg");
    EXPECT_EQ(model.new_name(1), "Trip_3.JPG");  // the gone file used up 2
    EXPECT_EQ(model.new_name(2), "Trip_4.txt");
    EXPECT_EQ(texts(model, 0), (std::vector<std::string>{"«Trip_1.jpg»", "1,234,567", "2025/03/07 09:05:01", "«/photos»"}));
    EXPECT_EQ(texts(model, 1), (std::vector<std::string>{"«Trip_3.JPG»", "0", "2025/03/07 09:05:01", "«/photos»"}));
    // A size text longer than 12 characters is cut there and gets "...": 1,000,000,000 has 13, so
    // its last zero goes.
    EXPECT_EQ(texts(model, 2),
              (std::vector<std::string>{"«Trip_4.txt»", "1,000,000,00...", "2025/03/08 23:59:59", "«/docs»"}));
    // Neighbours saved together in one folder share their date and location texts.
    EXPECT_EQ(model.rows[1].date, model.rows[0].date);
    EXPECT_EQ(model.rows[1].location, model.rows[0].location);
}

TEST(PreviewRows, AHandNameStandsForItsFileAloneAndKeepsTheRulesNameAndTheCounterBeside) {
    const std::vector<std::string> files = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    const std::vector<std::optional<PreviewFile>> found(3, PreviewFile{1, kMarch7At090501});
    renaming::RenameRules rules;
    rules.filename_text = "Trip_[C]";
    rules.use_counter = true;
    // Keyed by the full path: a name alone, or another folder's file, is not the file.
    rules.hand_names = {{"/p/b.jpg", "手写\xed\xb2\x80.png"}, {"b.jpg", "x"}, {"/q/c.jpg", "y"}};

    const PreviewRows model = renaming::preview_rows(files, found, rules, kPaths, local_time);
    ASSERT_EQ(model.rows.size(), 3u);
    EXPECT_EQ(model.new_name(0), "Trip_1.jpg");
    // The hand name replaces the whole name, extension included: the .jpg becomes the .png that
    // was typed. What the rules would have given stays available through rule_name.
    EXPECT_EQ(model.new_name(1), "手写\xed\xb2\x80.png");
    EXPECT_EQ(texts(model, 1)[0], "«手写\xed\xb2\x80.png»");
    EXPECT_EQ(model.rule_name(1), "Trip_2.jpg");
    EXPECT_EQ(model.new_name(2), "Trip_3.jpg");  // its counter value stays given out
    EXPECT_EQ(model.rule_name(2), "Trip_3.jpg");
    EXPECT_EQ(texts(model, 2)[1], "1");
    EXPECT_FALSE(model.rows[0].hand);
    EXPECT_TRUE(model.rows[1].hand);
    EXPECT_FALSE(model.rows[2].hand);

    // A stretch of the list finds the same file by its path, and says where in the list it is.
    const PreviewRows tail = renaming::preview_rows(std::span(files).subspan(1), std::span(found).subspan(1), rules,
                                                    kPaths, local_time, 1);
    ASSERT_EQ(tail.rows.size(), 2u);
    EXPECT_TRUE(tail.rows[0].hand);
    EXPECT_EQ(tail.new_name(0), model.new_name(1));
    // The final argument, 1, is the list index of the stretch's first file. Without it the counter
    // would start over and this name would be Trip_1.jpg.
    EXPECT_EQ(tail.rule_name(0), "Trip_2.jpg");
    EXPECT_EQ(tail.rows[0].file, 1u);
    EXPECT_EQ(tail.rows[1].file, 2u);
}

TEST(PreviewRows, TheStampIsTheModificationTimeInLocalTimeAndTheNewNameKeepsItsBytes) {
    // A stand-in for the raw byte 0x80 stays in the new name as it is; only the shown text is converted.
    const std::string stem = "x\xED\xB2\x80";
    const std::vector<std::string> files = {"/p/" + stem + ".txt"};
    const std::vector<std::optional<PreviewFile>> found = {PreviewFile{9, kMarch7At090501}};
    renaming::RenameRules rules;
    rules.use_date = true;
    rules.use_time = true;
    const PreviewRows model = renaming::preview_rows(files, found, rules, kPaths, local_time);
    ASSERT_EQ(model.rows.size(), 1u);
    // The date and time come before the old stem, each followed by an underscore, when no filename
    // text is set.
    EXPECT_EQ(model.new_name(0), "20250307_090501_" + stem + ".txt");
    EXPECT_EQ(model.texts(0)[0], shown(model.new_name(0)));
}

// Paths under /bad cannot be shown; under /stop the folder cannot be found.
std::string picky_shown(std::string_view text) {
    // Looks at the start of the text it is given, so for /bad/b.txt it fails on the folder "/bad"
    // but not on the bare name "b.txt".
    if (text.starts_with("/bad")) throw std::runtime_error("cannot show");
    return std::string(text);
}
std::string picky_folder(std::string_view path) {
    if (path.starts_with("/stop")) throw std::runtime_error("no folder");
    return folder_of(path);
}

TEST(PreviewRows, TextsThatFailReadNotAvailableAndAnyOtherFailureStopsTheRows) {
    const std::vector<std::string> files = {"/ok/a.txt", "/bad/b.txt", "/ok/c.txt", "/stop/d.txt", "/ok/e.txt"};
    const std::vector<std::optional<PreviewFile>> found(files.size(), PreviewFile{5, kMarch7At090501});
    const PreviewRows model =
        renaming::preview_rows(files, found, renaming::RenameRules{}, {picky_shown, picky_folder, '/'}, local_time);
    // The failing folder lookup at index 3 ends the work: the three rows made before it are kept,
    // and /ok/e.txt gets none although nothing is wrong with it.
    ASSERT_EQ(model.rows.size(), 3u);
    // Only the folder text fails here, yet size and date read N/A with it. The name does not, and
    // the new name is still there, so the row can be used.
    EXPECT_EQ(texts(model, 1), (std::vector<std::string>{"b.txt", "N/A", "N/A", "N/A"}));
    EXPECT_EQ(model.new_name(1), "b.txt");
    EXPECT_EQ(texts(model, 2), (std::vector<std::string>{"c.txt", "5", "2025/03/07 09:05:01", "/ok"}));
    EXPECT_EQ(model.error, "no folder");
}

TEST(PreviewRows, StretchesOfTheListGiveTheRowsOfTheWholeList) {
    // Gone files, folder and time changes on both sides of the cuts, the counter running across them.
    const std::vector<std::string> files = {"/a/1.txt", "/a/2.txt", "/b/3.txt", "/b/4.txt", "/b/5.txt", "/a/6.txt", "/a/7.txt"};
    const std::vector<std::optional<PreviewFile>> found = {PreviewFile{1, kMarch7At090501}, std::nullopt,
                                                           PreviewFile{3, kMarch7At090501}, PreviewFile{4, kMarch8At235959},
                                                           std::nullopt, PreviewFile{6, kMarch8At235959},
                                                           PreviewFile{7, kMarch7At090501}};
    renaming::RenameRules rules;
    rules.filename_text = "[C]_N";
    rules.use_counter = true;
    // With this start and step, the file at index k gets 10 + 5k, gone files counted.
    rules.start = 10;
    rules.step = 5;
    rules.use_date = true;
    const PreviewRows whole = renaming::preview_rows(files, found, rules, kPaths, local_time);
    ASSERT_EQ(whole.rows.size(), 5u);
    EXPECT_EQ(whole.new_name(4), "20250307_40_N.txt");  // index 6: 10 + 6 x 5
    // Each entry lists the indices at which a new stretch begins; {2, 5} splits the seven files
    // into 0-1, 2-4 and 5-6.
    for (const std::vector<std::size_t>& cuts : {std::vector<std::size_t>{1}, {2, 5}, {1, 2, 3, 4, 5, 6}, {4}}) {
        SCOPED_TRACE(::testing::PrintToString(cuts));
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> names;
        std::size_t first = 0;
        for (std::size_t k = 0; k <= cuts.size(); ++k) {
            // There is one more stretch than there are cuts, and the last runs to the end of the
            // list.
            const std::size_t end = k < cuts.size() ? cuts[k] : files.size();
            const PreviewRows part = renaming::preview_rows(std::span(files).subspan(first, end - first),
                                                            std::span(found).subspan(first, end - first), rules,
                                                            kPaths, local_time, first);
            EXPECT_TRUE(part.error.empty());
            for (std::size_t r = 0; r < part.rows.size(); ++r) {
                // Copied out because part and the texts it holds are gone at the end of this
                // round.
                rows.push_back(texts(part, r));
                names.emplace_back(part.new_name(r));
            }
            first = end;
        }
        // Must be fatal: the loop below indexes both lists with the same r.
        ASSERT_EQ(rows.size(), whole.rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r], texts(whole, r));
            EXPECT_EQ(names[r], whole.new_name(r));
        }
    }
}

// [日期] and [时间] with the advanced panel's date text: the list's 日期
// rule in their place when the list runs.
renaming::RenameRules dated_rules(const char* source, bool advanced) {
    renaming::RenameRules rules;
    rules.advanced = advanced;
    // Without the advanced panel these two switches make the stamp; with it the rule list does, so
    // they are off and no stamp is written twice.
    rules.use_date = rules.use_time = !advanced;
    // Turns the panel's inputs into a list of rules. The list is filled even when advanced is
    // false, so the test can show that it is then ignored.
    rules.rule_list = renaming::migrate_panel_inputs({{"advanced", "1"},
                                                      {"use_date", "1"},
                                                      {"use_time", "1"},
                                                      {"date_format", "YYYYMMDD-hhmmss"},
                                                      {"date_source", source}})
                          .rules;
    // A fixed "now" makes the names for that source predictable. It goes through local_time like a
    // modification time and so reads 2025-03-08 23:59:59.
    rules.now = kMarch8At235959;
    // Called last, once the list is in place. The text it returns is the error, empty when the
    // rules are good.
    EXPECT_EQ(renaming::prepare_rules(rules), "");
    return rules;
}

TEST(PreviewRows, TheStampFollowsTheDateSource) {
    // The taken time is already clock time and must not pass through local_time, which would count
    // these seconds from March 2025 and give a day of the month in the thousands.
    constexpr std::int64_t kLeapDayLastSecond = 1709251199;  // 2024-02-29 23:59:59 on the camera's clock
    const std::vector<std::string> files = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"};
    const std::vector<std::optional<PreviewFile>> found = {
        PreviewFile{1, kMarch7At090501, kLeapDayLastSecond},
        PreviewFile{1, kMarch7At090501, std::nullopt},
        PreviewFile{1, kMarch7At090501, -1},                  // 1969-12-31 23:59:59
        PreviewFile{1, kMarch7At090501, 951868800},           // 2000-03-01 00:00:00
    };
    struct Expected {
        const char* source;
        bool advanced;
        std::vector<std::string> names;
        std::vector<bool> missing;
    } cases[] = {
        {"taken", true,
         {"20240229-235959_a.jpg", "20250307-090501_b.jpg", "19691231-235959_c.jpg", "20000301-000000_d.jpg"},
         {false, true, false, false}},
        {"modified", true,
         {"20250307-090501_a.jpg", "20250307-090501_b.jpg", "20250307-090501_c.jpg", "20250307-090501_d.jpg"},
         {false, false, false, false}},
        {"now", true,
         {"20250308-235959_a.jpg", "20250308-235959_b.jpg", "20250308-235959_c.jpg", "20250308-235959_d.jpg"},
         {false, false, false, false}},
        // Without the advanced panel the source is not read.
        {"taken", false,
         {"20250307_090501_a.jpg", "20250307_090501_b.jpg", "20250307_090501_c.jpg", "20250307_090501_d.jpg"},
         {false, false, false, false}},
    };
    // With "taken" as the source, b has no such time and falls back to its modification time. The
    // value -1 is a real time, one second before 1970, and not a sign for "none".
    for (const auto& c : cases) {
        const auto rules = dated_rules(c.source, c.advanced);
        const PreviewRows model = renaming::preview_rows(files, found, rules, kPaths, local_time);
        ASSERT_EQ(model.rows.size(), files.size());
        for (std::size_t k = 0; k < files.size(); ++k) {
            EXPECT_EQ(model.new_name(k), c.names[k]) << k;
            // Set only where the source is "taken" and the file has no such time. The same file is
            // not marked when another source is used or the advanced panel is off.
            EXPECT_EQ(model.rows[k].taken_missing, c.missing[k]) << k;
            EXPECT_EQ(model.texts(k)[2], "2025/03/07 09:05:01");  // the column keeps the modification time
        }
    }
}

// ranks[k] is the place of files[k] in the given order, counted from 0.
struct RankCase {
    renaming::CounterOrder order;
    std::vector<std::uint32_t> ranks;
};

// Checks each order twice: with the advanced panel on, against the expected ranks, and with it
// off, where the same setting must have no effect.
void check_ranks(const std::vector<std::string>& files, const std::vector<std::optional<PreviewFile>>& found,
                 const std::vector<RankCase>& cases) {
    for (const auto& c : cases) {
        renaming::RenameRules rules;
        rules.advanced = true;
        rules.counter_order = c.order;
        EXPECT_EQ(renaming::counter_ranks(files, found, rules), c.ranks) << static_cast<int>(c.order);
        rules.advanced = false;  // the order is an advanced input
        // The ranks of the list's own order: every file at its own index, gone ones included.
        std::vector<std::uint32_t> list(files.size());
        for (std::uint32_t i = 0; i < list.size(); ++i) list[i] = i;
        EXPECT_EQ(renaming::counter_ranks(files, found, rules), list);
    }
}

TEST(CounterRanks, NaturalOrderOfNames) {
    // The folder does not take part while the names differ: IMG2.jpg in /q still comes before
    // img02.jpg in /p.
    const std::vector<std::string> files = {"/p/img10.jpg", "/q/IMG2.jpg", "/p/img2.jpg", "/p/img02.jpg",
                                            "/p/b.jpg",     "/p/a10b2",    "/p/A10b10",   "/p/img１.jpg",
                                            "/p/99999999999999999999999.jpg"};
    const std::vector<std::optional<PreviewFile>> found(files.size(), PreviewFile{1, 0});
    // 99999999999999999999999 < a10b2 < A10b10 < b < img１ < IMG2 < img02 < img2 < img10: digits by value
    // (wider than any integer too, any script's digits), letters without case, ties by bytes: IMG2 < img02 < img2.
    check_ranks(files, found,
                {{renaming::CounterOrder::natural, {8, 5, 7, 6, 3, 1, 2, 4, 0}},
                 {renaming::CounterOrder::list, {0, 1, 2, 3, 4, 5, 6, 7, 8}}});
}

// Every list order of the same files gives them the same counter order: a
// digit run of any script before any other character, values across
// scripts, then bytes for names equal but for case, zeros or digits' script,
// then the folder.
TEST(CounterRanks, NaturalOrderIsOneOrderFromEveryListOrder) {
    const std::vector<std::vector<std::string>> sets = {
        {"/p/照片１", "/p/照片2", "/p/照片a"},
        {"/p/x", "/p/x\xDB\xB1", "/p/x2", "/p/x\xD9\xA3", "/p/x１０"},  // ۱ 1, ٣ 3, full-width 10
        {"/p/a0", "/p/a001", "/p/a01", "/p/a1", "/p/a１"},
        {"/p/Img", "/p/img", "/q/img", "/p/IMG2", "/p/img_"},
        {"/p/a9", "/p/ae", "/p/a\xE9", "/p/a\xED\xB3\xA9", "/p/a\xFF"},  // a raw byte, the same as a stand-in
        {"/p/v1.10", "/p/v1.9", "/p/v1-9", "/p/v1", "/p/V1.9z"},
    };
    // In the last set "-" comes before "." by its code, and 9 before 10 by value, so V1.9z stands
    // ahead of v1.10 despite its extra letter.
    const std::vector<std::vector<std::string>> expected = {
        {"/p/照片１", "/p/照片2", "/p/照片a"},
        {"/p/x", "/p/x\xDB\xB1", "/p/x2", "/p/x\xD9\xA3", "/p/x１０"},
        {"/p/a0", "/p/a001", "/p/a01", "/p/a1", "/p/a１"},
        {"/p/Img", "/p/img", "/q/img", "/p/IMG2", "/p/img_"},
        {"/p/a9", "/p/ae", "/p/a\xE9", "/p/a\xED\xB3\xA9", "/p/a\xFF"},
        {"/p/v1", "/p/v1-9", "/p/v1.9", "/p/V1.9z", "/p/v1.10"},
    };
    renaming::RenameRules rules;
    rules.advanced = true;
    rules.counter_order = renaming::CounterOrder::natural;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        std::vector<std::string> files = sets[s];
        // next_permutation goes upward and returns false once it wraps round to the sorted order,
        // so starting sorted is what makes the loop meet every order: 6 for the set of three, 120
        // for each set of five.
        std::sort(files.begin(), files.end());
        do {
            const std::vector<std::optional<PreviewFile>> found(files.size(), PreviewFile{1, 0});
            const auto ranks = renaming::counter_ranks(files, found, rules);
            std::vector<std::string> by_rank(files.size());
            // Turns the ranks round, from place to file. If two files shared a rank, some slot
            // would stay empty and the comparison would fail.
            for (std::size_t k = 0; k < files.size(); ++k) by_rank[ranks[k]] = files[k];
            // Fatal, so a wrong rule is reported once and not for hundreds of list orders.
            ASSERT_EQ(by_rank, expected[s]) << "list order starting " << files[0];
        } while (std::next_permutation(files.begin(), files.end()));
    }
}

TEST(CounterRanks, ByTimeWithGoneFilesLast) {
    const std::vector<std::string> files = {"/p/a", "/p/b", "/p/gone1", "/p/c", "/p/d", "/p/gone2", "/p/e"};
    // The third field is the taken time. Both a and e have the modification time 300, and e has no
    // taken time, so the two time orders treat them differently.
    const std::vector<std::optional<PreviewFile>> found = {
        PreviewFile{1, 300, 50},           PreviewFile{1, 100, std::nullopt}, std::nullopt,
        PreviewFile{1, 200, 400},          PreviewFile{1, 100, 10},           std::nullopt,
        PreviewFile{1, 300, std::nullopt},
    };
    check_ranks(files, found,
                {
                    // mtime: b and d tie at 100 and keep list order; the gone go last in list order.
                    {renaming::CounterOrder::modified, {3, 0, 5, 2, 1, 6, 4}},
                    // taken, or mtime when there is none: d 10, a 50, b 100, e 300, c 400.
                    {renaming::CounterOrder::taken, {1, 2, 5, 4, 0, 6, 3}},
                    {renaming::CounterOrder::natural, {0, 1, 5, 2, 3, 6, 4}},
                });
    // Rank k gets counter value start + k * step.
    renaming::RenameRules rules;
    rules.advanced = true;
    rules.counter_order = renaming::CounterOrder::modified;
    rules.filename_text = "[C]";
    rules.use_counter = true;
    rules.start = 10;
    rules.step = 10;
    const auto ranks = renaming::counter_ranks(files, found, rules);
    // The 0 says that these files start the list; the ranks replace the list index as the number
    // the counter steps by.
    const PreviewRows model = renaming::preview_rows(files, found, rules, kPaths, local_time, 0, ranks);
    // Gone files rank last, so the five present ones share 10 to 50 without a gap. In list order a
    // gone file would use up a value in between.
    ASSERT_EQ(model.rows.size(), 5u);
    // File a has rank 3, so it gets 10 + 3 x 10 = 40. Row 2 is c, since gone1 has no row, and its
    // rank 2 gives 30.
    EXPECT_EQ(model.new_name(0), "40");
    EXPECT_EQ(model.new_name(1), "10");
    EXPECT_EQ(model.new_name(2), "30");
    EXPECT_EQ(model.new_name(3), "20");
    EXPECT_EQ(model.new_name(4), "50");
}

}  // namespace
