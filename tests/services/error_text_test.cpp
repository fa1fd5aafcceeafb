#include "platform/services/error_text.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/failure_texts.hpp"
#include "rename/core/rename_outcome.hpp"

#ifdef _WIN32
#include <windows.h>

#include "platform/services/windows/win_error.hpp"
#endif

namespace {

// Words a user reads: one line, no full stop at the end, never empty.
void expect_tidy(const std::string& text) {
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_EQ(text, core::tidy_system_message(text));
}

TEST(ErrorText, TheToolsReasonsWhereItCanNameTheFailure) {
    const std::pair<std::error_code, const char*> cases[] = {
        {renaming::name_fault_code(core::NameFault::reserved_name), "名称是系统保留的设备名"},
        {renaming::name_fault_code(core::NameFault::slash), "名称不能包含 /"},
        {platform::errno_code(EBUSY), core::kFileInUseText},
        {std::make_error_code(std::errc::device_or_resource_busy), core::kFileInUseText},
#ifdef _WIN32
        {platform::win32_error_code(ERROR_SHARING_VIOLATION), core::kFileInUseText},
        {platform::win32_error_code(ERROR_LOCK_VIOLATION), core::kFileInUseText},
        {std::error_code(ERROR_SHARING_VIOLATION, std::system_category()), core::kFileInUseText},
#else
        {platform::errno_code(ETXTBSY), core::kFileInUseText},
        {std::error_code(ETXTBSY, std::system_category()), core::kFileInUseText},
#endif
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(platform::error_text(code), text) << code.category().name() << " " << code.value();
        // Thrown, it reads the same: what() and message() are these words.
        EXPECT_EQ(platform::error_text(std::system_error(code)), text);
    }
}

TEST(ErrorText, OtherwiseTheSystemsOwnWordsOnOneLine) {
    for (int error : {ENOENT, EACCES, EEXIST, EINVAL, ENOSPC, ENOTDIR, EXDEV}) {
        const std::string text = platform::error_text(platform::errno_code(error));
        expect_tidy(text);
        // Whichever category carries the value, the words are the same.
        EXPECT_EQ(platform::error_text(std::error_code(error, std::generic_category())), text) << error;
        EXPECT_EQ(platform::errno_code(error).message(), text);
        EXPECT_EQ(platform::errno_code(error), std::error_condition(error, std::generic_category()));
    }
#ifdef _WIN32
    for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS, ERROR_INVALID_NAME}) {
        const std::string text = platform::error_text(platform::win32_error_code(code));
        expect_tidy(text);
        EXPECT_EQ(platform::win32_error_code(code).message(), text);
        EXPECT_EQ(platform::error_text(std::error_code(static_cast<int>(code), std::system_category())), text);
    }
    // The C library's numbers speak the system's words, in the user's language, not strerror's English.
    EXPECT_EQ(platform::error_text(platform::errno_code(ENOENT)),
              platform::error_text(platform::win32_error_code(ERROR_FILE_NOT_FOUND)));
    EXPECT_EQ(platform::error_text(std::make_error_code(std::errc::invalid_argument)),
              platform::error_text(platform::win32_error_code(ERROR_INVALID_PARAMETER)));
#endif
    // A context thrown with the error stays in front of the words.
    const std::system_error with_context(platform::errno_code(ENOENT), "Filora_Tool_v1.0.8.zip");
    EXPECT_EQ(platform::error_text(with_context),
              "Filora_Tool_v1.0.8.zip: " + platform::error_text(platform::errno_code(ENOENT)));
    EXPECT_EQ(platform::error_text(std::runtime_error("文件已不存在")), "文件已不存在");
}

#ifndef _WIN32
// Run by ctest a second time under a Chinese locale of its own making
// (LOCPATH, LANG=zh_CN.UTF-8, FILORA_TEST_LOCALE_MESSAGES=zh): strerror's
// words come in the user's language, while the program itself stays in "C".
TEST(ErrorText, FollowsTheUsersLocaleNotTheProgramsC) {
    const char* expected = std::getenv("FILORA_TEST_LOCALE_MESSAGES");
    if (!expected || std::strcmp(expected, "zh") != 0) {
        // No locale asked for: the "C" locale's words, as strerror gives them.
        const char* lang = std::getenv("LC_ALL");
        if (!lang || !*lang) lang = std::getenv("LC_MESSAGES");
        if (!lang || !*lang) lang = std::getenv("LANG");
        if (lang && *lang && std::strcmp(lang, "C") != 0 && std::strcmp(lang, "C.UTF-8") != 0 &&
            std::strcmp(lang, "POSIX") != 0)
            GTEST_SKIP() << "the user's locale is " << lang;
        EXPECT_EQ(platform::error_text(platform::errno_code(ENOENT)), "No such file or directory");
        return;
    }
    EXPECT_EQ(platform::error_text(platform::errno_code(ENOENT)), "没有那个文件或目录");
    EXPECT_EQ(platform::error_text(std::make_error_code(std::errc::permission_denied)), "权限不够");
    EXPECT_EQ(std::string(std::strerror(ENOENT)), "No such file or directory");
}
#endif

}  // namespace
