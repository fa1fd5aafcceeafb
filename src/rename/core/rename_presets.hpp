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

#include "rename/core/naming_rules.hpp"
#include "rules/core/rule_list.hpp"

namespace renaming {

using Inputs = std::map<std::string, std::string>;  // input name -> its text ("0"/"1" for checks)

struct RenamePreset {
    std::string name;
    Inputs inputs;            // the base inputs and the batch options
    rules::RuleList rules;    // the rule list ("规则列表")
    bool operator==(const RenamePreset&) const = default;
};

// The file's layout; a file of a later layout is not read (nor overwritten
// unasked). Layout 1 kept the fixed advanced panel's inputs, which load as
// the equivalent rule list (migrate_panel_inputs).
inline constexpr int kPresetsVersion = 2;

// The inputs of the fixed advanced panel (layout 1: "advanced", "regex",
// "insert", "insert_at", "delete", "delete_at", "date_format", "stem_case",
// "extension_case", "date_source", "date_position" beside the base inputs)
// as the rule list that names every file as the panel did: with
// "advanced" on, the find text and its replacement become a 替换 rule, then
// 删除, 插入, 大小写 and, when [日期] or [时间] was on, 日期 (the base date
// and time then off), each only where it does something. With "advanced" off
// the panel did nothing and the list is empty. The panel's own keys leave
// the inputs; "advanced", "counter_order" and "as_previewed" stay.
struct MigratedInputs {
    Inputs inputs;
    rules::RuleList rules;
};
MigratedInputs migrate_panel_inputs(const Inputs& panel);

// The other way, for a dialog that still shows the fixed panel: a preset's
// inputs with the first rule of each kind of its list in the panel's keys.
Inputs panel_inputs(const RenamePreset& preset);

// "编号顺序:" by its key ("list", "natural", "modified", "taken", "pinyin"); list for any other.
CounterOrder counter_order_of(std::string_view key);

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
