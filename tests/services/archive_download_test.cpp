/*
 * Downloads archives from a local HTTPS server into a temporary folder and checks the bytes on
 * disk, the chosen name, the progress calls and the kind of error. Typically a test registers a
 * Route on the shared server and calls the fixture's download(), which runs download_archive and
 * records its progress calls. Downloads within one test share a folder, so the numbered suffix
 * expected later depends on the files left earlier. The naming test at the end calls
 * choose_archive_path directly and needs no server.
 */
#include "update/services/archive_download.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "support/https_server.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace update;
using namespace std::chrono_literals;
using testsupport::HttpsServer;
using testsupport::read_file;
using testsupport::Route;
using testsupport::TempDir;
using Call = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

// One server serves the whole suite, while gtest builds a new fixture object for each test, so the
// folder and the recorded calls start afresh.
class ArchiveDownloadTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        init_https();
        server_ = std::make_unique<HttpsServer>();
    }
    // Stops the server when the suite ends rather than leaving it to the destruction of statics at
    // program exit.
    static void TearDownTestSuite() { server_.reset(); }

    // Certificates are checked against the test server's own CA file, so server_ must exist before
    // this is called.
    HttpsOptions options() const {
        HttpsOptions o;
        o.ca_file = server_->ca_file();
        o.stall_timeout = 2000ms;
        return o;
    }
    // The call is recorded before the limit is tested: with stop_after_calls = 3 the first two
    // calls return true and the third returns false. The default, SIZE_MAX, is never reached.
    // Clearing calls first keeps an earlier download's records out of the counts.
    fs::path download(const std::string& path, std::size_t stop_after_calls = SIZE_MAX) {
        calls.clear();
        return download_archive(
            server_->url(path), dir.path(), "v1.0.8",
            [&](std::int64_t n, std::int64_t size, std::int64_t total) {
                calls.emplace_back(n, size, total);
                return calls.size() < stop_after_calls;
            },
            [] { return true; }, options());
    }

    // The body expected from a Route with generate = n: byte i is i % 256, so byte 255 is 0xFF and
    // byte 256 is 0 again.
    static std::string pattern(std::size_t n) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 256);
        return s;
    }

    static std::unique_ptr<HttpsServer> server_;
    TempDir dir;
    // Each entry is (blocks so far, block size, total bytes), in the order reported.
    std::vector<Call> calls;
};

std::unique_ptr<HttpsServer> ArchiveDownloadTest::server_;

TEST_F(ArchiveDownloadTest, WritesBlocksOf8192AndReportsEach) {
    Route r;
    r.generate = 100000;
    r.chunk = 3000;  // network pieces that do not line up with blocks
    server_->set_route("/a.zip", r);

    fs::path got = download("/a.zip");
    EXPECT_EQ(got, dir.path() / "Filora_Tool_v1.0.8.zip");
    EXPECT_EQ(read_file(got), pattern(100000));
    ASSERT_EQ(calls.size(), 14u);  // block 0, then 13 blocks (12 full, one of 1696 bytes)
    // The size stays 8192 even for the short last block, so count times size can pass the total:
    // 13 * 8192 = 106496 against 100000.
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], Call(static_cast<std::int64_t>(i), 8192, 100000));
}

TEST_F(ArchiveDownloadTest, WithoutContentLengthTheTotalIsMinusOne) {
    Route r;
    r.generate = 20000;
    r.no_content_length = true;
    server_->set_route("/n.zip", r);
    fs::path got = download("/n.zip");
    EXPECT_EQ(read_file(got), pattern(20000));
    // 20000 bytes are two full blocks and one of 3616, plus the call for block 0.
    ASSERT_EQ(calls.size(), 4u);
    for (const auto& c : calls) EXPECT_EQ(std::get<2>(c), -1);

    // A Route left at its defaults sends an empty body with a known length: the total is 0, not
    // -1, and block 0 is the one call made.
    Route empty;
    server_->set_route("/e.zip", empty);
    fs::path e = download("/e.zip");
    // The first name was taken by the /n.zip download above.
    EXPECT_EQ(e, dir.path() / "Filora_Tool_v1.0.8_1.zip");
    EXPECT_TRUE(fs::is_regular_file(e));
    EXPECT_EQ(calls, std::vector<Call>{Call(0, 8192, 0)});
}

TEST_F(ArchiveDownloadTest, NeverReplacesAnythingThatHoldsTheName) {
    Route r;
    r.body = "new";
    server_->set_route("/a.zip", r);
    dir.write("Filora_Tool_v1.0.8.zip", "old file");
    dir.mkdir("Filora_Tool_v1.0.8_1.zip");
    fs::path free_name = dir.path() / "Filora_Tool_v1.0.8_2.zip";
#ifndef _WIN32  // a symbolic link takes a privilege on Windows
    // fs::exists follows links and calls a dangling one absent, so the name counts as taken only
    // if the link itself is looked at.
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "Filora_Tool_v1.0.8_2.zip");  // dangling
    free_name = dir.path() / "Filora_Tool_v1.0.8_3.zip";
