#pragma once
// The one box that tells how an applied batch went.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rename/core/rename_outcome.hpp"

namespace renaming {

// A file that ended under another name than its preview row showed: a
// number was added because the name was taken.
struct NameDifference {
    std::string preview_name;
    std::string final_name;
};

// How a batch went, as the rename engine reports it.
struct ApplyResult {
    std::size_t success_count = 0;          // files that now have another name
    std::vector<std::string> failed_files;  // "{old_name}: {error}", in list order
    std::size_t done = 0;                   // files handled; fewer than listed only when stopped
    std::vector<NameDifference> differences;  // renamed files, in list order
};

// A file whose outcome the preview did not foretell.
struct UnexpectedName {
    std::string old_name;
    std::string final_name;
    std::string predicted;  // the name the preview said it would end under
};

// The files of a batch whose outcome differs from the preview's prediction,
// in list order. old_paths[i] is where file i was before the batch and
// final_paths[i] where it is now; predicted[i] is what the preview told of
// it (yellow and red rows included: they are no surprise). With no
// prediction (empty: it had not come in), each file was expected under
// its new name. A file still at its old path is none of them: it kept its
// name, or it failed or was not reached, which the summary tells apart.
// `name_of` is the last component of a full-path text.
std::vector<UnexpectedName> unexpected_names(std::span<const std::string> old_paths,
                                             std::span<const std::string> final_paths,
                                             std::span<const std::string> new_names,
                                             std::span<const RenameOutcome> predicted,
                                             std::string (*name_of)(std::string_view path));

struct ApplySummary {
    enum class Kind { information, warning };
    Kind kind = Kind::information;
    std::string title;
    std::string text;
};

// For a batch of `listed` files:
// - stopped (fewer handled than listed): "已停止" with the files renamed and
//   the rest left as they were, and the failures among them;
// - otherwise "成功" when no file failed, "提示" when none needed a new name,
//   or "部分成功" with the number of failures and the first five failure lines.
// Each text as `display` shows its lossless form. Files whose outcome the
// preview did not foretell add the line "其中 {n} 个文件的名称与预览不同:"
// and up to five "{old} → {final}（预览：{predicted}）" lines, and make the
// box a warning.
ApplySummary apply_summary(const ApplyResult& result, std::size_t listed, std::span<const UnexpectedName> unexpected,
                           std::string (*display)(std::string_view text));

}  // namespace renaming
