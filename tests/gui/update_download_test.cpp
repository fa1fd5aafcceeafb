/*
 * Runs whole downloads against a test server: a version record offers an update, the prompt is
 * accepted, a worker fetches the archive, and the tests watch the progress window, the message
 * boxes and the files left in the downloads folder. Routes must be set up before accept(), which
 * starts the transfer and returns while it is still under way. What the worker reports shows up
 * only while the GUI thread serves events, so the tests pump until a label or a box changes. Tests
 * with several downloads empty the recorded boxes in between, or an old box would end the next
 * wait at once.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/layout_checks.hpp"
#include "update_test_support.hpp"

#ifndef _WIN32
// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn further
// down so that the child inherits the environment.
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;
using namespace updatetest;
using namespace std::chrono_literals;
using testsupport::read_file;
using testsupport::Route;
using ui::BoxKind;

// Expected content for routes that use generate: byte i is i modulo 256, so byte 255 is followed
// by 0 again. Missing or repeated bytes shift the sequence and show up in a comparison, unless
// their number is a multiple of 256.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 256);
    return s;
}

// The whole text of the completion box, so that comparing against it also checks the path the user
// is told.
std::string done_text(const fs::path& path) {
    return "更新文件已下载到：\n" + path.string() + "\n\n请解压后替换原有文件以完成更新。";
}

class UpdateDownloadTest : public UpdateGuiTest {
protected:
    // Offers v1.0.8 and accepts it.
    void accept(const std::string& extra = {}, const std::string& version = "v1.0.8") {
        // The record and the answer must be in place before the check, because the prompt comes up
        // inside it. The extra text is put into the record's JSON as it is, so it has to begin
        // with a comma, as in ,"download_url":"...".
        serve_record(record(version, extra));
        answer_prompt(true);
        EXPECT_TRUE(checker().check_for_updates(true));
    }
    // Returns at once if a box is already recorded, so clear recorder.boxes before starting
    // another download.
    bool wait_box() { return pump_until([&] { return !boxes().empty(); }); }
};

TEST_F(UpdateDownloadTest, TheDefaultArchiveUrlIsFetchedIntoDownloadsWithProgress) {
    Route archive;
    // A bare byte count is enough here; the server makes up the content that pattern() reproduces.
    archive.generate = 100000;
    serve_archive("Filora_Tool_v1.0.8.zip", archive);
    accept();  // no download_url, no release date
    ASSERT_EQ(prompts_seen.size(), 1u);
    EXPECT_EQ(prompts_seen[0].latest, "v1.0.8");

    auto window = progress_window();
    ASSERT_TRUE(window);
    EXPECT_EQ(tcl.call({"wm", "resizable", *window}).str(), "0 0");
    // Until a window is mapped Tk may still report a size of 1, so the measurements wait for that.
    ASSERT_TRUE(pump_until([&] { return tcl.call({"winfo", "ismapped", *window}).as_bool(); }));
    EXPECT_EQ(tcl.call({"winfo", "width", *window}).as_int(), 450);
    EXPECT_GE(tcl.call({"winfo", "height", *window}).as_int(), 250);
    // An empty answer means the window is not tied to the main window, unlike the prompt.
    EXPECT_EQ(tcl.call({"wm", "transient", *window}).str(), "");
    // Its close button does nothing.
    tcl.call({tcl.call({"wm", "protocol", *window, "WM_DELETE_WINDOW"})});
    EXPECT_TRUE(tcl.widget_exists(*window));

    ASSERT_TRUE(wait_box());
    const fs::path file = downloads() / "Filora_Tool_v1.0.8.zip";
    EXPECT_EQ(boxes()[0].kind, BoxKind::information);
    EXPECT_EQ(boxes()[0].title, "下载完成");
    EXPECT_EQ(boxes()[0].text, done_text(file));
    EXPECT_EQ(read_file(file), pattern(100000));
    // Complete: full bar, closing a second later.
    ASSERT_TRUE(tcl.widget_exists(*window));
    EXPECT_EQ(progress_label(*window, 0), "下载完成！");
    EXPECT_EQ(progress_label(*window, 1), "");
    EXPECT_EQ(progress_value(*window), 100.0);
    // The window stays for about a second after completion; the 3 s limit leaves room for a slow
    // machine.
    EXPECT_TRUE(pump_until([&] { return !tcl.widget_exists(*window); }, 3s));

    const std::string archive_path = std::string(update::kReleasesPath) + "/Filora_Tool_v1.0.8.zip";
    int fetched = 0;
    // Each comparison adds 1 or 0, so this counts the request lines that match exactly.
    for (const auto& line : server_->requests()) fetched += line == "GET " + archive_path;
    EXPECT_EQ(fetched, 2) << "the size probe, then the transfer";
}

// Widgets of the window that Tk left unmapped or placed outside it.
std::vector<std::string> hidden_widgets(tk::Interp& tcl, const std::string& window) {
    std::vector<std::string> hidden;
    // Root coordinates are relative to the screen, so widgets at every depth can be compared with
    // the window's edges without adding up the offsets of their parents.
    const auto left = tcl.call({"winfo", "rootx", window}).as_int(), top = tcl.call({"winfo", "rooty", window}).as_int();
    const auto right = left + tcl.call({"winfo", "width", window}).as_int();
    const auto bottom = top + tcl.call({"winfo", "height", window}).as_int();
    std::function<void(const std::string&)> visit = [&](const std::string& w) {
        for (const auto& child : tcl.call({"winfo", "children", w}).strings()) {
            const auto x = tcl.call({"winfo", "rootx", child}).as_int(), y = tcl.call({"winfo", "rooty", child}).as_int();
            // Touching an edge is allowed: in a window 450 wide, a child at offset 0 with width
            // 450 fits, and one pixel more counts as hidden.
            if (!tcl.call({"winfo", "ismapped", child}).as_bool() || x < left || y < top ||
                x + tcl.call({"winfo", "width", child}).as_int() > right ||
                y + tcl.call({"winfo", "height", child}).as_int() > bottom)
                hidden.push_back(child + " " + tcl.call({"winfo", "class", child}).str());
            // Goes on below a hidden widget too, so a frame that was not mapped is listed together
            // with its contents.
            visit(child);
        }
    };
    visit(window);
    return hidden;
}

TEST_F(UpdateDownloadTest, EveryLineOfTheWindowShowsWhileDownloadingAtNormalAndLargeScaling) {
    // 400000 bytes in pieces of 8192 make 49 pieces, and 0.05 s for each keeps the transfer going
    // for about 2.4 s, long enough to measure the window while it is busy.
    Route slow;
    slow.generate = 400000;
    slow.chunk = 8192;
    slow.delay = 0.05;
    serve_archive("Filora_Tool_v1.0.8.zip", slow);
    const testsupport::ScalingRestorer restore(tcl);
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        recorder.boxes.clear();
        // Tk's scaling is in pixels per point, with 72 points to the inch: 96 dpi gives 1.33 and
        // 144 dpi gives 2.0. The second is one and a half times the first, which turns 450 pixels
        // into 675.
        tcl.call({"tk", "scaling", dpi / 72.0});
        accept();
        // The first pass's window can still be open for a moment after its box appeared, so the
        // last window with this title is taken.
        auto window = windows_titled("下载更新").back();
        // Waits until both labels carry their transfer texts, since an empty line would not show
        // whether there is room for it.
        ASSERT_TRUE(pump_until([&] {
            return tcl.widget_exists(window) && progress_label(window, 0).rfind("已下载 ", 0) == 0 &&
                   !progress_label(window, 1).empty();
        }));
        // Finishes pending layout, so the positions read next are the final ones.
        tcl.call({"update"});
        // 450 pixels at 96 dpi, as much larger as the desktop's scale.
        EXPECT_EQ(tcl.call({"winfo", "width", window}).as_int(), dpi == 96.0 ? 450 : 675);
        // Comparing with an empty list makes a failure print the paths and classes of the widgets
        // that do not fit.
        EXPECT_EQ(hidden_widgets(tcl, window), std::vector<std::string>{});
        ASSERT_TRUE(wait_box());
        EXPECT_EQ(boxes()[0].title, "下载完成");
    }
}

// The version fills one path segment of the default URL, however it reads.
TEST_F(UpdateDownloadTest, TheDefaultArchiveUrlKeepsTheVersionInsideItsFileName) {
    struct Case {
        std::string version;
        std::string file;  // as requested
    };
    // A slash becomes %2F and a space %20, while dots stay. Left as they are, the slashes in the
    // first version would split the name into segments and the two ".." would climb out of the
    // releases path.
    const Case cases[] = {
        {"v3.0/../../secret", "Filora_Tool_v3.0%2F..%2F..%2Fsecret.zip"},
        {"v3.0 beta", "Filora_Tool_v3.0%20beta.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        recorder.boxes.clear();
        Route archive;
        archive.body = "zip bytes";
        serve_archive(c.file, archive);
        // The server's list of requests keeps growing over the cases, so only the entries after
        // this point belong to the current one.
        const std::size_t earlier = server_->requests().size();
        accept({}, c.version);
        ASSERT_TRUE(wait_box());
        EXPECT_EQ(boxes()[0].title, "下载完成") << boxes()[0].text;
        const std::string wanted = "GET " + std::string(update::kReleasesPath) + "/" + c.file;
        int fetched = 0;
        const auto requests = server_->requests();
        for (std::size_t i = earlier; i < requests.size(); ++i) {
            const std::string& line = requests[i];
            // The check itself fetches the version record; the requests left after this are the
            // download's.
            if (line == "GET " + std::string(update::kVersionRecordPath)) continue;
            EXPECT_EQ(line.rfind("GET " + std::string(update::kReleasesPath) + "/", 0), 0u) << line;
            // Counts only the fully escaped path. A request for another file below the releases
            // path passes the line above but leaves the count short of 2.
            fetched += line == wanted;
        }
        EXPECT_EQ(fetched, 2) << "the size probe, then the transfer";
    }
}

TEST_F(UpdateDownloadTest, ProgressFollowsTheAnnouncedLengthOnly) {
    Route with;
    with.generate = 400000;
    with.chunk = 8192;
    with.delay = 0.02;
    serve_archive("with.zip", with);
    accept(",\"download_url\":\"" + server_->url(std::string(update::kReleasesPath) + "/with.zip") + "\"");
    auto window = progress_window();
    ASSERT_TRUE(window);
    std::string seen_status;
    // Waits for the text and the bar together, so that the status read here comes from a transfer
    // whose progress is already shown.
    ASSERT_TRUE(pump_until([&] {
        if (!tcl.widget_exists(*window)) return false;
        seen_status = progress_label(*window, 0);
        return seen_status.rfind("已下载 ", 0) == 0 && progress_value(*window) > 0;
    }));
    // The total comes from the announced length: 400000 / 1024 is 390.625, shown as 390.6 KB.
    EXPECT_NE(seen_status.find(" / 390.6 KB)"), std::string::npos) << seen_status;
    ASSERT_TRUE(wait_box());
    EXPECT_EQ(boxes()[0].title, "下载完成");

    // Without a length the window waits at "connecting" and 0 until the end.
    recorder.boxes.clear();
    Route without = with;
    without.no_content_length = true;
    serve_archive("without.zip", without);
    accept(",\"download_url\":\"" + server_->url(std::string(update::kReleasesPath) + "/without.zip") + "\"");
    auto second = windows_titled("下载更新").back();
    // Cleared if a poll sees some other status or a bar above 0. The finished state is left out of
    // the check, because then a full bar is right.
    bool only_waiting = true;
    // Returns true only once a box is up, so the labels are looked at on each poll before that.
    pump_until([&] {
        if (!boxes().empty()) return true;
        if (tcl.widget_exists(second) && progress_label(second, 0) != "下载完成！") {
            auto s = progress_label(second, 0);
            if (s != "准备下载..." && s != "正在连接服务器...") only_waiting = false;
            if (progress_value(second) != 0) only_waiting = false;
        }
        return false;
    });
    EXPECT_TRUE(only_waiting);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes()[0].title, "下载完成");
    // The file is named after the offered version, not after the URL. The first download took the
    // plain name, so this one gets _1.
    EXPECT_EQ(read_file(downloads() / "Filora_Tool_v1.0.8_1.zip"), pattern(400000));
}

TEST_F(UpdateDownloadTest, TakenNamesAreSkippedAndTheVersionCannotLeaveTheFolder) {
    Route archive;
    archive.body = "zip";
    serve_archive("a.zip", archive);
    // A folder under the first spare name shows that it counts as taken just like a file. Making
    // it also creates the downloads folder, which the next line needs.
    fs::create_directories(downloads() / "Filora_Tool_v1.0.8_1.zip");
    std::ofstream(downloads() / "Filora_Tool_v1.0.8.zip") << "older";
    const std::string url = server_->url(std::string(update::kReleasesPath) + "/a.zip");
    accept(",\"download_url\":\"" + url + "\"");
    ASSERT_TRUE(wait_box());
    // The plain name is a file and _1 is a folder, so the first free name is _2.
    EXPECT_EQ(boxes()[0].text, done_text(downloads() / "Filora_Tool_v1.0.8_2.zip"));
    EXPECT_EQ(read_file(downloads() / "Filora_Tool_v1.0.8.zip"), "older");

    recorder.boxes.clear();
    // The literal puts two backslashes into the record, which JSON reads as one, so the version is
    // v1.0.9/..\x. The slash and the backslash each become an underscore, and what is left is a
    // single file name.
    accept(",\"download_url\":\"" + url + "\"", "v1.0.9/..\\\\x");
    ASSERT_TRUE(wait_box());
    EXPECT_EQ(boxes()[0].text, done_text(downloads() / "Filora_Tool_v1.0.9_.._x.zip"));
}

TEST_F(UpdateDownloadTest, BrokenTransfersCloseTheWindowAndReportButKeepThePart) {
    // Three ways to fall short: 30000 bytes where 100000 were announced, a connection dropped
    // after 50000 of 200000, and silence after 20000 of 100000. The fourth name, missing.zip, has
    // no route.
    Route short_body;
    short_body.generate = 30000;
    short_body.announce = 100000;
    serve_archive("short.zip", short_body);
    Route dropped;
    dropped.generate = 200000;
    dropped.drop_after = 50000;
    serve_archive("drop.zip", dropped);
    Route stalled;
    stalled.generate = 100000;
    stalled.stall_after = 20000;
    serve_archive("stall.zip", stalled);

    // Set before the first accept(), where this test first asks for the checker. It lets the
    // stalled case end after about 1.5 s.
    checker_settings.transfer_stall = 1500ms;
    // Counts the parts left on disk, which gives the name to expect next: the plain one for
    // short.zip, _1 for drop.zip and _2 for stall.zip.
    int n = 0;
    for (const char* name : {"short.zip", "drop.zip", "stall.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        recorder.boxes.clear();
        accept(",\"download_url\":\"" + server_->url(std::string(update::kReleasesPath) + "/" + name) + "\"");
        auto window = windows_titled("下载更新").back();
        ASSERT_TRUE(wait_box());
        EXPECT_FALSE(tcl.widget_exists(window)) << "closed before the box";
        EXPECT_EQ(boxes()[0].kind, BoxKind::error);
        EXPECT_EQ(boxes()[0].title, "下载失败");
        EXPECT_EQ(boxes()[0].text.rfind("下载更新文件失败：", 0), 0u) << boxes()[0].text;
        // The message must go on after the fixed prefix, so that the user is told a reason.
        EXPECT_GT(boxes()[0].text.size(), std::string("下载更新文件失败：").size());
        if (std::string(name) != "missing.zip") {
            fs::path part = n == 0 ? downloads() / "Filora_Tool_v1.0.8.zip"
                                   : downloads() / ("Filora_Tool_v1.0.8_" + std::to_string(n) + ".zip");
            EXPECT_TRUE(fs::exists(part)) << part;
            ++n;
        }
    }
    // The part holds just the bytes that arrived, without padding up to the announced length.
    EXPECT_EQ(read_file(downloads() / "Filora_Tool_v1.0.8.zip"), pattern(30000));
}

TEST_F(UpdateDownloadTest, CancelClosesAtOnceAndNothingElseFollows) {
    Route slow;
    // 2 MiB in 256 pieces at 0.02 s each takes about 5 s, which leaves ample time to cancel in the
    // middle.
    slow.generate = 2 << 20;
    slow.chunk = 8192;
    slow.delay = 0.02;
    serve_archive("slow.zip", slow);
    accept(",\"download_url\":\"" + server_->url(std::string(update::kReleasesPath) + "/slow.zip") + "\"");
    auto window = *progress_window();
    ASSERT_TRUE(pump_until([&] {
        return tcl.widget_exists(window) && progress_label(window, 0).rfind("已下载 ", 0) == 0;
    }));
    // invoke runs the button's command before it returns, so the window and the box are checked
    // right after it without serving events.
    tcl.call({*find_by_text(window, "取消"), "invoke"});
    EXPECT_FALSE(tcl.widget_exists(window));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].kind, BoxKind::information);
    EXPECT_EQ(boxes()[0].title, "下载取消");
    EXPECT_EQ(boxes()[0].text, "下载已取消");
    // The count below means something only after the worker has ended, because until then it could
    // still report an error.
    ASSERT_TRUE(workers_done());
    EXPECT_EQ(boxes().size(), 1u) << "no error box after a cancel";
    auto part = downloads() / "Filora_Tool_v1.0.8.zip";
    ASSERT_TRUE(fs::exists(part));
    auto size = fs::file_size(part);
    EXPECT_GT(size, 0u);
    // A part smaller than the whole 2 MiB shows that the transfer stopped early and did not just
    // run on unseen.
    EXPECT_LT(size, 2u << 20);

    // Cancelled the moment the window shows, before the worker has begun:
    // the cancel still holds.
    recorder.boxes.clear();
    Route quick;
    quick.body = "zip";
    serve_archive("quick.zip", quick);
    accept(",\"download_url\":\"" + server_->url(std::string(update::kReleasesPath) + "/quick.zip") + "\"");
    auto second = windows_titled("下载更新").back();
    tcl.call({*find_by_text(second, "取消"), "invoke"});
    ASSERT_TRUE(workers_done());
    // One box in all: the cancelled download must not report completion afterwards, even though
    // three bytes are quickly fetched.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "下载取消");
}

TEST_F(UpdateDownloadTest, ADownloadsEntryThatIsAFileFailsTheDownload) {
    // With a plain file in its place the downloads folder cannot be created, so saving has to
    // fail. The last check makes sure that the file was not replaced.
    std::ofstream(home.path() / "Downloads") << "a file";
    Route archive;
    archive.body = "zip";
    serve_archive("Filora_Tool_v1.0.8.zip", archive);
    accept();
    ASSERT_TRUE(wait_box());
    EXPECT_EQ(boxes()[0].title, "下载失败");
    EXPECT_NE(boxes()[0].text.find("Filora_Tool_v1.0.8.zip"), std::string::npos) << boxes()[0].text;
    EXPECT_EQ(read_file(home.path() / "Downloads"), "a file");
}

TEST_F(UpdateDownloadTest, AWindowThatCannotBeBuiltIsReportedAndNothingIsFetched) {
    // There is no window .gone, so Tk refuses to create a child below it. The download is called
    // directly, which skips the record and the prompt.
    update::UpdateChecker orphan(tcl, recorder, ".gone", "v1.0.7", checker_settings);
    orphan._download_update(server_->url("/never-fetched.zip"), "v1.0.8");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].kind, BoxKind::error);
    EXPECT_EQ(boxes()[0].title, "更新失败");
    EXPECT_EQ(boxes()[0].text.rfind("更新过程中发生错误：", 0), 0u) << boxes()[0].text;
    EXPECT_TRUE(windows_titled("下载更新").empty());
    // No worker may have been started before the window failed, or it would run with nothing to
    // show its progress in.
    EXPECT_FALSE(orphan.workers_running()) << "a download started";
    for (const auto& line : server_->requests()) EXPECT_EQ(line.find("never-fetched"), std::string::npos);
}

// A worker outlives what it reports to. Its window closed from outside and
// then dropped, and the checker gone mid-transfer with the main window still
// up: what the workers had queued finds nothing to touch, the checker's own
// windows close with it, and nothing more is shown.
TEST_F(UpdateDownloadTest, WhatADownloadReportsToMayGoBeforeIt) {
    Route endless;
    // At 16384 bytes every 0.01 s this body would take more than a week, so both transfers are
    // still running when their windows go.
    endless.generate = 1LL << 40;
    endless.chunk = 16384;
    endless.delay = 0.01;
    serve_archive("endless.zip", endless);
    const std::string extra =
        ",\"download_url\":\"" + server_->url(std::string(update::kReleasesPath) + "/endless.zip") + "\"";
    // Gives an empty text for a window that is gone, so the waits below can go on asking without
    // an error from Tk.
    auto status = [&](const std::string& w) { return tcl.widget_exists(w) ? progress_label(w, 0) : std::string(); };
    auto transferring = [&](const std::string& w) { return status(w).rfind("已下载 ", 0) == 0; };

    accept(extra);
    const std::string first = checker().download_windows().back()->widgets().window;
    ASSERT_TRUE(pump_until([&] { return transferring(first); }));
    // Destroys the window directly and not through its cancel button, so the checker meets a
    // window that vanished without a cancel.
    tcl.call({"destroy", first});
    EXPECT_TRUE(checker().download_windows().empty());

    // The next download drops the closed window's object; the first worker goes on posting.
    accept(extra);
    ASSERT_EQ(checker().download_windows().size(), 1u);
    // Copied, because the names in it are needed after the checker and its windows are gone.
    const auto second = checker().download_windows().back()->widgets();
    ASSERT_TRUE(pump_until([&] { return transferring(second.window); }));
    const std::string seen = status(second.window);
    // A second change of the status shows that the new window keeps being updated after the first
    // one's object was dropped.
    ASSERT_TRUE(pump_until([&] { return status(second.window) != seen; }));
    // Read while the button still exists; once the checker is reset there is no widget left to
    // ask.
    const std::string cancel_command = tcl.call({second.cancel_btn, "cget", "-command"}).str();

    checker_.reset();
    EXPECT_FALSE(tcl.widget_exists(second.window)) << "closed with its checker";
    EXPECT_THROW(tcl.call({cancel_command}), tk::TclError) << "its cancel no longer reaches the checker";
    tcl.pump();  // whatever the workers queued before the checker went
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(windows_titled("下载更新").empty());
    EXPECT_GT(fs::file_size(downloads() / "Filora_Tool_v1.0.8.zip"), 0u);
    // The second download ran while the first part held the plain name, so its part is under _1.
    EXPECT_GT(fs::file_size(downloads() / "Filora_Tool_v1.0.8_1.zip"), 0u);
}

// Runs itself again as a child process (posix_spawn, /proc/self/exe).
#ifndef _WIN32
// Closing the main window mid-download ends the process at once and cleanly.
// The scenario runs in a child process (this binary, re-run with a filter).
TEST_F(UpdateDownloadTest, ClosingTheMainWindowMidDownloadEndsTheProcessPromptly) {
    // The same test plays both roles. The variable is set only for the child, which leaves through
    // std::exit, so everything after this block runs in the parent.
    if (std::getenv("FILORA_UPDATE_EXIT_CHILD")) {
        // The checker waits for its workers as long as they take: the child
        // ends only if they stop when told, not once a bound has run out.
        checker_settings.workers_end_wait = std::chrono::hours(1);
        Route endless;
        endless.generate = 1LL << 40;
        endless.chunk = 16384;
        endless.delay = 0.01;
        serve_archive("endless.zip", endless);
        accept(",\"download_url\":\"" + server_->url(std::string(update::kReleasesPath) + "/endless.zip") + "\"");
        auto window = *progress_window();
        pump_until([&] { return tcl.widget_exists(window) && progress_label(window, 0).rfind("已下载 ", 0) == 0; });
        // std::endl flushes the line into the output file at once. The parent looks for it as
        // proof that the child got as far as the transfer.
        std::cout << "CHILD-TRANSFERRING" << std::endl;
        tcl.call({"destroy", "."});
        checker_.reset();  // what the main window's owner does as it ends
        std::exit(0);      // main returns: static destructors and library clean-up run
    }
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string out_file = (home.path() / "child.out").string();
    // posix_spawn needs a list ending in a null pointer. The filter limits the child to this one
    // test.
    const char* argv[] = {self.c_str(),
                          "--gtest_filter=UpdateDownloadTest.ClosingTheMainWindowMidDownloadEndsTheProcessPromptly",
                          nullptr};
    ::setenv("FILORA_UPDATE_EXIT_CHILD", "1", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output goes to a file instead of a pipe, so the parent can read it after the end
    // and the child cannot block on a full pipe.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    // Passing environ hands the child the variable set above. It is unset right afterwards so that
    // it does not stay in the parent's environment.
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
    ::unsetenv("FILORA_UPDATE_EXIT_CHILD");
    posix_spawn_file_actions_destroy(&actions);

    int status = 0;
    pid_t ended = 0;
    // With WNOHANG waitpid gives 0 while the child runs, its pid once it has ended and -1 on an
    // error, which the assertion on the pid catches. The limit of 120 s is far below the child's
    // one-hour wait for its workers, so a worker that ignores the stop makes the test fail.
    if (!testsupport::eventually([&] { return (ended = ::waitpid(pid, &status, WNOHANG)) != 0; }, 120s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the child did not end: " << read_file(out_file);
    }
    ASSERT_EQ(ended, pid);
    EXPECT_NE(read_file(out_file).find("CHILD-TRANSFERRING"), std::string::npos) << read_file(out_file);
    // A crash during the child's clean-up shows up as a signal here, and the message gives its
    // number. The exit status may be read only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

#endif

}  // namespace
