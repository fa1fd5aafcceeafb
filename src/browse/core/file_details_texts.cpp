#include "browse/core/file_details_texts.hpp"

#include <charconv>

#include "core/size_text.hpp"

namespace browse {

std::string byte_count_text(std::uint64_t bytes) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, bytes).ptr;
    const auto n = static_cast<std::size_t>(end - digits);
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text + " 字节（" + core::size_text(static_cast<double>(bytes)) + "）";
}

std::string detail_time_text(const std::tm& local) {
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

std::vector<DetailLine> file_detail_lines(std::string_view name, std::string_view path,
                                          const core::FileDetails& details,
                                          std::tm (*local_time)(std::int64_t seconds)) {
    auto time = [&](std::int64_t seconds) { return detail_time_text(local_time(seconds)); };
    return {
        {"名称：", std::string(name)},
        {"完整路径：", std::string(path)},
        {"大小：", byte_count_text(details.size)},
        {"修改时间：", time(details.mtime)},
        {"访问时间：", time(details.atime)},
        {"创建时间：", details.btime ? time(*details.btime) : std::string("不可用")},
        {"只读：", details.read_only ? "是" : "否"},
    };
}

}  // namespace browse
