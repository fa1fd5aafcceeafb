/*
 * Turns the result of a rename batch into the title, text and severity of one message. The success
 * and failure part is built first, then the name differences are appended to it, which can raise
 * an information message to a warning but leaves the title alone.
 */
#include "rename/apply_summary.hpp"

namespace renaming {

namespace {

// The box stays readable however many files fail.
constexpr std::size_t kFailuresShown = 5;
constexpr std::size_t kDifferencesShown = 5;

void add_differences(ApplySummary& summary, const std::vector<NameDifference>& differences,
                     std::string (*display)(std::string_view)) {
    if (differences.empty()) return;
    summary.kind = ApplySummary::Kind::warning;
    summary.text += "\n其中 " + std::to_string(differences.size()) + " 个文件的名称与预览不同:";
    // The line above gives the full number, the list is capped: seven differences are counted as 7
    // and five are shown.
    for (std::size_t k = 0; k < differences.size() && k < kDifferencesShown; ++k)
        summary.text += "\n" + display(differences[k].preview_name) + " → " + display(differences[k].final_name);
}

ApplySummary failure_summary(const ApplyResult& result, std::string (*display)(std::string_view)) {
    const std::string success_count = std::to_string(result.success_count);
    // Without failures the kind is information, and the caller may still raise it.
    if (result.failed_files.empty())
        return {ApplySummary::Kind::information, "成功", "成功重命名 " + success_count + " 个文件！"};
    std::string text = "成功重命名 " + success_count + " 个文件，失败 " + std::to_string(result.failed_files.size()) +
                       " 个:";
    for (std::size_t k = 0; k < result.failed_files.size() && k < kFailuresShown; ++k) {
        text += '\n';
        text += display(result.failed_files[k]);
    }
    return {ApplySummary::Kind::warning, "部分成功", std::move(text)};
}

}  // namespace

ApplySummary apply_summary(const ApplyResult& result, std::string (*display)(std::string_view)) {
    ApplySummary summary = failure_summary(result, display);
    // Must follow failure_summary, since it appends to that text and overrides its kind.
    add_differences(summary, result.differences, display);
    return summary;
}

}  // namespace renaming
