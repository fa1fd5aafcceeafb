#pragma once
// The one box that tells how an applied batch went.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace renaming {

// A file that ended under another name than its preview row showed: a
// number was added because the name was taken.
struct NameDifference {
    std::string preview_name;
    std::string final_name;
};

// How a batch went, as the rename engine reports it.
struct ApplyResult {
    std::size_t success_count = 0;
    std::vector<std::string> failed_files;  // "{old_name}: {error}", in list order
    std::size_t done = 0;                   // files handled; fewer than listed only when stopped
    std::vector<NameDifference> differences;  // renamed files, in list order
};

struct ApplySummary {
    enum class Kind { information, warning };
    Kind kind = Kind::information;
    std::string title;
    std::string text;
};

// "成功" when no file failed; otherwise "部分成功" with the number of failures
// and the first five failure lines, each as `display` shows its lossless text.
// Files that ended under another name than their preview showed add the
// line "其中 {n} 个文件的名称与预览不同:" and up to five "{preview} → {final}"
// lines, and make the box a warning.
ApplySummary apply_summary(const ApplyResult& result, std::string (*display)(std::string_view text));

}  // namespace renaming
