/*
 * Tests the mapping from an exception caught during an update check to the message shown to the
 * user. Each case wraps an error in an exception_ptr and compares the text that
 * describe_check_failure makes of it.
 */
#include "update/core/check_failure.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "update/core/https_error.hpp"
#include "update/core/version_record.hpp"

namespace {

using namespace update;

// Two kinds get wording of their own: not_sent adds the hint to check the network, and
// malformed_json the advice to try again later. The other kinds, and any other std::exception,
// share one general lead followed by what().
TEST(CheckFailure, SortsWhatTheCheckThrewIntoItsBoxText) {
    struct Case {
        const char* what;
        std::exception_ptr error;
        std::string text;
    };
    // make_exception_ptr lets the table hold errors of unrelated types without throwing them here.
    // The int 42 has no what(), so its text ends in the fixed words for an unknown error.
    const Case cases[] = {
        {"not sent", std::make_exception_ptr(HttpsError(HttpsError::Kind::not_sent, "服务器返回错误 404（找不到文件）")),
         "无法连接到更新服务器：服务器返回错误 404（找不到文件）\n请检查网络连接。"},
        {"no name lookup", std::make_exception_ptr(HttpsError(HttpsError::Kind::not_sent, "无法解析服务器地址")),
         "无法连接到更新服务器：无法解析服务器地址\n请检查网络连接。"},
        {"failed after sent", std::make_exception_ptr(HttpsError(HttpsError::Kind::failed_after_sent, "t")),
         "检查更新时发生错误：t"},
        {"too large", std::make_exception_ptr(HttpsError(HttpsError::Kind::too_large, "big")),
         "检查更新时发生错误：big"},
        {"not JSON", std::make_exception_ptr(RecordError(RecordError::Kind::malformed_json, "j")),
         "更新信息格式错误：j\n请稍后重试或联系开发者。"},
        {"not an object", std::make_exception_ptr(RecordError(RecordError::Kind::not_an_object, "o")),
         "检查更新时发生错误：o"},
        {"not text", std::make_exception_ptr(RecordError(RecordError::Kind::not_text, "n")),
         "检查更新时发生错误：n"},
        {"any std::exception", std::make_exception_ptr(std::runtime_error("r")), "检查更新时发生错误：r"},
        {"not a std::exception", std::make_exception_ptr(42), "检查更新时发生错误：未知错误"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe_check_failure(c.error).text, c.text) << c.what;
}

}  // namespace
