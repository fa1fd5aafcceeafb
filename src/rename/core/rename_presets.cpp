/*
 * Converts rename presets between memory, the JSON text on disk and the flat inputs of the older
 * fixed panel. Reading checks the shape of each value before using it and throws PresetsDamaged at
 * the first mismatch, so a caller gets the whole list or nothing. Layout 1 entries are turned into
 * a rule list while they are read, and writing uses the current layout. panel_inputs goes the
 * opposite way and can lose rules, since the panel has one slot per kind.
 */
#include "rename/core/rename_presets.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "rename/core/panel_texts.hpp"

namespace renaming {

using nlohmann::json;

namespace {

// The fixed panel's own keys, which a preset of layout 2 no longer keeps.
constexpr const char* kPanelKeys[] = {"regex", "insert", "insert_at", "delete", "delete_at", "date_format",
                                      "stem_case", "extension_case", "date_source", "date_position"};

json rule_json(const rules::Rule& rule) {
    return {{"kind", rule.kind}, {"on", rule.enabled}, {"settings", rule.settings}};
}

// A rule as saved: settings the kind no longer declares are dropped, those it
// declares and the file lacks take their defaults. A kind this build does not
// know is kept as it stands (and left out when the list runs).
rules::Rule rule_from_json(const json& item) {
    if (!item.is_object()) throw PresetsDamaged("a rule is not an object");
    const auto kind = item.find("kind");
    const auto on = item.find("on");
    const auto settings = item.find("settings");
    if (kind == item.end() || !kind->is_string() || on == item.end() || !on->is_boolean() ||
        settings == item.end() || !settings->is_object())
        throw PresetsDamaged("a rule lacks its kind, on or settings");
    rules::Rule rule;
    rule.kind = kind->get<std::string>();
    rule.enabled = on->get<bool>();
    const rules::RuleKind* known = rules::find_kind(rule.kind);
    // make_rule fills in the defaults and replaces the whole rule, so the enabled flag read above
    // has to be set again. The saved settings are then laid over those defaults.
    if (known) rule = rules::make_rule(*known), rule.enabled = on->get<bool>();
    for (const auto& [key, value] : settings->items()) {
        if (!value.is_string()) throw PresetsDamaged("a setting is not a text");
        // With an unknown kind there is no declaration to check against, so every setting is kept
        // and survives the next save.
        if (!known || rules::find_setting(*known, key)) rule.settings[key] = value.get<std::string>();
    }
    return rule;
}

// The fallback stands in for a missing key only; a key present with an empty text returns that
// empty text.
std::string value_of(const Inputs& inputs, const char* key, const char* otherwise = "") {
    const auto it = inputs.find(key);
    return it == inputs.end() ? otherwise : it->second;
}

// The result of find_kind is dereferenced directly, so kind must be one that the rule registry
// knows. Settings not listed keep the defaults from make_rule.
rules::Rule rule_of(const char* kind, std::initializer_list<std::pair<const char*, std::string>> settings) {
    rules::Rule rule = rules::make_rule(*rules::find_kind(kind));
    for (const auto& [key, value] : settings) rule.settings[key] = value;
    return rule;
}

}  // namespace

// The match is exact, including case, and an unknown key falls back to list order without an
// error.
CounterOrder counter_order_of(std::string_view key) {
    if (key == "natural") return CounterOrder::natural;
    if (key == "modified") return CounterOrder::modified;
    if (key == "taken") return CounterOrder::taken;
    if (key == "pinyin") return CounterOrder::pinyin;
    return CounterOrder::list;
}

// Values are read from panel throughout, never from out.inputs, because the panel's own keys are
// erased from the copy first. That erasure comes before the "advanced" test, so these keys leave
// the inputs even when no rule is made.
MigratedInputs migrate_panel_inputs(const Inputs& panel) {
    MigratedInputs out;
    out.inputs = panel;
    for (const char* key : kPanelKeys) out.inputs.erase(key);
    if (value_of(panel, "advanced") != "1") return out;

    // In the panel's order: replace, delete, insert, cases, then the date text.
    if (const std::string find = value_of(panel, "find"); !find.empty()) {
        // The find and replace inputs are cleared once the rule holds them, otherwise the same
        // replacement would stand in both the base inputs and the list. With an empty find text
        // there is no rule, and a replacement text stays in the inputs.
        out.rules.push_back(rule_of("replace", {{"find", find},
                                                {"replace", value_of(panel, "replace")},
                                                {"regex", value_of(panel, "regex", "0")},
                                                {"case_sensitive", value_of(panel, "case_sensitive", "0")},
                                                {"fullname", value_of(panel, "fullname_replace", "0")}}));
        out.inputs["find"] = "";
        out.inputs["replace"] = "";
    }
    // The count is tested as a number but stored as the text given, leaving its reading to the
    // rule.
    if (read_position_text(value_of(panel, "delete")) > 0)
        out.rules.push_back(rule_of("delete", {{"count", value_of(panel, "delete")}, {"at", value_of(panel, "delete_at", "0")}}));
    if (!value_of(panel, "insert").empty())
        out.rules.push_back(rule_of("insert", {{"text", value_of(panel, "insert")}, {"at", value_of(panel, "insert_at", "0")}}));
    const std::string stem_case = value_of(panel, "stem_case", "keep");
    const std::string extension_case = value_of(panel, "extension_case", "keep");
    // One rule carries both cases, so a changed stem case alone still writes "keep" for the
    // extension.
    if (stem_case != "keep" || extension_case != "keep")
        out.rules.push_back(rule_of("case", {{"stem", stem_case}, {"extension", extension_case}}));
    // Either check is enough to make the one date rule, whose format comes from date_format. Both
    // checks are then turned off so that the date is not added a second time by the base inputs.
    if (value_of(panel, "use_date") == "1" || value_of(panel, "use_time") == "1") {
        out.rules.push_back(rule_of("date", {{"source", value_of(panel, "date_source", "modified")},
                                             {"format", value_of(panel, "date_format", "YYYYMMDD")},
                                             {"position", value_of(panel, "date_position", "prefix")}}));
        out.inputs["use_date"] = "0";
        out.inputs["use_time"] = "0";
    }
    return out;
}

Inputs panel_inputs(const RenamePreset& preset) {
    // emplace below leaves existing keys alone, so a text already in the preset's inputs wins over
    // the neutral value. Rules applied later do overwrite, because they assign.
    Inputs out = preset.inputs;
    // The panel neutral, but for what the list asks of it.
    for (const auto& [key, value] : {std::pair{"regex", "0"}, {"insert", ""}, {"insert_at", "0"}, {"delete", "0"},
                                     {"delete_at", "0"}, {"date_format", "YYYYMMDD"}, {"stem_case", "keep"},
                                     {"extension_case", "keep"}, {"date_source", "modified"},
                                     {"date_position", "prefix"}})
        out.emplace(key, value);
    std::set<std::string> seen;
    for (const rules::Rule& rule : preset.rules) {
        // The enabled test comes first, so a disabled rule does not use up its kind: with a
        // disabled "replace" followed by an enabled one, the second fills the panel. Swapping the
        // two conditions would hide it.
        if (!rule.enabled || !seen.insert(rule.kind).second) continue;
        const rules::RuleKind* kind = rules::find_kind(rule.kind);
        // A kind that is not known has no declared settings to read and no panel key to go to. It
        // is still marked as seen, which has no effect on other kinds.
        if (!kind) continue;
        auto get = [&](const char* key) { return rules::setting(*kind, rule.settings, key); };
        if (rule.kind == "replace") {
            out["find"] = get("find");
            out["replace"] = get("replace");
            out["regex"] = get("regex");
            out["case_sensitive"] = get("case_sensitive");
            out["fullname_replace"] = get("fullname");
        } else if (rule.kind == "delete") {
            out["delete"] = get("count");
            out["delete_at"] = get("at");
        } else if (rule.kind == "insert") {
            out["insert"] = get("text");
            out["insert_at"] = get("at");
        } else if (rule.kind == "case") {
            out["stem_case"] = get("stem");
            out["extension_case"] = get("extension");
        } else if (rule.kind == "date") {
            // The rule has no matching check of its own in the inputs, so its presence turns
            // use_date on. use_time is left as the inputs have it: a layout 1 preset with just
            // use_time on comes back with use_date on and use_time off.
            out["use_date"] = "1";
            out["date_source"] = get("source");
            out["date_format"] = get("format");
            out["date_position"] = get("position");
        }
    }
    return out;
}

std::string presets_to_json(const std::vector<RenamePreset>& presets) {
    json list = json::array();
    for (const auto& p : presets) {
        json rules = json::array();
        for (const auto& rule : p.rules) rules.push_back(rule_json(rule));
        list.push_back({{"name", p.name}, {"inputs", p.inputs}, {"rules", std::move(rules)}});
    }
    const json file = {{"version", kPresetsVersion}, {"presets", std::move(list)}};
    return file.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::vector<RenamePreset> presets_from_json(std::string_view text) {
    json file;
    try {
        // Library exceptions are turned into PresetsDamaged here, so callers have one type to
        // catch for a bad text.
        file = json::parse(text);
    } catch (const json::exception& e) {
        throw PresetsDamaged(std::string("not JSON: ") + e.what());
    }
    if (!file.is_object()) throw PresetsDamaged("not an object");
    const auto version = file.find("version");
    // The order of the tests matters: the iterator is checked before it is dereferenced, and the
    // type before the number is read. Versions 1 and 2 pass; 0, 3 and 2.0 are refused.
    if (version == file.end() || !version->is_number_integer() || version->get<long long>() < 1 ||
        version->get<long long>() > kPresetsVersion)
        throw PresetsDamaged("unknown version");
    // Layout 1 has its rules built from the inputs, so a "rules" key in such a file is ignored; in
    // layout 2 the key is required, though its array may be empty.
    const bool panel = version->get<long long>() == 1;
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
            // The texts go in unchecked against known input names, so unfamiliar keys are carried
            // along.
            p.inputs.emplace(key, value.get<std::string>());
        }
        if (panel) {
            MigratedInputs migrated = migrate_panel_inputs(p.inputs);
            p.inputs = std::move(migrated.inputs);
            p.rules = std::move(migrated.rules);
        } else {
            const auto rules = item.find("rules");
            if (rules == item.end() || !rules->is_array()) throw PresetsDamaged("a preset lacks its rules");
            for (const auto& rule : *rules) p.rules.push_back(rule_from_json(rule));
        }
        // insert reports false for a name already seen, so names "a", "b", "a" give two presets. A
        // repeated preset is still checked in full first, and damage in it fails the load.
        if (names.insert(p.name).second) out.push_back(std::move(p));
    }
    return out;
}

// Replacing in place keeps the preset's position in the list. The search finishes before preset is
// moved from, since the comparison needs its name.
void put_preset(std::vector<RenamePreset>& presets, RenamePreset preset) {
    auto same = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.name == preset.name; });
    if (same != presets.end()) *same = std::move(preset);
    else presets.push_back(std::move(preset));
}

}  // namespace renaming
