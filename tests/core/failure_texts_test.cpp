/*
 * Pins the Chinese wording of the tool's own failure reasons and the tidying of messages that come
 * from the system.
 */
#include "core/failure_texts.hpp"

#include <gtest/gtest.h>

#include "rename/core/rename_outcome.hpp"

namespace {

TEST(FailureTexts, TheToolsOwnReasons) {
    // The reserved-name fault is asked for twice, as plain text and through its error code,
    // because both routes have to give the same words.
    const std::pair<std::string, const char*> reasons[] = {
        {core::kFileGoneText, "文件已不存在"},
        {core::kFileReplacedText, "文件已被其他程序替换"},
        {core::kFileInUseText, "文件正被其他程序使用"},
        {renaming::name_fault_text(core::NameFault::reserved_name), "名称是系统保留的设备名"},
        {renaming::name_fault_code(core::NameFault::reserved_name).message(), "名称是系统保留的设备名"},
        {renaming::name_fault_code(core::NameFault::too_long).message(), "名称过长"},
    };
    for (const auto& [text, expected] : reasons) EXPECT_EQ(text, expected);
}

TEST(FailureTexts, ASystemMessageBecomesOneLineWithoutItsFullStop) {
    // Blanks and line ends at the end have to go before the full stop can be seen, as in the row
    // ending with a stop, a space and a line break. A stop before an inner line break stays, and
    // the break becomes one space.
    const std::pair<const char*, const char*> cases[] = {
        {"The system cannot find the file specified.\r\n", "The system cannot find the file specified"},
        {"系统找不到指定的文件。\r\n", "系统找不到指定的文件"},
        {"另一个程序正在使用此文件，进程无法访问。 \r\n", "另一个程序正在使用此文件，进程无法访问"},
        {"No such file or directory", "No such file or directory"},
        {"First line.\r\nSecond line.\r\n", "First line. Second line"},
        {"Trailing dots...", "Trailing dots"},
        {"  \r\n", ""},
        {"", ""},
        {"。", ""},
        // A name-like text inside is left alone: only the end is tidied.
        {"v1.0.7 不可用", "v1.0.7 不可用"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(core::tidy_system_message(in), out) << in;
}

}  // namespace
