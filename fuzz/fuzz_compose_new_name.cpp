// compose_new_name over any name and any inputs, a rule list of any kinds
// and settings too (find texts compiled as expressions): never crashes, never
// loops, keeps the name with the opening inputs, keeps every name when a rule
// cannot be used or an expression runs out of budget, and names as the plain
// rules do with an empty list.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <string>

#include "rename/core/naming_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    renaming::RenameRules rules;
    rules.case_sensitive = in.ConsumeBool();
    rules.fullname_replace = in.ConsumeBool();
    rules.use_counter = in.ConsumeBool();
    rules.use_date = in.ConsumeBool();
    rules.use_time = in.ConsumeBool();
    // The number entries go through their own reader, as the dialog does.
    rules.start = renaming::read_number_text(in.ConsumeRandomLengthString(24));
    rules.step = renaming::read_number_text(in.ConsumeRandomLengthString(24));
    rules.digits = renaming::read_number_text(in.ConsumeRandomLengthString(8), renaming::kMaxCounterDigits);
    const auto index = in.ConsumeIntegralInRange<std::size_t>(0, 1'000'000);
    rules.filename_text = in.ConsumeRandomLengthString(64);
    rules.extension_text = in.ConsumeRandomLengthString(16);
    rules.find_text = in.ConsumeRandomLengthString(16);
    rules.replace_text = in.ConsumeRandomLengthString(16);
    rules.advanced = in.ConsumeBool();
    const auto kinds = rules::rule_kinds();
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        const rules::RuleKind& kind = *kinds[in.ConsumeIntegralInRange<std::size_t>(0, kinds.size() - 1)];
        rules::Rule rule = rules::make_rule(kind);
        rule.enabled = in.ConsumeBool();
        for (const rules::SettingDecl& decl : kind.settings) {
            std::string& value = rule.settings[decl.key];
            switch (decl.type) {
            case rules::SettingType::flag: value = in.ConsumeBool() ? "1" : "0"; break;
            case rules::SettingType::choice:
                value = decl.choices[in.ConsumeIntegralInRange<std::size_t>(0, decl.choices.size() - 1)].key;
                break;
            case rules::SettingType::number: value = std::to_string(in.ConsumeIntegral<std::int64_t>()); break;
            case rules::SettingType::text: value = in.ConsumeRandomLengthString(16); break;
            }
        }
        rules.rule_list.push_back(std::move(rule));
    }
    const std::string error = renaming::prepare_rules(rules);
    const std::string name = in.ConsumeRemainingBytesAsString();

    std::tm stamp{};
    stamp.tm_year = 125;
    stamp.tm_mday = 7;
    const rules::Stamps stamps{stamp, std::nullopt, stamp};
    core::NameFault fault = core::NameFault::none;
    const std::string out = renaming::compose_new_name(name, index, rules, stamps, &fault);
    if (!error.empty() && out != name) std::abort();
    if (fault == core::NameFault::too_complex && out != name) std::abort();

    renaming::RenameRules neutral;
    neutral.advanced = true;
    if (!renaming::prepare_rules(neutral).empty()) std::abort();
    if (renaming::compose_new_name(name, index, neutral, stamps) != name) std::abort();

    // An empty list names as the plain rules do.
    if (!rules.advanced) {
        renaming::RenameRules same = rules;
        same.advanced = true;
        same.rule_list.clear();
        if (!renaming::prepare_rules(same).empty()) std::abort();
        if (renaming::compose_new_name(name, index, same, stamps) != out) std::abort();
    }

    // With the opening inputs the name comes back unchanged, byte for byte.
    if (renaming::compose_new_name(name, index, renaming::RenameRules{}, stamps) != name) std::abort();
    return 0;
}
