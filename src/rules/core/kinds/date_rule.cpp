// "日期": a date text of a chosen moment before or after the stem.
#include "rename/core/naming_rules.hpp"
#include "rename/core/panel_texts.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

// Joins a formatted date to the front or the end of a name's stem with an underscore. prepare()
// reads the settings once into a DateStep, and apply() then picks a moment from the context's
// stamps for each name and formats it. apply() reads no photo data itself, so needs() reports when
// the taken date is wanted. example() goes through the same token translation and formatter as the
// names do.
extern const RuleKind date_rule;

namespace {

using renaming::DatePosition;
using renaming::DateSource;

constexpr ChoiceDecl kSources[] = {{"modified", "修改时间"}, {"taken", "拍摄时间"}, {"now", "当前时间"}};
constexpr ChoiceDecl kPositions[] = {{"prefix", "前缀"}, {"suffix", "后缀"}};
// The format is a text setting, so nothing here holds it to these four.
constexpr const char* kFormats[] = {"YYYYMMDD", "YYYY-MM-DD", "YYYYMMDD_HHMMSS", "YYYY-MM-DD_HH-MM-SS"};

// summary() uses indexes 0 and 2, so a setting inserted between them would shift its wording.
constexpr SettingDecl kSettings[] = {
    {"source", "日期来源:", SettingType::choice, "modified", kSources},
    {"format", "日期格式:", SettingType::text, "YYYYMMDD", {}, kFormats, 22},
    {"position", "日期位置:", SettingType::choice, "prefix", kPositions},
};

// Any other key counts as the modification time, which is also the default.
DateSource source_of(const Settings& s) {
    const std::string key = setting(date_rule, s, "source");
    return key == "taken" ? DateSource::taken : key == "now" ? DateSource::now : DateSource::modified;
}

class DateStep final : public Step {
public:
    DateStep(DateSource source, std::string format, DatePosition position)
        : source_(source), format_(std::move(format)), position_(position) {}
    StepResult apply(NameParts& name, const Context& context) const override {
        // Without a format or stamps the name passes through unchanged, and the step still counts
        // as done.
        if (format_.empty() || !context.stamps) return StepResult::done;
        const Stamps& stamps = *context.stamps;
        // A file without a photo date keeps its modification time.
        const std::tm& stamp = source_ == DateSource::now                         ? stamps.now
                               : source_ == DateSource::taken && stamps.taken ? *stamps.taken
                                                                              : stamps.modified;
        const std::string date = renaming::format_date_text(format_, stamp);
        // An empty date would otherwise leave a lone underscore on the stem.
        if (date.empty()) return StepResult::done;
        // With the date 20240503, the stem "IMG" becomes "20240503_IMG", or "IMG_20240503" as a
        // suffix.
        if (position_ == DatePosition::prefix) name.stem.insert(0, date + "_");
        else name.stem.append("_").append(date);
        return StepResult::done;
    }

private:
    DateSource source_;
    std::string format_;  // in the naming rules' tokens
    DatePosition position_;
};

Prepared prepare(const Settings& s) {
    // The format is translated to tokens once here rather than for each name.
    return {std::make_shared<DateStep>(source_of(s), renaming::date_format_tokens(setting(date_rule, s, "format")),
                                       setting(date_rule, s, "position") == "suffix" ? DatePosition::suffix
                                                                                      : DatePosition::prefix),
            {}};
}

std::string summary(const Settings& s) {
    return choice_text(kSettings[0], setting(date_rule, s, "source")) + " " + setting(date_rule, s, "format") +
           "，" + choice_text(kSettings[2], setting(date_rule, s, "position"));
}

// The format applied to one fixed moment, 2024-05-03 14:07:09, where no two
// fields are alike: mm (minutes) and MM (months) show apart.
std::string example(const Settings& s) {
    // tm_year counts from 1900 and tm_mon from 0, so 4 is May. Fields not set below, such as the
    // weekday, stay 0.
    std::tm sample{};
    sample.tm_year = 2024 - 1900;
    sample.tm_mon = 4;
    sample.tm_mday = 3;
    sample.tm_hour = 14;
    sample.tm_min = 7;
    sample.tm_sec = 9;
    return "示例：" + renaming::format_date_text(renaming::date_format_tokens(setting(date_rule, s, "format")), sample);
}

// Only the taken source asks for the photo date; the other two use stamps that apply() reads
// without a check.
std::uint32_t needs(const Settings& s) { return source_of(s) == DateSource::taken ? kNeedsTakenDate : kNeedsNothing; }

}  // namespace

const RuleKind date_rule{"date", "日期", kSettings, prepare, summary, example, needs, nullptr};

}  // namespace rules::kinds
