// "全角半角" and "数字": the forms of the letters, digits and numbers in a name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/unicode_text.hpp"
#include "platform/core/name_rules.hpp"
#include "rules/core/rule_list.hpp"

namespace {

using rules::StepResult;

// Overlays the given settings on what make_rule supplies, so a test names just the keys it cares
// about and the kind's defaults stand for the rest. The kind must be one find_kind knows, because
// its result is dereferenced at once. The namespace-scope constants below call this before main,
// so it cannot lean on any test setup.
rules::Rule rule(const char* kind, const rules::Settings& settings) {
    rules::Rule made = rules::make_rule(*rules::find_kind(kind));
    for (const auto& [key, value] : settings) made.settings[key] = value;
    return made;
}

// The stem and suffix a rule leaves of one name.
std::string run(const rules::Rule& r, const std::string& stem, const std::string& suffix = "", std::size_t index = 0,
                StepResult expected = StepResult::done) {
    // The list is prepared afresh on each call, which keeps cases independent of each other. The
    // error check is an EXPECT, so the run still goes ahead after a failure and both messages
    // show.
    const rules::PreparedList prepared = rules::prepare_list({r});
    EXPECT_EQ(prepared.error, "");
    // run_list edits this object in place. Stem and suffix go in apart, since most rules must
    // leave the extension alone, but they are joined on return, so a test sees the whole name and
    // not where the split ended up.
    rules::NameParts name{stem, suffix};
    const rules::Stamps stamps{};
    // A rule that changes nothing must still report done. A test expecting the list to stop early
    // passes its own value for expected, and the text reached by then is returned all the same.
    EXPECT_EQ(rules::run_list(prepared, name, {index, &stamps}), expected) << stem;
    return name.stem + name.suffix;
}

std::string utf8(char32_t cp) {
    std::string out;
    core::append_utf8(out, cp);
    return out;
}

// These four cover both directions with and without the marks flag. An empty settings map means to
// half width, marks kept and extension untouched, so kToHalf also pins the kind's defaults.
const rules::Rule kToHalf = rule("width", {});
const rules::Rule kToHalfMarks = rule("width", {{"punctuation", "1"}});
const rules::Rule kToFull = rule("width", {{"mode", "to_full"}});
const rules::Rule kToFullMarks = rule("width", {{"mode", "to_full"}, {"punctuation", "1"}});

// Every character of the full-width block and the ideographic space, both
// ways; the Chinese marks only with "[含中文标点]".
TEST(WidthRule, EveryFullWidthCharacterBothWays) {
    const std::u32string marks = U"。，：；？！（）【】";
    const std::string ascii_of_marks = ".,:;?!()[]";
    // The block U+FF01 to U+FF5E mirrors ASCII 0x21 to 0x7E at a fixed distance of 0xFEE0: U+FF21,
    // the wide A, less 0xFEE0 is 0x41. The space does not follow this rule, as its wide form is
    // U+3000, so it is checked apart below.
    for (char32_t cp = 0xFF01; cp <= 0xFF5E; ++cp) {
        SCOPED_TRACE(static_cast<std::uint32_t>(cp));
        const std::string full = utf8(cp), half(1, static_cast<char>(cp - 0xFEE0));
        const bool mark = marks.find(cp) != std::u32string::npos;
        // Toward half width, a mark such as ， is kept unless the flag is set. The letters on both
        // sides show that the neighbours are left alone whichever way the mark goes.
        EXPECT_EQ(run(kToHalf, "a" + full + "b"), mark ? "a" + full + "b" : "a" + half + "b");
        EXPECT_EQ(run(kToHalfMarks, "a" + full + "b"), "a" + half + "b");
        const bool own_mark = half == "." || half == "[" || half == "]";  // 。【】 lie outside the block
        // The other direction is not symmetric: an ASCII comma becomes ， even without the flag,
        // because that is its partner in the block. The flag matters here for the dot and square
        // brackets, which turn into 。【】 instead of ．［］.
        EXPECT_EQ(run(kToFull, half), full);
        if (!own_mark) EXPECT_EQ(run(kToFullMarks, half), full);
    }
    // The two strings are parallel, so entry k of one must pair with entry k of the other. marks
    // is UTF-32 so that an index counts characters; in UTF-8 each would take three bytes and the
    // pairing would slip.
    for (std::size_t k = 0; k < marks.size(); ++k) {
        SCOPED_TRACE(ascii_of_marks[k]);
        EXPECT_EQ(run(kToHalfMarks, utf8(marks[k])), std::string(1, ascii_of_marks[k]));
        EXPECT_EQ(run(kToFullMarks, std::string(1, ascii_of_marks[k])), utf8(marks[k]));
    }
    EXPECT_EQ(run(kToHalf, "a　b"), "a b");
    EXPECT_EQ(run(kToFull, "a b"), "ａ　ｂ");
    EXPECT_EQ(run(kToFull, "a.b[c]"), "ａ．ｂ［ｃ］");
    // Marks without an ASCII form of their own, or with one Windows refuses, stay.
    EXPECT_EQ(run(kToHalfMarks, "、《》“”‘’…￥～"), "、《》“”‘’…￥~");
}

TEST(WidthRule, NamesTheirExtensionsAndBytesThatAreNotUtf8) {
    const rules::Rule half_ext = rule("width", {{"extension", "1"}});
    const rules::Rule full_ext = rule("width", {{"mode", "to_full"}, {"extension", "1"}});
    const std::string stand_in = "\xED\xB3\xA9";  // byte 0xE9 of a name that is not UTF-8
    const struct {
        const rules::Rule* rule;
        std::string stem, suffix, expected;
    } cases[] = {
        {&kToHalf, "ＡＢＣ１２３", ".txt", "ABC123.txt"},
        {&kToHalf, "第１集（上）", ".mp4", "第1集（上）.mp4"},
        {&kToHalfMarks, "第１集（上）", ".mp4", "第1集(上).mp4"},
        {&kToHalf, "ａ", ".ＴＸＴ", "a.ＴＸＴ"},  // the extension only when asked
        {&half_ext, "ａ", ".ＴＸＴ", "a.TXT"},
        {&kToFull, "abc 1", ".txt", "ａｂｃ　１.txt"},
        {&full_ext, "abc", ".txt", "ａｂｃ.ｔｘｔ"},  // the dot that makes it an extension stays
        {&full_ext, "abc", ".", "ａｂｃ."},
        {&kToHalf, "ａｂｃ．ｔｘｔ", "", "abc.txt"},
        {&kToHalf, "plain", ".txt", "plain.txt"},
        // Bytes that are not UTF-8 stay as they are, and so do their neighbours' forms.
        {&kToHalf, "\xFF" "ＡＢ" "\xE3", "", "\xFF" "AB" "\xE3"},
        {&kToHalf, "\xE3" "\xBC\x81" "\xEF\xBC", "", "\xE3" "\xBC\x81" "\xEF\xBC"},
        {&kToHalf, "\xE3\x80" "\xE3\x80\x80", "", "\xE3\x80" " "},
        {&kToHalf, stand_in + "ｘ", "", stand_in + "x"},
        {&kToFull, "\xFF" "a" + stand_in, "", "\xFF" "ａ" + stand_in},
        {&kToFull, "\xE3" "a", "", "\xE3" "ａ"},
    };
    // The broken sequences test where decoding resumes. In E3 80 E3 80 80 the first two bytes are
    // a cut-off character and must not swallow the next E3, otherwise the ideographic space after
    // them would be missed.
    for (const auto& c : cases) EXPECT_EQ(run(*c.rule, c.stem, c.suffix), c.expected) << c.stem << c.suffix;
}

// A name that turns into one a file system refuses is caught by the name
// checks, never made into a path.
TEST(WidthRule, ANameThatBecomesOneASystemRefusesIsAFault) {
    using platform::NameFault;
    // The rule itself still reports done, as run expects by default. The conversion does not judge
    // its result; the refusal comes when the joined name is handed to the name checks.
    const std::string slash = run(kToHalf, "ａ／ｂ", ".txt");
    EXPECT_EQ(slash, "a/b.txt");
    EXPECT_EQ(platform::posix_name_fault(slash), NameFault::slash);
    EXPECT_EQ(platform::windows_name_fault(slash), NameFault::slash);
    EXPECT_EQ(platform::windows_name_fault(run(kToHalf, "ａ＼ｂ")), NameFault::backslash);
    EXPECT_EQ(platform::windows_name_fault(run(kToHalf, "ａ＊ｂ")), NameFault::bad_character);
    // The Chinese marks only with their flag: ： and ？ are refused by Windows as : and ?.
    EXPECT_EQ(run(kToHalf, "ａ：ｂ？"), "a：b？");
    EXPECT_EQ(platform::windows_name_fault(run(kToHalfMarks, "ａ：ｂ？")), NameFault::bad_character);
    // The dots sit inside the block and outside the Chinese marks, so they convert without the
    // flag and leave \"..\", the parent folder's name.
    EXPECT_EQ(platform::posix_name_fault(run(kToHalf, "．．")), NameFault::dot_name);
    // Tripled bytes past any possible name stop the list there.
    const std::string long_stem(400, 'a');
    // 400 letters at three bytes each give 1200 bytes. The converted text is left whole and not
    // cut at the bound, since a shortened name could pass the checks and be used.
    EXPECT_EQ(run(kToFull, long_stem, "", 0, StepResult::past_bound).size(), 1200u);
}

const rules::Rule kToArabic = rule("numbers", {});

// The table pairs readings that differ by little. 一万五 is 15000, as the bare last digit counts one
// place below its unit (5 × 1000), while 零 in 一万零五 cancels that and gives 10005. The largest value
// read, 9900 × 10^32, is just under 2^120 (about 1.33 × 10^36); one more 亿 goes past it and the
// text stays.
TEST(NumberRule, ChineseNumeralsBecomeArabic) {
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"第十二集", "第12集"},
        {"第一百零五章", "第105章"},
        {"二〇二四年", "2024年"},
        {"一九九八年", "1998年"},
        {"两千", "2000"},
        {"壹佰贰拾", "120"},
        {"貳拾參", "23"},
        {"壹拾贰", "12"},
        {"十五", "15"},
        {"十", "10"},
        {"五", "5"},
        {"两", "2"},
        {"零", "0"},
        {"第〇集", "第0集"},
        {"〇〇七", "007"},
        {"三万五千", "35000"},
        {"三萬", "30000"},
        {"一亿", "100000000"},
        {"十万", "100000"},
        {"一百万", "1000000"},
        {"一亿五千万", "150000000"},
        {"一亿零一万", "100010000"},
        {"一万亿", "1000000000000"},
        {"五千万亿", "5000000000000000"},
        {"一千零十", "1010"},
        {"一千零一十", "1010"},
        {"一万零五", "10005"},
        {"一百一十", "110"},
        {"二十一万", "210000"},
        {"一万五", "15000"},  // a last digit right after its unit: one place below
        {"三千二", "3200"},
        {"两百五", "250"},
        {"二十五万三", "253000"},
        {"九千九百亿亿", "99000000000000000000"},
        {"九千九百亿亿亿亿", "990000000000000000000000000000000000"},
        // Arabic digits before a unit are its coefficient.
        {"3万", "30000"},
        {"1500万", "15000000"},
        {"３万五千", "35000"},
        {"第2千名", "第2000名"},
        // As a number: after 第 or 卷, alone, or before a measure word.
        {"Vol.十二", "Vol.12"},
        {"十二_a", "12_a"},
        {"卷十二", "卷12"},
        {"第一第二", "第1第2"},
        {"三月", "3月"},
        {"十二月三日", "12月3日"},
        {"一年级", "1年级"},
        {"第一集 第十二集", "第1集 第12集"},
        // Words spelt with numerals stay.
        {"一样", "一样"},
        {"统一", "统一"},
        {"万一", "万一"},
        {"十分", "十分"},
        {"千万", "千万"},
        {"亿万", "亿万"},
        {"零食", "零食"},
        {"乱七八糟", "乱七八糟"},
        {"一些照片", "一些照片"},
        {"百度", "百度"},
        {"共十二集", "共十二集"},
        {"十两", "十两"},      // a weight
        {"十二三岁", "十二三岁"},  // twelve or thirteen
        // What cannot be read as written stays as it is.
        {"一百零", "一百零"},
        {"十百", "十百"},
        {"一万二千万", "一万二千万"},
        {"3万5000", "3万5000"},
        {"1.5万", "1.5万"},
        {"十2", "十2"},
        {"2五", "2五"},
        {"1234567890万", "1234567890万"},
        {"九千九百亿亿亿亿亿", "九千九百亿亿亿亿亿"},  // past 2^120
    };
    for (const auto& c : cases) EXPECT_EQ(run(kToArabic, c.from), c.to) << c.from;
    // Long stretches: read digit by digit while they can be, never past a bound.
    std::string nines, expected;
    for (int k = 0; k < 40; ++k) nines += "九", expected += "9";
    // Forty nines exceed 2^120, yet they convert, because a run without units is copied digit by
    // digit and no value is computed.
    EXPECT_EQ(run(kToArabic, nines), expected);
    std::string ones;
    for (int k = 0; k < 65; ++k) ones += "一";
    // The length of such a run is limited too: 40 numerals convert and 65 do not, and a run that
    // is too long is left whole, not converted in part.
    EXPECT_EQ(run(kToArabic, ones), ones);
    // Bytes that are not UTF-8 beside a numeral are as a word's characters.
    EXPECT_EQ(run(kToArabic, "\xE4\xB8" "一"), "\xE4\xB8" "一");
    EXPECT_EQ(run(kToArabic, "一" "\xFF"), "一" "\xFF");
    // The underscore parts the stray byte from the numeral, so 十二 stands alone again and converts,
    // unlike the two cases above where the byte touches it.
    EXPECT_EQ(run(kToArabic, "\xFF" "_十二"), "\xFF" "_12");
    EXPECT_EQ(run(kToArabic, "\xE4\xB8"), "\xE4\xB8");
}

