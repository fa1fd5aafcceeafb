// "替换": find and replace in the stem, or over the whole name with
// "[全名替换]"; literal or an expression; an empty replacement removes what
// is found, an empty find text replaces nothing.
#include <algorithm>

#include "core/file_name_parts.hpp"
#include "rename/core/naming_rules.hpp"
#include "rules/core/find_expression.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

// Declared ahead because get() and on() below hand it to the settings readers before its
// definition at the end; extern also gives the const object external linkage.
extern const RuleKind replace_rule;

namespace {

constexpr SettingDecl kSettings[] = {
    {"find", "查找:", SettingType::text, "", {}, {}, 30},
    {"replace", "替换为:", SettingType::text, "", {}, {}, 30},
    {"regex", "[正则表达式]", SettingType::flag, "0"},
    {"case_sensitive", "[大小写(P)]", SettingType::flag, "0"},
    {"fullname", "[全名替换]", SettingType::flag, "0"},
};

class ReplaceStep final : public Step {
public:
    ReplaceStep(std::string find, std::string replacement, bool case_sensitive, bool fullname,
                std::shared_ptr<const FindExpression> expression)
        : find_(std::move(find)), replacement_(std::move(replacement)), case_sensitive_(case_sensitive),
          fullname_(fullname), expression_(std::move(expression)) {}

    StepResult apply(NameParts& name, const Context& context) const override {
        // A caller's scratch keeps its buffers from name to name; without one, a local Scratch
        // serves this single call.
        if (context.scratch) return apply(name, *context.scratch);
        Scratch own;
        return apply(name, own);
    }

private:
    StepResult apply(NameParts& name, Scratch& scratch) const {
        std::string& out = scratch.text;
        out.clear();
        ReplaceResult result = replace(out, name.stem, scratch);
        // Returning before the swap leaves the stem as it was.
        if (result == ReplaceResult::too_complex) return StepResult::too_complex;
        // The swap gives the stem the result and leaves the old stem in scratch.text, so out has
        // to be cleared before it is written again.
        name.stem.swap(out);
        // Past the bound the name is past any possible name already.
        if (result == ReplaceResult::past_bound) return StepResult::past_bound;
        if (!fullname_) return StepResult::done;
        std::string& whole = scratch.whole;
        // The joined name gets a buffer of its own, since replace() reads it as a view while it
        // writes to out.
        whole.assign(name.stem).append(name.suffix);
        out.clear();
        result = replace(out, whole, scratch);
        if (result == ReplaceResult::too_complex) return StepResult::too_complex;
        if (result == ReplaceResult::past_bound) {
            // The text is not split here: the stem takes all of it and the suffix is emptied, so
            // that stem plus suffix still spell the name once.
            name.stem.swap(out);
            name.suffix.clear();
            return StepResult::past_bound;
        }
        // The whole name is split again: later rules work on its stem.
        const core::NameParts split = core::split_name(out);
        name.stem.assign(split.stem);
        name.suffix.assign(split.suffix);
        return StepResult::done;
    }

    ReplaceResult replace(std::string& out, std::string_view text, Scratch& scratch) const {
        // Past the bound, unless the text itself was longer (a long template).
        const std::size_t limit = std::max(renaming::kMaxComposedBytes, text.size());
        // With an expression, find_, replacement_ and case_sensitive_ go unused here: compile()
        // was given all three in prepare().
        if (expression_) return expression_->replace(out, text, limit, scratch.match);
        // The literal search answers only whether it passed the limit, so too_complex can come
        // from an expression alone.
        return renaming::append_replaced(out, text, find_, replacement_, case_sensitive_, limit, scratch.search)
                   ? ReplaceResult::past_bound
                   : ReplaceResult::done;
    }

    std::string find_, replacement_;
    bool case_sensitive_, fullname_;
    // Null for a literal search; replace() chooses its way by this.
    std::shared_ptr<const FindExpression> expression_;
};

// Finds nothing: an empty find text.
class NoStep final : public Step {
public:
    StepResult apply(NameParts&, const Context&) const override { return StepResult::done; }
};

std::string get(const Settings& s, std::string_view key) { return setting(replace_rule, s, key); }
bool on(const Settings& s, std::string_view key) { return flag_setting(replace_rule, s, key); }

Prepared prepare(const Settings& s) {
    const std::string find = get(s, "find");
    // Tested before the regex flag, so an empty find text is never compiled and never reaches
    // ReplaceStep, whatever the other settings say.
    if (find.empty()) return {std::make_shared<NoStep>(), {}};
    std::shared_ptr<const FindExpression> expression;
    if (on(s, "regex")) {
        std::string error;
        expression = FindExpression::compile(find, on(s, "case_sensitive"), get(s, "replace"), error);
        // An expression that does not compile gives no step, only the error text, so step may be
        // null in what prepare() returns.
        if (!expression) return {nullptr, error};
    }
    return {std::make_shared<ReplaceStep>(find, get(s, "replace"), on(s, "case_sensitive"), on(s, "fullname"),
                                          std::move(expression)),
            {}};
}

// Finding "a" with an empty replacement and the regex flag on reads "a → （删除），正则".
std::string summary(const Settings& s) {
    std::string text = get(s, "find");
    if (text.empty()) return "（无查找内容）";
    const std::string with = get(s, "replace");
    text += " → ";
    text += with.empty() ? "（删除）" : with;
    if (on(s, "regex")) text += "，正则";
    if (on(s, "case_sensitive")) text += "，区分大小写";
    if (on(s, "fullname")) text += "，全名";
    return text;
}

// An empty find text makes a NoStep even with the regex flag on, so it does not count as slow.
bool may_be_slow(const Settings& s) { return on(s, "regex") && !get(s, "find").empty(); }

}  // namespace

const RuleKind replace_rule{"replace", "替换", kSettings, prepare, summary, nullptr, nullptr, may_be_slow};

}  // namespace rules::kinds
