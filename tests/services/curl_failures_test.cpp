/*
 * Checks the Chinese messages shown for failed transfers and HTTP error statuses.
 * curl_failure_text takes curl's result code together with a socket failure, and a table pairs
 * both with the exact wording expected. http_status_text is checked apart, with statuses that have
 * an explanation and one that has none.
 */
#include "update/services/curl_failures.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

using platform::SocketFailure;
using update::curl_failure_text;

TEST(CurlFailures, EachInTheChannelsOwnWords) {
    struct Case {
        CURLcode code;
        SocketFailure socket;
        const char* text;
    };
    // The socket failure refines some codes: CURLE_COULDNT_CONNECT has four wordings, and
    // CURLE_RECV_ERROR reads as a closed connection on reset but as a failed receive otherwise.
    // The last row has no wording of its own, so its text falls back to a general one with the
    // number 74.
    const Case cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, SocketFailure::other, "无法解析服务器地址"},
        {CURLE_COULDNT_RESOLVE_PROXY, SocketFailure::other, "无法解析代理服务器地址"},
        {CURLE_COULDNT_CONNECT, SocketFailure::refused, "连接被拒绝"},
        {CURLE_COULDNT_CONNECT, SocketFailure::unreachable, "网络不可用"},
        {CURLE_COULDNT_CONNECT, SocketFailure::timed_out, "连接超时"},
        {CURLE_COULDNT_CONNECT, SocketFailure::other, "无法连接到服务器"},
        {CURLE_OPERATION_TIMEDOUT, SocketFailure::other, "连接超时"},
        {CURLE_PEER_FAILED_VERIFICATION, SocketFailure::other, "服务器证书无效"},
        {CURLE_SSL_CACERT_BADFILE, SocketFailure::other, "服务器证书无效"},
        {CURLE_SSL_CERTPROBLEM, SocketFailure::other, "服务器证书无效"},
        {CURLE_SSL_CONNECT_ERROR, SocketFailure::other, "无法建立安全连接"},
        {CURLE_RECV_ERROR, SocketFailure::reset, "服务器关闭了连接"},
        {CURLE_RECV_ERROR, SocketFailure::other, "接收数据失败"},
        {CURLE_SEND_ERROR, SocketFailure::other, "发送请求失败"},
        {CURLE_GOT_NOTHING, SocketFailure::other, "服务器关闭了连接"},
        {CURLE_WEIRD_SERVER_REPLY, SocketFailure::other, "服务器响应无效"},
        {CURLE_HTTP2, SocketFailure::other, "服务器响应无效"},
        {CURLE_PARTIAL_FILE, SocketFailure::other, "下载的内容不完整"},
        {CURLE_FILESIZE_EXCEEDED, SocketFailure::other, "下载的内容过大"},
        {CURLE_TOO_MANY_REDIRECTS, SocketFailure::other, "重定向次数过多"},
        {CURLE_UNSUPPORTED_PROTOCOL, SocketFailure::other, "只能使用 HTTPS 地址"},
        {CURLE_URL_MALFORMAT, SocketFailure::other, "地址格式不正确"},
        {CURLE_OUT_OF_MEMORY, SocketFailure::other, "内存不足"},
        {CURLE_TFTP_NOSUCHUSER, SocketFailure::other, "网络请求失败（错误代码 74）"},
    };
    // The code is printed on a mismatch because several rows share the same text.
    for (const auto& c : cases) EXPECT_EQ(curl_failure_text(c.code, c.socket), c.text) << c.code;
    // A name lookup that fails says so whatever the socket said.
    EXPECT_EQ(curl_failure_text(CURLE_COULDNT_RESOLVE_HOST, SocketFailure::refused), "无法解析服务器地址");
}

TEST(CurlFailures, HttpStatusesNameTheCodeAndWhatItMeans) {
    EXPECT_EQ(update::http_status_text(404), "服务器返回错误 404（找不到文件）");
    EXPECT_EQ(update::http_status_text(503), "服务器返回错误 503（服务暂时不可用）");
    // A status without a known meaning gives the number alone, with no empty brackets after it.
    EXPECT_EQ(update::http_status_text(418), "服务器返回错误 418");
}

}  // namespace
