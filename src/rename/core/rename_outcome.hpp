#pragma once
// What applying would do to each file of a batch, and how the dialog tells it.
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "core/failure_texts.hpp"
#include "core/name_fault.hpp"

namespace renaming {

struct RenameOutcome {
    enum class Kind { unchanged, renamed, numbered, fails };
    Kind kind = Kind::renamed;
    std::string final_name;  // the name the file would end under (renamed, numbered)
    core::NameFault fault = core::NameFault::none;  // why it fails, when the name is the reason
    std::string reason;                             // why it fails otherwise: the system's message
};

// Why a listed file cannot be renamed: it is no longer there, or another
// entry has taken its place since it was listed.
inline constexpr const char* kFileGoneText = core::kFileGoneText;
inline constexpr const char* kFileReplacedText = core::kFileReplacedText;

// "名称过长" and the like.
std::string name_fault_text(core::NameFault fault);

// A refused name as an error of its own, for a rename that fails without
// asking the system: message() is name_fault_text, so the failure reads as
// the preview said it would. Compares equal to std::errc::filename_too_long
// (too_long) or std::errc::invalid_argument (every other fault).
const std::error_category& name_fault_category();
std::error_code name_fault_code(core::NameFault fault);

// The line under the preview table, e.g. "将重命名 7 个文件：2 个自动加编号；另有 1 个名称无效，1 个名称不变":
// it counts only the files applying will really rename.
std::string outcome_line(std::span<const RenameOutcome> outcomes);

// The tooltip of one row, empty when the row needs none (renamed as shown).
std::string outcome_tip(const RenameOutcome& outcome, std::string (*display)(std::string_view text));

}  // namespace renaming
