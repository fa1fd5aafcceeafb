/*
 * Converts presets to and from a versioned JSON text, and puts a single preset into a list.
 * Reading checks the type of each part before using it and throws PresetsDamaged at the first
 * mismatch, so a caller gets the complete list or nothing.
 */
#include "rename/rename_presets.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace renaming {

using nlohmann::json;

std::string presets_to_json(const std::vector<RenamePreset>& presets) {
    json list = json::array();
    for (const auto& p : presets) list.push_back({{"name", p.name}, {"inputs", p.inputs}});
    const json file = {{"version", kPresetsVersion}, {"presets", std::move(list)}};
    // The false leaves text beyond ASCII readable instead of writing it as escapes.
    return file.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::vector<RenamePreset> presets_from_json(std::string_view text) {
    json file;
    try {
        file = json::parse(text);
    } catch (const json::exception& e) {
        throw PresetsDamaged(std::string("not JSON: ") + e.what());
    }
    if (!file.is_object()) throw PresetsDamaged("not an object");
    const auto version = file.find("version");
    // Read as long long because a narrower int could wrap: 4294967297 would turn into 1 and pass
    // for this layout.
    if (version == file.end() || !version->is_number_integer() || version->get<long long>() != kPresetsVersion)
        throw PresetsDamaged("unknown version");
    const auto list = file.find("presets");
    if (list == file.end() || !list->is_array()) throw PresetsDamaged("no preset list");
    std::vector<RenamePreset> out;
    std::set<std::string> names;
    for (const auto& item : *list) {
        if (!item.is_object()) throw PresetsDamaged("a preset is not an object");
        const auto name = item.find("name");
        const auto inputs = item.find("inputs");
        if (name == item.end() || !name->is_string() || inputs == item.end() || !inputs->is_object())
            throw PresetsDamaged("a preset lacks its name or inputs");
        RenamePreset p;
        p.name = name->get<std::string>();
        for (const auto& [key, value] : inputs->items()) {
            if (!value.is_string()) throw PresetsDamaged("an input is not a text");
            p.inputs.emplace(key, value.get<std::string>());
        }
        // A repeated name is dropped only after its preset was checked in full, so a malformed
        // duplicate still makes the text damaged.
        if (names.insert(p.name).second) out.push_back(std::move(p));
    }
    return out;
}

// Names are compared exactly, and a replaced preset keeps its place in the list.
void put_preset(std::vector<RenamePreset>& presets, RenamePreset preset) {
    auto same = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.name == preset.name; });
    if (same != presets.end()) *same = std::move(preset);
    else presets.push_back(std::move(preset));
}

}  // namespace renaming
