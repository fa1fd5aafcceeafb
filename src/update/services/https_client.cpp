#include "update/services/https_client.hpp"

#include <curl/curl.h>

#include <cctype>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/services/shared_library.hpp"
#include "update/services/curl_failures.hpp"

namespace update {

namespace {

// libcurl, loaded at the first request rather than with the program: the
// window shows without waiting for the TLS stack to be loaded and linked.
struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;

    bool loaded() const {
        return global_init && easy_init && easy_setopt && easy_perform && easy_getinfo && easy_cleanup;
    }
};

template <class F>
void resolve(void* library, F& slot, const char* name) {
    slot = reinterpret_cast<F>(platform::library_symbol(library, name));
}

// Loads and initialises libcurl once; nullptr when it cannot be loaded.
const CurlLibrary* curl_library() {
    static const CurlLibrary* const lib = []() -> const CurlLibrary* {
        static CurlLibrary l;
        void* library = platform::load_library(platform::curl_library_names());
        resolve(library, l.global_init, "curl_global_init");
        resolve(library, l.easy_init, "curl_easy_init");
        resolve(library, l.easy_setopt, "curl_easy_setopt");
        resolve(library, l.easy_perform, "curl_easy_perform");
        resolve(library, l.easy_getinfo, "curl_easy_getinfo");
        resolve(library, l.easy_cleanup, "curl_easy_cleanup");
        if (!l.loaded()) return nullptr;
        l.global_init(CURL_GLOBAL_DEFAULT);
        return &l;
    }();
    return lib;
}

}  // namespace

void init_https() { curl_library(); }

bool https_init_can_wait() {
    // 7.84 on initialises safely from any thread; the library loaded is the
    // one the program is built for (same ABI name), at least that version.
    return LIBCURL_VERSION_NUM >= 0x075400;
}

namespace {

using Clock = std::chrono::steady_clock;

enum class Mode { whole_body, headers_only, stream };

enum class Stop { none, http_error, headers_done, too_large, aborted, stalled };

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// A Content-Length value: ASCII digits only (blanks around allowed).
std::optional<std::int64_t> parse_length(std::string_view v) {
    v = trim(v);
    if (v.empty()) return std::nullopt;
    std::int64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        if (n > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool is_followed_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Transfer {
    Mode mode;
    const HttpsOptions& options;
    StreamHandler* handler = nullptr;
    std::size_t max_bytes = 0;

    std::string body;

    // The response being read (reset at each status line).
    long status = 0;
    std::string reason;
    bool has_location = false;
    std::optional<std::int64_t> content_length;

    bool request_sent = false;  // of the current request (a redirect starts another)
    bool final_headers = false;
    Clock::time_point last_activity = Clock::now();
    Stop stop = Stop::none;
    std::exception_ptr handler_error;

    Transfer(Mode m, const HttpsOptions& o) : mode(m), options(o) {}

    // Runs a handler call; an exception is kept for the caller and aborts.
    template <typename F>
    bool guarded(F&& f) {
        try {
            return f();
        } catch (...) {
            handler_error = std::current_exception();
            return false;
        }
    }

    // True to go on; false makes curl fail the transfer.
    bool end_of_headers() {
        if (status >= 100 && status < 200) return true;  // interim response
        if (is_followed_redirect(status) && has_location) {
            request_sent = false;  // curl sends the next request itself
            return true;
        }
        if (status < 200 || status > 299) {
            stop = Stop::http_error;
            return false;
        }
        final_headers = true;
        if (mode == Mode::headers_only) {
            stop = Stop::headers_done;
            return false;
        }
        if (mode == Mode::whole_body && content_length && *content_length > 0 &&
            static_cast<std::uint64_t>(*content_length) > max_bytes) {
            stop = Stop::too_large;
            return false;
        }
        if (mode == Mode::stream) {
            std::int64_t length = content_length ? *content_length : -1;
            if (!guarded([&] {
                    handler->on_response(length);
                    return true;
                })) {
                return false;
            }
        }
        return true;
    }

    bool header_line(std::string_view line) {
        last_activity = Clock::now();
        if (line == "\r\n" || line == "\n") return end_of_headers();
        if (starts_with_nocase(line, "http/")) {
            status = 0;
            reason.clear();
            has_location = false;
            content_length.reset();
            auto sp = line.find(' ');
            if (sp != std::string_view::npos) {
                std::string_view rest = line.substr(sp + 1);
                std::size_t i = 0;
                while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
                    status = status * 10 + (rest[i] - '0');
                    ++i;
                }
                reason = std::string(trim(rest.substr(i)));
            }
        } else if (starts_with_nocase(line, "location:")) {
            has_location = !trim(line.substr(9)).empty();
        } else if (starts_with_nocase(line, "content-length:")) {
            content_length = parse_length(line.substr(15));
        }
        return true;
    }

    bool data(const char* p, std::size_t n) {
        last_activity = Clock::now();
        if (options.keep_going && !options.keep_going()) {
            stop = Stop::aborted;
            return false;
        }
        if (mode == Mode::whole_body) {
            if (body.size() + n > max_bytes) {
                stop = Stop::too_large;
                return false;
            }
            body.append(p, n);
            return true;
        }
        if (mode == Mode::stream) {
            bool go_on = guarded([&] { return handler->on_data(p, n); });
            if (!go_on && !handler_error) stop = Stop::aborted;
            return go_on;
        }
        return false;  // headers_only never wants a body
    }

    bool tick() {
        if (options.keep_going && !options.keep_going()) {
            stop = Stop::aborted;
            return false;
        }
        if (mode == Mode::stream && handler) {
            bool go_on = guarded([&] { return handler->keep_going(); });
            if (!go_on) {
                if (!handler_error) stop = Stop::aborted;
                return false;
            }
        }
        if (request_sent && options.stall_timeout.count() > 0 &&
            Clock::now() - last_activity > options.stall_timeout) {
            stop = Stop::stalled;
            return false;
        }
        return true;
    }
};

size_t on_header(char* buffer, size_t size, size_t nitems, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    return t->header_line(std::string_view(buffer, size * nitems)) ? size * nitems : 0;
}

size_t on_write(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    return t->data(ptr, size * nmemb) ? size * nmemb : 0;
}

int on_xferinfo(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(clientp)->tick() ? 0 : 1;
}

int on_prereq(void* clientp, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(clientp);
    t->request_sent = true;
    t->last_activity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

struct EasyCloser {
    decltype(&curl_easy_cleanup) cleanup;
    void operator()(CURL* c) const { cleanup(c); }
};

std::string seconds_text(std::chrono::milliseconds ms) {
    if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + " 秒";
    return std::to_string(ms.count()) + " 毫秒";
}

// Our words for curl's time-outs ("Operation timed out after 30001
// milliseconds with 12 bytes received"), naming the bound that ran out. Once
// the request is out only the whole-exchange bound can; before, the connect
// bound or the whole-exchange one, whichever is shorter. Not by the time
// taken: curl's timer may fire a little before ours says the bound is up.
std::string timeout_text(const HttpsOptions& o, bool after_sent) {
    bool whole = o.total_timeout.count() > 0 && (after_sent || o.total_timeout <= o.connect_timeout);
    std::string bound = seconds_text(whole ? o.total_timeout : o.connect_timeout);
    if (after_sent) return "请求超时：" + bound + "内未收到完整响应";
    return "连接超时：" + bound + "内未能连接到服务器";
}

void perform(const std::string& url, Transfer& t) {
    const CurlLibrary* lib = curl_library();
    if (!lib) throw HttpsError(HttpsError::Kind::not_sent, "无法创建 HTTPS 请求");
    // The loaded function under the usual name: curl's type-checking macro
    // (GCC) still checks each option's value below.
    auto curl_easy_setopt = lib->easy_setopt;
    std::unique_ptr<CURL, EasyCloser> easy(lib->easy_init(), EasyCloser{lib->easy_cleanup});
    if (!easy) throw HttpsError(HttpsError::Kind::not_sent, "无法创建 HTTPS 请求");
    CURL* c = easy.get();
    auto ms = [](std::chrono::milliseconds d) { return static_cast<long>(d.count()); };

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // https: only, for the request and for every redirect.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // TLS 1.0 and 1.1 are refused even where the system still allows them.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Windows' TLS checks revocation online and by default fails when the
    // revocation server cannot be reached (proxies, captive networks); a
    // certificate known to be revoked is still refused. Other TLS back ends
    // ignore the option.
    curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    if (!t.options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, t.options.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms(t.options.connect_timeout));
    // curl's own clock: it spans redirects and is exact, where a test in the
    // progress call would only run about once a second.
    if (t.options.total_timeout.count() > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ms(t.options.total_timeout));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_xferinfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, on_prereq);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);
    if (t.mode == Mode::stream) curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);

