#include <gtest/gtest.h>

#include <stdexcept>

#include "rename/preview_rows.hpp"
#include "rename/preview_texts.hpp"

namespace {

using renaming::PreviewFile;
using renaming::PreviewRows;

// Paths written with "/"; the shown form is marked so a test sees which texts went through it.
std::string shown(std::string_view text) { return "«" + std::string(text) + "»"; }
std::string folder_of(std::string_view path) { return std::string(path.substr(0, path.rfind('/'))); }
const renaming::PathTexts kPaths{shown, folder_of, '/'};

// Seconds from 2025-03-07 00:00:00 in the test's own zone.
std::tm local_time(std::int64_t seconds) {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7 + static_cast<int>(seconds / 86400);
    t.tm_hour = static_cast<int>(seconds / 3600 % 24);
    t.tm_min = static_cast<int>(seconds / 60 % 60);
    t.tm_sec = static_cast<int>(seconds % 60);
    return t;
}
constexpr std::int64_t kMarch7At090501 = 9 * 3600 + 5 * 60 + 1;
constexpr std::int64_t kMarch8At235959 = 2 * 86400 - 1;

std::vector<std::string> texts(const PreviewRows& model, std::size_t k) {
    const auto t = model.texts(k);
    return {t.begin(), t.end()};
}

TEST(PreviewRows, OneRowPerPresentFileAndAGoneFileKeepsItsIndex) {
    const std::vector<std::string> files = {"/photos/a.jpg", "/photos/gone.jpg", "/photos/c.JPG", "/docs/d.txt"};
    const std::vector<std::optional<PreviewFile>> found = {PreviewFile{1234567, kMarch7At090501}, std::nullopt,
                                                           PreviewFile{0, kMarch7At090501},
                                                           PreviewFile{1'000'000'000, kMarch8At235959}};
    renaming::RenameRules rules;
    rules.filename_text = "Trip_[C]";
    rules.use_counter = true;

    const PreviewRows model = renaming::preview_rows(files, found, rules, kPaths, local_time);
    EXPECT_TRUE(model.error.empty());
    ASSERT_EQ(model.rows.size(), 3u);
    EXPECT_EQ(model.new_name(0), "Trip_1.jpg");
    EXPECT_EQ(model.new_name(1), "Trip_3.JPG");  // the gone file used up 2
    EXPECT_EQ(model.new_name(2), "Trip_4.txt");
    EXPECT_EQ(texts(model, 0), (std::vector<std::string>{"«Trip_1.jpg»", "1,234,567", "2025/03/07 09:05:01", "«/photos»"}));
    EXPECT_EQ(texts(model, 1), (std::vector<std::string>{"«Trip_3.JPG»", "0", "2025/03/07 09:05:01", "«/photos»"}));
    EXPECT_EQ(texts(model, 2),
              (std::vector<std::string>{"«Trip_4.txt»", "1,000,000,00...", "2025/03/08 23:59:59", "«/docs»"}));
    // Neighbours saved together in one folder share their date and location texts.
    EXPECT_EQ(model.rows[1].date, model.rows[0].date);
    EXPECT_EQ(model.rows[1].location, model.rows[0].location);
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
    EXPECT_EQ(model.new_name(0), "20250307_090501_" + stem + ".txt");
    EXPECT_EQ(model.texts(0)[0], shown(model.new_name(0)));
}

// Paths under /bad cannot be shown; under /stop the folder cannot be found.
std::string picky_shown(std::string_view text) {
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
    ASSERT_EQ(model.rows.size(), 3u);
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
    rules.start = 10;
    rules.step = 5;
    rules.use_date = true;
    const PreviewRows whole = renaming::preview_rows(files, found, rules, kPaths, local_time);
    ASSERT_EQ(whole.rows.size(), 5u);
    EXPECT_EQ(whole.new_name(4), "20250307_40_N.txt");  // index 6: 10 + 6 x 5
    for (const std::vector<std::size_t>& cuts : {std::vector<std::size_t>{1}, {2, 5}, {1, 2, 3, 4, 5, 6}, {4}}) {
        SCOPED_TRACE(::testing::PrintToString(cuts));
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> names;
        std::size_t first = 0;
        for (std::size_t k = 0; k <= cuts.size(); ++k) {
            const std::size_t end = k < cuts.size() ? cuts[k] : files.size();
            const PreviewRows part = renaming::preview_rows(std::span(files).subspan(first, end - first),
                                                            std::span(found).subspan(first, end - first), rules,
                                                            kPaths, local_time, first);
            EXPECT_TRUE(part.error.empty());
            for (std::size_t r = 0; r < part.rows.size(); ++r) {
                rows.push_back(texts(part, r));
                names.emplace_back(part.new_name(r));
            }
            first = end;
        }
        ASSERT_EQ(rows.size(), whole.rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r], texts(whole, r));
            EXPECT_EQ(names[r], whole.new_name(r));
        }
    }
}

}  // namespace
