/*
 * Drives the HTTPS client against a local test server whose routes script redirects, statuses,
 * delays, stalls and cut connections. Three entry points are covered: https_get returns a body
 * under a size cap, https_content_length stops after the headers, and https_stream hands data to a
 * StreamHandler. Most failures are checked by the kind in HttpsError, which tells a request
 * counted as not sent from one that failed after sending, grew too large or was aborted. The
 * time-out tests pair a scripted delay with a shorter bound, so the values on both sides have to
 * be changed together.
 */
#include "update/services/https_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/https_server.hpp"
#include "support/waiting.hpp"

namespace {

using namespace update;
using namespace std::chrono_literals;
using testsupport::HttpsServer;
using testsupport::Route;
using Kind = HttpsError::Kind;

// One server serves the whole suite, so a route set by one test is still there in the next. Paths
// such as "/r" and "/stall" are used by several tests; each test sets its routes before asking for
// them.
class HttpsClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        init_https();
        server_ = std::make_unique<HttpsServer>();
    }
    static void TearDownTestSuite() { server_.reset(); }

    // Trusts the test server's own CA, without which its certificate is refused. The stall bound
    // is the one limit given here; tests that need a connect or total bound set it on the returned
    // copy.
    HttpsOptions options(std::chrono::milliseconds stall = 2000ms) const {
        HttpsOptions o;
        o.ca_file = server_->ca_file();
        o.stall_timeout = stall;
        return o;
    }
    // The kind of the HttpsError that fn throws (fails the test when none).
    template <typename F>
    static Kind failure_kind(F&& fn, std::string* what = nullptr) {
        // Another exception type is not caught here and fails the test through the framework.
        try {
            fn();
        } catch (const HttpsError& e) {
            if (what) *what = e.what();
            return e.kind();
        }
        // A non-fatal failure, since a function that returns a value cannot use FAIL(). The kind
        // returned next merely completes the call: a test expecting aborted still fails.
        ADD_FAILURE() << "no HttpsError";
        return Kind::aborted;
    }

    static std::unique_ptr<HttpsServer> server_;
};

std::unique_ptr<HttpsServer> HttpsClientTest::server_;

TEST_F(HttpsClientTest, ReadsAWholeBodyThroughRedirects) {
    Route body;
    // The length is given because the text holds a NUL: 20 bytes of JSON, the NUL and "tail" make
    // 25. A body cut at the NUL would not compare equal.
    body.body = std::string("{\"version\":\"v1.0.8\"}\0tail", 25);
    server_->set_route("/rec", body);
    Route hop;
    hop.redirect = "/rec";
    server_->set_route("/hop", hop);
    Route hop2;
    // The chain is /hop2 to /hop to /rec, once with an absolute address and once with a bare path,
    // so both forms of redirect are followed.
    hop2.status = 307;
    hop2.redirect = server_->url("/hop");
    server_->set_route("/hop2", hop2);

    EXPECT_EQ(https_get(server_->url("/rec"), 1 << 20, options()), body.body);
    EXPECT_EQ(https_get(server_->url("/hop2"), 1 << 20, options()), body.body);
}

