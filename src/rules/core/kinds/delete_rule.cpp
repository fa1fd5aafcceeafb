// "删除": a number of characters taken out of the stem at a position.
#include "rename/core/panel_texts.hpp"
#include "rules/core/char_positions.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

// Cuts characters out of a name's stem and leaves the suffix alone. Settings text is parsed in
// prepare into a DeleteStep, whose apply edits the name in place and keeps nothing between calls;
// summary parses the same settings again for display. The rule is declared before its definition
// because the helpers look settings up through it, while it is built from those helpers.
extern const RuleKind delete_rule;

namespace {

constexpr SettingDecl kSettings[] = {
    {"count", "删除:", SettingType::number, "0", {}, {}, 5},
    {"at", "位置:", SettingType::number, "0", {}, {}, 5},
};

class DeleteStep final : public Step {
public:
    DeleteStep(std::uint64_t count, std::int64_t at) : count_(count), at_(at) {}
    StepResult apply(NameParts& name, const Context& context) const override {
        if (count_ == 0 || name.stem.empty()) return StepResult::done;
        std::vector<std::size_t> own;
        std::vector<std::size_t>& bounds = context.scratch ? context.scratch->bounds : own;
        character_bounds(name.stem, bounds);
        // The last entry is the end of the stem, so there is one more bound than characters.
        const std::size_t length = bounds.size() - 1;
        const std::size_t from = resolve_position(at_, length);
        // Clamping to what is left before adding keeps the sum from overflowing: length 5, from 3,
        // count 10 gives to = 5.
        const std::size_t to = from + static_cast<std::size_t>(std::min<std::uint64_t>(count_, length - from));
        name.stem.erase(bounds[from], bounds[to] - bounds[from]);
        return StepResult::done;
    }

private:
    std::uint64_t count_;
    std::int64_t at_;
};

// A count below one deletes nothing.
std::uint64_t count_of(const Settings& s) {
    const std::int64_t count = renaming::read_position_text(setting(delete_rule, s, "count"));
    // Cast directly, -1 would become a huge count and cut everything after the position.
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

Prepared prepare(const Settings& s) {
    return {std::make_shared<DeleteStep>(count_of(s), renaming::read_position_text(setting(delete_rule, s, "at"))),
            {}};
}

std::string summary(const Settings& s) {
    return std::to_string(count_of(s)) + " 个字符，位置 " +
           std::to_string(renaming::read_position_text(setting(delete_rule, s, "at")));
}

}  // namespace

const RuleKind delete_rule{"delete", "删除", kSettings, prepare, summary, nullptr, nullptr, nullptr};

}  // namespace rules::kinds
