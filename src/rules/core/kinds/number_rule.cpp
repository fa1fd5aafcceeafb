// "数字": the numbers already in a name, as Chinese numerals or digit runs.
//
// A digit run is a stretch of digits 0-9 and ０-９ (one run even where the two
// kinds meet); runs in a date (2024-5-3) are runs like any other. "作用于:"
// picks every run, the first or the last one of the stem (and of the
// extension after the stem's, with "[含扩展名]"); for "中文数字→阿拉伯数字" the
// runs are the numerals that are converted.
//
// A Chinese numeral is a stretch of 零〇一二三四五六七八九两十百千万亿 and their
// 大写 and traditional forms, read as a value (一百零五, 十五, 两千, 三万五千,
// 一万五 = 15000, 九千九百亿亿) or digit by digit (二〇二四). Arabic digits right
// before a unit are its coefficient (3万, 1500万); digits anywhere else in a
// numeral, a decimal point before it (1.5万) or a value past 2^120 leave it
// as it is. Many words are spelt with numerals (一样, 统一, 万一, 十分, 乱七八糟),
// so a numeral is converted only as a number: after 第 or 卷; as a date's month
// or day (年五月三日); or with no Han character touching it on the left and, on
// the right, none or a measure word of is_measure (一集, 二〇二四年, 十二, Vol.十二).
// So 共十二集 stays: a simple rule that never turns a word into digits.
#include <array>
#include <optional>

#include "core/unicode_text.hpp"
#include "rename/core/naming_rules.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

extern const RuleKind number_rule;

namespace {

using u128 = unsigned __int128;

constexpr ChoiceDecl kModes[] = {{"to_arabic", "中文数字→阿拉伯数字"},
                                 {"to_chinese", "阿拉伯数字→中文数字"},
                                 {"pad", "补零"},
                                 {"renumber", "重新编号"}};
constexpr ChoiceDecl kTargets[] = {{"all", "全部"}, {"first", "第一个"}, {"last", "最后一个"}};
constexpr ChoiceDecl kStyles[] = {{"lower", "小写"}, {"upper", "大写"}};
constexpr ChoiceDecl kReadings[] = {{"value", "数值"}, {"digits", "逐位"}};

constexpr SettingDecl kSettings[] = {
    {"mode", "方式:", SettingType::choice, "to_arabic", kModes},
    {"target", "作用于:", SettingType::choice, "all", kTargets},
    {"digits", "位数:", SettingType::number, "2", {}, {}, 5},
    {"start", "起始:", SettingType::number, "1", {}, {}, 5},
    {"step", "步长:", SettingType::number, "1", {}, {}, 5},
    {"style", "写法:", SettingType::choice, "lower", kStyles},
    {"reading", "读法:", SettingType::choice, "value", kReadings},
    {"extension", "[含扩展名]", SettingType::flag, "0"},
};

enum class Mode { to_arabic, to_chinese, pad, renumber };
enum class Target { all, first, last };

// ---- Digit runs ----

// The digit (0-9 or ０-９) at byte i: its value, and its size in bytes (0: none).
// ０-９ are matched on their bytes, as their lead byte never continues another character.
std::size_t digit_at(std::string_view t, std::size_t i, int& value) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= '0' && c <= '9') {
        value = c - '0';
        return 1;
    }
    if (c == 0xEF && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0xBC) {
        const auto d = static_cast<unsigned char>(t[i + 2]);
        if (d >= 0x90 && d <= 0x99) {
            value = d - 0x90;
            return 3;
        }
    }
    return 0;
}

// The size of the digit that ends at byte `end` (after `from`), 0 for none.
std::size_t digit_before(std::string_view t, std::size_t end, std::size_t from) {
    if (end > from && t[end - 1] >= '0' && t[end - 1] <= '9') return 1;
    int value = 0;
    if (end >= from + 3 && digit_at(t, end - 3, value) == 3) return 3;
    return 0;
}

bool is_full_width_digit(std::string_view t, std::size_t i) { return static_cast<unsigned char>(t[i]) == 0xEF; }

// ---- Chinese numerals ----

enum class Sort : std::uint8_t { zero, digit, liang, small, big, arabic };