// Runs the opposite direction with the reading as a parameter. The text may hold more than digits;
// what surrounds them should come back unchanged.
std::string chinese(const std::string& digits, const char* style = "lower", const char* reading = "value") {
    return run(rule("numbers", {{"mode", "to_chinese"}, {"style", style}, {"reading", reading}}), digits);
}

TEST(NumberRule, ArabicDigitsBecomeChinese) {
    const struct {
        const char* from;
        const char* value;
        const char* upper;
        const char* by_digit;
    } cases[] = {
        {"第12集", "第十二集", "第壹拾贰集", "第一二集"},
        {"10", "十", "壹拾", "一〇"},
        {"105", "一百零五", "壹佰零伍", "一〇五"},
        {"110", "一百一十", "壹佰壹拾", "一一〇"},
        {"1010", "一千零一十", "壹仟零壹拾", "一〇一〇"},
        {"2024年", "二千零二十四年", "贰仟零贰拾肆年", "二〇二四年"},
        {"10000", "一万", "壹万", "一〇〇〇〇"},
        {"10001", "一万零一", "壹万零壹", "一〇〇〇一"},
        {"100000", "十万", "壹拾万", "一〇〇〇〇〇"},
        {"100010000", "一亿零一万", "壹亿零壹万", "一〇〇〇一〇〇〇〇"},
        {"110000000", "一亿一千万", "壹亿壹仟万", "一一〇〇〇〇〇〇〇"},
        {"1000000000000", "一万亿", "壹万亿", "一〇〇〇〇〇〇〇〇〇〇〇〇"},
        {"0", "零", "零", "〇"},
        {"007", "七", "柒", "〇〇七"},
        {"第１２集", "第十二集", "第壹拾贰集", "第一二集"},
        {"2024-5-3", "二千零二十四-五-三", "贰仟零贰拾肆-伍-叁", "二〇二四-五-三"},
        {"1.5", "一.五", "壹.伍", "一.五"},
        {"9999999999999999", "九千九百九十九万九千九百九十九亿九千九百九十九万九千九百九十九",
         "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖", "九九九九九九九九九九九九九九九九"},
        // Past 万亿 a value has no reading in common use: it stays.
        {"10000000000000000", "10000000000000000", "10000000000000000", "一〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇"},
        {"\xFF" "3", "\xFF" "三", "\xFF" "叁", "\xFF" "三"},
    };
    // Each row is read three ways. By value, leading zeros vanish (007 is 七) and ten is 十 in lower
    // style but 壹拾 in upper; by digit, zeros stay and are written 〇, not 零. The value reading ends
    // at 10^16 - 1, while the digit reading has no such limit at 17 digits.
    for (const auto& c : cases) {
        EXPECT_EQ(chinese(c.from), c.value) << c.from;
        EXPECT_EQ(chinese(c.from, "upper"), c.upper) << c.from;
        EXPECT_EQ(chinese(c.from, "lower", "digits"), c.by_digit) << c.from;
    }
    const std::string forty(40, '7');
    EXPECT_EQ(chinese(forty), forty);
}

