#pragma once
// The one box that tells how an applied batch went.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace renaming {

// How a batch went, as the rename engine reports it.
struct ApplyResult {
    std::size_t success_count = 0;
    std::vector<std::string> failed_files;  // "{old_name}: {error}", in list order
    std::size_t done = 0;                   // files handled; fewer than listed only when stopped
};

struct ApplySummary {
    enum class Kind { information, warning };
    Kind kind = Kind::information;
    std::string title;
    std::string text;
};

// "成功" when no file failed; otherwise "部分成功" with the number of failures
// and the first five failure lines, each as `display` shows its lossless text.
ApplySummary apply_summary(const ApplyResult& result, std::string (*display)(std::string_view text));

}  // namespace renaming