TEST_F(HttpsClientTest, RequestsThatCannotBeSentOrAreRefusedAreNotSent) {
    Route to_http;
    to_http.redirect = "http://127.0.0.1:" + std::to_string(server_->port()) + "/plain";
    server_->set_route("/to-http", to_http);
    Route to_file;
    to_file.redirect = "file:///etc/passwd";
    server_->set_route("/to-file", to_file);
    Route loop;
    loop.redirect = "/loop";
    server_->set_route("/loop", loop);
    Route gone;
    gone.status = 503;
    server_->set_route("/down", gone);
    Route not_modified;
    not_modified.status = 304;
    server_->set_route("/304", not_modified);

    struct Case {
        std::string url;
        std::string in_message;
    };
    // Each in the channel's own words, never curl's English.
    const Case cases[] = {
        {server_->url("/missing"), "服务器返回错误 404（找不到文件）"},
        {server_->url("/down"), "服务器返回错误 503（服务暂时不可用）"},
        {server_->url("/304"), "服务器返回错误 304（内容未修改）"},
        {server_->url("/to-http"), "只能使用 HTTPS 地址"},
        {server_->url("/to-file"), "只能使用 HTTPS 地址"},
        {server_->url("/loop"), "重定向次数过多"},
        {"https://127.0.0.1:" + std::to_string(testsupport::unused_local_port()) + "/x", "连接被拒绝"},
        {"http://127.0.0.1:" + std::to_string(server_->port()) + "/rec", "只能使用 HTTPS 地址"},
        {"file:///etc/passwd", "只能使用 HTTPS 地址"},
        {"ftp://127.0.0.1/x", "只能使用 HTTPS 地址"},
        {"not a url", ""},
        {"https://nonexistent.invalid/version.json", "无法解析服务器地址"},
    };
    for (const auto& c : cases) {
        std::string what;
        EXPECT_EQ(failure_kind([&] { https_get(c.url, 1 << 20, options()); }, &what), Kind::not_sent)
            << c.url << ": " << what;
        // An empty in_message leaves the wording open; the checks below still demand some text
        // without English in it.
        if (!c.in_message.empty()) EXPECT_EQ(what, c.in_message) << c.url;
        EXPECT_FALSE(what.empty());
        // Lower-case ASCII letters betray a foreign message, while capitals as in "HTTPS" may
        // stay. The bytes of the Chinese characters lie outside a to z.
        EXPECT_FALSE(std::any_of(what.begin(), what.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; })) << what;
    }
    // A small body cap must not turn a 404 into too_large.
    EXPECT_EQ(failure_kind([&] { https_get(server_->url("/missing"), 100, options()); }), Kind::not_sent);
    // The "/to-http" hop was asked for; its http: target never was.
    for (const auto& line : server_->requests()) EXPECT_EQ(line.find("/plain"), std::string::npos) << line;
}

TEST_F(HttpsClientTest, AnUntrustedCertificateIsRefused) {
    Route r;
    r.body = "secret";
    server_->set_route("/r", r);
    HttpsOptions system_store;  // the system's trust store knows nothing of the test CA
    system_store.stall_timeout = 2000ms;
    std::string what;
    EXPECT_EQ(failure_kind([&] { https_get(server_->url("/r"), 1 << 20, system_store); }, &what),
              Kind::not_sent);
    EXPECT_EQ(what, "服务器证书无效");

    // Trusting another CA does not help either.
    HttpsServer other;
    HttpsOptions wrong_ca = options();
    wrong_ca.ca_file = other.ca_file();
    EXPECT_EQ(failure_kind([&] { https_get(server_->url("/r"), 1 << 20, wrong_ca); }), Kind::not_sent);
}

TEST_F(HttpsClientTest, CapsTheBodySize) {
    Route exact;
    exact.body = std::string(1000, 'x');
    server_->set_route("/exact", exact);
    EXPECT_EQ(https_get(server_->url("/exact"), 1000, options()).size(), 1000u);
    // The cap is inclusive: 1000 bytes pass at 1000 and fail at 999.
    EXPECT_EQ(failure_kind([&] { https_get(server_->url("/exact"), 999, options()); }), Kind::too_large);

    Route unannounced;  // the cap holds without a Content-Length too
    unannounced.generate = 5 << 20;
    unannounced.no_content_length = true;
    server_->set_route("/big", unannounced);
    EXPECT_EQ(failure_kind([&] { https_get(server_->url("/big"), 1 << 20, options()); }), Kind::too_large);
}

TEST_F(HttpsClientTest, FailuresAfterTheRequestWasSent) {
    Route stall;
    // Ten of 1000 bytes arrive, then silence until the 1000 ms stall bound ends the wait.
    stall.generate = 1000;
    stall.stall_after = 10;
    server_->set_route("/stall", stall);
    Route slow_headers;
    slow_headers.body = "late";
    // Five seconds without headers, against a stall bound of one.
    slow_headers.header_delay = 5;
    server_->set_route("/late", slow_headers);
    Route drop;
    drop.generate = 100000;
    drop.drop_after = 5000;
    server_->set_route("/drop", drop);
    Route short_body;
    short_body.body = std::string(100, 'x');
    // The server announces 1000 bytes but has 100, so the missing 900 must count as a failure and
    // not as a short success.
    short_body.announce = 1000;
    server_->set_route("/short", short_body);

    // Each would otherwise wait far longer than the test's own time-out, or succeed.
    for (const char* path : {"/stall", "/late", "/drop", "/short"}) {
        std::string what;
        EXPECT_EQ(failure_kind([&] { https_get(server_->url(path), 1 << 20, options(1000ms)); }, &what),
                  Kind::failed_after_sent)
            << path << ": " << what;
    }
}

