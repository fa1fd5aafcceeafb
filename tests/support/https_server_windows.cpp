// The Windows half of the test HTTPS server. The Windows tests run under Wine,
// and the server is the same Linux python3 script as for the Linux tests,
// started on Wine's Linux side (Wine's own __wine_unix_spawnvp) with its
// folder given as a Linux path. The answers, the CA and the request log are
// files in that folder, read from both sides.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/https_server.hpp"

namespace testsupport {

namespace {

using UnixSpawn = long(__cdecl*)(char* const argv[], int wait);
using UnixFileName = char*(__cdecl*)(const wchar_t* dos);

template <class F>
F wine_function(const wchar_t* module, const char* name) {
    HMODULE m = GetModuleHandleW(module);
    return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// Runs a Linux program with these words (no shell parses them) and waits for it.
void run_on_linux_side(std::vector<std::string> words) {
    auto spawn = wine_function<UnixSpawn>(L"ntdll.dll", "__wine_unix_spawnvp");
    if (!spawn) throw std::runtime_error("the test HTTPS server needs Wine (python3 on its Linux side)");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (spawn(argv.data(), 1) != 0) throw std::runtime_error("cannot start " + words[0] + " on Wine's Linux side");
}

std::string linux_path_of(const std::filesystem::path& path) {
    auto convert = wine_function<UnixFileName>(L"kernel32.dll", "wine_get_unix_file_name");
    if (!convert) throw std::runtime_error("the test HTTPS server needs Wine");
    char* unix_name = convert(path.c_str());
    if (!unix_name) throw std::runtime_error("no Linux path for " + path.string());
    std::string out(unix_name);
    HeapFree(GetProcessHeap(), 0, unix_name);
    return out;
}

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// The server runs on Wine's Linux side: the files it reads are named by their Linux paths.
std::string server_side_path(const std::filesystem::path& path) { return linux_path_of(path); }

HttpsServer::HttpsServer(const std::string& certificate_names) {
    write_routes();
    const std::string work = linux_path_of(dir_.path());
    const std::string script = std::string(FILORA_TEST_SUPPORT_DIR) + "/https_server.py";
    // The shell only starts the server in the background and notes its pid;
    // the paths and names reach it as positional words, never as script text.
    run_on_linux_side({"/bin/sh", "-c",
                       "python3 \"$0\" \"$1\" \"$2\" >\"$1/server.out\" 2>&1 </dev/null & echo $! >\"$1/server.pid\"",
                       script, work, certificate_names});
    pid_ = std::stoi(read_all(dir_.path() / "server.pid"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string out;
    while (std::chrono::steady_clock::now() < deadline) {
        out = read_all(dir_.path() / "server.out");
        auto at = out.find("PORT ");
        if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
            port_ = std::stoi(out.substr(at + 5));
            ca_file_ = (dir_.path() / "ca.crt").string();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run_on_linux_side({"kill", "-9", std::to_string(pid_)});
    throw std::runtime_error("the test HTTPS server did not start: " + out);
}

HttpsServer::~HttpsServer() {
    if (pid_ > 0) {
        try {
            run_on_linux_side({"kill", "-9", std::to_string(pid_)});
        } catch (...) {
        }
    }
}

namespace {

// A TCP socket bound to a free port of 127.0.0.1; Winsock is started before.
SOCKET bound_loopback_socket(int& port) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (s != INVALID_SOCKET) ::closesocket(s);
        WSACleanup();
        throw std::runtime_error("cannot bind a port of 127.0.0.1");
    }
    port = ntohs(addr.sin_port);
    return s;
}

}  // namespace

int unused_local_port() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    int port = 0;
    ::closesocket(bound_loopback_socket(port));
    WSACleanup();
    return port;
}

SilentListener::SilentListener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = bound_loopback_socket(port_);
    if (::listen(s, 16) != 0) {
        ::closesocket(s);
        WSACleanup();
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socket_ = static_cast<std::intptr_t>(s);
}

SilentListener::~SilentListener() {
    ::closesocket(static_cast<SOCKET>(socket_));
    WSACleanup();
}

}  // namespace testsupport
