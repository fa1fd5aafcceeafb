#pragma once
// HTTPS GET over libcurl for the update check and the download.
//
// Only https: URLs are used, for the request and for every redirect; the
// peer's certificate and host name are always verified. A failure is an
// HttpsError whose kind says how far the request got: not sent at all (no
// connection, TLS refused, a URL or redirect that may not be used, an HTTP
// error status) or failed after it was sent (a time-out while waiting for
// data, a connection broken mid-body, a body shorter than announced). TLS
// below 1.2 is refused, whatever the system would still allow.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "update/core/https_error.hpp"

namespace update {

// Loads and initialises libcurl; later calls do nothing. Every request does
// it first, so where https_init_can_wait() it need not be called before;
// elsewhere call it once from main before any other thread starts.
void init_https();

// Whether libcurl may be loaded and initialised by the first request, from
// whichever thread makes it (libcurl 7.84 on).
bool https_init_can_wait();

struct HttpsOptions {
    // A CA file to trust instead of the system's store (tests use a CA made
    // on the spot). Empty: the system's trust store.
    std::string ca_file;
    // Bound on connecting (name lookup, TCP and TLS handshake).
    std::chrono::milliseconds connect_timeout{10000};
    // Bound on each wait for data once the request is sent: the response
    // headers and every piece of the body. Zero: no bound.
    std::chrono::milliseconds stall_timeout{10000};
    // Bound on the whole exchange: connecting, TLS, the request, the headers
    // and the body together, redirects included. A server that drips its
    // answer slowly enough keeps every single wait short; this still ends
    // it. Zero: no bound.
    std::chrono::milliseconds total_timeout{0};
    // Asked about once a second and at every piece of data; false stops the
    // request at once with an aborted error (the program is closing, say).
    std::function<bool()> keep_going;
};

// The whole body, at most max_bytes long (a longer one is too_large).
std::string https_get(const std::string& url, std::size_t max_bytes, const HttpsOptions& options = {});

// GETs the URL, reads the final response's headers and closes it without
// reading the body. Returns its Content-Length, or nothing when the header is
// missing or not a whole number. Throws HttpsError like https_get.
std::optional<std::int64_t> https_content_length(const std::string& url,
                                                 const HttpsOptions& options = {});

// Receives a streamed body. Exceptions thrown by a method end the transfer
// and reach the caller of https_stream unchanged.
class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    // The final response has arrived (2xx); content_length is -1 when the
    // response announces none. Called once, before any data.
    virtual void on_response(std::int64_t content_length) = 0;
    // A piece of the body as the network delivers it. False aborts.
    virtual bool on_data(const char* data, std::size_t size) = 0;
    // The body is complete.
    virtual void on_end() {}
    // Asked about once a second while waiting, too; false aborts.
    virtual bool keep_going() { return true; }
};

void https_stream(const std::string& url, StreamHandler& handler, const HttpsOptions& options = {});

}  // namespace update
