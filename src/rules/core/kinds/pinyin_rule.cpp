// "拼音": the stem's Chinese characters written in pinyin, polyphonic ones
// read by word (银行 yinhang, 行走 xingzou). Tones apply to "全拼" only; the
// neutral tone has no mark and no digit (ma, not ma5); ü is "v" without tone
// marks (lv4), as an input method types it, and ü with them (lǜ).
// "[仅汉字]" on: only the Chinese characters change, everything else stays as
// it is and separators go between syllables only. Off: each other run of
// letters and digits counts as one syllable too, taking the letter case and
// the separators beside it ("第1集" di_1_ji); spaces, punctuation and bytes
// that are not UTF-8 stay as they are either way.
#include <array>

#include "core/unicode_text.hpp"
#include "rules/core/lexicons.hpp"
#include "rules/core/pinyin_readings.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

extern const RuleKind pinyin_rule;

namespace {

constexpr ChoiceDecl kOutputs[] = {{"full", "全拼"}, {"initials", "首字母"}};
constexpr ChoiceDecl kTones[] = {{"none", "无声调"}, {"marks", "带声调"}, {"digits", "数字声调"}};
constexpr ChoiceDecl kSeparators[] = {{"none", "无"}, {"space", "空格"}, {"underscore", "_"}, {"hyphen", "-"}};
constexpr ChoiceDecl kCases[] = {{"lower", "小写"}, {"capitalized", "首字母大写"}, {"upper", "全部大写"}};

constexpr SettingDecl kSettings[] = {
    {"output", "输出:", SettingType::choice, "full", kOutputs},
    {"tone", "声调:", SettingType::choice, "none", kTones},
    {"separator", "分隔符:", SettingType::choice, "none", kSeparators},
    {"case", "大小写:", SettingType::choice, "lower", kCases},
    {"han_only", "[仅汉字]", SettingType::flag, "1"},
};

enum class Tone { none, marks, digits };
enum class Case { lower, capitalized, upper };

struct Style {
    bool initials = false;
    Tone tone = Tone::none;
    std::string_view separator;
    Case letter_case = Case::lower;
    bool han_only = true;
};

Style style_of(const Settings& s) {
    Style style;
    style.initials = setting(pinyin_rule, s, "output") == "initials";
    const std::string tone = setting(pinyin_rule, s, "tone");
    style.tone = tone == "marks" ? Tone::marks : tone == "digits" ? Tone::digits : Tone::none;
    const std::string separator = setting(pinyin_rule, s, "separator");
    style.separator = separator == "space" ? " " : separator == "underscore" ? "_" : separator == "hyphen" ? "-" : "";
    const std::string letter_case = setting(pinyin_rule, s, "case");
    style.letter_case = letter_case == "capitalized" ? Case::capitalized
                        : letter_case == "upper"     ? Case::upper
                                                     : Case::lower;
    style.han_only = flag_setting(pinyin_rule, s, "han_only");
    return style;
}

// The vowel that carries the tone mark: a or e; o of "ou"; else the last
// vowel; in "m", "n", "ng", "hm", "hng" the nasal.
std::size_t mark_position(std::string_view letters) {
    if (const auto a = letters.find('a'); a != std::string_view::npos) return a;
    if (const auto e = letters.find('e'); e != std::string_view::npos) return e;
    if (const auto ou = letters.find("ou"); ou != std::string_view::npos) return ou;
    const auto last = letters.find_last_of("iouv");
    if (last != std::string_view::npos) return last;
    const auto nasal = letters.find_first_of("mn");
    return nasal == std::string_view::npos ? 0 : nasal;
}

// The letter with its tone mark (tones 1-4) in the case asked.
void append_marked(std::string& out, char letter, int tone, bool upper) {
    static constexpr std::array<std::array<char32_t, 4>, 6> kLower = {{{U'ā', U'á', U'ǎ', U'à'},
                                                                       {U'ē', U'é', U'ě', U'è'},
                                                                       {U'ī', U'í', U'ǐ', U'ì'},
                                                                       {U'ō', U'ó', U'ǒ', U'ò'},
                                                                       {U'ū', U'ú', U'ǔ', U'ù'},
                                                                       {U'ǖ', U'ǘ', U'ǚ', U'ǜ'}}};
    static constexpr std::array<std::array<char32_t, 4>, 6> kUpper = {{{U'Ā', U'Á', U'Ǎ', U'À'},
                                                                       {U'Ē', U'É', U'Ě', U'È'},
                                                                       {U'Ī', U'Í', U'Ǐ', U'Ì'},
                                                                       {U'Ō', U'Ó', U'Ǒ', U'Ò'},
                                                                       {U'Ū', U'Ú', U'Ǔ', U'Ù'},
                                                                       {U'Ǖ', U'Ǘ', U'Ǚ', U'Ǜ'}}};
    static constexpr std::string_view kVowels = "aeiouv";
    if (const auto v = kVowels.find(letter); v != std::string_view::npos) {
        core::append_utf8(out, (upper ? kUpper : kLower)[v][static_cast<std::size_t>(tone - 1)]);
        return;
    }
    // A nasal syllable: the precomposed letter where Unicode has one, else a combining mark.
    out.push_back(upper ? static_cast<char>(letter - 'a' + 'A') : letter);
    static constexpr char32_t kCombining[] = {U'\u0304', U'\u0301', U'\u030C', U'\u0300'};
    core::append_utf8(out, kCombining[tone - 1]);
}

void append_syllable(std::string& out, PinyinSyllable s, const Style& style) {
    const std::string_view letters = s.letters;
    auto letter_upper = [&](std::size_t k) {
        return style.letter_case == Case::upper || (style.letter_case == Case::capitalized && k == 0);
    };
    if (style.initials) {
        out.push_back(letter_upper(0) ? static_cast<char>(letters[0] - 'a' + 'A') : letters[0]);
        return;
    }
    const bool marks = style.tone == Tone::marks;
    const std::size_t marked = marks && s.tone <= 4 ? mark_position(letters) : std::string_view::npos;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        const char c = letters[k];
        const bool upper = letter_upper(k);
        if (k == marked) {
            append_marked(out, c, s.tone, upper);
        } else if (c == 'v' && marks) {
            out += upper ? "Ü" : "ü";
        } else {
            out.push_back(upper ? static_cast<char>(c - 'a' + 'A') : c);
        }
    }
    if (style.tone == Tone::digits && s.tone <= 4) out.push_back(static_cast<char>('0' + s.tone));
}

