#pragma once
// The texts of the download's progress window: sizes, durations, the status
// line and the speed line. Pure functions of the numbers they are given.
#include <cstdint>
#include <string>

namespace update {

// "{s}秒", "{m}分{s}秒" or "{h}时{m}分".
std::string format_time(double seconds);

// min(100, downloaded * 100 / total) in whole numbers; total must be above 0.
int download_percent(std::int64_t downloaded, std::int64_t total);

// "已下载 {percent}% ({downloaded} / {total})"
std::string transfer_status_text(std::int64_t downloaded, std::int64_t total);

// The line before the transfer: "正在连接服务器..." when the probe found no
// size, else "开始下载 ({size})".
std::string waiting_status_text(std::int64_t probed_total);

// "{speed}/s", followed by " - 剩余: {time}" when some time remains. The
// speed is the average over `elapsed` seconds, 0 when no time has passed.
std::string speed_text(std::int64_t downloaded, double elapsed, std::int64_t total);

}  // namespace update