// Written out and read back, both ways of writing, a number is itself.
TEST(NumberRule, EveryNumberWrittenInChineseReadsBack) {
    std::vector<std::uint64_t> numbers;
    // The dense range covers each placement of zeros up to five digits near the 万 boundary, where
    // 零 is easiest to get wrong.
    for (std::uint64_t n = 0; n <= 20'000; ++n) numbers.push_back(n);
    // Multiplying by 7 and adding 3 gives mixed digits at growing lengths. The bound is 10^16
    // because larger values stay in Arabic digits and would test no Chinese writing; n * 7 + 3
    // stays below 2^64 throughout.
    for (std::uint64_t n = 1; n < 10'000'000'000'000'000ull; n = n * 7 + 3) numbers.push_back(n);
    for (std::uint64_t n : {100'000'000ull, 100'000'001ull, 1'000'010'000ull, 1'000'000'000'000ull, 9'999'999'999'999'999ull,
                            10'000'000'100'000'000ull / 10, 20'000'300'000'040ull})
        numbers.push_back(n);
    // The lists are prepared once and reused, unlike in run, because the loop below goes through
    // more than 20,000 numbers in two styles.
    const rules::PreparedList lower = rules::prepare_list({rule("numbers", {{"mode", "to_chinese"}})});
    const rules::PreparedList upper = rules::prepare_list({rule("numbers", {{"mode", "to_chinese"}, {"style", "upper"}})});
    const rules::PreparedList back = rules::prepare_list({kToArabic});
    for (std::uint64_t n : numbers)
        for (const auto* there : {&lower, &upper}) {
            rules::NameParts name{std::to_string(n), ""};
            rules::run_list(*there, name, {});
            // Copied before the way back, which overwrites the same stem, so that a failure can
            // show the Chinese form. The ASSERT then ends the test at the first mismatch instead
            // of reporting thousands.
            const std::string written = name.stem;
            rules::run_list(back, name, {});
            ASSERT_EQ(name.stem, std::to_string(n)) << written;
        }
}

// Shared by padding and renumbering. digits is passed as text, as a user would type it, and start
// and step keep their defaults.
rules::Rule digits_rule(const char* mode, const char* target, const char* digits, bool extension = false) {
    return rule("numbers", {{"mode", mode}, {"target", target}, {"digits", digits}, {"extension", extension ? "1" : "0"}});
}

TEST(NumberRule, PaddingTheRunsOfDigits) {
    const struct {
        const char* target;
        const char* digits;
        bool extension;
        std::string stem, suffix, expected;
    } cases[] = {
        {"all", "2", false, "第1集", ".mp4", "第01集.mp4"},
        {"all", "3", false, "img7", ".jpg", "img007.jpg"},
        {"all", "3", false, "img1234", ".jpg", "img1234.jpg"},  // longer runs stay
        {"all", "2", false, "2024-5-3", "", "2024-05-03"},      // a date's numbers are runs too
        {"first", "2", false, "2024-5-3", "", "2024-5-3"},      // the first run, long already
        {"last", "2", false, "2024-5-3", "", "2024-5-03"},
        {"all", "3", false, "a1b22c333", "", "a001b022c333"},
        {"first", "3", false, "a1b22c333", "", "a001b22c333"},
        {"last", "4", false, "a1b22c333", "", "a1b22c0333"},
        {"all", "3", false, "第１集", "", "第００１集"},  // the run's own kind of digit
        {"all", "3", false, "1２", "", "01２"},
        {"all", "1", false, "a5", "", "a5"},
        {"all", "0", false, "a5", "", "a5"},
        {"all", "3", false, "no digits", ".txt", "no digits.txt"},
        // The extension only when asked; then its runs follow the stem's.
        {"all", "3", false, "archive", ".7", "archive.7"},
        {"all", "3", true, "archive", ".7", "archive.007"},
        {"last", "3", true, "v2", ".7z", "v2.007z"},
        {"last", "3", false, "v2", ".7z", "v002.7z"},
        {"first", "3", true, "v", ".7z", "v.007z"},
        {"all", "3", true, "v", ".", "v."},
        // Bytes that are not UTF-8 stay as they are.
        {"all", "2", false, "\xFF" "1" "\xEF\xBC", "", "\xFF" "01" "\xEF\xBC"},
        {"all", "2", false, "\xED\xB2\xB1" "1", "", "\xED\xB2\xB1" "01"},
    };
    // With the extension included, stem and suffix form one sequence of runs: the last run of
    // v2.7z is the 7 after the dot, and the first run of v.7z is that same 7. \"first\" does not
    // look for a run in need of padding, so 2024-5-3 stays as it is. The mixed run 1２ gets an
    // ASCII zero, like its first digit.
    for (const auto& c : cases)
        EXPECT_EQ(run(digits_rule("pad", c.target, c.digits, c.extension), c.stem, c.suffix), c.expected)
            << c.target << " " << c.digits << " " << c.stem << c.suffix;
    const std::string forty(40, '9');
    EXPECT_EQ(run(digits_rule("pad", "all", "255"), forty).size(), 255u);
    EXPECT_EQ(run(digits_rule("pad", "all", "３"), "a1"), "a001");  // a full-width number setting
}

TEST(NumberRule, RenumberingInTheCountersOrder) {
    const rules::Rule four = digits_rule("renumber", "all", "4");
    // The old numbers have gaps on purpose: the new number comes from the file's index, not from
    // the digits being replaced.
    const std::vector<std::string> files = {"IMG_0005", "IMG_0009", "IMG_0120"};
    for (std::size_t k = 0; k < files.size(); ++k)
        EXPECT_EQ(run(four, files[k], ".jpg", k), "IMG_000" + std::to_string(k + 1) + ".jpg");
    // The number is start + index × step, so index 2 gives 10 + 2 × 5 = 20. A width of 1 adds no
    // zeros.
    rules::Rule stepped = rule("numbers", {{"mode", "renumber"}, {"start", "10"}, {"step", "5"}, {"digits", "1"}});
    EXPECT_EQ(run(stepped, "a7", "", 0), "a10");
    EXPECT_EQ(run(stepped, "a7", "", 2), "a20");
    const struct {
        const char* target;
        bool extension;
        std::string stem, suffix, expected;
    } cases[] = {
        {"last", false, "2024_IMG_0005", ".jpg", "2024_IMG_0003.jpg"},
        {"first", false, "2024_IMG_0005", ".jpg", "0003_IMG_0005.jpg"},
        {"all", false, "2024_IMG_0005", ".jpg", "0003_IMG_0003.jpg"},
        {"all", false, "ＩＭＧ０００５", "", "ＩＭＧ０００３"},
        {"all", false, "none", ".mp3", "none.mp3"},
        {"last", true, "part5", ".r01", "part5.r0003"},
        {"last", false, "part5", ".r01", "part0003.r01"},
    };
    // All cases run at index 2, so with start and step at 1 the number is 3, written 0003. Under
    // \"all\" each run in a name receives this same number; it does not count on from run to run.
    for (const auto& c : cases)
        EXPECT_EQ(run(digits_rule("renumber", c.target, "4", c.extension), c.stem, c.suffix, 2), c.expected)
            << c.target << " " << c.stem << c.suffix;
    // The largest start and step at a far index: no overflow.
    const rules::Rule far = rule("numbers", {{"mode", "renumber"}, {"start", "1000000000"}, {"step", "1000000000"}});
    // 10^9 + 2^63 × 10^9 is 9223372036854775809 × 10^9, far past 64 bits, so the sum needs wider
    // arithmetic. The shift requires a 64-bit std::size_t.
    EXPECT_EQ(run(far, "a1", "", std::size_t{1} << 63), "a9223372036854775809000000000");
    // The old run is replaced, not read as a value, so forty digits do no harm and the new width
    // may be shorter.
    EXPECT_EQ(run(four, std::string(40, '1'), "", 0), "0001");
}

// These texts are compared whole, so a change of wording or of a default has to be made here too.
TEST(NumberRule, SummariesAndExamplesSayWhatTheSettingsDo) {
    const rules::RuleKind& numbers = *rules::find_kind("numbers");
    const rules::RuleKind& width = *rules::find_kind("width");
    EXPECT_EQ(rules::rule_summary(kToHalf), "全角半角 全角→半角");
    EXPECT_EQ(rules::rule_summary(rule("width", {{"mode", "to_full"}, {"punctuation", "1"}, {"extension", "1"}})),
              "全角半角 半角→全角，含中文标点，含扩展名");
    // The example follows the settings it is given, and an empty map means the defaults: the
    // brackets stay wide here and become ASCII once the flag is set.
    EXPECT_EQ(width.example({}), "示例：ＡＢＣ　１２３（上） → ABC 123（上）");
    EXPECT_EQ(width.example({{"punctuation", "1"}}), "示例：ＡＢＣ　１２３（上） → ABC 123(上)");
    EXPECT_EQ(width.example({{"mode", "to_full"}, {"punctuation", "1"}}), "示例：ABC 123[1] → ＡＢＣ　１２３【１】");

    EXPECT_EQ(rules::rule_summary(kToArabic), "数字 中文数字→阿拉伯数字，全部");
    EXPECT_EQ(rules::rule_summary(rule("numbers", {{"mode", "to_chinese"}, {"style", "upper"}, {"reading", "digits"}})),
              "数字 阿拉伯数字→中文数字，大写，逐位，全部");
    EXPECT_EQ(rules::rule_summary(digits_rule("pad", "last", "3", true)), "数字 补零到 3 位，最后一个，含扩展名");
    // A step that is not a number is shown as 1, and the width not given appears as its default,
    // 2.
    EXPECT_EQ(rules::rule_summary(rule("numbers", {{"mode", "renumber"}, {"start", "10"}, {"step", "x"}})),
              "数字 重新编号，起始 10，步长 1，2 位，全部");
    EXPECT_EQ(numbers.example({}), "示例：第十二集 → 第12集；二〇二四年 → 2024年；一样 不变");
    EXPECT_EQ(numbers.example({{"mode", "pad"}}), "示例：第1集 → 第01集；2024-5-3 → 2024-05-03");
    EXPECT_EQ(numbers.example({{"mode", "pad"}, {"target", "last"}}), "示例：第1集 → 第01集；2024-5-3 → 2024-5-03");
    EXPECT_EQ(numbers.example({{"mode", "to_chinese"}}), "示例：第12集 → 第十二集；2024-5-3 → 二千零二十四-五-三");
    // The two IMG names stand for two files and so get 1 and 2, whereas 2024-5-3 is one file whose
    // three runs all become 0001.
    EXPECT_EQ(numbers.example({{"mode", "renumber"}, {"digits", "4"}}),
              "示例：IMG_0005、IMG_0009 → IMG_0001、IMG_0002；2024-5-3 → 0001-0001-0001");
}

}  // namespace
