#pragma once
// The program's diagnostic lines (a preview that failed, a callback's trace)
// kept in a small file a user can send with a bug report, where no console
// shows them: the Windows build has none.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/services/file_names.hpp"

namespace platform {

// A log of whole lines, each with its local time in front
// ("2027-01-03 04:29:10.123 "), safe to write from any thread. When the
// next line would take the file past `bound` bytes, the file becomes
// "{file}.1" (replacing the older one) and a new file begins, so the two hold
// at most twice `bound`; a line is never split between them, and one longer
// than a quarter of `bound` is cut there ("…"). Writing never throws: a log
// that cannot be written loses the line.
class DiagnosticLog {
public:
    static constexpr std::uint64_t kDefaultBound = 192 * 1024;

    explicit DiagnosticLog(Path file, std::uint64_t bound = kDefaultBound);

    // Each line of `text`; a last line without its line break counts as one.
    void write(std::string_view text);

    const Path& file() const { return file_; }
    const Path& older_file() const { return older_; }

private:
    void append(const std::string& lines);

    const Path file_;
    const Path older_;
    const std::uint64_t bound_;
    std::mutex mutex_;
};

inline constexpr const char* kDiagnosticLogName = "filora.log";

// On Windows, from now on every line the program writes to the standard
// output and error streams (std::cout, std::cerr, and what goes through them)
// also goes to the log "filora.log" in `state_folder`, made where missing.
// Elsewhere the streams stay as they are and nothing is logged. Call once,
// early in main.
void start_diagnostic_log(const Path& state_folder);

// Text for the user at the command line (--help, --version, a bad option):
// the standard output (or error) stream where there is one; on Windows,
// with no console and nothing redirected, the console of the program that
// started this one, or else a message box.
void write_console_text(std::string_view text, bool is_error);

}  // namespace platform
