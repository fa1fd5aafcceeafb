/*
 * Loads and saves the rename dialog's presets as one JSON text. Loading reports an unusable file
 * as text in the result's damage field, and saving relies on that field to decide whether the old
 * file must be moved away first. A save resolves links, makes the folder, loads, lets the caller
 * edit the list, then writes it whole. Nothing here locks the file between that load and the
 * write.
 */
#include "rename/services/preset_file.hpp"

#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/services/durable_file.hpp"
#include "platform/services/file_reading.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/known_folders.hpp"

namespace renaming {

namespace {

// Beyond this the names are taken on purpose: give up rather than loop.
constexpr int kAsideTries = 1000;

// A bare file name has an empty parent path, so the current folder stands in for it.
platform::Path folder_of(const platform::Path& file) {
    return file.has_parent_path() ? file.parent_path() : platform::Path(".");
}

// Appends to the file name itself; the path operator / would start a new component instead.
platform::Path with_suffix(const platform::Path& file, const std::string& suffix) {
    platform::Path out = file;
    out += suffix;
    return out;
}


// Moves an unreadable file out of the way under a name no earlier one has.
void set_aside(const platform::Path& file) {
    char stamp[32];
    const std::tm now = platform::local_time(platform::now_seconds());
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
    const platform::Path base = with_suffix(file, std::string(".damaged-") + stamp);
    for (int k = 0; k < kAsideTries; ++k) {
        // The first try has no counter: k = 0 gives the stamped name, k = 1 the same name with
        // "-1" added.
        const platform::Path aside = k == 0 ? base : with_suffix(base, "-" + std::to_string(k));
        if (platform::entry_exists(aside)) continue;
        try {
            platform::rename_no_replace(file, aside);
            return;
        } catch (const std::system_error& e) {
            // The check above can be outdated by now, so a name taken in between only moves on to
            // the next k.
            if (e.code() == std::errc::file_exists) continue;  // taken meanwhile
            if (e.code() == std::errc::no_such_file_or_directory) return;  // gone meanwhile: nothing to keep
            throw;
        }
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists));
}


}  // namespace

platform::Path default_presets_file() { return platform::app_config_dir() / "presets.json"; }

LoadedPresets load_presets(const platform::Path& file) {
    LoadedPresets out;
    // Followed through a link: a linked presets.json is the user's own arrangement.
    const platform::SmallFile read = platform::read_regular_file(file, kPresetsFileLimit, platform::Links::follow);
    switch (read.status) {
        // A missing file is no damage: the list is empty and damage stays empty, so a first save
        // sets nothing aside.
        case platform::SmallFile::Status::missing: return out;
        case platform::SmallFile::Status::too_large:
            out.damage = "larger than 16 MiB";
            out.too_large = true;
            return out;
        case platform::SmallFile::Status::not_regular: out.damage = "not a regular file"; return out;
        case platform::SmallFile::Status::unreadable: out.damage = "cannot be read: " + read.error; return out;
        case platform::SmallFile::Status::ok: break;
    }
    try {
        // Assigned only when the whole text parses, so a damaged file leaves the list empty.
        out.presets = presets_from_json(read.content);
    } catch (const PresetsDamaged& e) {
        out.damage = e.what();
    }
    return out;
}

std::vector<RenamePreset> save_presets(const platform::Path& file,
                                       const std::function<void(std::vector<RenamePreset>&)>& change) {
    const platform::Path target = platform::link_target(file);
    platform::create_directories(folder_of(target));
    LoadedPresets now = load_presets(target);
    if (!now.damage.empty()) {
        // If this throws, the save ends before the write and the unreadable file stays where it
        // was.
        set_aside(target);
        now.presets.clear();
    }
    change(now.presets);
    platform::write_file_durably(target, presets_to_json(now.presets));
    // A member of a local is not moved implicitly on return; without the move the list would be
    // copied.
    return std::move(now.presets);
}

}  // namespace renaming
