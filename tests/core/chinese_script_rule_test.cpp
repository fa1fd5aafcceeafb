// "简繁转换" over OpenCC's own data, found where the program finds it
// (platform::opencc_data_folder), so both builds run the same table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rules/core/lexicons.hpp"
#include "rules/core/rule_list.hpp"
#include "rules/services/lexicons.hpp"

namespace {

rules::Rule script_rule(const char* mode, bool regional = false, bool extension = false) {
    rules::Rule made = rules::make_rule(*rules::find_kind("chinese_script"));
    made.settings["mode"] = mode;
    made.settings["regional_words"] = regional ? "1" : "0";
    made.settings["extension"] = extension ? "1" : "0";
    return made;
}

struct Converted {
    std::string name;
    rules::StepResult result;
};

Converted convert(const rules::Rule& rule, const std::string& stem, const std::string& suffix = "") {
    const rules::PreparedList prepared = rules::prepare_list({rule});
    EXPECT_EQ(prepared.error, "");
    rules::NameParts name{stem, suffix};
    const rules::Stamps stamps{};
    const rules::StepResult result = rules::run_list(prepared, name, {0, &stamps});
    return {name.stem + name.suffix, result};
}

class ChineseScriptRule : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = rules::lexicons();
        rules::provide_lexicons(&rules::service_lexicons());
    }
    void TearDown() override { rules::provide_lexicons(before_); }

private:
    const rules::Lexicons* before_ = nullptr;
};

TEST_F(ChineseScriptRule, ConvertsByPhraseInEveryMode) {
    const struct {
        const char* mode;
        bool regional;
        const char* from;
        const char* to;
    } cases[] = {
        // One simplified character, several traditional ones: the phrase decides.
        {"s2t", false, "头发", "頭髮"},
        {"s2t", false, "发现", "發現"},
        {"s2t", false, "皇后", "皇后"},
        {"s2t", false, "后来", "後來"},
        {"s2t", false, "一只猫", "一隻貓"},
        {"s2t", false, "干净", "乾淨"},
        {"s2t", false, "软件", "軟件"},
        // 乾 is simplified as 干 only where it means dry, never in a name.
        {"t2s", false, "乾隆", "乾隆"},
        {"t2s", false, "乾淨", "干净"},
        {"t2s", false, "頭髮", "头发"},
        {"t2s", false, "後來", "后来"},
        {"t2s", false, "讚美", "赞美"},
        {"t2s", false, "幹部", "干部"},
        // The Taiwan forms, with and without the region's own words.
        {"s2tw", false, "软件", "軟件"},
        {"s2tw", false, "内存", "內存"},
        {"s2tw", false, "着手", "著手"},
        {"s2tw", true, "软件", "軟體"},
        {"s2tw", true, "内存", "記憶體"},
        {"s2tw", true, "鼠标", "滑鼠"},
        {"tw2s", false, "軟體", "软体"},
        {"tw2s", true, "軟體", "软件"},
        {"tw2s", true, "記憶體", "内存"},
        {"tw2s", false, "著手", "着手"},
        // The region's words belong to the Taiwan forms alone.
        {"s2t", true, "软件", "軟件"},
        {"s2hk", true, "内存", "內存"},
        // Hong Kong's forms.
        {"s2hk", false, "台湾", "台灣"},
        {"s2hk", false, "着手", "着手"},
        {"s2hk", false, "头发", "頭髮"},
        {"hk2s", false, "衞生", "卫生"},
        {"hk2s", false, "頭髮", "头发"},
        // Whatever is not Chinese passes as it is, within a name too.
        {"s2t", false, "IMG_头发_001 (2)", "IMG_頭髮_001 (2)"},
        {"s2t", false, "photo 2024-05-03", "photo 2024-05-03"},
        {"s2t", false, "café Ελληνικά Ωμέγα", "café Ελληνικά Ωμέγα"},
        {"t2s", false, "ＡＢＣ１２３　〇", "ＡＢＣ１２３　〇"},
        {"s2t", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.regional ? "+regional " : " ") + c.from);
        const Converted out = convert(script_rule(c.mode, c.regional), c.from);
        EXPECT_EQ(out.result, rules::StepResult::done);
        EXPECT_EQ(out.name, c.to);
    }
}

TEST_F(ChineseScriptRule, TheExtensionOnlyWhenAsked) {
    EXPECT_EQ(convert(script_rule("s2t"), "头发", ".文档").name, "頭髮.文档");
    EXPECT_EQ(convert(script_rule("s2t", false, true), "头发", ".文档").name, "頭髮.文檔");
    EXPECT_EQ(convert(script_rule("s2t", false, true), "后来", ".jpg").name, "後來.jpg");
    EXPECT_EQ(convert(script_rule("t2s", false, true), "photo", ".檔案").name, "photo.档案");
    // A lone dot is no extension to convert.
    EXPECT_EQ(convert(script_rule("s2t", false, true), "头发", ".").name, "頭髮.");
}

