// presets.json on disk: written whole and merged with what is there, a
// damaged one left alone until the user saves, then kept aside; never
// written through a name someone else planted, never read when it is not a
// regular file of a sane size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "rename/services/preset_file.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using renaming::RenamePreset;
using testsupport::read_file;
using testsupport::TempDir;

using Presets = std::vector<RenamePreset>;

// A save that makes the file hold exactly `presets`.
Presets save_all(const fs::path& file, const Presets& presets) {
    return renaming::save_presets(file, [&](Presets& list) { list = presets; });
}
Presets save_one(const fs::path& file, const RenamePreset& preset) {
    return renaming::save_presets(file, [&](Presets& list) { renaming::put_preset(list, preset); });
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

// The names set aside beside `file`, each checked for its form.
std::vector<fs::path> set_aside(const fs::path& file) {
    const std::regex form(std::regex_replace(file.filename().string(), std::regex("\\."), "\\.") +
                          "\\.damaged-\\d{8}-\\d{6}(-\\d+)?");
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(file.parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.find(".damaged") == std::string::npos) continue;
        EXPECT_TRUE(std::regex_match(name, form)) << name;
        out.push_back(e.path());
    }
    return out;
}

// Neither the folder "none" nor the file exists. That must give an empty list with an empty damage
// text, since a non-empty text is how loading reports a file it could not read.
TEST(PresetFile, NoFileIsNoPresetsAndNoDamage) {
    TempDir dir;
    const auto loaded = renaming::load_presets(dir.path() / "none" / "presets.json");
    EXPECT_TRUE(loaded.presets.empty());
    EXPECT_EQ(loaded.damage, "");
}

TEST(PresetFile, SavedPresetsLoadAgainWithNothingLeftBeside) {
    TempDir dir;
    const fs::path file = dir.path() / "config" / "filora" / "presets.json";
    const Presets presets{{"一", {{"find", "a"}}}, {"二", {{"advanced", "1"}}}};
    EXPECT_EQ(save_all(file, presets), presets);
    EXPECT_EQ(save_all(file, presets), presets);  // over an existing file too
    const auto loaded = renaming::load_presets(file);
    EXPECT_EQ(loaded.damage, "");
    EXPECT_EQ(loaded.presets, presets);
    EXPECT_EQ(names_in(file.parent_path()), std::set<std::string>{"presets.json"});
}

// Two dialogs opened on one file: each save and delete starts from what is
// on disk then, so neither loses what the other saved.
TEST(PresetFile, TwoSaversKeepEachOthersPresets) {
    TempDir dir;
    const fs::path file = dir.path() / "presets.json";
    save_one(file, {"old", {{"find", "0"}}});
    // Both dialogs read {"old"}; then each saves its own.
    save_one(file, {"from A", {{"find", "a"}}});
    const Presets seen_by_b = save_one(file, {"from B", {{"find", "b"}}});
    const Presets all{{"old", {{"find", "0"}}}, {"from A", {{"find", "a"}}}, {"from B", {{"find", "b"}}}};
    EXPECT_EQ(seen_by_b, all);
    EXPECT_EQ(renaming::load_presets(file).presets, all);
    // A replaces its own by name, in its place.
    save_one(file, {"from A", {{"find", "a2"}}});
    EXPECT_EQ(renaming::load_presets(file).presets[1], (RenamePreset{"from A", {{"find", "a2"}}}));
    // B deletes "old": A's stays.
    renaming::save_presets(file, [](Presets& list) { std::erase_if(list, [](auto& p) { return p.name == "old"; }); });
    EXPECT_EQ(renaming::load_presets(file).presets,
              (Presets{{"from A", {{"find", "a2"}}}, {"from B", {{"find", "b"}}}}));
}

// Each damaged file is kept under a name of its own: a second one set aside
// within the same second does not replace the first.
TEST(PresetFile, ADamagedFileIsKeptAsideOnlyWhenSavingAndNeverOverAnEarlierOne) {
    TempDir dir;
    const fs::path file = dir.write("presets.json", "{\"version\": 1, \"pres");
    const auto loaded = renaming::load_presets(file);
    EXPECT_TRUE(loaded.presets.empty());
    EXPECT_NE(loaded.damage, "");
    EXPECT_FALSE(loaded.too_large);
    EXPECT_EQ(read_file(file), "{\"version\": 1, \"pres");  // reading leaves it as it was

    EXPECT_EQ(save_one(file, {"new", {}}), (Presets{{"new", {}}}));  // nothing of the damaged one is merged
    EXPECT_EQ(renaming::load_presets(file).presets, (Presets{{"new", {}}}));
    dir.write("presets.json", "second damage");
    save_one(file, {"newer", {}});
    const auto aside = set_aside(file);
    ASSERT_EQ(aside.size(), 2u);
    std::multiset<std::string> kept;
    for (const auto& p : aside) kept.insert(read_file(p));
    EXPECT_EQ(kept, (std::multiset<std::string>{"{\"version\": 1, \"pres", "second damage"}));
    EXPECT_EQ(renaming::load_presets(file).presets, (Presets{{"newer", {}}}));
}

