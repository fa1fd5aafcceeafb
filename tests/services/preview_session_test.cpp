// The preview's computation without a window: requests that overtake each
// other, one worker at most, chunks then outcomes, cancelling between two
// names, and a session that goes while its worker is busy. The observer's
// thread is the test's own, serving a queue of posted work.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rename/core/naming_rules.hpp"
#include "rename/services/preview_session.hpp"
#include "support/name_gate.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"

namespace {

using renaming::PreviewSession;
using testsupport::kWaitLimit;
using testsupport::NameGate;

// What the GUI thread's event queue is to the session.
class PostQueue {
public:
    PreviewSession::Post poster() {
        return [this](std::function<void()> fn) {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
            ++posted_;
            arrived_.notify_all();
        };
    }
    int posted() {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    // Runs what is posted, here, until done() holds; false when it never does.
    bool serve_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!arrived_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return done();
            auto fn = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            fn();
        }
        return true;
    }
    // Runs whatever is queued now.
    void drain() {
        for (;;) {
            std::unique_lock lock(mutex_);
            if (queue_.empty()) return;
            auto fn = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            fn();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> queue_;
    int posted_ = 0;
};

// The rules every new name comes from: the template `stem`, then, when
// `slow`, a find expression (rules that may cost milliseconds per name).
renaming::RenameRules rules(const std::string& stem, bool slow = false, const std::string& expression = "x") {
    renaming::RenameRules r;
    r.filename_text = stem;
    if (slow) {
        r.advanced = true;
        r.rule_list.push_back({"replace", true, {{"find", expression}, {"replace", "y"}, {"regex", "1"}}});
    }
    EXPECT_EQ(renaming::prepare_rules(r), "");
    EXPECT_EQ(renaming::rules_may_be_slow(r), slow);
    return r;
}

class PreviewSessionTest : public ::testing::Test {
protected:
    std::shared_ptr<const std::vector<std::string>> make_files(std::size_t count, const std::string& stem = "f") {
        auto files = std::make_shared<std::vector<std::string>>();
        for (std::size_t i = 0; i < count; ++i)
            files->push_back(platform::path_to_text(dir.write(stem + std::to_string(i) + ".txt")));
        return files;
    }
    std::unique_ptr<PreviewSession> open() {
        return std::make_unique<PreviewSession>(queue.poster(), [this] { news(); });
    }
    // What the observer does on news: takes the chunks, then the outcomes.
    void news() {
        ++news_count;
        if (!session) return;
        while (auto chunk = session->take_chunk(number)) {
            EXPECT_FALSE(last_seen) << "a chunk after the last";
            for (std::size_t k = 0; k < chunk->model.rows.size(); ++k)
                names.emplace_back(chunk->model.new_name(k));
            last_seen = chunk->last;
        }
        if (auto made = session->take_outcomes(number)) {
            EXPECT_TRUE(last_seen) << "outcomes before the last chunk";
            outcomes = std::move(*made);
        }
    }
    void request(unsigned long n, std::shared_ptr<const std::vector<std::string>> files, renaming::RenameRules r,
                 bool made_here = false) {
        number = n;
        names.clear();
        outcomes.reset();
        last_seen = false;
        EXPECT_EQ(session->request(n, std::move(files), std::move(r)), made_here);
    }
    bool complete() { return last_seen && outcomes.has_value(); }
    std::vector<std::string> expected(std::size_t count, const std::string& stem) const {
        return std::vector<std::string>(count, stem + ".txt");
    }

    testsupport::TempDir dir;
    PostQueue queue;
    NameGate gate;
    std::unique_ptr<PreviewSession> session;
    unsigned long number = 0;
    int news_count = 0;
    std::vector<std::string> names;
    std::optional<std::vector<renaming::RenameOutcome>> outcomes;
    bool last_seen = false;
};

TEST_F(PreviewSessionTest, QuickRulesOverFewFilesAreMadeAtOnceAndEverythingElseOnOneWorker) {
    struct Case {
        const char* what;
        std::size_t files;
        bool slow;
        bool made_here;
    };
    const Case cases[] = {{"few files, quick rules", 3, false, true},
                          {"few files, a find expression", 3, true, false},
                          {"many files, quick rules", PreviewSession::kInlineBelow, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NameGate watch;
        session = open();
        session->set_name_hook(watch.hook());
        const int posted_before = queue.posted();
        const auto files = make_files(c.files, std::string("f") + std::to_string(c.files) + (c.slow ? "s" : "q"));
        request(1, files, rules("new", c.slow), c.made_here);
        if (c.made_here) {
            news();  // everything is there already
            EXPECT_EQ(queue.posted(), posted_before);
        } else {
            ASSERT_TRUE(queue.serve_until([&] { return complete(); }));
        }
        EXPECT_TRUE(complete());
        EXPECT_EQ(names, expected(c.files, "new"));
        ASSERT_EQ(outcomes->size(), c.files);
        EXPECT_EQ(session->progress(1).done, c.files);
        EXPECT_EQ(session->progress(1).total, c.files);
        const auto threads = watch.threads();
        ASSERT_EQ(threads.size(), c.files);
        for (const auto& id : threads) EXPECT_EQ(id == std::this_thread::get_id(), c.made_here);
        session.reset();
    }
}

TEST_F(PreviewSessionTest, ChunksComeInListOrderAndTheOutcomesAfterTheLast) {
    const std::size_t count = PreviewSession::kChunk + 300;  // two chunks
    const auto files = make_files(count);
    session = open();
    renaming::RenameRules counted = rules("n[C]");
    counted.use_counter = true;
    request(1, files, counted);
    ASSERT_TRUE(queue.serve_until([&] { return complete(); }));
    ASSERT_EQ(names.size(), count);
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(names[i], "n" + std::to_string(i + 1) + ".txt");
    ASSERT_EQ(outcomes->size(), count);
    EXPECT_EQ(outcomes->front().kind, renaming::RenameOutcome::Kind::renamed);
    EXPECT_EQ(session->failure(1), "");
}

TEST_F(PreviewSessionTest, ANewerRequestStopsTheOlderAtItsNextNameAndTakesItsWorker) {
    const auto files = make_files(3000);
    for (int burst : {1, 12}) {
        SCOPED_TRACE(burst == 1 ? "one newer request" : "a burst of requests, as keys give");
        NameGate held;
        held.hold_at(5);
        session = open();
        session->set_name_hook(held.hook());
        request(1, files, rules("old", true));
        ASSERT_TRUE(held.wait_held());
        const std::size_t before = PreviewSession::workers_alive();
        EXPECT_GE(before, 1u);
        for (int k = 0; k < burst; ++k) {
            request(2 + k, files, rules("new" + std::to_string(k), true));
            // Never a second worker beside the one held in a name.
            EXPECT_EQ(PreviewSession::workers_alive(), before);
        }
        EXPECT_EQ(session->take_chunk(1), nullptr);
        held.release();
        ASSERT_TRUE(queue.serve_until([&] { return complete(); }));
        EXPECT_EQ(names, expected(files->size(), "new" + std::to_string(burst - 1)));
        // The older request made no name after the one it was in; of the
        // burst, only the latest was begun.
        const auto seen = held.seen();
        ASSERT_EQ(seen.size(), 6 + files->size());
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i < 6 ? i : i - 6);
        session.reset();
        EXPECT_TRUE(testsupport::eventually([] { return PreviewSession::workers_alive() == 0; }));
    }
}

TEST_F(PreviewSessionTest, CancellingAmidANameEndsTheWorkerAfterIt) {
    const auto files = make_files(3000);
    gate.hold_at(7);
    session = open();
    session->set_name_hook(gate.hook());
    request(1, files, rules("new", true));
    ASSERT_TRUE(gate.wait_held());
    session->cancel();
    gate.release();
    EXPECT_TRUE(testsupport::eventually([] { return PreviewSession::workers_alive() == 0; }));
    EXPECT_EQ(gate.seen().size(), 8u);
    queue.drain();
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(session->take_chunk(1), nullptr);
}

TEST_F(PreviewSessionTest, AFailingNameEndsTheRowsThereAndTellsWhy) {
    const auto files = make_files(40);
    gate.fail_at(25);
    session = open();
    session->set_name_hook(gate.hook());
    request(1, files, rules("new", true));
    ASSERT_TRUE(queue.serve_until([&] { return last_seen; }));
    EXPECT_EQ(names, expected(25, "new"));
    EXPECT_EQ(session->failure(1), "读取失败");
    queue.drain();
    EXPECT_FALSE(outcomes);  // rows are missing: nothing to predict
}

TEST_F(PreviewSessionTest, ASessionThatIsGonePostsNothingWhetherItsWorkerEndsInTimeOrNot) {
    const auto files = make_files(3000);
    for (bool in_time : {true, false}) {
        SCOPED_TRACE(in_time ? "the worker leaves its name while the session ends" : "the worker stays in its name past the wait");
        NameGate held;
        held.hold_at(5);
        session = open();
        session->set_name_hook(held.hook());
        request(1, files, rules("new", true));
        ASSERT_TRUE(held.wait_held());
        std::thread releaser;
        if (in_time) releaser = std::thread([&] { held.release(); });
        const int news_before = news_count;
        session.reset();  // waits up to PreviewSession::kEndWait
        const int posted_after = queue.posted();
        if (in_time) {
            releaser.join();
        } else {
            // The destructor has returned with the worker still in its name.
            EXPECT_GE(PreviewSession::workers_alive(), 1u);
            held.release();
        }
        EXPECT_TRUE(testsupport::eventually([] { return PreviewSession::workers_alive() == 0; }));
        EXPECT_EQ(queue.posted(), posted_after);
        queue.drain();  // what was posted before the end finds no session
        EXPECT_EQ(news_count, news_before);
        EXPECT_LE(held.seen().size(), files->size());
    }
}

// The expression that costs the most per name, over names it cannot match:
// a newer request or the end of the session does not wait for the list.
TEST_F(PreviewSessionTest, ASlowExpressionIsStoppedAmidTheList) {
    const std::string stem(200, 'a');
    const auto files = make_files(30, stem + "b");
    session = open();
    session->set_name_hook(gate.hook());
    request(1, files, rules("N", true, "(a+)+$"));
    ASSERT_TRUE(gate.wait_seen(2));
    session->cancel();
    EXPECT_TRUE(testsupport::eventually([] { return PreviewSession::workers_alive() == 0; }));
    EXPECT_LT(gate.seen().size(), files->size());
}

}  // namespace