// A name that is not UTF-8 (bytes of another encoding on Linux, kept in the
// stand-ins' form or raw): its other bytes stay exactly as they were, and the
// Chinese around them is converted.
TEST_F(ChineseScriptRule, BytesThatAreNotUtf8StayAsTheyAre) {
    const struct {
        std::string from, to;
    } cases[] = {
        {"头发\xff后来", "頭髮\xff後來"},
        {"\xc4\xe3\xba\xc3_头发", "\xc4\xe3\xba\xc3_頭髮"},     // GBK's 你好
        {"头发\xed\xb3\x84\xed\xb3\xa3", "頭髮\xed\xb3\x84\xed\xb3\xa3"},  // stand-ins of two bytes
        {"后来\xe5\xa4", "後來\xe5\xa4"},                      // a sequence cut short at the end
        {"\xe5\xa4后来", "\xe5\xa4後來"},
        {"\xc0\xaf头发", "\xc0\xaf頭髮"},                      // an overlong '/'
        {std::string("头发\0后来", 10), std::string("頭髮\0後來", 10)},
    };
    for (const auto& c : cases) {
        const Converted out = convert(script_rule("s2t"), c.from);
        EXPECT_EQ(out.result, rules::StepResult::done);
        EXPECT_EQ(out.name, c.to) << ::testing::PrintToString(c.from);
    }
}

// The example under the editor says what the conversion really does.
TEST_F(ChineseScriptRule, TheSummaryAndAnExampleThatHolds) {
    const rules::RuleKind& kind = *rules::find_kind("chinese_script");
    EXPECT_EQ(rules::rule_summary(script_rule("s2t")), "简繁转换 简体→繁体");
    EXPECT_EQ(rules::rule_summary(script_rule("s2tw", true, true)), "简繁转换 简体→繁体（台湾），含地区词汇，含扩展名");
    EXPECT_EQ(rules::rule_summary(script_rule("hk2s", true)), "简繁转换 繁体（香港）→简体");
    std::set<std::string> examples;
    for (const auto& mode : kind.settings[0].choices)
        for (const bool regional : {false, true}) {
            const rules::Rule rule = script_rule(mode.key, regional);
            const std::string example = kind.example(rule.settings);
            SCOPED_TRACE(example);
            const std::string lead = "示例：", arrow = " → ";
            ASSERT_TRUE(example.starts_with(lead));
            const std::size_t at = example.find(arrow);
            ASSERT_NE(at, std::string::npos);
            const std::string from = example.substr(lead.size(), at - lead.size());
            EXPECT_EQ(convert(rule, from).name, example.substr(at + arrow.size()));
            examples.insert(example);
        }
    // Each mode shows what sets it apart, the Taiwan words too.
    EXPECT_EQ(examples.size(), 8u);
}

TEST_F(ChineseScriptRule, SeveralThreadsAtOnce) {
    const std::vector<std::string> names = {"头发", "后来的软件", "皇后与内存", "IMG_001", "乾隆年间的面条", "台湾鼠标"};
    for (const char* mode : {"s2t", "s2tw", "s2hk"}) {
        const rules::PreparedList prepared = rules::prepare_list({script_rule(mode, true, true)});
        std::vector<std::string> expected;
        for (const std::string& n : names) {
            rules::NameParts name{n, ".文档"};
            rules::run_list(prepared, name, {});
            expected.push_back(name.stem + name.suffix);
        }
        std::vector<std::thread> threads;
        std::vector<int> wrong(8, 0);
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round)
                    for (std::size_t i = 0; i < names.size(); ++i) {
                        rules::NameParts name{names[i], ".文档"};
                        if (rules::run_list(prepared, name, {}) != rules::StepResult::done ||
                            name.stem + name.suffix != expected[i])
                            ++wrong[t];
                    }
            });
        for (auto& thread : threads) thread.join();
        for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << mode << " thread " << t;
    }
}

// Dictionaries as a test wants them: each answer given, each ask recorded.
class StandInLexicons final : public rules::Lexicons {
public:
    explicit StandInLexicons(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const rules::TextConversion* conversion(std::string_view name) const override {
        asked.insert(std::string(name));
        opened_ = rules::open_conversion(folder_, name);
        return opened_.get();
    }
    const rules::PinyinReadings* pinyin() const override { return nullptr; }
    bool ready(std::string_view name) const override {
        asked.insert(std::string(name));
        return ready_;
    }
    bool ready_ = false;
    mutable std::set<std::string> asked;

private:
    std::filesystem::path folder_;
    mutable std::unique_ptr<rules::TextConversion> opened_;
};

TEST_F(ChineseScriptRule, WithoutItsDictionaryANameIsAFaultAndTheFirstReadIsSlow) {
    StandInLexicons missing(std::filesystem::path("no such folder") / "opencc");
    rules::provide_lexicons(&missing);
    // Until the dictionary is read, the first name may read it.
    EXPECT_TRUE(rules::prepare_list({script_rule("s2tw", true)}).may_be_slow);
    EXPECT_TRUE(missing.asked.contains("s2twp"));
    missing.ready_ = true;
    EXPECT_FALSE(rules::prepare_list({script_rule("tw2s")}).may_be_slow);
    EXPECT_TRUE(missing.asked.contains("tw2s"));

    const Converted out = convert(script_rule("s2t"), "头发", ".txt");
    EXPECT_EQ(out.result, rules::StepResult::no_dictionary);
    EXPECT_EQ(out.name, "头发.txt");
    EXPECT_EQ(convert(script_rule("s2t", false, true), "photo", ".文档").result, rules::StepResult::no_dictionary);
    // A name with nothing to convert needs no dictionary.
    EXPECT_EQ(convert(script_rule("s2t", false, true), "photo", ".jpg").result, rules::StepResult::done);

    rules::provide_lexicons(nullptr);
    EXPECT_EQ(convert(script_rule("s2t"), "头发").result, rules::StepResult::no_dictionary);
    EXPECT_FALSE(rules::prepare_list({script_rule("s2t")}).may_be_slow);
}

}  // namespace
