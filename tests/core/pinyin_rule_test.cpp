// "拼音" and "拼音顺序" over the readings the build generates (pinyin.dat):
// words read by word, every option, names that are not only Chinese, and a
// readings file that is missing or damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/unicode_text.hpp"
#include "platform/services/file_reading.hpp"
#include "platform/services/resources.hpp"
#include "rename/core/pinyin_order.hpp"
#include "rename/core/preview_rows.hpp"
#include "rules/core/lexicons.hpp"
#include "rules/core/pinyin_readings.hpp"
#include "rules/core/rule_list.hpp"
#include "rules/services/lexicons.hpp"

namespace {

// Installs the service's lexicons before each test, because they sit behind one shared pointer
// that a test below replaces. A fatal failure in SetUp makes the framework skip the test body, so
// the bodies can dereference pinyin() without checking it again.
class PinyinRule : public ::testing::Test {
protected:
    void SetUp() override {
        rules::provide_lexicons(&rules::service_lexicons());
        ASSERT_NE(rules::lexicons()->pinyin(), nullptr) << "pinyin.dat not found beside the tests";
    }
};

// The defaults give the plain reading: full syllables, lower case, no tones, nothing between them.
// Field order matters twice: designated initializers must follow it, and the test of every
// combination fills the struct by position.
struct Options {
    const char* output = "full";
    const char* tone = "none";
    const char* separator = "none";
    const char* letter_case = "lower";
    // "1" leaves everything but the Chinese characters as it is; "0" lets the case and the
    // separator reach Latin letters and digits too.
    const char* han_only = "1";
};

// Runs a list holding just the pinyin rule over one name and writes the new stem back through the
// reference. The step's result is returned rather than checked, so that a test can expect
// no_dictionary as well as done.
rules::StepResult convert(std::string& stem, const Options& o) {
    rules::Rule rule = rules::make_rule(*rules::find_kind("pinyin"));
    rule.settings = {{"output", o.output},
                     {"tone", o.tone},
                     {"separator", o.separator},
                     {"case", o.letter_case},
                     {"han_only", o.han_only}};
    rules::RuleList list;
    list.push_back(rule);
    const rules::PreparedList prepared = rules::prepare_list(list);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(prepared.error, "");
    rules::NameParts name{stem, ".txt"};
    const rules::Stamps stamps{};
    const rules::StepResult result = rules::run_list(prepared, name, {0, &stamps});
    EXPECT_EQ(name.suffix, ".txt");  // the stem only
    stem = name.stem;
    return result;
}

// Takes the stem by value, so literals can be passed and the caller's string stays unchanged while
// convert rewrites the copy.
std::string pinyin(std::string stem, const Options& o = {}) {
    EXPECT_EQ(convert(stem, o), rules::StepResult::done);
    return stem;
}

TEST_F(PinyinRule, PolyphonicCharactersReadByWordInEitherScript) {
    // The same character takes its reading from the word around it: 行 is hang in 银行 and xing in
    // 行走. 银行行长 has to be split into 银行 and 行长, which gives yin hang hang zhang.
    const std::pair<const char*, const char*> cases[] = {
        {"银行", "yinhang"},     {"行走", "xingzou"},      {"长城", "changcheng"}, {"长大", "zhangda"},
        {"重庆", "chongqing"},   {"重要", "zhongyao"},     {"音乐", "yinyue"},     {"快乐", "kuaile"},
        {"朝阳", "zhaoyang"},    {"朝代", "chaodai"},      {"銀行", "yinhang"},    {"長大", "zhangda"},
        {"朝陽", "zhaoyang"},    {"重慶", "chongqing"},    {"音樂", "yinyue"},     {"快樂", "kuaile"},
        {"报告", "baogao"},      {"银行行长", "yinhanghangzhang"}, {"音乐快乐", "yinyuekuaile"},
        {"長城長大", "changchengzhangda"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(pinyin(name), expected) << name;
}

// The common words of tests/fixtures/pinyin_words.txt, tones included.
TEST_F(PinyinRule, CommonWordsReadAsTheMainlandDictionaryHasThem) {
    std::ifstream in(std::string(FILORA_SOURCE_DIR) + "/tests/fixtures/pinyin_words.txt", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    std::size_t words = 0;
    std::vector<std::string> wrong;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // A fixture line is the word, one space, then its syllables. The first space ends the
        // word, so the spaces between the syllables stay in the expected part.
        const auto cut = line.find(' ');
        ASSERT_NE(cut, std::string::npos) << line;
        const std::string word = line.substr(0, cut), expected = line.substr(cut + 1);
        ++words;
        // Digits and spaces give the same shape as the fixture, one token for each syllable with
        // its tone at the end, so both sides can be read token by token.
        const std::string got = pinyin(word, {.tone = "digits", .separator = "space"});
        // Where the dictionary has a neutral tone the citation tone passes
        // too (it marks many as only usually light); the letters never vary.
        std::istringstream want(expected), have(got);
        std::string w, h;
        bool same = true;
        // Pairs the syllables in order. A syllable without a digit in the fixture counts as
        // neutral: "xi" accepts "xi" or "xi1", but "xi1" does not accept "xi". Once same is false
        // it stays false, so a missing syllable fails the word whatever h still holds.
        while (want >> w) {
            if (!(have >> h)) same = false;
            const bool neutral = w.find_first_of("1234") == std::string::npos;
            if (h != w && !(neutral && h.size() == w.size() + 1 && h.starts_with(w))) same = false;
        }
        // A syllable left over means the reading is longer than the fixture's, which the loop
        // above cannot notice.
        if (have >> h) same = false;
        if (!same) wrong.push_back(word + ": " + got + " (expected " + expected + ")");
    }
    // Keeps a fixture that has lost its contents from passing with few words or none compared.
    EXPECT_GE(words, 300u);
    // The misread words are gathered into one message, so a change to the readings shows its full
    // effect in a single run.
    std::string all;
    for (const auto& w : wrong) all += w + "\n";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << words << " words read otherwise:\n" << all;
}

TEST_F(PinyinRule, EachOptionWritesTheSyllablesItsWay) {
    struct Case {
        const char* name;
        Options options;
        const char* expected;
    };
    // ü is written v unless tone marks are asked for: 绿女 is lvnv or lv4nv3, but lǜnǚ with marks.
    // Initials carry no tone, so 报告 with marks and hyphens is just b-g.
    const Case cases[] = {
        {"报告", {}, "baogao"},
        {"报告", {.output = "initials"}, "bg"},
        {"报告", {.tone = "marks"}, "bàogào"},
        {"报告", {.tone = "digits"}, "bao4gao4"},
        {"报告", {.separator = "space"}, "bao gao"},
        {"报告", {.separator = "underscore"}, "bao_gao"},
        {"报告", {.separator = "hyphen"}, "bao-gao"},
        {"报告", {.letter_case = "capitalized"}, "BaoGao"},
        {"报告", {.letter_case = "upper"}, "BAOGAO"},
        {"报告", {.output = "initials", .letter_case = "capitalized"}, "BG"},
        {"报告", {.output = "initials", .tone = "marks", .separator = "hyphen"}, "b-g"},
        {"绿女", {.tone = "marks"}, "lǜnǚ"},
        {"绿女", {.tone = "marks", .letter_case = "upper"}, "LǛNǙ"},
        {"绿女", {.tone = "digits"}, "lv4nv3"},
        {"绿女", {}, "lvnv"},
        {"略", {.tone = "marks"}, "lüè"},
        {"东西", {.tone = "marks"}, "dōngxi"},   // the neutral tone: no mark
        {"东西", {.tone = "digits"}, "dong1xi"},  // and no digit
        {"欧洲", {.tone = "marks", .letter_case = "capitalized"}, "ŌuZhōu"},
        {"北京大学", {.tone = "marks", .separator = "space", .letter_case = "capitalized"}, "Běi Jīng Dà Xué"},
        {"快乐", {.tone = "marks"}, "kuàilè"},
        {"水", {.tone = "marks"}, "shuǐ"},
        {"刘", {.tone = "marks"}, "liú"},
    };
    for (const auto& c : cases) EXPECT_EQ(pinyin(c.name, c.options), c.expected) << c.name;
}

// Every combination of the options on a few names: each one is the
// spaced, toneless, lower-case reading written another way.
TEST_F(PinyinRule, EveryCombinationAgreesWithThePlainReading) {
    // The names cover Chinese alone, Chinese around digits, Latin text with a bracketed number,
    // and 的, which is usually read in the neutral tone.
    const char* const names[] = {"银行报告", "重庆2024旅游", "IMG_长城 (1)", "女儿的照片"};
    const char* const outputs[] = {"full", "initials"};
    const char* const tones[] = {"none", "marks", "digits"};
    // The setting's name, and the text it should put between two syllables.
    const std::pair<const char*, const char*> separators[] = {{"none", ""}, {"space", " "}, {"underscore", "_"}, {"hyphen", "-"}};
    const char* const cases[] = {"lower", "capitalized", "upper"};
    // Brings a marked, numbered or plain spelling to one form: a marked vowel becomes its base
    // letter, any ü becomes v, and the digits 1 to 4 go. Both lǜ and lv4 become lv. It cannot tell
    // a tone from a digit of the name, so 2024 shrinks to 0.
    auto strip_tones = [](const std::string& s) {
        std::string out;
        for (const char32_t c : core::to_code_points(s)) {
            static const std::u32string kMarked = U"āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜü";
            // Must stay in step with kMarked, letter for letter, because the position found there
            // is used as the index here.
            static const std::u32string kPlain = U"aaaaeeeeiiiioooouuuuvvvvv";
            const auto at = kMarked.find(c);
            if (at != std::u32string::npos) core::append_utf8(out, kPlain[at]);
            else if (!(c >= U'1' && c <= U'4')) core::append_utf8(out, c);
        }
        return out;
    };
    for (const char* name : names) {
        const std::string plain = pinyin(name, {.separator = "space"});
        for (const char* output : outputs)
            for (const char* tone : tones)
                for (const auto& [separator, between] : separators)
                    for (const char* letter_case : cases) {
                        // Filled by position, in the order in which Options declares its fields.
                        const std::string got = pinyin(name, {output, tone, separator, letter_case, "1"});
                        SCOPED_TRACE(std::string(name) + " " + output + " " + tone + " " + separator + " " + letter_case);
                        // The syllables of the plain reading, each written as asked.
                        std::string expected;
                        const std::u32string text = core::to_code_points(name);
                        std::vector<std::uint16_t> syllables;
                        rules::PinyinScratch scratch;
                        // Gives one entry for each code point of the text, so syllables[k] belongs
                        // to text[k]. The expected name is rebuilt from these entries without
                        // going through the rule.
                        rules::lexicons()->pinyin()->read(text, syllables, scratch);
                        std::istringstream words(plain);
                        for (std::size_t k = 0; k < text.size(); ++k) {
                            // A character without a reading is copied as it is, which matches
                            // han_only "1" in the call above.
                            if (syllables[k] == rules::PinyinReadings::kNone) {
                                core::append_utf8(expected, text[k]);
                                continue;
                            }
                            std::string s(rules::lexicons()->pinyin()->syllable(syllables[k]).letters);
                            // An initial is the first letter alone, so zhong gives z and not zh.
                            if (std::string(output) == "initials") s = s.substr(0, 1);
                            if (std::string(letter_case) == "upper") s = core::to_upper_utf8(s);
                            // Plain ASCII arithmetic is enough here because the letters are stored
                            // without marks, with v for ü.
                            if (std::string(letter_case) == "capitalized") s[0] = static_cast<char>(s[0] - 'a' + 'A');
                            // The separator goes only between two syllables that touch. With
                            // hyphens 重庆2024旅游 becomes chong-qing2024lv-you, with none beside the
                            // digits.
                            if (k > 0 && syllables[k - 1] != rules::PinyinReadings::kNone) expected += between;
                            expected += s;
                        }
                        // Digits of the name itself stay; those of tones go.
                        std::string compared = got;
                        // Only full syllables carry tones, so initials are compared directly. For
                        // the rest both sides go through strip_tones, expected included, because
                        // the name's own 2024 loses digits in got and has to lose them here too.
                        if (std::string(tone) != "none" && std::string(output) == "full") {
                            // Marks and digits aside, in one case: the case is the none rows' to check.
                            compared = strip_tones(core::to_lower_utf8(got));
                            expected = strip_tones(core::to_lower_utf8(expected));
                        }
                        EXPECT_EQ(compared, expected);
                        // The comparison above has removed the tone digits, so it would also pass
                        // if none had been written. 银行报告 and 女儿的照片 have no digits of their own, so
                        // a digit found there is a tone.
                        if (std::string(tone) == "digits" && std::string(output) == "full")
                            EXPECT_NE(got.find_first_of("1234"), std::string::npos);
                    }
    }
}

TEST_F(PinyinRule, OtherTextStaysUnlessHanOnlyIsOff) {
    struct Case {
        const char* name;
        Options options;
        const char* expected;
    };
    // With han_only off, a run of letters or digits that touches a syllable is set apart like a
    // syllable: 第1集 becomes di_1_ji. Where a mark such as "_" or "(" already stands between,
    // nothing is added, hence img_yin-hang-2024(1). Capitalizing leaves the rest of a Latin word
    // alone, so Final stays Final.
    const Case cases[] = {
        {"IMG_银行2024(1)", {}, "IMG_yinhang2024(1)"},
        {"IMG_银行2024(1)", {.separator = "underscore", .letter_case = "upper"}, "IMG_YIN_HANG2024(1)"},
        {"Report 报告 v2", {.letter_case = "capitalized"}, "Report BaoGao v2"},
        {"第1集", {.separator = "underscore"}, "di1ji"},
        {"第1集", {.separator = "underscore", .han_only = "0"}, "di_1_ji"},
        {"IMG_银行2024(1)", {.separator = "hyphen", .han_only = "0"}, "img_yin-hang-2024(1)"},
        {"Report报告Final", {.separator = "space", .letter_case = "capitalized", .han_only = "0"}, "Report Bao Gao Final"},
        {"PHOTO 长城", {.han_only = "0"}, "photo changcheng"},
        {"ÉCOLE银行", {.separator = "space", .letter_case = "upper", .han_only = "0"}, "ÉCOLE YIN HANG"},
        {"《长城》、【音乐】", {.separator = "space"}, "《chang cheng》、【yin yue】"},
        {"全角１２３银行", {}, "quanjiao１２３yinhang"},
        {"ASCII only", {}, "ASCII only"},
        {"ASCII only", {.letter_case = "upper", .han_only = "0"}, "ASCII ONLY"},
        {"", {}, ""},
        {"😀银行😀", {.separator = "space"}, "😀yin hang😀"},
        {"〇", {}, "ling"},
    };
    for (const auto& c : cases) EXPECT_EQ(pinyin(c.name, c.options), c.expected) << c.name;
}

TEST_F(PinyinRule, BytesThatAreNotUtf8StayAsTheyAre) {
    // Broken bytes between 银 and 行 part the word, so 行 falls back to its reading alone, xing. The
    // row with a zero byte gives its lengths, 3 + 1 + 3 and 3 + 1 + 4, because a string built from
    // the bare literal would end at that byte.
    const std::pair<std::string, std::string> cases[] = {
        {"\xff银行\xfe", "\xffyinhang\xfe"},
        {"\xe9\x93", "\xe9\x93"},                  // a character cut short
        {"银\xe8\xa1行", "yin\xe8\xa1xing"},         // a cut between the word's characters
        {"\xed\xb2\x80银行", "\xed\xb2\x80yinhang"},  // an encoded stand-in
        {std::string("银\0行", 7), std::string("yin\0xing", 8)},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(pinyin(name), expected);
        // Compares where the first syllable starts, so the bytes before it must keep their length
        // under the other options too. In the row without Chinese both searches find nothing and
        // give the same npos.
        EXPECT_EQ(pinyin(name, {.separator = "space", .letter_case = "upper", .han_only = "0"}).find("YIN"),
                  expected.find("yin"));
    }
}

// Preview workers share one set of readings; each keeps its own buffers.
TEST_F(PinyinRule, SeveralThreadsReadAlike) {
    const std::vector<std::string> names = {"银行行长", "長城長大", "IMG_重庆2024", "朝阳朝代", "音乐快乐", "第1集"};
    std::vector<std::string> expected;
    // The expected names come from this one thread before the others start, through a call that
    // passes no scratch. The threads must reach the same result with theirs.
    for (const auto& n : names) expected.push_back(pinyin(n, {.tone = "marks", .separator = "space"}));
    rules::Rule rule = rules::make_rule(*rules::find_kind("pinyin"));
    rule.settings["tone"] = "marks";
    rule.settings["separator"] = "space";
    rules::RuleList list;
    list.push_back(rule);
    // One prepared list serves all four threads at the same time, so running it must not change
    // it.
    const rules::PreparedList prepared = rules::prepare_list(list);
    // One counter for each thread. They are separate objects, so the threads need no lock, and
    // they are read only after the joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while the threads already started are
    // still running.
    for (std::size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&, t] {
            // Kept for all 1200 names this thread converts, so anything one name left behind in
            // the buffers would show in the next.
            rules::Scratch scratch;
            const rules::Stamps stamps{};
            for (int round = 0; round < 200; ++round)
                for (std::size_t k = 0; k < names.size(); ++k) {
                    rules::NameParts name{names[k], ""};
                    rules::run_list(prepared, name, {k, &stamps, &scratch});
                    wrong[t] += name.stem != expected[k];
                }
        });
    // The threads use locals of this test by reference, so they must end before those go out of
    // scope as well as before wrong is read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Lexicons without the readings, as when pinyin.dat is missing or damaged.
class NoReadings final : public rules::Lexicons {
public:
    const rules::TextConversion* conversion(std::string_view) const override { return nullptr; }
    const rules::PinyinReadings* pinyin() const override { return nullptr; }
    // Says ready although both lookups give null: nothing is left to wait for, and there are still
    // no readings.
    bool ready(std::string_view) const override { return true; }
};

TEST_F(PinyinRule, NoReadingsMeansNoDictionaryNotAnUnchangedName) {
    // Static because only its address is handed over, and the object has to live for as long as
    // that pointer is in place.
    static const NoReadings none;
    rules::provide_lexicons(&none);
    // The ASCII name has nothing to convert and still must report no_dictionary, so the result
    // does not depend on what the name holds.
    for (const char* name : {"银行", "ascii"}) {
        std::string stem = name;
        EXPECT_EQ(convert(stem, {}), rules::StepResult::no_dictionary) << name;
    }
    rules::provide_lexicons(nullptr);
    std::string stem = "银行";
    EXPECT_EQ(convert(stem, {}), rules::StepResult::no_dictionary);
    // SetUp covers the tests of this fixture only; others in the same program would otherwise be
    // left with the null pointer.
    rules::provide_lexicons(&rules::service_lexicons());
}

// Reads the same pinyin.dat that the lexicons are built from, up to 64 MiB. Only the content is
// returned, so the test's size check is what notices a file that did not load.
std::string data_file() {
    const auto file = platform::read_regular_file(platform::data_file_path("pinyin.dat"), 64 << 20, platform::Links::follow);
    return file.content;
}

TEST_F(PinyinRule, ADamagedFileReadsAsNone) {
    const std::string good = data_file();
    ASSERT_GT(good.size(), 1000u);
    // The untouched file has to parse first; otherwise the nulls below would prove nothing about
    // the damage.
    ASSERT_NE(rules::PinyinReadings::parse(good), nullptr);
    // Cut short anywhere, or longer than it says.
    for (const std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{23}, std::size_t{24}, std::size_t{500},
                                   good.size() / 2, good.size() - 2, good.size() - 1})
        EXPECT_EQ(rules::PinyinReadings::parse(std::string_view(good).substr(0, size)), nullptr) << size;
    EXPECT_EQ(rules::PinyinReadings::parse(good + "x"), nullptr);
    // Works on a fresh copy each time, so every check sees exactly one changed byte.
    auto changed = [&](std::size_t at, char value) {
        std::string bad = good;
        bad[at] = value;
        return bad;
    };
    EXPECT_EQ(rules::PinyinReadings::parse(changed(0, 'X')), nullptr);      // magic
    EXPECT_EQ(rules::PinyinReadings::parse(changed(4, 2)), nullptr);        // version
    // The counts are stored low byte first, so byte 11 is the top byte of the one that starts at
    // 8. Setting it to 0x7f makes that count at least 2,130,706,432, far more than the file could
    // hold.
    EXPECT_EQ(rules::PinyinReadings::parse(changed(11, '\x7f')), nullptr);  // counts past the file
    EXPECT_EQ(rules::PinyinReadings::parse(changed(19, '\x7f')), nullptr);
    EXPECT_EQ(rules::PinyinReadings::parse(changed(23, '\x7f')), nullptr);
    EXPECT_EQ(rules::PinyinReadings::parse(changed(24, 'A')), nullptr);     // a syllable's letters
    EXPECT_EQ(rules::PinyinReadings::parse(changed(31, 9)), nullptr);       // its tone
    // A character's syllable past the syllables.
    const std::uint32_t syllables = static_cast<unsigned char>(good[8]) | static_cast<unsigned char>(good[9]) << 8;
    // The header takes 24 bytes and each syllable 8, seven for letters and the last for the tone,
    // which is why byte 31 above is a tone. With 400 syllables the characters would start at 24 +
    // 3200 = 3224. Only the two low bytes of the count are read, which is enough below 65,536.
    const std::size_t first_char = 24 + std::size_t{syllables} * 8;
    // Byte 5 of a character's entry is the high byte of its syllable number, so 0xff makes that
    // number at least 65,280.
    EXPECT_EQ(rules::PinyinReadings::parse(changed(first_char + 5, '\xff')), nullptr);
    // Characters out of order: the second as the first.
    std::string twice = good;
    // Entries are 8 bytes and begin with a 4-byte code point. Copying the first one's over the
    // second's makes them equal, so the order has to rise strictly and a duplicate is refused too.
    twice.replace(first_char + 8, 4, good.substr(first_char, 4));
    EXPECT_EQ(rules::PinyinReadings::parse(twice), nullptr);
}

TEST_F(PinyinRule, PinyinOrderGoesByEachCharactersSyllableToneAndStrokes) {
    const rules::PinyinReadings& readings = *rules::lexicons()->pinyin();
    // Each name before the next.
    const char* const ordered[] = {
        "2 报告", "10 报告", "Apple", "apple2", "banana", "阿姨", "爱情", "八月", "拔河", "把手", "爸爸",
        "报告", "报告1", "报告2", "报告10", "北京", "长城", "重庆", "银行", "中国", "重要",
    };
    // Numbers go by value (2 before 10), Latin ignores case and comes before Chinese, and one
    // syllable goes by tone: 八, 拔, 把, 爸 are ba in tones 1 to 4. Each neighbouring pair is compared
    // both ways, so a comparison that favours one side fails.
    for (std::size_t k = 0; k + 1 < std::size(ordered); ++k) {
        EXPECT_LT(renaming::compare(renaming::pinyin_sort_key(ordered[k], readings),
                                    renaming::pinyin_sort_key(ordered[k + 1], readings)),
                  0)
            << ordered[k] << " < " << ordered[k + 1];
        EXPECT_GT(renaming::compare(renaming::pinyin_sort_key(ordered[k + 1], readings),
                                    renaming::pinyin_sort_key(ordered[k], readings)),
                  0);
    }
    // Same syllables and tones: fewer strokes first (十 2, 石 5, 时 7), then code points.
    EXPECT_LT(renaming::compare(renaming::pinyin_sort_key("十", readings), renaming::pinyin_sort_key("石", readings)), 0);
    EXPECT_LT(renaming::compare(renaming::pinyin_sort_key("石", readings), renaming::pinyin_sort_key("时", readings)), 0);
    // A traditional name sorts by its reading, as its simplified form does.
    for (const char* other : {"音乐", "阴天", "因为", "英国", "印象"}) {
        // The two spellings need not compare equal, since strokes and code points still break
        // ties. What must agree is the side of each other name on which they fall.
        const auto k = renaming::pinyin_sort_key(other, readings);
        EXPECT_EQ(renaming::compare(renaming::pinyin_sort_key("銀行", readings), k) < 0,
                  renaming::compare(renaming::pinyin_sort_key("银行", readings), k) < 0)
            << other;
    }
    EXPECT_EQ(renaming::compare(renaming::pinyin_sort_key("报告", readings), renaming::pinyin_sort_key("报告", readings)), 0);
}

TEST_F(PinyinRule, ThePinyinCounterOrderNumbersByPinyin) {
    const std::vector<std::string> files = {"/d/重庆.jpg", "/d/北京.jpg", "/d/gone.jpg", "/d/长城.jpg",
                                            "/d/阿里.jpg", "/d/银行.jpg", "/d/img1.jpg", "/e/北京.jpg"};
    std::vector<std::optional<renaming::PreviewFile>> found(files.size(), renaming::PreviewFile{});
    // An empty entry is a file that is no longer there; it keeps its place in the list.
    found[2].reset();
    renaming::RenameRules rules;
    // The counter order is read only while the advanced panel is on.
    rules.advanced = true;
    rules.counter_order = renaming::CounterOrder::pinyin;
    const auto ranks = renaming::counter_ranks(files, found, rules);
    // img1, 阿里, 北京 (/d, then /e), 长城, 重庆, 银行, then the gone file.
    EXPECT_EQ(ranks, (std::vector<std::uint32_t>{5, 2, 7, 4, 1, 6, 0, 3}));
}

}  // namespace