TEST(PresetFile, AFileOverSixteenMebibytesIsRefusedUnreadAndKeptAsideOnSaving) {
    TempDir dir;
    const fs::path file = dir.path() / "presets.json";
    // At the limit it is read: a well-formed file padded with spaces.
    {
        std::string text = "{\"version\": 1, \"presets\": []}";
        text.resize(renaming::kPresetsFileLimit, ' ');
        dir.write("presets.json", text);
    }
    EXPECT_EQ(renaming::load_presets(file).damage, "");
    // One byte more and it is not read at all (sparse: nothing is there to read).
    fs::resize_file(file, renaming::kPresetsFileLimit + 1);
    const auto loaded = renaming::load_presets(file);
    EXPECT_TRUE(loaded.too_large);
    EXPECT_NE(loaded.damage, "");
    EXPECT_TRUE(loaded.presets.empty());

    save_one(file, {"p", {}});
    const auto aside = set_aside(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::file_size(aside[0]), renaming::kPresetsFileLimit + 1);
    EXPECT_EQ(renaming::load_presets(file).presets, (Presets{{"p", {}}}));
}

#ifndef _WIN32
// Symbolic links and pipes need no privilege here; Windows keeps links to administrators.

TEST(PresetFile, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
    TempDir dir;
    const fs::path victim = dir.write("elsewhere/victim.txt", "precious");
    const fs::path file = dir.path() / "config" / "presets.json";
    fs::create_directories(file.parent_path());
    fs::create_symlink(victim, dir.path() / "config" / "presets.json.tmp");
    fs::create_symlink(dir.path() / "elsewhere" / "made.txt", dir.path() / "config" / "presets.json.tmp-0");  // dangling

    save_one(file, {"p", {{"find", "x"}}});
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere" / "made.txt"));
    EXPECT_EQ(names_in(dir.path() / "elsewhere"), std::set<std::string>{"victim.txt"});
    EXPECT_TRUE(fs::is_symlink(dir.path() / "config" / "presets.json.tmp"));
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(renaming::load_presets(file).presets, (Presets{{"p", {{"find", "x"}}}}));
    // Beside the file: the planted names, untouched, and no temporary of ours.
    EXPECT_EQ(names_in(file.parent_path()),
              (std::set<std::string>{"presets.json", "presets.json.tmp", "presets.json.tmp-0"}));
}

TEST(PresetFile, ALinkedPresetsFileIsWrittenThroughAndStaysALink) {
    TempDir dir;
    const fs::path real = dir.path() / "dotfiles" / "filora-presets.json";
    const fs::path file = dir.path() / "config" / "presets.json";
    fs::create_directories(real.parent_path());
    fs::create_directories(file.parent_path());
    // A relative link, read from its own folder; a chain of two.
    fs::create_symlink("../dotfiles/filora-presets.json", dir.path() / "config" / "middle.json");
    fs::create_symlink("middle.json", file);

    save_one(file, {"first", {}});  // the link's end does not exist yet: it is made
    save_one(file, {"second", {}});
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), "middle.json");
    EXPECT_EQ(renaming::load_presets(real).presets, (Presets{{"first", {}}, {"second", {}}}));
    EXPECT_EQ(names_in(real.parent_path()), std::set<std::string>{"filora-presets.json"});
    EXPECT_EQ(names_in(file.parent_path()), (std::set<std::string>{"middle.json", "presets.json"}));

    // A damaged end is set aside beside itself; the links stay.
    { std::ofstream(real, std::ios::trunc) << "damaged"; }
    save_one(file, {"third", {}});
    EXPECT_TRUE(fs::is_symlink(file));
    ASSERT_EQ(set_aside(real).size(), 1u);
    EXPECT_EQ(read_file(set_aside(real)[0]), "damaged");
    EXPECT_EQ(renaming::load_presets(file).presets, (Presets{{"third", {}}}));
}

TEST(PresetFile, APipeOrAFolderInItsPlaceIsNoPresetsFileAndNeverWaitedFor) {
    TempDir dir;
    const fs::path pipe = dir.path() / "presets.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto loaded = renaming::load_presets(pipe);  // would wait for a writer if opened plainly
    EXPECT_NE(loaded.damage, "");
    EXPECT_FALSE(loaded.too_large);
    save_one(pipe, {"p", {}});
    EXPECT_EQ(renaming::load_presets(pipe).presets, (Presets{{"p", {}}}));
    ASSERT_EQ(set_aside(pipe).size(), 1u);
    EXPECT_TRUE(fs::is_fifo(set_aside(pipe)[0]));

    const fs::path folder = dir.mkdir("sub/presets.json");
    EXPECT_NE(renaming::load_presets(folder).damage, "");
}
#endif

}  // namespace
