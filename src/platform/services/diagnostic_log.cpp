#include "platform/services/diagnostic_log.hpp"

#include <chrono>
#include <cstdio>

#include "platform/services/append_file.hpp"
#include "platform/services/durable_file.hpp"
#include "platform/services/file_system.hpp"

namespace platform {

namespace {

std::string stamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const std::tm t = local_time(seconds);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms - seconds * 1000));
    return buf;
}

// At most `limit` bytes, not ending inside a UTF-8 sequence.
std::string_view cut(std::string_view line, std::size_t limit) {
    if (line.size() <= limit) return line;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    return line.substr(0, end);
}

Path older_of(const Path& file) {
    Path older = file;
    older += ".1";
    return older;
}

}  // namespace

DiagnosticLog::DiagnosticLog(Path file, std::uint64_t bound)
    : file_(std::move(file)), older_(older_of(file_)), bound_(bound < 256 ? 256 : bound) {}

void DiagnosticLog::write(std::string_view text) {
    if (text.empty()) return;
    const std::string prefix = stamp();
    const std::size_t longest = static_cast<std::size_t>(bound_ / 4);
    std::string lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view kept = cut(line, longest);
        lines += prefix;
        lines += kept;
        if (kept.size() < line.size()) lines += "…";
        lines += '\n';
    }
    std::lock_guard<std::mutex> lock(mutex_);
    append(lines);
}

// Line by line where the file fills up, so each line stays whole in one file.
void DiagnosticLog::append(const std::string& lines) {
    try {
        std::uint64_t size = 0;
        if (const auto s = platform::status(file_)) size = s->size;
        std::size_t begin = 0;
        while (begin < lines.size()) {
            std::size_t end = begin;
            // As many whole lines as fit; at least one, into a fresh file.
            while (end < lines.size()) {
                const std::size_t next = lines.find('\n', end) + 1;
                if (size + (next - begin) > bound_ && (end > begin || size > 0)) break;
                end = next;
            }
            if (end == begin) {
                replace_file(file_, older_);
                size = 0;
                continue;
            }
            AppendFile out;
            if (platform::exists(file_)) {
                out = AppendFile::open_existing(file_);
            } else {
                try {
                    out = AppendFile::create_new(file_);
                } catch (const std::exception&) {
                    out = AppendFile::open_existing(file_);  // another instance made it first
                }
            }
            out.append(std::string_view(lines).substr(begin, end - begin));
            out.close();
            size += end - begin;
            begin = end;
        }
    } catch (const std::exception&) {
        // A log that cannot be written loses the line; the program goes on.
    }
}

}  // namespace platform
