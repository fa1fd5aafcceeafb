// "简繁转换": simplified and traditional Chinese by OpenCC's conversions, which
// go by phrase (头发 → 頭髮, 皇后 stays), over the stem, or with
// "[含扩展名]" over the extension after its dot as well.
#include <atomic>

#include "core/unicode_text.hpp"
#include "rules/core/lexicons.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

extern const RuleKind chinese_script_rule;

namespace {

constexpr ChoiceDecl kModes[] = {{"s2t", "简体→繁体"},
                                 {"t2s", "繁体→简体"},
                                 {"s2tw", "简体→繁体（台湾）"},
                                 {"s2hk", "简体→繁体（香港）"},
                                 {"tw2s", "繁体（台湾）→简体"},
                                 {"hk2s", "繁体（香港）→简体"}};

constexpr SettingDecl kSettings[] = {
    {"mode", "转换:", SettingType::choice, "s2t", kModes},
    {"regional_words", "[含地区词汇]", SettingType::flag, "0"},
    {"extension", "[含扩展名]", SettingType::flag, "0"},
};

std::string mode_of(const Settings& s) { return setting(chinese_script_rule, s, "mode"); }
bool is_taiwan(std::string_view mode) { return mode == "s2tw" || mode == "tw2s"; }
bool regional(const Settings& s) {
    return is_taiwan(mode_of(s)) && flag_setting(chinese_script_rule, s, "regional_words");
}

// OpenCC's configuration: the Taiwan forms with the region's own words are
// configurations of their own (软件 → 軟體).
std::string configuration(const Settings& s) {
    std::string mode = mode_of(s);
    if (regional(s)) mode += "p";
    return mode;
}

class ChineseScriptStep final : public Step {
public:
    ChineseScriptStep(std::string configuration, bool extension)
        : configuration_(std::move(configuration)), extension_(extension) {}

    StepResult apply(NameParts& name, const Context&) const override {
        const bool stem = !core::is_ascii(name.stem);
        const bool suffix = extension_ && name.suffix.size() > 1 && !core::is_ascii(name.suffix);
        if (!stem && !suffix) return StepResult::done;
        const TextConversion* conversion = this->conversion();
        if (!conversion) return StepResult::no_dictionary;
        if (stem) name.stem = conversion->convert(name.stem);
        if (suffix) {
            const std::string converted = conversion->convert(std::string_view(name.suffix).substr(1));
            name.suffix.resize(1);  // its dot
            name.suffix += converted;
        }
        return StepResult::done;
    }

private:
    // Asked of the dictionaries once it is there: they keep it for the
    // process's life, and the ask takes a lock.
    const TextConversion* conversion() const {
        if (const TextConversion* known = conversion_.load(std::memory_order_acquire)) return known;
        const Lexicons* all = lexicons();
        const TextConversion* found = all ? all->conversion(configuration_) : nullptr;
        if (found) conversion_.store(found, std::memory_order_release);
        return found;
    }

    std::string configuration_;
    bool extension_;
    mutable std::atomic<const TextConversion*> conversion_{nullptr};
};

Prepared prepare(const Settings& s) {
    return {std::make_shared<ChineseScriptStep>(configuration(s), flag_setting(chinese_script_rule, s, "extension")),
            {}};
}

std::string summary(const Settings& s) {
    std::string text = choice_text(kSettings[0], mode_of(s));
    if (regional(s)) text += "，含地区词汇";
    if (flag_setting(chinese_script_rule, s, "extension")) text += "，含扩展名";
    return text;
}

// What the conversion does to one word, as OpenCC's data has it.
std::string example(const Settings& s) {
    const std::string mode = mode_of(s);
    if (mode == "t2s") return "示例：頭髮 → 头发";
    if (mode == "s2tw") return regional(s) ? "示例：软件 → 軟體" : "示例：软件 → 軟件";
    if (mode == "tw2s") return regional(s) ? "示例：軟體 → 软件" : "示例：軟體 → 软体";
    if (mode == "s2hk") return "示例：台湾 → 台灣";
    if (mode == "hk2s") return "示例：衞生 → 卫生";
    return "示例：头发 → 頭髮";
}

// Until its dictionary is read, the first name reads it: never on the GUI thread.
bool may_be_slow(const Settings& s) {
    const Lexicons* all = lexicons();
    return all && !all->ready(configuration(s));
}

}  // namespace

const RuleKind chinese_script_rule{"chinese_script", "简繁转换", kSettings, prepare, summary, example, nullptr,
                                   may_be_slow};

}  // namespace rules::kinds
