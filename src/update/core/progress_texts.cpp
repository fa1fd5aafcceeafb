#include "update/core/progress_texts.hpp"

#include <charconv>
#include <cmath>

#include "core/size_text.hpp"

namespace update {

namespace {

// Whole part of a non-negative duration, safe for values no integer holds.
double whole(double x) { return std::floor(x); }

}  // namespace

std::string format_time(double seconds) {
    if (!std::isfinite(seconds)) seconds = std::isnan(seconds) ? 0.0 : seconds;
    if (seconds < 60.0) return core::fixed_text(seconds, 0) + "秒";
    if (seconds < 3600.0) {
        double m = whole(seconds / 60.0);
        return core::fixed_text(m, 0) + "分" + core::fixed_text(seconds - 60.0 * m, 0) + "秒";
    }
    double h = whole(seconds / 3600.0);
    double m = whole((seconds - 3600.0 * h) / 60.0);
    return core::fixed_text(h, 0) + "时" + core::fixed_text(m, 0) + "分";
}

int download_percent(std::int64_t downloaded, std::int64_t total) {
    if (total <= 0) return 0;
    if (downloaded <= 0) return 0;
    if (downloaded >= total) return 100;
    // downloaded < total here. Add downloaded a hundred times modulo total:
    // exact for any 64-bit sizes, where downloaded * 100 could overflow.
    auto d = static_cast<std::uint64_t>(downloaded);
    auto t = static_cast<std::uint64_t>(total);
    std::uint64_t rest = 0;
    int percent = 0;
    for (int i = 0; i < 100; ++i) {
        rest += d;  // both below 2^63, so no wrap
        if (rest >= t) {
            rest -= t;
            ++percent;
        }
    }
    return percent;
}

std::string transfer_status_text(std::int64_t downloaded, std::int64_t total) {
    return "已下载 " + std::to_string(download_percent(downloaded, total)) + "% (" +
           core::size_text(static_cast<double>(downloaded)) + " / " +
           core::size_text(static_cast<double>(total)) + ")";
}

std::string waiting_status_text(std::int64_t probed_total) {
    if (probed_total == 0) return "正在连接服务器...";
    return "开始下载 (" + core::size_text(static_cast<double>(probed_total)) + ")";
}

std::string speed_text(std::int64_t downloaded, double elapsed, std::int64_t total) {
    double speed = elapsed > 0.0 ? static_cast<double>(downloaded) / elapsed : 0.0;
    std::string text = core::size_text(speed) + "/s";
    double remaining = speed > 0.0 ? static_cast<double>(total - downloaded) / speed : 0.0;
    if (remaining > 0.0) text += " - 剩余: " + format_time(remaining);
    return text;
}

}  // namespace update
