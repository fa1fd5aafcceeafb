#pragma once
// A real HTTPS server on 127.0.0.1 for the tests (tests/support/https_server.py),
// with a throw-away CA made at start. Answers are set per path and may be
// changed while it runs.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace testsupport {

struct Route {
    int status = 0;                          // 0: 200, or 302 with a redirect
    std::string body;                        // the body, unless `generate` is set
    std::optional<std::int64_t> generate;    // a generated body of this many bytes
    std::optional<std::string> redirect;     // Location header
    std::vector<std::pair<std::string, std::string>> headers;
    bool no_content_length = false;          // body ends with the connection
    std::optional<std::int64_t> announce;    // Content-Length to claim instead of the real one
    std::optional<std::int64_t> drop_after;  // reset the connection after this many body bytes
    std::optional<std::int64_t> stall_after; // then send nothing for stall_seconds
    double stall_seconds = 3600;
    std::int64_t chunk = 65536;              // body written in pieces of this size
    double delay = 0;                        // seconds between pieces
    double header_delay = 0;                 // seconds before the status line
};

class HttpsServer {
public:
    // `certificate_names` is the server certificate's subjectAltName list;
    // a list without 127.0.0.1 makes a certificate for the wrong host.
    explicit HttpsServer(const std::string& certificate_names = "IP:127.0.0.1,DNS:localhost");
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    int port() const { return port_; }
    std::string base_url() const;                     // https://127.0.0.1:{port}
    std::string url(const std::string& path) const;   // base_url + path
    const std::string& ca_file() const { return ca_file_; }

    void set_route(const std::string& path, const Route& route);
    void clear_routes();
    // "GET /path" lines of the requests served so far.
    std::vector<std::string> requests() const;

private:
    void write_routes();

    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string ca_file_;
    std::vector<std::pair<std::string, Route>> routes_;
    int body_counter_ = 0;
};

// A port of 127.0.0.1 on which nothing listens (bound, then released).
int unused_local_port();

// A port of 127.0.0.1 that listens but never accepts: the system completes
// the TCP connection, and a TLS handshake with it then waits for ever.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    std::intptr_t socket_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
