#include "platform/services/diagnostic_log.hpp"

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <thread>
#include <unordered_map>

#include "platform/services/file_system.hpp"

namespace platform {

namespace {

// Passes everything on to the stream's own buffer (a console or a
// redirected file, when there is one) and hands each whole line to the log.
// A line is gathered per thread, so lines from two threads never mix.
class LoggingBuffer : public std::streambuf {
public:
    LoggingBuffer(std::streambuf* passed_on, DiagnosticLog& log) : passed_on_(passed_on), log_(log) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // Without a console the stream's own buffer fails; the log still gets the line.
        if (passed_on_) passed_on_->sputn(s, n);
        std::string whole;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto it = pending_.try_emplace(std::this_thread::get_id()).first;
            std::string& line = it->second;
            line.append(s, static_cast<std::size_t>(n));
            if (const std::size_t end = line.rfind('\n'); end != std::string::npos) {
                whole = line.substr(0, end + 1);
                line.erase(0, end + 1);
            }
            if (line.empty()) pending_.erase(it);
        }
        if (!whole.empty()) log_.write(whole);
        return n;
    }

    int sync() override {
        if (passed_on_) passed_on_->pubsync();
        return 0;
    }

private:
    std::streambuf* passed_on_;
    DiagnosticLog& log_;
    std::mutex mutex_;
    // What each thread has written of its current line (no thread_local:
    // its destructor would run on workers as they end).
    std::unordered_map<std::thread::id, std::string> pending_;
};

bool has_handle(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

std::wstring wide_of(std::string_view text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

void start_diagnostic_log(const Path& state_folder) {
    // Never destroyed: the standard streams are flushed at exit, after
    // every static object of the program has gone.
    static DiagnosticLog* log = nullptr;
    if (log) return;
    try {
        platform::create_directories(state_folder);
    } catch (const std::exception&) {
        return;  // no folder, no log; the streams stay as they are
    }
    log = new DiagnosticLog(state_folder / kDiagnosticLogName);
    std::cout.rdbuf(new LoggingBuffer(std::cout.rdbuf(), *log));
    std::cerr.rdbuf(new LoggingBuffer(std::cerr.rdbuf(), *log));
    // A stream that failed on a missing console before is usable again.
    std::cout.clear();
    std::cerr.clear();
}

void write_console_text(std::string_view text, bool is_error) {
    const DWORD which = is_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    // Redirected to a file or a pipe, or run from a console: the bytes as they are.
    if (has_handle(which)) {
        std::ostream& out = is_error ? std::cerr : std::cout;
        out << text;
        out.flush();
        return;
    }
    // Started from a console without one of its own (a GUI program): that
    // console's, in UTF-16 so the Chinese is right whatever its code page.
    const std::wstring wide = wide_of(text);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            // The shell's prompt came back when this program started: begin on a line of its own.
            WriteConsoleW(console, L"\r\n", 2, &written, nullptr);
            WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
            CloseHandle(console);
            FreeConsole();
            return;
        }
        FreeConsole();
    }
    // Started from Explorer or a shortcut: nowhere to print, so a box.
    MessageBoxW(nullptr, wide.c_str(), L"澄序·批量文件重命名工具",
                MB_OK | (is_error ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace platform
