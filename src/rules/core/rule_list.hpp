#pragma once
// The rule list: rules of the kinds of rule_kinds.cpp, run in order after the
// base rules.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/core/rule_kind.hpp"

namespace rules {

// One entry of the list.
struct Rule {
    std::string kind;  // a RuleKind's key
    bool enabled = true;
    Settings settings;  // complete: every declared key
    bool operator==(const Rule&) const = default;
};
using RuleList = std::vector<Rule>;

// Every kind, in the order "添加规则" offers them.
std::span<const RuleKind* const> rule_kinds();
const RuleKind* find_kind(std::string_view key);

// A rule of `kind` with its defaults.
Rule make_rule(const RuleKind& kind);

// "替换 (\d+) → n$1，正则": the kind's title, a blank, its summary.
std::string rule_summary(const Rule& rule);

// The list made ready for one recomputation. Rules switched off, and rules of
// an unknown kind, are left out; a rule whose settings cannot be used makes
// the whole list unusable (`error` says which and why), as an expression
// that does not compile always has.
struct PreparedList {
    std::vector<std::shared_ptr<const Step>> steps;
    std::string error;  // "" when every step is ready
    std::uint32_t needs = kNeedsNothing;
    bool may_be_slow = false;
};
PreparedList prepare_list(const RuleList& list);

// The notes of the list's enabled rules for a preview of `file_count` files
// (RuleKind::note), joined by "；"; "" when none has one.
std::string list_notes(const RuleList& list, std::size_t file_count);

// Runs the steps in order; stops at the first that does not say done.
StepResult run_list(const PreparedList& list, NameParts& name, const Context& context);

}  // namespace rules