void append_cased(std::string& out, std::string_view run, Case letter_case) {
    switch (letter_case) {
    case Case::lower: out += core::to_lower_utf8(run); break;
    case Case::capitalized: out += core::to_capitalized_utf8(run); break;
    case Case::upper: out += core::to_upper_utf8(run); break;
    }
}

bool is_stand_in(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

class PinyinStep final : public Step {
public:
    explicit PinyinStep(Style style) : style_(style) {}

    StepResult apply(NameParts& name, const Context& context) const override {
        const Lexicons* lexicons = rules::lexicons();
        const PinyinReadings* readings = lexicons ? lexicons->pinyin() : nullptr;
        if (!readings) return StepResult::no_dictionary;
        // Nothing to read and nothing else to change.
        if (style_.han_only && core::is_ascii(name.stem)) return StepResult::done;
        if (context.scratch) return apply(name, *readings, *context.scratch);
        Scratch own;
        return apply(name, *readings, own);
    }

private:
    StepResult apply(NameParts& name, const PinyinReadings& readings, Scratch& scratch) const {
        struct {
            std::u32string& text;
            std::vector<std::size_t>& offsets;  // where each code point starts, then the end
            std::vector<std::uint16_t>& syllables;
        } b{scratch.code_points, scratch.bounds, scratch.syllables};
        const std::string_view stem = name.stem;
        b.text.clear();
        b.offsets.clear();
        for (std::size_t at = 0; at < stem.size();) {
            char32_t c = 0;
            const std::size_t n = core::decode_at(stem, at, c);
            b.text.push_back(c);
            b.offsets.push_back(at);
            at += n;
        }
        b.offsets.push_back(stem.size());
        readings.read(b.text, b.syllables, scratch.pinyin);
        std::string& out = scratch.text;
        out.clear();
        bool after_token = false;  // the last thing written takes a separator after it
        for (std::size_t k = 0; k < b.text.size();) {
            if (b.syllables[k] != PinyinReadings::kNone) {
                if (after_token) out += style_.separator;
                append_syllable(out, readings.syllable(b.syllables[k]), style_);
                after_token = true;
                ++k;
                continue;
            }
            const char32_t c = b.text[k];
            if (style_.han_only || is_stand_in(c) || core::is_space_or_punctuation(c)) {
                out.append(stem.substr(b.offsets[k], b.offsets[k + 1] - b.offsets[k]));
                after_token = false;
                ++k;
                continue;
            }
            std::size_t end = k + 1;
            while (end < b.text.size() && b.syllables[end] == PinyinReadings::kNone && !is_stand_in(b.text[end]) &&
                   !core::is_space_or_punctuation(b.text[end]))
                ++end;
            if (after_token) out += style_.separator;
            append_cased(out, stem.substr(b.offsets[k], b.offsets[end] - b.offsets[k]), style_.letter_case);
            after_token = true;
            k = end;
        }
        name.stem.assign(out);
        return StepResult::done;
    }

    Style style_;
};

Prepared prepare(const Settings& s) { return {std::make_shared<PinyinStep>(style_of(s)), {}}; }

std::string summary(const Settings& s) {
    std::string text = choice_text(kSettings[0], setting(pinyin_rule, s, "output"));
    if (setting(pinyin_rule, s, "output") == "full") text += "，" + choice_text(kSettings[1], setting(pinyin_rule, s, "tone"));
    const std::string separator = setting(pinyin_rule, s, "separator");
    if (separator != "none") text += "，分隔符" + choice_text(kSettings[2], separator);
    text += "，" + choice_text(kSettings[3], setting(pinyin_rule, s, "case"));
    if (!flag_setting(pinyin_rule, s, "han_only")) text += "，含其他文字";
    return text;
}

// Written from the syllables of 银行 themselves: the example reads no dictionary.
std::string example(const Settings& s) {
    const Style style = style_of(s);
    std::string out = "示例：银行 → ";
    const PinyinSyllable syllables[] = {{"yin", 2}, {"hang", 2}};
    for (std::size_t k = 0; k < 2; ++k) {
        if (k > 0) out += style.separator;
        append_syllable(out, syllables[k], style);
    }
    return out;
}

// The first read of the readings waits for a file.
bool may_be_slow(const Settings&) {
    const Lexicons* lexicons = rules::lexicons();
    return lexicons && !lexicons->ready("pinyin");
}

}  // namespace

const RuleKind pinyin_rule{"pinyin", "拼音", kSettings, prepare, summary, example, nullptr, may_be_slow};

}  // namespace rules::kinds
