/*
 * Looks up a kind's declared settings and resolves stored values against them, so that missing
 * values and unknown choices fall back to the declared default.
 */
#include "rules/core/rule_kind.hpp"

namespace rules {

const SettingDecl* find_setting(const RuleKind& kind, std::string_view key) {
    for (const SettingDecl& decl : kind.settings)
        if (key == decl.key) return &decl;
    return nullptr;
}

std::string setting(const RuleKind& kind, const Settings& settings, std::string_view key) {
    const SettingDecl* decl = find_setting(kind, key);
    // An undeclared key reads as empty even when `settings` holds a value for it.
    if (!decl) return {};
    const auto it = settings.find(std::string(key));
    if (it == settings.end()) return decl->default_value;
    // Only choices are checked; text, numbers and flags come back as stored.
    if (decl->type == SettingType::choice) {
        for (const ChoiceDecl& choice : decl->choices)
            if (it->second == choice.key) return it->second;
        return decl->default_value;
    }
    return it->second;
}

bool flag_setting(const RuleKind& kind, const Settings& settings, std::string_view key) {
    return setting(kind, settings, key) == "1";
}

std::string choice_text(const SettingDecl& decl, std::string_view key) {
    for (const ChoiceDecl& choice : decl.choices)
        if (key == choice.key) return choice.text;
    // An unknown key shows the default's text, matching the value setting() falls back to.
    for (const ChoiceDecl& choice : decl.choices)
        if (std::string_view(decl.default_value) == choice.key) return choice.text;
    return {};
}

}  // namespace rules