    CURLcode rc = lib->easy_perform(c);

    if (t.handler_error) std::rethrow_exception(t.handler_error);
    switch (t.stop) {
    case Stop::headers_done:
        return;
    case Stop::http_error:
        throw HttpsError(HttpsError::Kind::not_sent, http_status_text(t.status));
    case Stop::too_large:
        throw HttpsError(HttpsError::Kind::too_large,
                         "响应内容超过 " + std::to_string(t.max_bytes) + " 字节");
    case Stop::aborted:
        throw HttpsError(HttpsError::Kind::aborted, "传输已中止");
    case Stop::stalled:
        throw HttpsError(HttpsError::Kind::failed_after_sent,
                         "等待数据超时：" + seconds_text(t.options.stall_timeout) +
                             "内未收到任何数据");
    case Stop::none:
        break;
    }
    if (rc == CURLE_OK) {
        if (!t.final_headers)
            throw HttpsError(HttpsError::Kind::failed_after_sent, "服务器没有返回响应");
        return;
    }
    if (rc == CURLE_HTTP_RETURNED_ERROR) {
        long code = 0;
        lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        throw HttpsError(HttpsError::Kind::not_sent, http_status_text(code));
    }
    // Our words, not curl's English.
    long os_error = 0;
    lib->easy_getinfo(c, CURLINFO_OS_ERRNO, &os_error);
    std::string description = curl_failure_text(rc, platform::socket_failure(os_error));
    // Before the request went out (or while it went out), nothing was asked
    // of the server yet; after that, the server failed to answer in full.
    bool after_sent = t.request_sent && rc != CURLE_SEND_ERROR;
    if (rc == CURLE_OPERATION_TIMEDOUT) description = timeout_text(t.options, after_sent);
    throw HttpsError(after_sent ? HttpsError::Kind::failed_after_sent : HttpsError::Kind::not_sent,
                     description);
}

}  // namespace

std::string https_get(const std::string& url, std::size_t max_bytes, const HttpsOptions& options) {
    Transfer t(Mode::whole_body, options);
    t.max_bytes = max_bytes;
    perform(url, t);
    return std::move(t.body);
}

std::optional<std::int64_t> https_content_length(const std::string& url, const HttpsOptions& options) {
    Transfer t(Mode::headers_only, options);
    perform(url, t);
    return t.content_length;
}

void https_stream(const std::string& url, StreamHandler& handler, const HttpsOptions& options) {
    Transfer t(Mode::stream, options);
    t.handler = &handler;
    perform(url, t);
    handler.on_end();
}

}  // namespace update
