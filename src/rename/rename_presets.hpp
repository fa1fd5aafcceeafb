#pragma once
// Saved inputs of the rename dialog ("预设:"), as the text of presets.json.
//
// A preset keeps the dialog's inputs as named texts, so the file says what
// each input was and never how the window is built.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace renaming {

struct RenamePreset {
    std::string name;
    std::map<std::string, std::string> inputs;  // input name -> its text ("0"/"1" for checks)
    bool operator==(const RenamePreset&) const = default;
};

// The file's layout; a file of a later layout is not read (nor overwritten
// unasked).
inline constexpr int kPresetsVersion = 1;

// A presets text that cannot be read; what() says why.
struct PresetsDamaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Texts that are not UTF-8 are written with U+FFFD in their place.
std::string presets_to_json(const std::vector<RenamePreset>& presets);
// The presets in file order; throws PresetsDamaged for anything but a
// well-formed file of this layout. A name given twice keeps its first preset.
std::vector<RenamePreset> presets_from_json(std::string_view text);

// `presets` with `preset` in place of the one of that name, else added last.
void put_preset(std::vector<RenamePreset>& presets, RenamePreset preset);

}  // namespace renaming
