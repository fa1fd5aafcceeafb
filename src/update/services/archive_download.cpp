/*
 * Receives an HTTPS response and writes it to a newly created archive file. download_archive hands
 * an ArchiveSink to https_stream, which calls on_response once the final headers are in, on_data
 * for each piece of the body and on_end after a complete transfer. The sink cuts the pieces into
 * blocks of kDownloadBlockSize and counts them for the progress callback. A stop or an error ends
 * the transfer as an exception, and the part received so far stays on disk.
 */
#include "update/services/archive_download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/services/file_system.hpp"
#include "platform/services/error_text.hpp"
#include "update/core/download_naming.hpp"

namespace update {

platform::Path choose_archive_path(const platform::Path& folder, std::string_view version,
                                   const NameTaken& taken) {
    auto is_taken = [&](const platform::Path& p) {
        return taken ? taken(p) : platform::exists(p);
    };
    const std::string folder_text = platform::path_to_text(folder);
    for (unsigned long counter = 0;; ++counter) {
        platform::Path candidate = platform::text_to_path(
            platform::join_path_text(folder_text, archive_file_name(version, counter)));
        if (!is_taken(candidate)) return candidate;
    }
}

namespace {

// Checks for the name and creates the file in one step: with the exclusive flag an existing name
// fails with EEXIST instead of being opened. On Windows the binary flag prevents newline
// translation, which would alter the archive's bytes.
int open_exclusive(const platform::Path& path) {
#ifdef _WIN32
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

// Takes the error number as an argument because the path conversions below may change errno.
[[noreturn]] void throw_file_error(int err, const platform::Path& path) {
    throw std::system_error(platform::errno_code(err),
                            platform::display_text(platform::path_to_text(path)));
}

// Keeps references to the two callbacks, so they must outlive the sink. The sink owns the open
// file and closes it when destroyed, but bytes still in block_ are written only by on_end or
// flush_tail.
class ArchiveSink : public StreamHandler {
public:
    ArchiveSink(const platform::Path& folder, std::string_view version, const BlockProgress& progress,
                const std::function<bool()>& keep_going)
        : folder_(folder), version_(version), progress_(progress), keep_going_(keep_going) {
        block_.reserve(kDownloadBlockSize);
    }

    ~ArchiveSink() override {
        if (fd_ >= 0) {
#ifdef _WIN32
            ::_close(fd_);
#else
            ::close(fd_);
#endif
        }
    }

    // Runs only after a 2xx status, so an HTTP error leaves no file behind. content_length is -1
    // when the server named none.
    void on_response(std::int64_t content_length) override {
        total_ = content_length;
        // A name that exists() missed but open refuses (taken since it was
        // chosen, or a dangling link) counts as taken from then on.
        std::vector<platform::Path> refused;
        auto taken = [&](const platform::Path& p) {
            return platform::exists(p) || std::find(refused.begin(), refused.end(), p) != refused.end();
        };
        for (;;) {
            path_ = choose_archive_path(folder_, version_, taken);
            fd_ = open_exclusive(path_);
            if (fd_ >= 0) break;
            // Only a taken name is worth another try; a missing folder or a denied access would
            // fail for every name.
            if (errno != EEXIST) throw_file_error(errno, path_);
            refused.push_back(path_);
        }
        // There is no return value to stop with here, so report throws; the file, still empty,
        // already exists by then.
        report(0);
    }

    // Example: with 192 bytes waiting and 20000 arriving, 8000 fill up and write the first block,
    // 8192 go out directly as the second, and 3808 wait in block_ for the next call.
    bool on_data(const char* data, std::size_t size) override {
        const auto block = static_cast<std::size_t>(kDownloadBlockSize);
        // First top up the block an earlier call began.
        if (!block_.empty()) {
            std::size_t take = std::min(size, block - block_.size());
            block_.insert(block_.end(), data, data + take);
            data += take;
            size -= take;
            if (block_.size() < block) return true;
            write_block();
            if (!progress_(++blocks_, kDownloadBlockSize, total_)) return false;
        }
        // Then the whole blocks straight from curl's buffer, in one write
        // rather than one per block. Each block is reported first and the run
        // ends with the report that says stop, so the file holds exactly the
        // blocks reported, as when each block was written on its own.
        std::size_t whole = 0;
        bool go_on = true;
        while (go_on && size - whole >= block) {
            whole += block;
            go_on = progress_(++blocks_, kDownloadBlockSize, total_);
        }
        write_all(data, whole);
        // block_ is empty here, so flush_tail adds nothing to the file after this stop.
        if (!go_on) return false;
        block_.assign(data + whole, data + size);
        return true;
    }

    // The short last block counts as a full one: 10000 bytes are reported as 2 blocks of 8192, so
    // number times size can exceed the total. A body of exact block length leaves nothing to do
    // here.
    void on_end() override {
        if (!block_.empty()) {
            write_block();
            if (!progress_(++blocks_, kDownloadBlockSize, total_))
                throw HttpsError(HttpsError::Kind::aborted, "传输已中止");
        }
    }

    bool keep_going() override { return !keep_going_ || keep_going_(); }

    // After a failure: keep what was received in the file.
    void flush_tail() noexcept {
        try {
            // fd_ is still -1 when the failure came before a file was opened. Errors are swallowed
            // so that the caller gets the one that ended the transfer.
            if (fd_ >= 0 && !block_.empty()) write_block();
        } catch (...) {
        }
    }

    const platform::Path& path() const { return path_; }

private:
    void report(std::int64_t block_num) {
        if (!progress_(block_num, kDownloadBlockSize, total_))
            throw HttpsError(HttpsError::Kind::aborted, "传输已中止");
    }

    void write_block() {
        write_all(block_.data(), block_.size());
        block_.clear();
    }

    // The system may accept fewer bytes than asked, so the loop goes on with the rest. A length of
    // 0, as when a call brings no whole block, writes nothing.
    void write_all(const char* p, std::size_t left) {
        while (left > 0) {
#ifdef _WIN32
            auto n = ::_write(fd_, p, static_cast<unsigned>(left));
#else
            auto n = ::write(fd_, p, left);
#endif
            if (n < 0) {
                if (errno == EINTR) continue;
                throw_file_error(errno, path_);
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }

    platform::Path folder_;
    std::string version_;
    const BlockProgress& progress_;
    const std::function<bool()>& keep_going_;
    platform::Path path_;
    int fd_ = -1;
    std::int64_t total_ = -1;
    std::int64_t blocks_ = 0;
    // Holds less than one block between calls of on_data.
    std::vector<char> block_;
};

}  // namespace

platform::Path download_archive(const std::string& url, const platform::Path& folder,
                                std::string_view version, const BlockProgress& progress,
                                const std::function<bool()>& keep_going, const HttpsOptions& options) {
    ArchiveSink sink(folder, version, progress, keep_going);
    try {
        https_stream(url, sink, options);
    } catch (...) {
        // Must run before the sink is destroyed, since the destructor closes the file without
        // writing block_.
        sink.flush_tail();
        throw;
    }
    return sink.path();
}

}  // namespace update
