/*
 * Maps libcurl result codes and HTTP status numbers to the Chinese texts shown to the user. The
 * HTTPS client's perform puts these texts into its HttpsError. Both functions depend on their
 * arguments alone, and a number without an entry still gets a text that contains it.
 */
#include "update/services/curl_failures.hpp"

#include <curl/curl.h>

namespace update {

using platform::SocketFailure;

// `socket` matters only for connect, send and receive errors, where curl's code alone does not
// tell the cause; with its default, `other`, those three give their general text.
std::string curl_failure_text(int curl_code, SocketFailure socket) {
    switch (static_cast<CURLcode>(curl_code)) {
        case CURLE_COULDNT_RESOLVE_HOST: return "无法解析服务器地址";
        case CURLE_COULDNT_RESOLVE_PROXY: return "无法解析代理服务器地址";
        case CURLE_COULDNT_CONNECT:
            switch (socket) {
                case SocketFailure::refused: return "连接被拒绝";
                case SocketFailure::unreachable: return "网络不可用";
                case SocketFailure::timed_out: return "连接超时";
                case SocketFailure::reset: return "服务器关闭了连接";
                // Leaves only the inner switch and so reaches the general connection text below.
                case SocketFailure::other: break;
            }
            return "无法连接到服务器";
        case CURLE_OPERATION_TIMEDOUT: return "连接超时";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CRL_BADFILE: return "服务器证书无效";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_USE_SSL_FAILED: return "无法建立安全连接";
        case CURLE_SSL_SHUTDOWN_FAILED: return "安全连接未正常关闭";
        case CURLE_SEND_ERROR:
            return socket == SocketFailure::reset ? "服务器关闭了连接" : "发送请求失败";
        case CURLE_RECV_ERROR:
            return socket == SocketFailure::reset ? "服务器关闭了连接" : "接收数据失败";
        case CURLE_GOT_NOTHING: return "服务器关闭了连接";
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_RANGE_ERROR:
        case CURLE_BAD_DOWNLOAD_RESUME: return "服务器响应无效";
        case CURLE_PARTIAL_FILE: return "下载的内容不完整";
        case CURLE_FILESIZE_EXCEEDED: return "下载的内容过大";
        // perform allows 10 redirects; one more ends here.
        case CURLE_TOO_MANY_REDIRECTS: return "重定向次数过多";
        // perform permits https alone, for redirects too, so an http address ends up here.
        case CURLE_UNSUPPORTED_PROTOCOL: return "只能使用 HTTPS 地址";
        case CURLE_URL_MALFORMAT: return "地址格式不正确";
        case CURLE_REMOTE_ACCESS_DENIED: return "服务器拒绝访问";
        case CURLE_OUT_OF_MEMORY: return "内存不足";
        // A stop asked for by our own callbacks does not get this far: perform looks at
        // handler_error and stop before it asks for a text. The same holds for CURLE_WRITE_ERROR.
        case CURLE_ABORTED_BY_CALLBACK: return "传输已中止";
        case CURLE_WRITE_ERROR: return "保存下载的数据失败";
        case CURLE_READ_ERROR: return "读取数据失败";
        case CURLE_FAILED_INIT:
        case CURLE_NOT_BUILT_IN:
        case CURLE_UNKNOWN_OPTION:
        case CURLE_FUNCTION_NOT_FOUND:
        case CURLE_BAD_FUNCTION_ARGUMENT: return "无法创建 HTTPS 请求";
        case CURLE_OK: return {};
        default: break;
    }
    // Code 10, for example, has no case above and gives "网络请求失败（错误代码 10）".
    return "网络请求失败（错误代码 " + std::to_string(curl_code) + "）";
}

// Also receives redirects the client cannot follow: a 302 without a Location counts as an error
// there.
std::string http_status_text(long status) {
    const char* meaning = nullptr;
    switch (status) {
        case 304: meaning = "内容未修改"; break;
        case 400: meaning = "请求无效"; break;
        case 401: meaning = "需要身份验证"; break;
        case 403: meaning = "拒绝访问"; break;
        case 404: meaning = "找不到文件"; break;
        case 410: meaning = "文件已删除"; break;
        case 429: meaning = "请求过于频繁"; break;
        case 500: meaning = "服务器内部错误"; break;
        case 502: meaning = "网关错误"; break;
        case 503: meaning = "服务暂时不可用"; break;
        case 504: meaning = "网关超时"; break;
        default: break;
    }
    std::string text = "服务器返回错误 " + std::to_string(status);
    // A status without an entry keeps just the number, as in "服务器返回错误 418".
    if (meaning) text += std::string("（") + meaning + "）";
    return text;
}

}  // namespace update
