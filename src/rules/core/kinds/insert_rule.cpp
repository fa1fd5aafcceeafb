// "插入": a text put into the stem at a position.
#include "rename/core/panel_texts.hpp"
#include "rules/core/char_positions.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

// Puts a fixed text into a name's stem at a character position and leaves the suffix alone.
// prepare builds an InsertStep that holds its own text, and apply turns the position into a byte
// offset in the current stem. The helpers read settings through the rule, so it is declared ahead
// of them and defined last.
extern const RuleKind insert_rule;

namespace {

constexpr SettingDecl kSettings[] = {
    {"text", "插入:", SettingType::text, "", {}, {}, 14},
    {"at", "位置:", SettingType::number, "0", {}, {}, 5},
};

class InsertStep final : public Step {
public:
    InsertStep(std::string text, std::int64_t at) : text_(std::move(text)), at_(at) {}
    StepResult apply(NameParts& name, const Context& context) const override {
        if (text_.empty()) return StepResult::done;
        std::vector<std::size_t> own;
        std::vector<std::size_t>& bounds = context.scratch ? context.scratch->bounds : own;
        character_bounds(name.stem, bounds);
        const std::size_t at = resolve_position(at_, bounds.size() - 1);
        // The bound keeps a multi-byte character whole: in 第1集 the bounds are 0, 3, 4, 7, so index
        // 1 inserts at byte 3.
        name.stem.insert(bounds[at], text_);
        return StepResult::done;
    }

private:
    std::string text_;
    std::int64_t at_;
};

Prepared prepare(const Settings& s) {
    return {std::make_shared<InsertStep>(setting(insert_rule, s, "text"),
                                         renaming::read_position_text(setting(insert_rule, s, "at"))),
            {}};
}

std::string summary(const Settings& s) {
    return "“" + setting(insert_rule, s, "text") + "”，位置 " +
           std::to_string(renaming::read_position_text(setting(insert_rule, s, "at")));
}

}  // namespace

const RuleKind insert_rule{"insert", "插入", kSettings, prepare, summary, nullptr, nullptr, nullptr};

}  // namespace rules::kinds