struct Token {
    Sort sort;
    u128 value;  // a digit's value, a unit's place (10, 100, ..., 10^8)
};

// The numerals, simplified, traditional and 大写 alike.
std::optional<Token> numeral(char32_t cp) {
    switch (cp) {
    case U'零': case U'〇': return Token{Sort::zero, 0};
    case U'一': case U'壹': return Token{Sort::digit, 1};
    case U'二': case U'贰': case U'貳': return Token{Sort::digit, 2};
    case U'两': case U'兩': return Token{Sort::liang, 2};
    case U'三': case U'叁': case U'參': case U'叄': return Token{Sort::digit, 3};
    case U'四': case U'肆': return Token{Sort::digit, 4};
    case U'五': case U'伍': return Token{Sort::digit, 5};
    case U'六': case U'陆': case U'陸': return Token{Sort::digit, 6};
    case U'七': case U'柒': return Token{Sort::digit, 7};
    case U'八': case U'捌': return Token{Sort::digit, 8};
    case U'九': case U'玖': return Token{Sort::digit, 9};
    case U'十': case U'拾': return Token{Sort::small, 10};
    case U'百': case U'佰': return Token{Sort::small, 100};
    case U'千': case U'仟': return Token{Sort::small, 1000};
    case U'万': case U'萬': return Token{Sort::big, 10000};
    case U'亿': case U'億': return Token{Sort::big, 100000000};
    default: return std::nullopt;
    }
}

bool is_unit(const Token& t) { return t.sort == Sort::small || t.sort == Sort::big; }

// Characters of words: a numeral touching one on its left is part of a word.
// Stand-ins count too, being most often bytes of a Chinese name in another encoding.
bool is_word_character(char32_t cp) {
    return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0x20000 && cp <= 0x3FFFF) || (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xDC80 && cp <= 0xDCFF);
}

// Words that count what stands before them in a name: 第一集, 二〇二四年, 三月.
// Not 个, 次, 部, 回, 点, 分, 级: 一个人, 一次性, 一部分, 一回事, 一点点, 十分, 一级棒.
bool is_measure(char32_t cp) {
    switch (cp) {
    case U'集': case U'章': case U'节': case U'節': case U'话': case U'話': case U'卷': case U'季': case U'期':
    case U'辑': case U'輯': case U'年': case U'月': case U'日': case U'号': case U'號': case U'页': case U'頁':
    case U'篇': case U'册': case U'冊': case U'届': case U'屆': case U'讲': case U'講': case U'课': case U'課':
    case U'版': case U'周': case U'週': case U'岁': case U'歲': return true;
    default: return false;
    }
}

constexpr u128 kLimit = u128{1} << 120;

