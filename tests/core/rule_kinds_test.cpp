// The kinds of the rule list, from their declarations, and the find
// expression's own rules.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rename/core/naming_rules.hpp"
#include "core/unicode_text.hpp"
#include "rules/core/find_expression.hpp"
#include "rules/core/rule_list.hpp"

namespace {

rules::Rule rule(const char* kind, rules::Settings settings) {
    rules::Rule made = rules::make_rule(*rules::find_kind(kind));
    for (auto& [key, value] : settings) made.settings[key] = value;
    return made;
}

std::string run(const rules::RuleList& list, const std::string& stem, const std::string& suffix,
                rules::StepResult expected = rules::StepResult::done) {
    const rules::PreparedList prepared = rules::prepare_list(list);
    EXPECT_EQ(prepared.error, "");
    rules::NameParts name{stem, suffix};
    const rules::Stamps stamps{};
    EXPECT_EQ(rules::run_list(prepared, name, {0, &stamps}), expected);
    return name.stem + name.suffix;
}

// Every kind's declaration is whole: distinct keys, defaults that are
// allowed and prepare, a summary for them, and a choice's key among its values.
TEST(RuleKinds, EveryDeclarationIsWholeAndItsDefaultsPrepare) {
    std::set<std::string> kinds;
    for (const rules::RuleKind* kind : rules::rule_kinds()) {
        SCOPED_TRACE(kind->key);
        EXPECT_TRUE(kinds.insert(kind->key).second);
        EXPECT_EQ(rules::find_kind(kind->key), kind);
        std::set<std::string> keys;
        for (const auto& decl : kind->settings) {
            EXPECT_TRUE(keys.insert(decl.key).second) << decl.key;
            if (decl.type == rules::SettingType::choice) {
                bool allowed = false;
                for (const auto& c : decl.choices) allowed |= std::string(c.key) == decl.default_value;
                EXPECT_TRUE(allowed) << decl.key;
            }
            if (decl.type == rules::SettingType::flag) EXPECT_TRUE(std::string("01").find(decl.default_value) != std::string::npos);
        }
        const rules::Rule made = rules::make_rule(*kind);
        EXPECT_EQ(made.settings.size(), kind->settings.size());
        const rules::Prepared prepared = kind->prepare(made.settings);
        EXPECT_NE(prepared.step, nullptr) << prepared.error;
        EXPECT_TRUE(rules::rule_summary(made).starts_with(kind->title));
        // Every choice prepares, and a value not allowed reads as the default.
        for (const auto& decl : kind->settings)
            for (const auto& c : decl.choices) {
                rules::Settings s = made.settings;
                s[decl.key] = c.key;
                EXPECT_NE(kind->prepare(s).step, nullptr) << decl.key << "=" << c.key;
                s[decl.key] = "no such value";
                EXPECT_EQ(rules::setting(*kind, s, decl.key), decl.default_value);
            }
    }
    EXPECT_EQ(rules::find_kind("nothing"), nullptr);
}

TEST(RuleKinds, SummariesAndTheDateExample) {
    EXPECT_EQ(rules::rule_summary(rule("replace", {{"find", "(\\d+)"}, {"replace", "n$1"}, {"regex", "1"}})),
              "替换 (\\d+) → n$1，正则");
    EXPECT_EQ(rules::rule_summary(rule("replace", {{"find", "_old"}, {"fullname", "1"}, {"case_sensitive", "1"}})),
              "替换 _old → （删除），区分大小写，全名");
    EXPECT_EQ(rules::rule_summary(rule("insert", {{"text", "新"}, {"at", "－2"}})), "插入 “新”，位置 -2");
    EXPECT_EQ(rules::rule_summary(rule("delete", {{"count", "3"}})), "删除 3 个字符，位置 0");
    EXPECT_EQ(rules::rule_summary(rule("case", {{"stem", "words"}})), "大小写 文件名每个单词首字母大写，扩展名不变");
    EXPECT_EQ(rules::rule_summary(rule("date", {{"source", "taken"}, {"position", "suffix"}})),
              "日期 拍摄时间 YYYYMMDD，后缀");
    const rules::RuleKind& date = *rules::find_kind("date");
    const struct {
        const char* format;
        const char* example;
    } examples[] = {
        {"YYYYMMDD", "示例：20240503"},
        {"YYYY-MM-DD", "示例：2024-05-03"},
        {"YYYYMMDD_HHMMSS", "示例：20240503_140709"},
        {"YYYY-MM-DD_HH-MM-SS", "示例：2024-05-03_14-07-09"},
        {"MM-DD hh:mm", "示例：05-03 14:07"},  // months and minutes apart
    };
    for (const auto& e : examples) EXPECT_EQ(date.example({{"format", e.format}}), e.example) << e.format;
    EXPECT_EQ(date.needs({{"source", "taken"}}), rules::kNeedsTakenDate);
    EXPECT_EQ(date.needs({{"source", "now"}}), rules::kNeedsNothing);
    EXPECT_TRUE(rules::prepare_list({rule("replace", {{"find", "a"}, {"regex", "1"}})}).may_be_slow);
    EXPECT_FALSE(rules::prepare_list({rule("replace", {{"find", "a"}})}).may_be_slow);
}

// The list runs in its own order, any order a user stacks.
TEST(RuleKinds, TheListRunsInItsOrder) {
    const auto insert = rule("insert", {{"text", "x"}, {"at", "0"}});
    const auto upper = rule("case", {{"stem", "upper"}});
    EXPECT_EQ(run({insert, upper}, "ab", ".txt"), "XAB.txt");
    EXPECT_EQ(run({upper, insert}, "ab", ".txt"), "xAB.txt");
    auto off = upper;
    off.enabled = false;
    EXPECT_EQ(run({insert, off}, "ab", ".txt"), "xab.txt");
    EXPECT_EQ(run({rule("date", {{"format", "YYYY"}}), rule("replace", {{"find", "^(\\d+)_"}, {"replace", "[$1]"}, {"regex", "1"}})},
                  "a", ".txt"),
              "[1900]a.txt");
    // A rule that cannot be used makes the whole list unusable, and says which.
    const auto bad = rules::prepare_list({insert, rule("replace", {{"find", "("}, {"regex", "1"}})});
    EXPECT_TRUE(bad.steps.empty());
    EXPECT_TRUE(bad.error.starts_with("规则 2：正则表达式错误: ")) << bad.error;
}

// "\xED\xB3\xA9" is the stand-in of byte 0xE9: "caf\xE9" in Latin-1.
const std::string kCafe = "caf\xED\xB3\xA9";

TEST(FindExpression, TheTrueEndOfANameThatEndsInBytesThatAreNotUtf8) {
    const struct {
        std::string name;
        const char* find;
        std::string expected;
    } cases[] = {
        {kCafe, "$", kCafe + "_end"},
        {kCafe, "\\z", kCafe + "_end"},
        {kCafe, "\\Z", kCafe + "_end"},
        {kCafe, "f$", kCafe},      // the stand-in stands between f and the end
        {kCafe, "f\\z", kCafe},
        {kCafe + "x", "\\z", kCafe + "x_end"},
        {"cafe", "e\\z|f", "ca_end_end"},
        {"a" + kCafe + "b", "a\\z|b", "a" + kCafe + "_end"},  // only the true end is the end
        {kCafe, "[\\z]", kCafe},   // no end in a class: an error there, caught below
        {kCafe, "\\Q\\z\\E", kCafe},
        {kCafe + "\\z", "\\Q\\z\\E", kCafe + "_end"},
        {"ab", "(?m)b$", "a_end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find);
        std::string error;
        const auto expression = rules::FindExpression::compile(c.find, false, "_end", error);
        if (!expression) {
            EXPECT_EQ(std::string(c.find), "[\\z]") << error;
            continue;
        }
        std::string out;
        EXPECT_EQ(expression->replace(out, c.name, 1000), rules::ReplaceResult::done);
        EXPECT_EQ(out, c.expected);
    }
    EXPECT_EQ(rules::anchor_true_end("a\\z[\\z]\\\\z(?#\\z)"), "a(?:(?-m:$)(?!(?s:.)))[\\z]\\\\z(?#\\z)");
}

TEST(FindExpression, GroupReferencesInTheReplacement) {
    const struct {
        const char* find;
        const char* replacement;
        const char* expected;  // of "abc", or the error
    } cases[] = {
        {"(b)", "<${1}>", "a<b>c"},
        {"(b)", "<$1>", "a<b>c"},
        {"(b)", "${0}${1}", "abbc"},
        {"(a)(b)(c)(d)?(e)?(f)?(g)?(h)?(i)?(j)?", "${10}|$1", "|a"},  // ten groups, ${10} a group, unset
        {"(b)", "${x}$", "a${x}$c"},  // no number: as written
        {"(b)", "${1", "a${1c"},
        {"(b)", "<$7>", "替换中引用了不存在的分组 $7"},
        {"b", "$1", "替换中引用了不存在的分组 $1"},
        {"(b)", "${12}", "替换中引用了不存在的分组 ${12}"},
        {"(b)", "$$2", "a$2c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacement);
        std::string error;
        const auto expression = rules::FindExpression::compile(c.find, false, c.replacement, error);
        if (!expression) {
            EXPECT_EQ(error, c.expected);
            continue;
        }
        std::string out;
        expression->replace(out, "abc", 1000);
        EXPECT_EQ(out, c.expected);
    }
    // The error reaches the list, which then names nothing.
    renaming::RenameRules r;
    r.advanced = true;
    r.rule_list = {rule("replace", {{"find", "(\\d+)"}, {"replace", "$5"}, {"regex", "1"}})};
    EXPECT_EQ(renaming::prepare_rules(r), "替换中引用了不存在的分组 $5");
    EXPECT_EQ(renaming::compose_new_name("a1.txt", 0, r, {}), "a1.txt");
}

// A catastrophic expression gives up within its budget: the name is marked
// too complex and stays as it is; the others are named.
TEST(FindExpression, ANameThatRunsOutOfBudgetIsTooComplex) {
    renaming::RenameRules r;
    r.advanced = true;
    r.rule_list = {rule("replace", {{"find", "(a+)+$"}, {"replace", "x"}, {"regex", "1"}}),
                   rule("insert", {{"text", "!"}})};
    ASSERT_EQ(renaming::prepare_rules(r), "");
    const std::string slow = std::string(254, 'a') + "b.txt";
    core::NameFault fault = core::NameFault::none;
    EXPECT_EQ(renaming::compose_new_name(slow, 0, r, {}, &fault), slow);
    EXPECT_EQ(fault, core::NameFault::too_complex);
    EXPECT_EQ(renaming::compose_new_name("baa.txt", 0, r, {}, &fault), "!bx.txt");
    EXPECT_EQ(fault, core::NameFault::none);
}

// Positions count characters as users see them, with the core's grapheme
// bounds (a letter and its combining mark are one where they are real).
TEST(RuleKinds, PositionsFollowTheCharacterBounds) {
    const std::string e_acute = "e\xCC\x81";
    const auto bounds = core::grapheme_bounds(e_acute + "x");
    const bool clusters = bounds.size() == 3;  // {0, 3, 4}
    EXPECT_EQ(run({rule("insert", {{"text", "-"}, {"at", "1"}})}, e_acute + "x", ""),
              clusters ? e_acute + "-x" : "e-\xCC\x81x");
    EXPECT_EQ(run({rule("delete", {{"count", "1"}, {"at", "-1"}})}, "ab\r\n", ""), clusters ? "ab" : "ab\r");
}

}  // namespace
