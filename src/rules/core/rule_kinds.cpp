// The one place the kinds of the rule list are named: one line per kind, in
// the order "添加规则" offers them. A kind's file defines rules::kinds::<name>.
#include "rules/core/rule_list.hpp"

#define FILORA_RULE_KINDS(KIND) \
    KIND(replace_rule)          \
    KIND(insert_rule)           \
    KIND(delete_rule)           \
    KIND(case_rule)             \
    KIND(date_rule)             \
    KIND(chinese_script_rule)   \
    KIND(pinyin_rule)           \
    KIND(width_rule)            \
    KIND(number_rule)           \
    KIND(list_rule)

namespace rules {

namespace kinds {
#define FILORA_DECLARE_KIND(name) extern const RuleKind name;
FILORA_RULE_KINDS(FILORA_DECLARE_KIND)
#undef FILORA_DECLARE_KIND
}  // namespace kinds

std::span<const RuleKind* const> rule_kinds() {
#define FILORA_LIST_KIND(name) &kinds::name,
    static const RuleKind* const all[] = {FILORA_RULE_KINDS(FILORA_LIST_KIND)};
#undef FILORA_LIST_KIND
    return all;
}

}  // namespace rules
