#pragma once
// presets.json on disk: read whole, written whole, merged on saving.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rename/core/rename_presets.hpp"

namespace renaming {

// The file in the user's config folder (platform::app_config_dir()).
platform::Path default_presets_file();

// A presets file larger than this is no presets file of ours: it is not read.
inline constexpr std::uint64_t kPresetsFileLimit = 16u << 20;

struct LoadedPresets {
    std::vector<RenamePreset> presets;
    // Why the file could not be used; empty when it was read or is not there.
    std::string damage;
    bool too_large = false;  // over kPresetsFileLimit, and so not read at all
};
// Reads the file, only if it is a regular file (links followed) within the limit.
LoadedPresets load_presets(const platform::Path& file);

// Reads the presets there now, lets `change` add or remove its own (so that
// what another dialog saved meanwhile stays), and writes the result: a new
// file made beside the one it replaces, its data synced, renamed over it,
// the folder synced. A symbolic link there is written through (its target
// replaced, the link kept). A file there that cannot be read (damaged, too
// large) is first set aside as "<file>.damaged-YYYYMMDD-HHMMSS", with "-1",
// "-2"... where that is taken. Returns the presets written. Throws on failure.
std::vector<RenamePreset> save_presets(const platform::Path& file,
                                       const std::function<void(std::vector<RenamePreset>&)>& change);

}  // namespace renaming
