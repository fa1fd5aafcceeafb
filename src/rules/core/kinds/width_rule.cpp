// "全角半角": full-width letters, digits and signs (U+FF01..U+FF5E) and the
// ideographic space to their ASCII forms, or back.
//
// The ten marks a Chinese input method types (。，：；？！（）【】) stay as
// they are unless "[含中文标点]" is on, although seven of them lie in the
// full-width block: text written in Chinese keeps its punctuation while its
// letters and digits become ASCII. Other Chinese marks (、《》“”‘’) have no
// ASCII form of their own, or one (<>") that Windows refuses in a name, so
// they always stay. A mark that becomes a character a file system refuses
// (／ → /) is not avoided here: the name checks mark such a name as failing.
#include "rename/core/naming_rules.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

extern const RuleKind width_rule;

namespace {

constexpr ChoiceDecl kModes[] = {{"to_half", "全角→半角"}, {"to_full", "半角→全角"}};

constexpr SettingDecl kSettings[] = {
    {"mode", "转换:", SettingType::choice, "to_half", kModes},
    {"punctuation", "[含中文标点]", SettingType::flag, "0"},
    {"extension", "[含扩展名]", SettingType::flag, "0"},
};

// The Chinese marks of "[含中文标点]" and their ASCII forms.
constexpr struct {
    char32_t mark;
    char ascii;
} kChineseMarks[] = {{U'。', '.'}, {U'，', ','}, {U'：', ':'}, {U'；', ';'}, {U'？', '?'},
                     {U'！', '!'}, {U'（', '('}, {U'）', ')'}, {U'【', '['}, {U'】', ']'}};

bool is_chinese_mark(char32_t cp) {
    for (const auto& m : kChineseMarks)
        if (m.mark == cp) return true;
    return false;
}

void append_three(std::string& out, char32_t cp) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// A well-formed three-byte sequence is matched on its bytes: its lead byte
// is never a continuation byte, so a match never starts inside another
// character, and stray bytes around it decode as stand-ins either way.
void to_half(std::string& out, std::string_view text, bool marks) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if ((b0 == 0xEF || b0 == 0xE3) && i + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
                const char32_t cp = (char32_t{b0} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (char32_t{b2} & 0x3F);
                char ascii = 0;
                if (cp == 0x3000) ascii = ' ';
                else if (is_chinese_mark(cp)) {
                    if (marks)
                        for (const auto& m : kChineseMarks)
                            if (m.mark == cp) ascii = m.ascii;
                } else if (cp >= 0xFF01 && cp <= 0xFF5E) ascii = static_cast<char>(cp - 0xFEE0);
                if (ascii) {
                    out.push_back(ascii);
                    i += 3;
                    continue;
                }
            }
        }
        out.push_back(text[i++]);
    }
}

// ASCII bytes are always characters of their own, whatever stands around them.
void to_full(std::string& out, std::string_view text, bool marks) {
    for (const char c : text) {
        if (c == ' ') append_three(out, 0x3000);
        else if (c > ' ' && c < 0x7F) {
            char32_t cp = static_cast<char32_t>(c) + 0xFEE0;
            if (marks)
                for (const auto& m : kChineseMarks)
                    if (m.ascii == c) cp = m.mark;
            append_three(out, cp);
        } else out.push_back(c);
    }
}

class WidthStep final : public Step {
public:
    WidthStep(bool full, bool marks, bool extension) : full_(full), marks_(marks), extension_(extension) {}

    StepResult apply(NameParts& name, const Context& context) const override {
        std::string own;
        std::string& out = context.scratch ? context.scratch->text : own;
        const std::size_t before = name.stem.size() + name.suffix.size();
        convert(name.stem, 0, out);
        if (extension_ && name.suffix.size() > 1) convert(name.suffix, 1, out);  // the dot stays
        const std::size_t after = name.stem.size() + name.suffix.size();
        return after > std::max(renaming::kMaxComposedBytes, before) ? StepResult::past_bound : StepResult::done;
    }

private:
    // The text from `from` on (past a suffix's dot) converted.
    void convert(std::string& text, std::size_t from, std::string& out) const {
        // Nothing to turn half: the common case of an ASCII name.
        if (!full_ && text.find_first_of("\xE3\xEF", from) == std::string::npos) return;
        out.clear();
        for (std::size_t i = 0; i < from; ++i) out.push_back(text[i]);
        if (full_) to_full(out, std::string_view(text).substr(from), marks_);
        else to_half(out, std::string_view(text).substr(from), marks_);
        text.swap(out);
    }

    bool full_, marks_, extension_;
};

Prepared prepare(const Settings& s) {
    return {std::make_shared<WidthStep>(setting(width_rule, s, "mode") == "to_full",
                                        flag_setting(width_rule, s, "punctuation"),
                                        flag_setting(width_rule, s, "extension")),
            {}};
}

std::string summary(const Settings& s) {
    std::string text = choice_text(kSettings[0], setting(width_rule, s, "mode"));
    if (flag_setting(width_rule, s, "punctuation")) text += "，含中文标点";
    if (flag_setting(width_rule, s, "extension")) text += "，含扩展名";
    return text;
}

// One sample through the step itself, so the flag shows its effect.
std::string example(const Settings& s) {
    const Prepared made = prepare(s);
    const bool full = setting(width_rule, s, "mode") == "to_full";
    NameParts sample{full ? "ABC 123[1]" : "ＡＢＣ　１２３（上）", ""};
    const std::string from = sample.stem;
    made.step->apply(sample, {});
    return "示例：" + from + " → " + sample.stem;
}

}  // namespace

const RuleKind width_rule{"width", "全角半角", kSettings, prepare, summary, example, nullptr, nullptr};

}  // namespace rules::kinds