// A server that sends a byte now and then is slow, not stalled.
TEST_F(HttpsClientTest, TheStallBoundIsPerWaitNotForTheWhole) {
    // Six bytes 0.4 s apart take at least 2 s, more than the 1.5 s bound, yet no single wait comes
    // near it.
    server_->set_route("/trickle", Route{.generate = 6, .chunk = 1, .delay = 0.4});
    EXPECT_EQ(https_get(server_->url("/trickle"), 100, options(1500ms)).size(), 6u);
}

// A byte now and then keeps every wait short; the whole exchange still ends
// at its bound, redirects counted in, and as a failure after sending.
TEST_F(HttpsClientTest, TheWholeExchangeEndsAtItsDeadline) {
    server_->set_route("/quick", Route{.body = "in time"});
    server_->set_route("/drip", Route{.generate = 250, .chunk = 1, .delay = 0.4});  // 100 s in all
    // 1 s for the hop, 0.8 s for its target: each alone within the bound.
    server_->set_route("/slow-hop", Route{.redirect = "/tail", .header_delay = 1});
    server_->set_route("/tail", Route{.generate = 3, .chunk = 1, .delay = 0.4});

    // The stall bound is set well above the total, so the total is the one that runs out.
    HttpsOptions o = options(5000ms);
    o.total_timeout = 1500ms;
    EXPECT_EQ(https_get(server_->url("/quick"), 100, o), "in time");
    for (const char* path : {"/drip", "/slow-hop"}) {
        SCOPED_TRACE(path);
        std::string what;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(failure_kind([&] { https_get(server_->url(path), 1000, o); }, &what), Kind::failed_after_sent);
        EXPECT_EQ(what, "请求超时：1500 毫秒内未收到完整响应");
        // Three seconds of slack for a busy machine; the limit of 4.5 s is still far below the 100
        // s that /drip would take.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms + 3s);
    }
}

// A server that takes the connection but never answers the TLS handshake:
// whichever bound runs out first, nothing was sent and the text says so.
TEST_F(HttpsClientTest, ATimeOutWhileConnectingIsNotSent) {
    testsupport::SilentListener mute;
    const std::string url = "https://127.0.0.1:" + std::to_string(mute.port()) + "/x";
    struct Case {
        std::chrono::milliseconds connect;
        std::chrono::milliseconds total;
    };
    // In the first case the connect bound ends the wait, and a total of 0 must not count as
    // already expired. In the second the total of 1 s runs out long before the 10 s for
    // connecting.
    for (const Case& c : {Case{1000ms, 0ms}, Case{10000ms, 1000ms}}) {
        HttpsOptions o = options();
        o.connect_timeout = c.connect;
        o.total_timeout = c.total;
        std::string what;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(failure_kind([&] { https_get(url, 100, o); }, &what), Kind::not_sent);
        EXPECT_EQ(what, "连接超时：1 秒内未能连接到服务器");
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s + 3s);
    }
}

TEST_F(HttpsClientTest, HeadersOnlyReadsTheFinalContentLength) {
    Route big;
    big.generate = 300 << 20;  // never sent: the probe stops after the headers
    server_->set_route("/archive", big);
    Route hop;
    hop.redirect = "/archive";
    // The redirect announces a length of its own, so a result of 7 would mean the wrong response
    // was read.
    hop.announce = 7;
    server_->set_route("/hop-archive", hop);
    Route none;
    none.body = "abc";
    none.no_content_length = true;
    server_->set_route("/none", none);
    Route odd;
    odd.body = "abc";
    odd.announce = -3;
    server_->set_route("/odd", odd);
    Route stalled;  // stalls in the body: the headers suffice
    stalled.generate = 1000;
    stalled.stall_after = 0;
    server_->set_route("/stalled", stalled);

    EXPECT_EQ(https_content_length(server_->url("/archive"), options()), 300 << 20);
    EXPECT_EQ(https_content_length(server_->url("/hop-archive"), options()), 300 << 20);
    EXPECT_EQ(https_content_length(server_->url("/none"), options()), std::nullopt);
    // The probe's caller reads any failure as "no size"; a negative length is one.
    EXPECT_THROW(https_content_length(server_->url("/odd"), options()), HttpsError);
    EXPECT_EQ(https_content_length(server_->url("/stalled"), options()), 1000);  // would time out on the body
    EXPECT_EQ(failure_kind([&] { https_content_length(server_->url("/missing"), options()); }),
              Kind::not_sent);
}

