// "列表": new names from a list, pasted or read from a file (the reading is
// the editor's; the setting holds the decoded text). One name per line gives
// the n-th file of the counter's order the n-th line; a table of old and new
// names (read_list_table) renames the files it names and no other.
//
// A list may run to 100,000 lines and its text is the setting, so it is
// parsed once per text: the last one parsed is kept, and the editor's
// summary, example and note, and the preview's prepare, all share it.
#include <mutex>

#include "core/file_name_parts.hpp"
#include "rename/core/naming_rules.hpp"
#include "rules/core/list_text.hpp"
#include "rules/core/rule_kind.hpp"

namespace rules::kinds {

extern const RuleKind list_rule;

namespace {

constexpr SettingDecl kSettings[] = {
    {"list", "列表:", SettingType::lines, ""},
    {"extension", "[保留扩展名]", SettingType::flag, "1"},
};

std::shared_ptr<const ListTable> table_of(const std::string& text) {
    static std::mutex guard;
    static std::string last_text;
    static std::shared_ptr<const ListTable> last = std::make_shared<const ListTable>();
    std::lock_guard lock(guard);
    if (text != last_text) {
        last = std::make_shared<const ListTable>(read_list_table(text));
        last_text = text;
    }
    return last;
}

std::shared_ptr<const ListTable> table_of(const Settings& s) { return table_of(setting(list_rule, s, "list")); }

class ListStep final : public Step {
public:
    ListStep(std::shared_ptr<const ListTable> table, bool keep_extension)
        : table_(std::move(table)), keep_extension_(keep_extension) {}

    StepResult apply(NameParts& name, const Context& context) const override {
        if (table_->pairs) {
            const auto found = table_->renames.find(std::string(context.name));
            return found == table_->renames.end() ? StepResult::done : give(name, found->second);
        }
        return context.index < table_->names.size() ? give(name, table_->names[context.index]) : StepResult::done;
    }

private:
    // A line with an extension is the whole name; one without keeps the
    // file's, unless asked not to. An empty line is an empty name.
    StepResult give(NameParts& name, const std::string& line) const {
        if (line.size() > renaming::kMaxComposedBytes) {
            name.stem = line;
            name.suffix.clear();
            return StepResult::past_bound;
        }
        const core::NameParts split = core::split_name(line);
        if (line.empty() || !split.suffix.empty() || !keep_extension_) {
            name.stem.assign(split.stem);
            name.suffix.assign(split.suffix);
        } else name.stem = line;
        return StepResult::done;
    }

    std::shared_ptr<const ListTable> table_;
    bool keep_extension_;
};

Prepared prepare(const Settings& s) {
    return {std::make_shared<ListStep>(table_of(s), flag_setting(list_rule, s, "extension")), {}};
}

std::string summary(const Settings& s) {
    const auto table = table_of(s);
    std::string text = std::to_string(table->rows) + (table->pairs ? " 对名称" : " 行");
    if (!flag_setting(list_rule, s, "extension")) text += "，不保留扩展名";
    return text;
}

std::string example(const Settings& s) {
    const auto table = table_of(s);
    if (table->pairs) {
        if (table->renames.empty()) return {};
        // Any pair shows the form; the map keeps no order.
        const auto& [from, to] = *table->renames.begin();
        return "示例：" + from + " → " + to;
    }
    if (table->names.empty()) return "每行一个新名称，或两列：原名称,新名称";
    return "示例：第 1 个文件 → " + table->names.front();
}

std::string note(const Settings& s, std::size_t file_count) {
    const auto table = table_of(s);
    if (table->pairs || table->rows == file_count) return {};
    return "列表有 " + std::to_string(table->rows) + " 行，选中了 " + std::to_string(file_count) + " 个文件";
}

}  // namespace

const RuleKind list_rule{"list", "列表", kSettings, prepare, summary, example, nullptr, nullptr, note};

}  // namespace rules::kinds
