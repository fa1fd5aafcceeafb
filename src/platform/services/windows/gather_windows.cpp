#include "platform/services/gather.hpp"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "platform/core/gather_wire.hpp"

namespace platform {

namespace {

// How long one read or write of a message may take; the peer is a process of
// the same user that writes at once.
constexpr DWORD kIoTimeoutMs = 5000;

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = other.h_;
            other.h_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void reset() {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

std::wstring user_sid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    std::wstring out(text);
    LocalFree(text);
    return out;
}

// Only the user who made the pipe may open it. The owner is named outright
// (an elevated process would otherwise give its objects to Administrators),
// so a sender can tell the pipe is its user's: another user cannot name
// someone else as the owner of what they create.
class PipeSecurity {
public:
    explicit PipeSecurity(const std::wstring& sid) {
        if (sid.empty()) return;
        const std::wstring sddl = L"O:" + sid + L"D:P(A;;GA;;;" + sid + L")";
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr))
            attributes_.lpSecurityDescriptor = descriptor_;
    }
    ~PipeSecurity() {
        if (descriptor_) LocalFree(descriptor_);
    }
    PipeSecurity(const PipeSecurity&) = delete;
    PipeSecurity& operator=(const PipeSecurity&) = delete;
    SECURITY_ATTRIBUTES* get() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// One pipe per user and session: a second desktop session of the same user
// gets windows of its own.
std::wstring pipe_name(const std::wstring& sid) {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return L"\\\\.\\pipe\\filora-gather-" + std::to_wstring(session) + L"-" + (sid.empty() ? L"user" : sid);
}

Handle make_instance(const std::wstring& name, bool first, PipeSecurity& security) {
    const DWORD open_mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    const DWORD pipe_mode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;
    HANDLE h = CreateNamedPipeW(name.c_str(), open_mode, pipe_mode | PIPE_REJECT_REMOTE_CLIENTS,
                                PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, security.get());
    // A system that does not know the flag refuses it as a parameter.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
        h = CreateNamedPipeW(name.c_str(), open_mode, pipe_mode, PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0,
                             security.get());
    return Handle(h);
}

// Ends an overlapped operation started on `pipe`: waits up to `timeout_ms`,
// then cancels it. True when it completed.
bool finish(HANDLE pipe, OVERLAPPED& ov, DWORD& transferred, DWORD timeout_ms) {
    if (WaitForSingleObject(ov.hEvent, timeout_ms) != WAIT_OBJECT_0) CancelIo(pipe);
    return GetOverlappedResult(pipe, &ov, &transferred, TRUE) != 0;
}

bool transfer(HANDLE pipe, HANDLE event, char* data, DWORD size, bool reading) {
    while (size > 0) {
        OVERLAPPED ov{};
        ov.hEvent = event;
        ResetEvent(event);
        const BOOL started = reading ? ReadFile(pipe, data, size, nullptr, &ov) : WriteFile(pipe, data, size, nullptr, &ov);
        if (!started && GetLastError() != ERROR_IO_PENDING) return false;
        DWORD done = 0;
        if (!finish(pipe, ov, done, kIoTimeoutMs) || done == 0) return false;
        data += done;
        size -= done;
    }
    return true;
}

// Reads one sender's message and answers it; its paths are taken only once
// the answer is written, since a sender that gets none opens them itself.
void receive(HANDLE pipe, HANDLE event, std::vector<std::string>& paths) {
    char head[4];
    if (!transfer(pipe, event, head, 4, true)) return;
    const auto length = gathered_body_length(std::string_view(head, 4));
    if (!length) return;
    std::string body(*length, '\0');
    if (*length > 0 && !transfer(pipe, event, body.data(), static_cast<DWORD>(body.size()), true)) return;
    const auto got = decode_gathered_paths(body);
    if (!got) return;
    char taken = 1;
    if (!transfer(pipe, event, &taken, 1, false)) return;
    paths.insert(paths.end(), got->begin(), got->end());
    // Disconnecting drops what the sender has not read yet: the answer is
    // left to it until it closes its end.
    char rest;
    transfer(pipe, event, &rest, 1, true);
}

std::vector<std::string> take_others(Handle server, const std::wstring& name, PipeSecurity& security,
                                     std::vector<std::string> paths, std::chrono::milliseconds quiet) {
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.valid()) return paths;
    const DWORD quiet_ms = static_cast<DWORD>(quiet.count());
    for (;;) {
        OVERLAPPED ov{};
        ov.hEvent = event.get();
        ResetEvent(event.get());
        bool connected = ConnectNamedPipe(server.get(), &ov) != 0;
        if (!connected) {
            const DWORD error = GetLastError();
            DWORD unused = 0;
            if (error == ERROR_PIPE_CONNECTED)
                connected = true;
            else if (error == ERROR_IO_PENDING)
                connected = finish(server.get(), ov, unused, quiet_ms);
        }
        if (!connected) break;
        // The next instance listens before this one is read, so a process
        // coming meanwhile waits for it rather than finding no pipe.
        Handle next = make_instance(name, false, security);
        receive(server.get(), event.get(), paths);
        DisconnectNamedPipe(server.get());
        server = std::move(next);
        if (!server.valid()) break;
    }
    return paths;
}

