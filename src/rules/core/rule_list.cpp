/*
 * Finds kinds by key, builds and describes rules, and turns a list into steps that run over one
 * name after another. prepare_list() does the per-list work once; run_list() then applies its
 * steps to each name in list order.
 */
#include "rules/core/rule_list.hpp"

namespace rules {

const RuleKind* find_kind(std::string_view key) {
    for (const RuleKind* kind : rule_kinds())
        if (key == kind->key) return kind;
    return nullptr;
}

Rule make_rule(const RuleKind& kind) {
    Rule rule;
    rule.kind = kind.key;
    for (const SettingDecl& decl : kind.settings) rule.settings[decl.key] = decl.default_value;
    return rule;
}

std::string rule_summary(const Rule& rule) {
    const RuleKind* kind = find_kind(rule.kind);
    // A rule of an unknown kind is shown by its bare key.
    if (!kind) return rule.kind;
    std::string text = kind->title;
    const std::string summary = kind->summary ? kind->summary(rule.settings) : std::string();
    if (!summary.empty()) text.append(" ").append(summary);
    return text;
}

PreparedList prepare_list(const RuleList& list) {
    PreparedList out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Rule& rule = list[i];
        const RuleKind* kind = find_kind(rule.kind);
        if (!rule.enabled || !kind) continue;
        Prepared made = kind->prepare(rule.settings);
        // The number is the position in the whole list, switched-off rules included: if rule 2 is
        // off and rule 3 fails, the message names 3.
        if (!made.step) {
            // Which rule, when there is more than one to tell apart.
            out.error = list.size() > 1 ? "规则 " + std::to_string(i + 1) + "：" + made.error : made.error;
            // Drops the steps already made, so half a list never runs. An empty list also has no
            // steps, so only `error` tells the two apart.
            out.steps.clear();
            out.needs = kNeedsNothing;
            out.may_be_slow = false;
            return out;
        }
        out.steps.push_back(std::move(made.step));
        if (kind->needs) out.needs |= kind->needs(rule.settings);
        if (kind->may_be_slow && kind->may_be_slow(rule.settings)) out.may_be_slow = true;
    }
    return out;
}

std::string list_notes(const RuleList& list, std::size_t file_count) {
    std::string notes;
    for (const Rule& rule : list) {
        const RuleKind* kind = find_kind(rule.kind);
        if (!rule.enabled || !kind || !kind->note) continue;
        const std::string note = kind->note(rule.settings, file_count);
        if (note.empty()) continue;
        if (!notes.empty()) notes += "；";
        notes += note;
    }
    return notes;
}

// Each step sees the name as the one before left it. On an early stop, changes made by earlier
// steps remain in `name`.
StepResult run_list(const PreparedList& list, NameParts& name, const Context& context) {
    for (const auto& step : list.steps) {
        const StepResult result = step->apply(name, context);
        if (result != StepResult::done) return result;
    }
    return StepResult::done;
}

}  // namespace rules
