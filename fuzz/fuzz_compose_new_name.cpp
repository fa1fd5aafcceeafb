// compose_new_name over any name and any inputs, the advanced panel's too
// (the find text compiled as an expression): never crashes, never loops,
// keeps the name with the opening inputs, and keeps every name when the
// expression does not compile, and names as the plain rules do when the
// advanced inputs are neutral.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <string>

#include "rename/naming_rules.hpp"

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
    auto& adv = rules.adv;
    adv.regex = in.ConsumeBool();
    adv.insert_text = in.ConsumeRandomLengthString(8);
    adv.insert_at = in.ConsumeIntegral<std::int64_t>();
    adv.delete_count = in.ConsumeIntegral<std::uint64_t>();
    adv.delete_at = in.ConsumeIntegral<std::int64_t>();
    const renaming::LetterCase cases[] = {renaming::LetterCase::keep, renaming::LetterCase::lower,
                                          renaming::LetterCase::upper, renaming::LetterCase::capitalized};
    adv.stem_case = in.PickValueInArray(cases);
    adv.extension_case = in.PickValueInArray(cases);
    adv.date_format = in.ConsumeRandomLengthString(16);
    adv.date_position = in.ConsumeBool() ? renaming::DatePosition::prefix : renaming::DatePosition::suffix;
    const std::string error = renaming::prepare_rules(rules);
    const std::string name = in.ConsumeRemainingBytesAsString();

    std::tm stamp{};
    stamp.tm_year = 125;
    stamp.tm_mday = 7;
    const std::string out = renaming::compose_new_name(name, index, rules, stamp);
    if (!error.empty() && out != name) std::abort();

    renaming::RenameRules neutral;
    neutral.advanced = true;
    if (renaming::compose_new_name(name, index, neutral, stamp) != name) std::abort();

    // The advanced panel with its inputs neutral names as the plain rules do,
    // but where it differs on purpose (an empty replacement, the time).
    if (!rules.advanced && (rules.find_text.empty() || !rules.replace_text.empty()) && !rules.use_time) {
        renaming::RenameRules same = rules;
        same.advanced = true;
        same.adv = renaming::AdvancedRules{};
        if (!renaming::prepare_rules(same).empty()) std::abort();
        // Past the bound a name is too long for any disk either way; the
        // advanced steps stop there, the plain ones may still add a date.
        const std::string advanced_out = renaming::compose_new_name(name, index, same, stamp);
        const bool both_past = advanced_out.size() > renaming::kMaxComposedBytes &&
                               out.size() > renaming::kMaxComposedBytes;
        if (advanced_out != out && !both_past) std::abort();
    }

    // With the opening inputs the name comes back unchanged, byte for byte.
    if (renaming::compose_new_name(name, index, renaming::RenameRules{}, stamp) != name) std::abort();
    return 0;
}