// Whether the pipe a sender opened belongs to its own user: paths are never
// handed to a pipe another user made first under the expected name.
bool owned_by(HANDLE pipe, const std::wstring& sid) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    LPWSTR text = nullptr;
    const bool same = owner && ConvertSidToStringSidW(owner, &text) && sid == text;
    if (text) LocalFree(text);
    LocalFree(descriptor);
    return same;
}

enum class HandOver { taken, try_again, impossible };

HandOver hand_over(const std::wstring& name, const std::wstring& sid, const std::string& message) {
    Handle pipe(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_PIPE_BUSY) {
            WaitNamedPipeW(name.c_str(), 1000);
            return HandOver::try_again;
        }
        // Gone between the two calls: its taker has stopped.
        if (error == ERROR_FILE_NOT_FOUND) return HandOver::try_again;
        return HandOver::impossible;
    }
    if (sid.empty() || !owned_by(pipe.get(), sid)) return HandOver::impossible;
    DWORD done = 0;
    if (!WriteFile(pipe.get(), message.data(), static_cast<DWORD>(message.size()), &done, nullptr) ||
        done != message.size())
        return HandOver::try_again;
    char taken = 0;
    if (!ReadFile(pipe.get(), &taken, 1, &done, nullptr) || done != 1 || taken != 1) return HandOver::try_again;
    return HandOver::taken;
}

}  // namespace

std::vector<std::string> gather_paths(const std::vector<std::string>& own, std::chrono::milliseconds quiet) {
    if (own.empty()) return own;
    const std::wstring sid = user_sid();
    const std::wstring name = pipe_name(sid);
    PipeSecurity security(sid);
    // The taker is whoever holds the mutex: it makes the pipe after taking
    // the mutex and closes it before letting go, so a process that finds no
    // pipe while another holds the mutex only has to wait for one of the two.
    // ("Local\\": per session.)
    const std::wstring mutex_name = L"Local\\filora-gather-" + (sid.empty() ? L"user" : sid);
    Handle mutex(CreateMutexW(security.get(), FALSE, mutex_name.c_str()));
    if (!mutex.valid()) return own;
    const std::string message = encode_gathered_paths(own);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        const DWORD waited = WaitForSingleObject(mutex.get(), 50);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            std::vector<std::string> paths = own;
            if (Handle first = make_instance(name, true, security); first.valid())
                paths = take_others(std::move(first), name, security, own, quiet);
            ReleaseMutex(mutex.get());
            return paths;
        }
        if (waited != WAIT_TIMEOUT) return own;
        switch (hand_over(name, sid, message)) {
            case HandOver::taken: return {};
            case HandOver::impossible: return own;
            case HandOver::try_again: break;
        }
    }
    return own;
}

}  // namespace platform
