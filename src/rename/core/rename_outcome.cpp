/*
 * Turns the predicted result of each rename into the texts a user reads: a summary line for the
 * batch and a tooltip for one row. Name faults have one table of messages, name_fault_text, which
 * the tooltip and the error category both use, so a refused name reads the same in either place.
 * The category wraps a fault as a std::error_code for callers that work with system errors.
 */
#include "rename/core/rename_outcome.hpp"

namespace renaming {

std::string name_fault_text(core::NameFault fault) {
    switch (fault) {
        case core::NameFault::none: return {};
        case core::NameFault::empty: return "名称为空";
        case core::NameFault::too_long: return "名称过长";
        case core::NameFault::bad_character: return "名称含有不允许的字符";
        case core::NameFault::reserved_name: return "名称是系统保留的设备名";
        case core::NameFault::trailing_dot_or_blank: return "名称不能以点或空格结尾";
        case core::NameFault::slash: return "名称不能包含 /";
        case core::NameFault::backslash: return "名称不能包含 \\";
        case core::NameFault::too_complex: return "表达式过于复杂";
        case core::NameFault::no_dictionary: return "无法读取词典";
        case core::NameFault::nul_character: return "名称不能包含空字符";
        case core::NameFault::dot_name: return "名称不能是 . 或 ..";
    }
    // Reached for a number outside the enumerators, which message() can pass in because it casts
    // whatever int it is given.
    return {};
}

namespace {

class NameFaultCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "name"; }
    std::string message(int code) const override { return name_fault_text(static_cast<core::NameFault>(code)); }
    // This mapping is what lets a code be compared with std::errc values; none maps to the default
    // condition, which means no error.
    std::error_condition default_error_condition(int code) const noexcept override {
        if (static_cast<core::NameFault>(code) == core::NameFault::none) return {};
        return static_cast<core::NameFault>(code) == core::NameFault::too_long ? std::errc::filename_too_long
                                                                              : std::errc::invalid_argument;
    }
};

}  // namespace

const std::error_category& name_fault_category() {
    // std::error_category compares by address, so all codes must refer to this one object; a
    // second instance would make equal faults compare unequal.
    static const NameFaultCategory category;
    return category;
}

std::error_code name_fault_code(core::NameFault fault) {
    return {static_cast<int>(fault), name_fault_category()};
}

std::string outcome_line(std::span<const RenameOutcome> outcomes) {
    std::size_t numbered = 0, invalid = 0, failing = 0, unchanged = 0;
    for (const auto& o : outcomes) {
        switch (o.kind) {
            case RenameOutcome::Kind::numbered: ++numbered; break;
            case RenameOutcome::Kind::unchanged: ++unchanged; break;
            // A fails outcome counts as invalid when it carries a name fault, otherwise as
            // failing, so no outcome falls into both.
            case RenameOutcome::Kind::fails: ++(o.fault != core::NameFault::none ? invalid : failing); break;
            case RenameOutcome::Kind::renamed: break;
        }
    }
    // Only what will really be renamed is counted: a row bound to fail or
    // keeping its name is told after "另有", a numbered one is among the renamed.
    std::string line = "将重命名 " + std::to_string(outcomes.size() - unchanged - invalid - failing) + " 个文件";
    // Each outcome raises at most one counter, so the subtraction above cannot wrap. Nine outcomes
    // with one unchanged and one invalid give 7; numbered ones are a part of those 7.
    if (numbered) line += "：" + std::to_string(numbered) + " 个自动加编号";
    const char* lead = "；另有 ";
    // Zero counts add nothing. The first clause written takes the "；另有 " lead and switches it to a
    // comma for those after it, whichever clause comes first.
    auto besides = [&](std::size_t count, const char* what) {
        if (!count) return;
        line += lead + std::to_string(count) + " 个" + what;
        lead = "，";
    };
    besides(invalid, "名称无效");
    besides(failing, "无法重命名");
    besides(unchanged, "名称不变");
    return line;
}

// File names and system messages pass through display, which must be a callable function for those
// rows; the fixed fault texts do not.
std::string outcome_tip(const RenameOutcome& outcome, std::string (*display)(std::string_view)) {
    switch (outcome.kind) {
        case RenameOutcome::Kind::numbered: return "将重命名为 " + display(outcome.final_name);
        case RenameOutcome::Kind::unchanged: return "名称不变";
        case RenameOutcome::Kind::fails:
            return "无法重命名: " +
                   (outcome.fault != core::NameFault::none ? name_fault_text(outcome.fault) : display(outcome.reason));
        case RenameOutcome::Kind::renamed: return {};
    }
    return {};
}

}  // namespace renaming
