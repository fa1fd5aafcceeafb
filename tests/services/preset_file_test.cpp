// presets.json on disk: written whole, a damaged one left alone until the
// user saves, then kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rename/preset_file.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using renaming::RenamePreset;
using testsupport::read_file;
using testsupport::TempDir;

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
    const std::vector<RenamePreset> presets{{"一", {{"find", "a"}}}, {"二", {{"advanced", "1"}}}};
    // Neither config nor filora exists yet, so the first save has to create both folders.
    renaming::save_presets(file, presets, false);
    renaming::save_presets(file, presets, false);  // over an existing file too
    const auto loaded = renaming::load_presets(file);
    EXPECT_EQ(loaded.damage, "");
    EXPECT_EQ(loaded.presets, presets);
    // A helper file left behind by either save would show up here as a second name.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(file.parent_path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"presets.json"});
}

TEST(PresetFile, ADamagedFileIsReportedAndKeptAsideOnlyWhenSaving) {
    TempDir dir;
    const fs::path file = dir.write("presets.json", "{\"version\": 1, \"pres");
    const auto loaded = renaming::load_presets(file);
    EXPECT_TRUE(loaded.presets.empty());
    EXPECT_NE(loaded.damage, "");
    EXPECT_EQ(read_file(file), "{\"version\": 1, \"pres");  // reading leaves it as it was

    // With true as the last argument the old file is set aside: its cut-off bytes end up in
    // presets.json.damaged, and presets.json then holds the new list alone.
    renaming::save_presets(file, {{"new", {}}}, true);
    EXPECT_EQ(read_file(dir.path() / "presets.json.damaged"), "{\"version\": 1, \"pres");
    EXPECT_EQ(renaming::load_presets(file).presets, (std::vector<RenamePreset>{{"new", {}}}));
}

}  // namespace