// A numeral read as a value; nothing when it is not one as written.
std::optional<u128> value_of(const Token* t, std::size_t n) {
    if (n == 1 && t[0].sort == Sort::liang) return 2;  // 两集
    u128 total = 0, section = 0;
    u128 pending = 0;  // a coefficient waiting for its unit
    bool waiting = false;
    u128 pending_after = 0;       // the place of the unit right before it: 一万五
    u128 small_floor = 10000;     // within a section the units fall: 千 百 十
    u128 floor = 0;               // the smallest big unit so far (万亿 counts as one)
    u128 last_unit = 0;
    bool zero = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Token& k = t[i];
        const Token* next = i + 1 < n ? &t[i + 1] : nullptr;
        switch (k.sort) {
        case Sort::zero:
            if (i == 0 || waiting) return std::nullopt;
            zero = true;
            last_unit = 0;
            break;
        case Sort::liang:
            // 两 counts hundreds and up (两百, 两千, 两万); 十两 is a weight.
            if (!next || !is_unit(*next) || next->value < 100) return std::nullopt;
            [[fallthrough]];
        case Sort::digit:
        case Sort::arabic:
            if (waiting) return std::nullopt;
            if (k.sort == Sort::arabic && (i != 0 || !next || !is_unit(*next))) return std::nullopt;
            pending = k.value;
            waiting = true;
            pending_after = zero ? 0 : last_unit;
            zero = false;
            last_unit = 0;
            break;
        case Sort::small: {
            u128 coefficient = 1;
            if (k.value >= small_floor) return std::nullopt;
            if (waiting) coefficient = pending;
            else if (!(k.value == 10 && (i == 0 || t[i - 1].sort == Sort::zero))) return std::nullopt;  // 十五, 一千零十
            if (coefficient > 9) return std::nullopt;
            section += coefficient * k.value;
            small_floor = k.value;
            waiting = false;
            zero = false;
            last_unit = k.value;
            break;
        }
        case Sort::big:
            if (zero) return std::nullopt;
            if (waiting) {
                if (pending >= k.value) return std::nullopt;
                section += pending;
                waiting = false;
            }
            if (section == 0) {
                // 万亿, 亿亿: a unit of units; 亿万 is a word, not a number.
                if (i == 0 || t[i - 1].sort != Sort::big || t[i - 1].value > k.value) return std::nullopt;
                if (total > kLimit / k.value) return std::nullopt;
                total *= k.value;
                floor *= k.value;
            } else if (floor == 0 || k.value < floor) {
                if (section > (kLimit - total) / k.value) return std::nullopt;
                total += section * k.value;
                floor = k.value;
                section = 0;
            } else {
                // A larger unit counts all before it: 二十万零三亿, 一万五千亿. 一万二千万 is no number.
                if (k.value == floor || total + section > kLimit / k.value) return std::nullopt;
                total = (total + section) * k.value;
                floor = k.value;
                section = 0;
            }
            small_floor = 10000;
            last_unit = floor;
            break;
        }
    }
    if (zero) return std::nullopt;
    if (waiting) section += pending_after >= 100 ? pending * (pending_after / 10) : pending;
    if (section > kLimit - total) return std::nullopt;
    return total + section;
}

void append_decimal(std::string& out, u128 value) {
    char buf[40];
    std::size_t n = 0;
    do {
        buf[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    while (n > 0) out.push_back(buf[--n]);
}

// The numeral's Arabic form into `out`; false when it is no number.
bool arabic_of(const Token* t, std::size_t n, std::string& out) {
    out.clear();
    if (const auto value = value_of(t, n)) {
        append_decimal(out, *value);
        return true;
    }
    // Digit by digit (二〇二四, 〇〇七), only digits, leading zeros kept.
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i].sort != Sort::zero && t[i].sort != Sort::digit) return false;
        out.push_back(static_cast<char>('0' + static_cast<int>(t[i].value)));
    }
    return true;
}

// ---- Arabic to Chinese ----

