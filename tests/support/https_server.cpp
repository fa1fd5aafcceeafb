/*
 * Runs a Python HTTPS server as a child process and steers it through files in a temporary folder.
 * The routes are kept in memory, and each change writes the whole set anew to routes.json, while
 * the served requests are read back from requests.log. The POSIX constructor writes the routes,
 * starts the child and waits for its port line before the object is usable; the destructor kills
 * the child. The socket helpers at the end supply ports that refuse or never answer.
 */
#include "support/https_server.hpp"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
extern char** environ;
#endif

namespace testsupport {

// Starting and stopping the server, the free port and the paths the server
// reads differ by system (https_server_windows.cpp for Windows); the answers
// are the same files.
std::string server_side_path(const std::filesystem::path& path);

#ifndef _WIN32
std::string server_side_path(const std::filesystem::path& path) { return path.string(); }

namespace {

// Reads single bytes so that nothing past the newline is consumed, and polls for at most 100 ms at
// a time so that the deadline is checked even when the child stays silent. End of file before a
// newline throws with the partial line.
std::string read_line_with_timeout(int fd, std::chrono::seconds limit) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) break;
        if (c == '\n') return line;
        line.push_back(c);
    }
    throw std::runtime_error("the test HTTPS server did not start: " + line);
}

}  // namespace

HttpsServer::HttpsServer(const std::string& certificate_names) {
    // Written before the child starts, so routes.json exists from its first moment.
    write_routes();
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, through which it reports its port.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = std::string(FILORA_TEST_SUPPORT_DIR) + "/https_server.py";
    std::string work = dir_.str();
    std::string names = certificate_names;
    char* argv[] = {const_cast<char*>("python3"), script.data(), work.data(), names.data(), nullptr};
    int rc = ::posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
    // The parent must close its own copy of the write end as well: while it stays open, a child
    // that dies early would cause a wait until the deadline instead of an end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start python3 for the test HTTPS server");
    }
    // A throwing constructor never runs the destructor, so the child has to be killed and reaped
    // here.
    try {
        std::string line = read_line_with_timeout(out[0], std::chrono::seconds(30));
        if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("unexpected: " + line);
        // "PORT 40123" gives 40123: the prefix is 5 characters long.
        port_ = std::stoi(line.substr(5));
    } catch (...) {
        ::close(out[0]);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw;
    }
    ::close(out[0]);
    ca_file_ = (dir_.path() / "ca.crt").string();
}

HttpsServer::~HttpsServer() {
    // This body runs before dir_ is destroyed, so the child is gone before its folder goes.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

#endif

std::string HttpsServer::base_url() const {
#ifdef _WIN32
    // curl's Schannel back end matches a certificate's DNS names only, not its IP addresses.
    return "https://localhost:" + std::to_string(port_);
#else
    return "https://127.0.0.1:" + std::to_string(port_);
#endif
}

std::string HttpsServer::url(const std::string& path) const { return base_url() + path; }

void HttpsServer::set_route(const std::string& path, const Route& route) {
    // A known path has its route replaced in place, so each path occurs once in routes_.
    for (auto& entry : routes_) {
        if (entry.first == path) {
            entry.second = route;
            write_routes();
            return;
        }
    }
    routes_.emplace_back(path, route);
    write_routes();
}

void HttpsServer::clear_routes() {
    routes_.clear();
    write_routes();
}

void HttpsServer::write_routes() {
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [path, r] : routes_) {
        nlohmann::json j;
        // Unset options are left out of the JSON, which leaves their defaults to the server.
        if (r.status) j["status"] = r.status;
        if (r.redirect) j["redirect"] = *r.redirect;
        if (r.generate) {
            j["generate"] = *r.generate;
        } else {
            // Every write gives each body a fresh file, so one named by earlier routes is not
            // overwritten. Setting a first route makes body1; adding a second writes body2 and
            // body3.
            auto file = dir_.path() / ("body" + std::to_string(++body_counter_));
            std::ofstream(file, std::ios::binary).write(r.body.data(), static_cast<std::streamsize>(r.body.size()));
            j["body_file"] = server_side_path(file);
        }
        nlohmann::json headers = nlohmann::json::array();
        for (const auto& [name, value] : r.headers) headers.push_back({name, value});
        j["headers"] = headers;
        // no_content_length wins when announce is set too.
        if (r.no_content_length) j["content_length"] = "none";
        else if (r.announce) j["content_length"] = *r.announce;
        if (r.drop_after) j["drop_after"] = *r.drop_after;
        if (r.stall_after) {
            j["stall_after"] = *r.stall_after;
            j["stall_seconds"] = r.stall_seconds;
        }
        j["chunk"] = r.chunk;
        j["delay"] = r.delay;
        j["header_delay"] = r.header_delay;
        all[path] = j;
    }
    // Written aside and renamed, so the server never reads half a file.
    auto tmp = dir_.path() / "routes.json.tmp";
    // The temporary stream is closed at the end of this statement, so the text is flushed before
    // the rename.
    std::ofstream(tmp) << all.dump();
    std::filesystem::rename(tmp, dir_.path() / "routes.json");
}

std::vector<std::string> HttpsServer::requests() const {
    std::vector<std::string> lines;
    // If the log cannot be opened, the loop does not run and the result is empty.
    std::ifstream in(dir_.path() / "requests.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

#ifndef _WIN32
namespace {

// A TCP socket bound to a free port of 127.0.0.1.
int bound_loopback_socket(int& port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The zeroed sin_port asks the system to choose a port, and getsockname then reads back which
    // one it gave.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (s >= 0) ::close(s);
        throw std::runtime_error("cannot bind a port of 127.0.0.1");
    }
    port = ntohs(addr.sin_port);
    return s;
}

}  // namespace

// Nothing reserves the port after the close, so it should be used promptly.
int unused_local_port() {
    int port = 0;
    ::close(bound_loopback_socket(port));
    return port;
}

SilentListener::SilentListener() {
    int s = bound_loopback_socket(port_);
    if (::listen(s, 16) != 0) {
        ::close(s);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    // Stored only after listen succeeds; the failure path closes the socket itself because the
    // destructor would not run.
    socket_ = s;
}

SilentListener::~SilentListener() { ::close(static_cast<int>(socket_)); }
#endif

}  // namespace testsupport