// Records what https_stream reports, and can end a stream in two ways: on_data returns false once
// stop_after bytes are in, or another thread clears keep, which keep_going passes on even while no
// data comes.
class Collector : public StreamHandler {
public:
    // Neither a length nor the -1 that stands for an unknown one, so it shows that on_response has
    // not run.
    std::int64_t announced = -2;
    std::string body;
    int responses = 0;
    bool ended = false;
    std::size_t stop_after = SIZE_MAX;
    // Atomic because a test clears it from a second thread during the stream. body has no such
    // protection, so that thread watches received instead.
    std::atomic<bool> keep{true};
    std::atomic<std::size_t> received{0};  // body.size(), for another thread to watch
    void on_response(std::int64_t length) override {
        ++responses;
        announced = length;
    }
    bool on_data(const char* data, std::size_t size) override {
        // The response must be reported once, and before the first data.
        EXPECT_EQ(responses, 1);
        body.append(data, size);
        received = body.size();
        // The block that reaches the limit is already appended, so body may end up longer than
        // stop_after.
        return body.size() < stop_after;
    }
    void on_end() override { ended = true; }
    bool keep_going() override { return keep; }
};

TEST_F(HttpsClientTest, StreamsABodyAndReportsItsLength) {
    Route with;
    with.generate = 3 << 20;
    server_->set_route("/with", with);
    Route without = with;
    without.no_content_length = true;
    server_->set_route("/without", without);
    // A route left at its defaults has an empty body; on_response must still come once.
    Route empty;
    server_->set_route("/empty", empty);

    Collector a;
    https_stream(server_->url("/with"), a, options());
    EXPECT_EQ(a.announced, 3 << 20);
    ASSERT_EQ(a.body.size(), 3u << 20);
    // The generated body repeats the byte values 0 to 255. The step of 4099 is 3 more than a
    // multiple of 256, so successive samples expect 0, 3, 6 and so on, and shifted data would
    // show.
    for (std::size_t i = 0; i < a.body.size(); i += 4099)
        ASSERT_EQ(static_cast<unsigned char>(a.body[i]), i % 256) << i;
    EXPECT_TRUE(a.ended);

    Collector b;
    https_stream(server_->url("/without"), b, options());
    EXPECT_EQ(b.announced, -1);
    EXPECT_EQ(b.body, a.body);

    Collector c;
    https_stream(server_->url("/empty"), c, options());
    EXPECT_EQ(c.responses, 1);
    EXPECT_EQ(c.body, "");
}

TEST_F(HttpsClientTest, AStreamStopsWhenAskedEvenWhileNothingArrives) {
    Route big;
    big.generate = 50 << 20;
    server_->set_route("/big", big);
    Collector a;
    a.stop_after = 100000;
    EXPECT_EQ(failure_kind([&] { https_stream(server_->url("/big"), a, options()); }), Kind::aborted);
    // on_end marks a complete body, so an aborted stream must not call it.
    EXPECT_FALSE(a.ended);
    EXPECT_LT(a.body.size(), 50u << 20);

    Route stall;
    stall.generate = 1000;
    stall.stall_after = 10;
    server_->set_route("/stall", stall);
    Collector b;
    std::thread cancel([&] {
        // Once the ten bytes are in, the server sends nothing more.
        testsupport::eventually([&] { return b.received >= 10; });
        b.keep = false;
    });
    // Without polling while idle this would end as a time-out, not as aborted.
    EXPECT_EQ(failure_kind([&] { https_stream(server_->url("/stall"), b, options(30000ms)); }),
              Kind::aborted);
    // Joined before b goes out of scope, since the thread uses it; destroying a thread that is
    // still joinable would end the program.
    cancel.join();
}

TEST_F(HttpsClientTest, AHandlerExceptionReachesTheCaller) {
    Route r;
    r.body = "abc";
    server_->set_route("/r", r);
    // Throws from inside a callback, in the middle of the transfer; the exception has to come out
    // of https_stream with its type and text intact.
    struct Throwing : Collector {
        void on_response(std::int64_t) override { throw std::runtime_error("disk full"); }
    } t;
    EXPECT_THROW(
        {
            try {
                https_stream(server_->url("/r"), t, options());
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "disk full");
                // Thrown on so that EXPECT_THROW sees it; the inner catch is there to compare the
                // text, which the macro cannot do.
                throw;
            }
        },
        std::runtime_error);
}

}  // namespace
