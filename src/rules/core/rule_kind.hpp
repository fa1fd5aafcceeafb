#pragma once
// A kind of rule of the rule list ("规则列表"): its settings, declared once,
// and its step. The editor, the one-line summary, the preset's saved form and
// the table tests all read the declaration, so a kind is one file of its own
// plus its line in rule_kinds.cpp.
//
// A step is pure: what it needs from outside (the file's dates, later a
// dictionary or a file's metadata) reaches it in the Context, read
// beforehand by a service.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/core/find_expression.hpp"
#include "rules/core/pinyin_readings.hpp"

namespace rules {

enum class SettingType {
    text,    // free text
    number,  // a whole number, typed as text (full-width digits and a minus allowed)
    flag,    // "0" or "1"
    choice,  // one of `choices`, kept by its key
    lines,   // free text of many lines (a list of names): "\n" ends each line
};

struct ChoiceDecl {
    const char* key;   // as a preset keeps it
    const char* text;  // as the editor shows it
};

struct SettingDecl {
    const char* key;    // as a preset keeps it
    const char* label;  // as the editor shows it: "查找:", or "[正则表达式]" for a flag
    SettingType type;
    const char* default_value;  // its text: "0"/"1", a number, a choice's key
    std::span<const ChoiceDecl> choices = {};        // choice: the allowed values, in menu order
    std::span<const char* const> suggestions = {};   // text: values offered beside free typing
    int width = 0;  // the editor's width in characters; 0: the editor picks
};

// A rule's settings by key, each as text: what the editor shows and a preset
// keeps. A key not given, or a choice that is not allowed, reads as its default.
using Settings = std::map<std::string, std::string>;

// The name a step works on: the stem and the suffix (with its dot) as the
// base rules left them, so a rule list over a name split once gives the same
// parts as the base rules do.
struct NameParts {
    std::string stem;
    std::string suffix;
};

// The moments a file offers the rules, local time, read before the rules run.
struct Stamps {
    std::tm modified{};
    std::optional<std::tm> taken;  // the photo's own date, when it has one
    std::tm now{};                 // the same for every file of one recomputation
};

// A search's texts as code points (folded or not), each with where every
// code point starts and then its end; reused from text to text.
struct SearchScratch {
    std::vector<char32_t> text, find;
    std::vector<std::size_t> text_offsets, find_offsets;
};

// Buffers the steps reuse from name to name, so that a loop over many names
// allocates little beyond its results. Whoever loops keeps one per thread and
// hands it in through the Context; a step given none makes its own.
struct Scratch {
    std::string text, whole;
    std::vector<std::size_t> bounds;
    SearchScratch search;
    MatchScratch match;
    std::u32string code_points;
    std::vector<std::uint16_t> syllables;
    PinyinScratch pinyin;
};

struct Context {
    std::size_t index = 0;  // the file's position in the counter's order
    const Stamps* stamps = nullptr;
    Scratch* scratch = nullptr;  // nothing: each step makes its own
    std::string_view name;       // the file's name as listed, before any rule
};

enum class StepResult {
    done,
    // The name grew past any possible name (kMaxComposedBytes): it stands as
    // it is and no later step runs on it.
    past_bound,
    // A match ran out of its budget: the name cannot be computed ("表达式过于复杂").
    too_complex,
    // A dictionary the step reads could not be read: the name cannot be computed.
    no_dictionary,
};

// A rule made ready from its settings (an expression compiled once); shared
// by the threads of one recomputation, so const and thread-safe.
class Step {
public:
    virtual ~Step() = default;
    virtual StepResult apply(NameParts& name, const Context& context) const = 0;
};

// What a step needs read for each file beforehand.
enum Needs : std::uint32_t {
    kNeedsNothing = 0,
    kNeedsTakenDate = 1u << 0,  // the photo's date (Stamps::taken)
};

struct Prepared {
    std::shared_ptr<const Step> step;  // nothing when the settings cannot be used
    std::string error;                 // why not: the editor shows it in red
};

struct RuleKind {
    const char* key;    // as a preset keeps it: "replace"
    const char* title;  // as the list and the "添加规则" menu show it: "替换"
    std::span<const SettingDecl> settings;
    Prepared (*prepare)(const Settings& settings);
    // One line for the list: "替换 (\d+) → n$1，正则" without the title.
    std::string (*summary)(const Settings& settings);
    // A live example under the editor where a setting is cryptic
    // ("示例：2024-05-03"); "" for none. May be null.
    std::string (*example)(const Settings& settings);
    // What prepare's step needs read beforehand. May be null: nothing.
    std::uint32_t (*needs)(const Settings& settings);
    // Whether a step of these settings may take long on one name (an
    // expression): the preview then never runs it on the GUI thread. May be null: never.
    bool (*may_be_slow)(const Settings& settings);
    // A line the preview adds under its table for these settings over
    // `file_count` files ("列表有 3 行，选中了 5 个文件"); "" for none. May be null.
    std::string (*note)(const Settings& settings, std::size_t file_count) = nullptr;
};

// A setting's value in `settings`, or its declared default (also for a
// choice that is not allowed).
std::string setting(const RuleKind& kind, const Settings& settings, std::string_view key);
// A flag setting: "1" is on, anything else off.
bool flag_setting(const RuleKind& kind, const Settings& settings, std::string_view key);
// The declaration of `key`; nothing for a key the kind does not declare.
const SettingDecl* find_setting(const RuleKind& kind, std::string_view key);
// The text the editor shows for a choice's key (its default's for another).
std::string choice_text(const SettingDecl& decl, std::string_view key);

}  // namespace rules
