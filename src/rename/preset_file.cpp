/*
 * Loads the rename presets from their JSON file and saves them back. Loading reports unusable
 * content through the damage text instead of throwing, and a caller passing that state to the save
 * keeps the old file beside the new one.
 */
#include "rename/preset_file.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/file_system.hpp"
#include "platform/known_folders.hpp"

namespace renaming {

namespace fs = std::filesystem;

platform::Path default_presets_file() { return platform::app_config_dir() / "presets.json"; }

LoadedPresets load_presets(const platform::Path& file) {
    LoadedPresets out;
    std::error_code ec;
    if (!fs::exists(file, ec)) return out;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Inserting an empty buffer sets failbit, so a zero-length file is reported here too.
    if (!in || !(text << in.rdbuf())) {
        out.damage = "cannot be read";
        return out;
    }
    try {
        out.presets = presets_from_json(text.str());
    } catch (const PresetsDamaged& e) {
        out.damage = e.what();
    }
    return out;
}

void save_presets(const platform::Path& file, const std::vector<RenamePreset>& presets, bool damaged) {
    platform::create_directories(file.parent_path());
    platform::Path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << presets_to_json(presets);
        // Flushed before the check, so that a write error still in the buffer, such as a full
        // disk, shows.
        out.flush();
        if (!out) throw std::runtime_error("the presets file cannot be written");
    }
    // By now the new content is complete on disk.
    if (damaged) {
        platform::Path aside = file;
        aside += ".damaged";
        std::error_code ec;
        fs::rename(file, aside, ec);  // gone meanwhile: nothing to keep
    }
    fs::rename(temp, file);
}

}  // namespace renaming
