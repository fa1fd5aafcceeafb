#pragma once
// The update channel's words for what libcurl reports, in place of curl's
// English ("Could not resolve host: …").
#include <string>

#include "platform/services/socket_errors.hpp"

namespace update {

// A failed transfer's text: `curl_code` is its CURLcode, `socket` what the
// connection's OS error said (CURLINFO_OS_ERRNO through platform::socket_failure).
// Time-outs get their own texts, naming the bound, from the client itself.
std::string curl_failure_text(int curl_code, platform::SocketFailure socket = platform::SocketFailure::other);

// An HTTP error status as the server answered it: "服务器返回错误 404（找不到文件）".
std::string http_status_text(long status);

}  // namespace update