#endif

    fs::path got = download("/a.zip");
    EXPECT_EQ(got, free_name);
    EXPECT_EQ(read_file(got), "new");
    EXPECT_EQ(read_file(dir.path() / "Filora_Tool_v1.0.8.zip"), "old file");
    // Writing through the link would have created its target.
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
}

TEST_F(ArchiveDownloadTest, FailuresKeepWhatWasReceived) {
    Route short_body;
    // The server announces 100000 bytes but sends 20000, so the transfer ends early.
    short_body.generate = 20000;
    short_body.announce = 100000;
    server_->set_route("/short.zip", short_body);
    EXPECT_THROW(download("/short.zip"), HttpsError);
    EXPECT_EQ(read_file(dir.path() / "Filora_Tool_v1.0.8.zip"), pattern(20000));

    Route drop;
    drop.generate = 100000;
    drop.drop_after = 50000;
    server_->set_route("/drop.zip", drop);
    try {
        download("/drop.zip");
        ADD_FAILURE() << "a dropped connection succeeded";
    } catch (const HttpsError& e) {
        EXPECT_EQ(e.kind(), HttpsError::Kind::failed_after_sent) << e.what();
    }
    // An upper bound, since bytes sent just before the drop may not arrive. The suffix is _1
    // because the short download kept the plain name.
    auto partial = fs::file_size(dir.path() / "Filora_Tool_v1.0.8_1.zip");
    EXPECT_LE(partial, 50000u);

    server_->set_route("/big.zip", [] {
        Route big;
        big.generate = 1 << 20;
        return big;
    }());
    try {
        download("/big.zip", 3);  // the third progress call says stop
        ADD_FAILURE() << "not aborted";
    } catch (const HttpsError& e) {
        EXPECT_EQ(e.kind(), HttpsError::Kind::aborted);
    }
    EXPECT_EQ(calls.size(), 3u);
    // The first call comes before any data, so the third follows the second block: 16384 bytes are
    // on disk when it stops.
    EXPECT_EQ(read_file(dir.path() / "Filora_Tool_v1.0.8_2.zip"), pattern(2 * 8192));
}

TEST_F(ArchiveDownloadTest, AnErrorStatusCreatesNoFile) {
    try {
        // No route is set for this path, so the server answers with an error status. Neither the
        // file nor the block 0 call may come before that status is known.
        download("/nothing-here.zip");
        ADD_FAILURE();
    } catch (const HttpsError& e) {
        EXPECT_EQ(e.kind(), HttpsError::Kind::not_sent);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ArchiveDownloadTest, AFileWhereTheFolderShouldBeFailsWithTheSystemsError) {
    Route r;
    r.body = "zip";
    server_->set_route("/a.zip", r);
    dir.write("Downloads", "a file");
    try {
        // Called directly because the fixture's download() always uses the temporary folder
        // itself; here the target is a plain file.
        download_archive(server_->url("/a.zip"), dir.path() / "Downloads", "v1.0.8",
                         [](auto, auto, auto) { return true; }, {}, options());
        ADD_FAILURE();
    } catch (const std::system_error& e) {
#ifdef _WIN32
        // Windows reports a file on the way as a path that is not there.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.what();
#else
        EXPECT_EQ(e.code(), std::errc::not_a_directory) << e.what();
#endif
        // The message must name the archive that could not be created, not just give the system's
        // reason.
        EXPECT_NE(std::string(e.what()).find("Filora_Tool_v1.0.8.zip"), std::string::npos);
    }
}

TEST(ArchiveNaming, TakesTheFirstFreeNameAndCountsFoldersAsTaken) {
    TempDir dir;
    // Choosing a name does not reserve it: the next choice moves on because the test creates the
    // entry itself.
    EXPECT_EQ(choose_archive_path(dir.path(), "v1.0.8"), dir.path() / "Filora_Tool_v1.0.8.zip");

    dir.write("Filora_Tool_v1.0.8.zip", "old");
    EXPECT_EQ(choose_archive_path(dir.path(), "v1.0.8"), dir.path() / "Filora_Tool_v1.0.8_1.zip");

    dir.mkdir("Filora_Tool_v1.0.8_1.zip");
    dir.write("Filora_Tool_v1.0.8_2.zip");
    EXPECT_EQ(choose_archive_path(dir.path(), "v1.0.8"), dir.path() / "Filora_Tool_v1.0.8_3.zip");

    // A slash in the version never leads into a sub-folder.
    dir.mkdir("Filora_Tool_v1");
    // The slash becomes an underscore. The folder made above would let a path such as
    // Filora_Tool_v1/0.zip resolve.
    EXPECT_EQ(choose_archive_path(dir.path(), "v1/0"), dir.path() / "Filora_Tool_v1_0.zip");
}

}  // namespace
