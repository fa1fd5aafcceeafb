#pragma once
// The one box that tells how an applied batch went.
#include <string>
#include <string_view>

namespace renaming {

struct ApplyResult;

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
