// "大小写": the letter case of the stem and of the extension after its dot.
#include "core/unicode_text.hpp"
#include "rename/core/naming_rules.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

// Changes the letter case of a name's stem and extension, each by a setting of its own. prepare()
// turns the two setting keys into LetterCase values held by a CaseStep, whose apply() rewrites the
// name's parts in place; summary() puts the same settings into words. The rule is declared ahead
// because those functions look settings up through it, while its definition at the end refers to
// them.
extern const RuleKind case_rule;

namespace {

using renaming::LetterCase;

// case_of() compares these keys; one it does not know would leave the text unchanged.
constexpr ChoiceDecl kStemCases[] = {{"keep", "不变"},
                                     {"lower", "全部小写"},
                                     {"upper", "全部大写"},
                                     {"capitalized", "首字母大写"},
                                     {"words", "每个单词首字母大写"}};
constexpr ChoiceDecl kExtensionCases[] = {{"keep", "不变"}, {"lower", "全部小写"}, {"upper", "全部大写"}};

// summary() reaches these by index, so their order matters.
constexpr SettingDecl kSettings[] = {
    {"stem", "文件名大小写:", SettingType::choice, "keep", kStemCases},
    {"extension", "扩展名大小写:", SettingType::choice, "keep", kExtensionCases},
};

LetterCase case_of(std::string_view key) {
    if (key == "lower") return LetterCase::lower;
    if (key == "upper") return LetterCase::upper;
    if (key == "capitalized") return LetterCase::capitalized;
    if (key == "words") return LetterCase::words;
    return LetterCase::keep;
}

std::string letter_case(std::string_view text, LetterCase to) {
    switch (to) {
    case LetterCase::lower: return core::to_lower_utf8(text);
    case LetterCase::upper: return core::to_upper_utf8(text);
    case LetterCase::capitalized: return core::to_capitalized_utf8(text);
    case LetterCase::words: return core::to_word_capitalized_utf8(text);
    case LetterCase::keep: break;
    }
    return std::string(text);
}

class CaseStep final : public Step {
public:
    CaseStep(LetterCase stem, LetterCase extension) : stem_(stem), extension_(extension) {}
    StepResult apply(NameParts& name, const Context&) const override {
        if (stem_ != LetterCase::keep) name.stem = letter_case(name.stem, stem_);
        // The suffix includes its dot, so a size above 1 means there are letters to change. With
        // "lower", ".JPG" keeps its first character and becomes ".jpg".
        if (extension_ != LetterCase::keep && name.suffix.size() > 1)
            name.suffix = name.suffix.substr(0, 1) + letter_case(std::string_view(name.suffix).substr(1), extension_);
        return StepResult::done;
    }

private:
    LetterCase stem_, extension_;
};

Prepared prepare(const Settings& s) {
    return {std::make_shared<CaseStep>(case_of(setting(case_rule, s, "stem")),
                                       case_of(setting(case_rule, s, "extension"))),
            {}};
}

std::string summary(const Settings& s) {
    return "文件名" + choice_text(kSettings[0], setting(case_rule, s, "stem")) + "，扩展名" +
           choice_text(kSettings[1], setting(case_rule, s, "extension"));
}

}  // namespace

// The nulls stand where other kinds give their example, needs and may_be_slow functions.
const RuleKind case_rule{"case", "大小写", kSettings, prepare, summary, nullptr, nullptr, nullptr};

}  // namespace rules::kinds
