#pragma once
// The tool's own words for the failures it can name, and the tidying of the
// words the system gives for the rest.
#include <string>
#include <string_view>

namespace core {

// A file of a batch is no longer where it was listed.
inline constexpr const char* kFileGoneText = "文件已不存在";
// Another entry has taken its place since it was listed.
inline constexpr const char* kFileReplacedText = "文件已被其他程序替换";
// Another program holds it open and will not share it (a sharing or lock
// violation on Windows, a busy file on Linux).
inline constexpr const char* kFileInUseText = "文件正被其他程序使用";

// A system message as one line to stand after "{name}: ": line breaks
// inside become blanks, and the blanks, line breaks and the full stop
// ("." or "。") at its end are dropped. Empty when nothing is left.
std::string tidy_system_message(std::string_view text);

}  // namespace core
