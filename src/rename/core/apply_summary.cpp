/*
 * Builds the message for a batch of renames that finished or was stopped. unexpected_names
 * compares where each file ended with what the preview predicted, and its result has the form
 * apply_summary takes. apply_summary picks the text for a stopped or a finished batch and adds the
 * surprises last, since they may raise the kind to a warning. Failure lines and file names pass
 * through display before they enter the text.
 */
#include "rename/core/apply_summary.hpp"

#include <algorithm>
#include <stdexcept>

namespace renaming {

namespace {

// The box stays readable however many files fail.
constexpr std::size_t kFailuresShown = 5;
constexpr std::size_t kDifferencesShown = 5;

using Display = std::string (*)(std::string_view);

void add_failure_lines(std::string& text, const std::vector<std::string>& failed, Display display) {
    for (std::size_t k = 0; k < failed.size() && k < kFailuresShown; ++k) {
        text += '\n';
        text += display(failed[k]);
    }
}

void add_unexpected(ApplySummary& summary, std::span<const UnexpectedName> unexpected, Display display) {
    // An empty list leaves the kind as it was, while a single entry turns even a full success into
    // a warning. The number given is the whole count, though at most five are listed.
    if (unexpected.empty()) return;
    summary.kind = ApplySummary::Kind::warning;
    summary.text += "\n其中 " + std::to_string(unexpected.size()) + " 个文件的名称与预览不同:";
    for (std::size_t k = 0; k < unexpected.size() && k < kDifferencesShown; ++k)
        summary.text += "\n" + display(unexpected[k].old_name) + " → " + display(unexpected[k].final_name) + "（预览：" +
                        display(unexpected[k].predicted) + "）";
}

ApplySummary stopped_summary(const ApplyResult& result, std::size_t listed, Display display) {
    // The min keeps the subtraction below from wrapping around. With 10 listed and 3 renamed the
    // text says 3 and 7, and files that failed are counted in the 7.
    const std::size_t renamed = std::min(result.success_count, listed);
    std::string text = "已停止：重命名了 " + std::to_string(renamed) + " 个文件，其余 " +
                       std::to_string(listed - renamed) + " 个未改动。";
    if (result.failed_files.empty()) return {ApplySummary::Kind::information, "已停止", std::move(text)};
    text += "\n其中失败 " + std::to_string(result.failed_files.size()) + " 个:";
    add_failure_lines(text, result.failed_files, display);
    return {ApplySummary::Kind::warning, "已停止", std::move(text)};
}

ApplySummary finished_summary(const ApplyResult& result, Display display) {
    const std::string success_count = std::to_string(result.success_count);
    // Without failures, a count of 0 means that no file was renamed, which gets a title of its own
    // instead of a success.
    if (result.failed_files.empty()) {
        if (result.success_count == 0) return {ApplySummary::Kind::information, "提示", "没有文件需要重命名。"};
        return {ApplySummary::Kind::information, "成功", "成功重命名 " + success_count + " 个文件！"};
    }
    std::string text = "成功重命名 " + success_count + " 个文件，失败 " + std::to_string(result.failed_files.size()) +
                       " 个:";
    add_failure_lines(text, result.failed_files, display);
    return {ApplySummary::Kind::warning, "部分成功", std::move(text)};
}

}  // namespace

std::vector<UnexpectedName> unexpected_names(std::span<const std::string> old_paths,
                                             std::span<const std::string> final_paths,
                                             std::span<const std::string> new_names,
                                             std::span<const RenameOutcome> predicted,
                                             std::string (*name_of)(std::string_view path)) {
    // The spans are read with one index, so their lengths must match; predicted alone may also be
    // empty.
    if (final_paths.size() != old_paths.size() || new_names.size() != old_paths.size() ||
        (!predicted.empty() && predicted.size() != old_paths.size()))
        throw std::invalid_argument("unexpected_names: one entry per file is needed");
    std::vector<UnexpectedName> out;
    for (std::size_t i = 0; i < old_paths.size(); ++i) {
        if (final_paths[i] == old_paths[i]) continue;
        // Renamed although the preview said it would fail is a surprise too.
        const bool to_fail = !predicted.empty() && predicted[i].kind == RenameOutcome::Kind::fails;
        // With no prediction, or one of failure, the asked name stands in. If the preview said "a
        // (1).txt" and the file is now "a (2).txt", the two differ and the file is listed.
        std::string expected = predicted.empty() || to_fail ? new_names[i] : predicted[i].final_name;
        std::string final_name = name_of(final_paths[i]);
        if (!to_fail && final_name == expected) continue;
        out.push_back({name_of(old_paths[i]), std::move(final_name), std::move(expected)});
    }
    return out;
}

ApplySummary apply_summary(const ApplyResult& result, std::size_t listed, std::span<const UnexpectedName> unexpected,
                           Display display) {
    // Fewer files handled than listed is the sign of a stopped batch; one handled to its end gets
    // the other text even if files failed.
    ApplySummary summary =
        result.done < listed ? stopped_summary(result, listed, display) : finished_summary(result, display);
    add_unexpected(summary, unexpected, display);
    return summary;
}

}  // namespace renaming
