#pragma once
// presets.json on disk: read whole, written whole.
#include <string>
#include <vector>

#include "platform/file_names.hpp"
#include "rename/rename_presets.hpp"

namespace renaming {

// The file in the user's config folder (platform::app_config_dir()).
platform::Path default_presets_file();

struct LoadedPresets {
    std::vector<RenamePreset> presets;
    // Why the file could not be used; empty when it was read or is not there.
    std::string damage;
};
LoadedPresets load_presets(const platform::Path& file);

// Writes a temporary file beside `file` and renames it over, so a crash
// leaves the old file or the new one, never half of one. With `damaged`,
// the file there now is first moved aside to "<file>.damaged". Throws on
// failure.
void save_presets(const platform::Path& file, const std::vector<RenamePreset>& presets, bool damaged);

}  // namespace renaming