constexpr const char* kLowerDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr const char* kUpperDigits[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
constexpr const char* kLowerUnits[] = {"", "十", "百", "千"};
constexpr const char* kUpperUnits[] = {"", "拾", "佰", "仟"};

// 1..9999; `first`: nothing stands before it, so 10 reads 十 (大写 keeps 壹拾, as on a cheque).
void append_section(std::string& out, unsigned n, bool upper, bool first) {
    const unsigned d[4] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
    bool any = false, zero = false;
    for (int p = 0; p < 4; ++p) {
        const int place = 3 - p;
        if (d[p] == 0) {
            zero = any;
            continue;
        }
        if (zero) out += "零";
        zero = false;
        if (!(place == 1 && d[p] == 1 && first && !any && !upper)) out += (upper ? kUpperDigits : kLowerDigits)[d[p]];
        out += (upper ? kUpperUnits : kLowerUnits)[place];
        any = true;
    }
}

// 1 .. 10^16 - 1: 一百零五, 一亿零一万, 九千九百九十九万亿.
void append_chinese_value(std::string& out, std::uint64_t n, bool upper, bool first) {
    constexpr std::uint64_t kYi = 100000000, kWan = 10000;
    if (n >= kYi) {
        append_chinese_value(out, n / kYi, upper, first);
        out += "亿";
        const std::uint64_t low = n % kYi;
        if (low == 0) return;
        if (low < kYi / 10) out += "零";
        append_chinese_value(out, low, upper, false);
        return;
    }
    if (n >= kWan) {
        append_section(out, static_cast<unsigned>(n / kWan), upper, first);
        out += "万";
        const std::uint64_t low = n % kWan;
        if (low == 0) return;
        if (low < kWan / 10) out += "零";
        append_section(out, static_cast<unsigned>(low), upper, false);
        return;
    }
    append_section(out, static_cast<unsigned>(n), upper, first);
}

// ---- The step ----

struct Run {
    std::size_t begin = 0, end = 0;
};

class NumberStep final : public Step {
public:
    NumberStep(Mode mode, Target target, std::uint64_t digits, std::uint64_t start, std::uint64_t step, bool upper,
               bool by_digit, bool extension)
        : mode_(mode), target_(target), digits_(digits), start_(start), step_(step), upper_(upper),
          by_digit_(by_digit), extension_(extension) {}

    StepResult apply(NameParts& name, const Context& context) const override {
        Scratch own;
        Scratch& scratch = context.scratch ? *context.scratch : own;
        const std::size_t before = name.stem.size() + name.suffix.size();
        const bool suffix = extension_ && name.suffix.size() > 1;  // after its dot
        std::size_t count = 0;
        if (target_ == Target::last) {
            count = runs(name.stem, 0, scratch.whole) + (suffix ? runs(name.suffix, 1, scratch.whole) : 0);
            if (count == 0) return StepResult::done;
        }
        std::size_t ordinal = 0;
        rewrite(name.stem, 0, ordinal, count, context.index, scratch);
        if (suffix) rewrite(name.suffix, 1, ordinal, count, context.index, scratch);
        const std::size_t after = name.stem.size() + name.suffix.size();
        return after > std::max(renaming::kMaxComposedBytes, before) ? StepResult::past_bound : StepResult::done;
    }

private:
    std::size_t runs(std::string_view text, std::size_t from, std::string& piece) const {
        std::size_t n = 0;
        Run run;
        for (std::size_t pos = from; next_run(text, pos, run, piece); pos = run.end) ++n;
        return n;
    }

    // The chosen runs of `text` from byte `from` on rewritten; every run found counts in `ordinal`.
    void rewrite(std::string& text, std::size_t from, std::size_t& ordinal, std::size_t count, std::size_t index,
                 Scratch& scratch) const {
        std::string& out = scratch.text;
        std::string& piece = scratch.whole;
        bool changed = false;
        std::size_t copied = 0;
        Run run;
        for (std::size_t pos = from; !(target_ == Target::first && ordinal > 0) && next_run(text, pos, run, piece);
             pos = run.end) {
            const bool chosen = target_ == Target::all || target_ == Target::first || ordinal + 1 == count;
            ++ordinal;
            if (!chosen) continue;
            if (!changed) out.clear();
            changed = true;
            out.append(text, copied, run.begin - copied);
            write(out, std::string_view(text).substr(run.begin, run.end - run.begin), piece, index);
            copied = run.end;
        }
        if (!changed) return;
        out.append(text, copied);
        text.swap(out);
    }

    bool next_run(std::string_view text, std::size_t pos, Run& run, std::string& piece) const {
        return mode_ == Mode::to_arabic ? next_numeral(text, pos, run, piece) : next_digits(text, pos, run);
    }

    static bool next_digits(std::string_view text, std::size_t pos, Run& run) {
        int value = 0;
        for (std::size_t i = pos; i < text.size(); ++i) {
            std::size_t n = digit_at(text, i, value);
            if (n == 0) continue;
            run.begin = i;
            while (i < text.size() && (n = digit_at(text, i, value)) != 0) i += n;
            run.end = i;
            return true;
        }
        return false;
    }

    // The next numeral from `pos` on that is converted, its Arabic form in `piece`.
    static bool next_numeral(std::string_view text, std::size_t pos, Run& run, std::string& piece) {
        constexpr std::size_t kMaxTokens = 64;  // far longer than any number written out
        std::array<Token, kMaxTokens + 1> tokens;  // [0]: an Arabic coefficient, where there is one
        for (std::size_t i = pos; i < text.size();) {
            if (static_cast<unsigned char>(text[i]) < 0x80) {
                ++i;
                continue;
            }
            char32_t cp;
            std::size_t n = core::decode_at(text, i, cp);
            std::optional<Token> token = numeral(cp);
            if (!token) {
                i += n;
                continue;
            }
            const std::size_t start = i;
            std::size_t count = 0;
            while (token) {
                if (count < kMaxTokens) tokens[1 + count] = *token;
                ++count;
                i += n;
                if (i >= text.size()) break;
                n = core::decode_at(text, i, cp);
                token = numeral(cp);
            }
            if (count > kMaxTokens) continue;
            std::size_t begin = start, first = 1;
            if (is_unit(tokens[1])) {
                for (std::size_t d; (d = digit_before(text, begin, pos)) != 0;) begin -= d;
                if (begin != start) {
                    if (decimal_before(text, begin, pos)) continue;  // 1.5万
                    u128 value = 0;
                    std::size_t digits = 0;
                    int v = 0;
                    for (std::size_t k = begin; k < start && digits <= 9; ++digits) {
                        k += digit_at(text, k, v);
                        value = value * 10 + static_cast<u128>(v);
                    }
                    if (digits > 9) continue;
                    tokens[0] = Token{Sort::arabic, value};
                    first = 0;
                }
            }
            if (!stands_as_number(text, begin, i)) continue;
            if (!arabic_of(tokens.data() + first, count + 1 - first, piece)) continue;
            run.begin = begin;
            run.end = i;
            return true;
        }
        return false;
    }

    static bool decimal_before(std::string_view text, std::size_t begin, std::size_t from) {
        std::size_t point = 0;
        if (begin > from && text[begin - 1] == '.') point = 1;
        else if (begin >= from + 3 && text.substr(begin - 3, 3) == "．") point = 3;
        return point != 0 && digit_before(text, begin - point, from) != 0;
    }

    static char32_t code_point_before(std::string_view text, std::size_t end) {
        std::size_t begin = end - 1;
        while (begin > 0 && end - begin < 4 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
        char32_t cp;
        if (begin + core::decode_at(text, begin, cp) == end) return cp;
        return 0xDC00 + static_cast<unsigned char>(text[end - 1]);  // a stray byte
    }

    // Whether the numeral at [begin, end) is a number rather than part of a word.
    static bool stands_as_number(std::string_view text, std::size_t begin, std::size_t end) {
        int value = 0;
        char32_t right = 0;
        const bool has_right = end < text.size();
        if (has_right) {
            if (digit_at(text, end, value)) return false;  // 十2: neither one nor the other
            core::decode_at(text, end, right);
        }
        if (begin > 0) {
            if (digit_before(text, begin, 0)) return false;
            const char32_t left = code_point_before(text, begin);
            if (left == U'第' || left == U'卷') return true;
            // The month and day of a date: 二〇二四年五月三日.
            if ((left == U'年' || left == U'月') && has_right &&
                (right == U'月' || right == U'日' || right == U'号' || right == U'號'))
                return true;
            if (is_word_character(left)) return false;
        }
        return !has_right || !is_word_character(right) || is_measure(right);
    }

    // A chosen run's new text.
    void write(std::string& out, std::string_view run, const std::string& piece, std::size_t index) const {
        if (mode_ == Mode::to_arabic) {
            out += piece;
            return;
        }
        const bool full = is_full_width_digit(run, 0);  // padding keeps the run's own kind of digit
        if (mode_ == Mode::to_chinese) return write_chinese(out, run);
        if (mode_ == Mode::pad) {
            std::uint64_t length = 0;
            int value = 0;
            for (std::size_t i = 0; i < run.size(); i += digit_at(run, i, value)) ++length;
            for (; length < digits_; ++length) out += full ? "０" : "0";
            out += run;
            return;
        }
        // 128 bits: start + index * step cannot overflow for any index.
        std::string number;
        append_decimal(number, u128{start_} + u128{index} * step_);
        for (std::uint64_t pad = number.size(); pad < digits_; ++pad) out += full ? "０" : "0";
        for (const char c : number) {
            if (full) out.append("\xEF\xBC").push_back(static_cast<char>(0x90 + (c - '0')));
            else out.push_back(c);
        }
    }

    void write_chinese(std::string& out, std::string_view run) const {
        int value = 0;
        if (by_digit_) {
            for (std::size_t i = 0; i < run.size(); i += digit_at(run, i, value)) {
                digit_at(run, i, value);
                out += upper_ ? kUpperDigits[value] : value == 0 ? "〇" : kLowerDigits[value];
            }
            return;
        }
        // Leading zeros say nothing of the value: 007 is 七.
        std::uint64_t number = 0;
        std::size_t significant = 0;
        for (std::size_t i = 0; i < run.size(); i += digit_at(run, i, value)) {
            digit_at(run, i, value);
            if (significant == 0 && value == 0) continue;
            // Past 万亿 there is no reading in common use: the run stays as it is.
            if (++significant > 16) {
                out += run;
                return;
            }
            number = number * 10 + static_cast<std::uint64_t>(value);
        }
        if (number == 0) out += "零";
        else append_chinese_value(out, number, upper_, true);
    }

    Mode mode_;
    Target target_;
    std::uint64_t digits_, start_, step_;
    bool upper_, by_digit_, extension_;
};

std::string get(const Settings& s, std::string_view key) { return setting(number_rule, s, key); }

Mode mode_of(const Settings& s) {
    const std::string mode = get(s, "mode");
    return mode == "to_chinese" ? Mode::to_chinese
           : mode == "pad"      ? Mode::pad
           : mode == "renumber" ? Mode::renumber
                                : Mode::to_arabic;
}

std::uint64_t digits_of(const Settings& s) { return renaming::read_number_text(get(s, "digits"), renaming::kMaxCounterDigits); }
std::uint64_t start_of(const Settings& s) { return renaming::read_number_text(get(s, "start")); }
std::uint64_t step_of(const Settings& s) { return renaming::read_number_text(get(s, "step")); }

Prepared prepare(const Settings& s) {
    const std::string target = get(s, "target");
    return {std::make_shared<NumberStep>(mode_of(s),
                                         target == "first" ? Target::first
                                         : target == "last" ? Target::last
                                                            : Target::all,
                                         digits_of(s), start_of(s), step_of(s), get(s, "style") == "upper",
                                         get(s, "reading") == "digits", flag_setting(number_rule, s, "extension")),
            {}};
}

std::string summary(const Settings& s) {
    std::string text = choice_text(kSettings[0], get(s, "mode"));
    switch (mode_of(s)) {
    case Mode::to_arabic: break;
    case Mode::to_chinese:
        text += "，" + choice_text(kSettings[5], get(s, "style")) + "，" + choice_text(kSettings[6], get(s, "reading"));
        break;
    case Mode::pad: text += "到 " + std::to_string(digits_of(s)) + " 位"; break;
    case Mode::renumber:
        text += "，起始 " + std::to_string(start_of(s)) + "，步长 " + std::to_string(step_of(s)) + "，" +
                std::to_string(digits_of(s)) + " 位";
        break;
    }
    text += "，" + choice_text(kSettings[1], get(s, "target"));
    if (flag_setting(number_rule, s, "extension")) text += "，含扩展名";
    return text;
}

// Samples through the step itself, a date among them: its numbers are runs too.
std::string example(const Settings& s) {
    const Prepared made = prepare(s);
    const auto named = [&](const char* stem, std::size_t index = 0) {
        NameParts name{stem, ""};
        Context context;
        context.index = index;
        made.step->apply(name, context);
        return name.stem;
    };
    const auto pair = [&](const char* stem) {
        const std::string to = named(stem);
        return to == stem ? std::string(stem) + " 不变" : std::string(stem) + " → " + to;
    };
    switch (mode_of(s)) {
    case Mode::to_arabic: return "示例：" + pair("第十二集") + "；" + pair("二〇二四年") + "；" + pair("一样");
    case Mode::to_chinese:
    case Mode::pad: return "示例：" + pair(mode_of(s) == Mode::pad ? "第1集" : "第12集") + "；" + pair("2024-5-3");
    case Mode::renumber:
        return "示例：IMG_0005、IMG_0009 → " + named("IMG_0005", 0) + "、" + named("IMG_0009", 1) + "；" +
               pair("2024-5-3");
    }
    return {};
}

}  // namespace

const RuleKind number_rule{"numbers", "数字", kSettings, prepare, summary, example, nullptr, nullptr};

}  // namespace rules::kinds
