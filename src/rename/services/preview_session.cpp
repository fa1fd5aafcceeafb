#include "rename/services/preview_session.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/preview_files.hpp"
#include "rename/services/rename_prediction.hpp"
#include "rules/core/lexicons.hpp"

namespace renaming {

bool rules_may_be_slow(const RenameRules& rules) {
    if (!rules.advanced) return false;
    // The pinyin order's first use reads the readings' file.
    if (rules.counter_order == CounterOrder::pinyin) {
        const rules::Lexicons* lexicons = rules::lexicons();
        if (lexicons && !lexicons->ready("pinyin")) return true;
    }
    return rules.prepared && rules.prepared->may_be_slow;
}

namespace {

std::atomic<std::size_t> running_workers{0};

PathTexts path_texts() { return {platform::display_text, platform::parent_path_text, platform::path_separator()}; }

bool wants_photo_dates(const RenameRules& rules) {
    return rules.advanced && ((rules.prepared && (rules.prepared->needs & rules::kNeedsTakenDate) != 0) ||
                              rules.counter_order == CounterOrder::taken);
}

// What the rows need beyond a stretch's own status reads: with a counter
// order other than the list's, the whole list is read first, for the ranks.
struct WholeList {
    std::vector<std::optional<PreviewFile>> found;
    std::vector<std::uint32_t> ranks;
};

std::optional<WholeList> read_whole_list(std::span<const std::string> files, const RenameRules& rules,
                                         PhotoDateCache& photo_dates) {
    if (!rules.advanced || rules.counter_order == CounterOrder::list) return std::nullopt;
    WholeList whole;
    whole.found = read_preview_files(files);
    if (wants_photo_dates(rules)) read_photo_dates(files, whole.found, photo_dates);
    whole.ranks = counter_ranks(files, whole.found, rules);
    return whole;
}

PreviewChunk preview_chunk(std::span<const std::string> files, std::size_t first, std::size_t end,
                           const RenameRules& rules, PhotoDateCache& photo_dates,
                           const std::optional<WholeList>& whole, const std::function<bool(std::size_t)>& go_on) {
    PreviewChunk chunk;
    try {
        const auto part = files.subspan(first, end - first);
        const auto keep_identities = [&](std::span<const std::optional<PreviewFile>> found) {
            chunk.identities.reserve(found.size());
            for (const auto& file : found) chunk.identities.push_back(file ? file->identity : std::nullopt);
        };
        if (whole) {
            const auto found = std::span(whole->found).subspan(first, end - first);
            chunk.model =
                preview_rows(part, found, rules, path_texts(), platform::local_time, first, whole->ranks, go_on);
            keep_identities(found);
        } else {
            auto found = read_preview_files(part);
            if (wants_photo_dates(rules)) read_photo_dates(part, found, photo_dates);
            chunk.model = preview_rows(part, found, rules, path_texts(), platform::local_time, first, {}, go_on);
            keep_identities(found);
        }
    } catch (const std::exception& e) {
        chunk.model = PreviewRows{};
        chunk.model.error = e.what();
        chunk.identities.clear();
    }
    chunk.last = end >= files.size() || !chunk.model.error.empty();
    return chunk;
}

// Lists the files' folders on a thread of its own while the caller reads the
// files' status, the larger part of a prediction's cost hidden behind it.
class FolderLister {
public:
    explicit FolderLister(std::span<const std::string> files) {
        try {
            thread_ = std::thread([this, files] {
                try {
                    listed_ = ListedFolders::of(files);
                } catch (const std::exception&) {
                    // Listed again, on demand, by the prediction.
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the prediction lists the folders itself.
        }
    }
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;
    ~FolderLister() {
        if (thread_.joinable()) thread_.join();
    }
    ListedFolders take() {
        if (thread_.joinable()) thread_.join();
        return std::move(listed_);
    }

private:
    ListedFolders listed_;
    std::thread thread_;
};

struct Job {
    unsigned long number = 0;
    std::shared_ptr<const std::vector<std::string>> files;
    RenameRules rules;
};

}  // namespace

struct PreviewSession::State : std::enable_shared_from_this<State> {
    State(Post p, std::function<void()> n, std::shared_ptr<PhotoDateCache> dates)
        : post(std::move(p)), news(std::move(n)), photo_dates(std::move(dates)) {}

    const Post post;
    const std::function<void()> news;  // observer's thread only
    const std::shared_ptr<PhotoDateCache> photo_dates;

    mutable std::mutex mutex;
    std::condition_variable worker_ended;
    // False once the session is gone: nothing is posted after that. Written
    // under mutex on the observer's thread, so news running there that finds
    // it true has the session.
    bool alive = true;
    bool worker = false;      // a worker thread runs
    std::optional<Job> next;  // what the worker is to make next
    // Tests' seams (set_name_hook, set_prediction_hook).
    struct Hooks {
        std::function<void(std::size_t)> name;
        std::function<void()> prediction;
    } hooks;
    // The request whose rows are wanted; a computation of another one stops.
    std::atomic<unsigned long> wanted{0};
    // Of `wanted`:
    std::deque<PreviewChunk> ready;  // chunks not yet taken
    std::optional<std::vector<RenameOutcome>> outcomes;
    std::string failure;
    std::size_t done = 0;  // files before the one being named
    std::size_t total = 0;
    bool news_posted = false;

    bool wants(unsigned long number) const { return wanted.load(std::memory_order_relaxed) == number; }

    // Anything that changes what the observer sees of request `number` goes
    // through here, under mutex; the change is dropped when the session is
    // gone or a newer request came.
    template <class Change>
    bool deliver(unsigned long number, bool tell, Change&& change) {
        std::lock_guard lock(mutex);
        if (!alive || !wants(number)) return false;
        change();
        if (tell) tell_locked();
        return true;
    }
    void tell_locked() {
        if (news_posted) return;
        news_posted = true;
        post([weak = weak_from_this()] {
            const auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard lock(self->mutex);
                self->news_posted = false;
                if (!self->alive) return;
            }
            self->news();
        });
    }

    // Makes the rows of `job` in chunks of `chunk_size` files, then their
    // prediction; stops as soon as the job is no longer wanted. `tell`: post
    // news of each step (a worker), or not (made on the observer's thread).
    void compute(const Job& job, std::size_t chunk_size, bool tell, const Hooks& hook) {
        const std::vector<std::string>& files = *job.files;
        const unsigned long number = job.number;
        const RenameRules& rules = job.rules;
        // Between two names: the progress (read, not told), and whether to go on at all.
        const auto go_on = [&](std::size_t index) {
            if (!deliver(number, false, [&] { done = index; })) return false;
            if (hook.name) hook.name(index);
            return wants(number);
        };
        const auto fail = [&](const std::string& why) {
            deliver(number, tell, [&] {
                PreviewChunk failed;
                failed.model.error = why;
                failed.last = true;
                ready.push_back(std::move(failed));
                failure = why;
            });
        };
        // The prediction follows each chunk here, over the folders listed
        // meanwhile, so that after the last one little is left and the
        // observer only marks rows.
        if (!wants(number)) return;
        FolderLister lister(files);
        std::optional<WholeList> whole;
        try {
            whole = read_whole_list(files, rules, *photo_dates);
        } catch (const std::exception& e) {
            fail(e.what());
            return;
        }
        std::optional<RenamePredictor> predictor;
        bool predicting = true;
        std::string unpredicted;  // why the prediction failed
        bool complete = false;
        // Rows whose name the rules could not make: they keep their names, and fail.
        std::vector<std::pair<std::size_t, core::NameFault>> refused;
        for (std::size_t first = 0; wants(number); first += chunk_size) {
            const std::size_t end = std::min(files.size(), first + chunk_size);
            PreviewChunk chunk = preview_chunk(files, first, end, rules, *photo_dates, whole, go_on);
            if (!wants(number)) return;  // stopped amid its names: not whole
            const bool last = chunk.last;
            const std::string why = chunk.model.error;
            complete = last && why.empty();
            std::vector<std::string> names;
            names.reserve(chunk.model.rows.size());
            for (std::size_t k = 0; k < chunk.model.rows.size(); ++k) {
                names.emplace_back(chunk.model.new_name(k));
                if (chunk.model.rows[k].fault != core::NameFault::none) refused.emplace_back(first + k, chunk.model.rows[k].fault);
            }
            if (!deliver(number, tell, [&] {
                    done = end;
                    ready.push_back(std::move(chunk));
                    if (!why.empty()) failure = why;
                }))
                return;
            // A file that is gone has no row, and the prediction needs every
            // row: it stops (applying is refused then anyway).
            predicting = predicting && names.size() == end - first;
            if (predicting) {
                try {
                    if (!predictor) predictor.emplace(lister.take(), rules.advanced && rules.as_previewed,
                                                        rules.advanced ? rules.conflict : ConflictFormat{});
                    predictor->add(std::span(files).subspan(first, names.size()), names);
                } catch (const std::exception& e) {
                    predicting = false;
                    unpredicted = e.what();
                }
            }
            if (last) break;
        }
        if (!complete || !wants(number)) return;
        if (predicting && predictor) {
            try {
                if (hook.prediction) hook.prediction();
                auto made = predictor->take();
                for (const auto& [k, fault] : refused)
                    if (k < made.size()) made[k] = {RenameOutcome::Kind::fails, {}, fault, {}};
                if (made.size() == files.size()) deliver(number, tell, [&] { outcomes = std::move(made); });
                return;
            } catch (const std::exception& e) {
                unpredicted = e.what();
            }
        }
        if (unpredicted.empty()) return;
        deliver(number, tell, [&] { failure = unpredicted; });
    }

    // The worker's thread: the jobs given to it, latest first, until none is left.
    static void work(std::shared_ptr<State> self) {
        for (;;) {
            std::optional<Job> job;
            Hooks hook;
            {
                std::lock_guard lock(self->mutex);
                if (!self->next || !self->alive) {
                    self->worker = false;
                    running_workers.fetch_sub(1);
                    self->worker_ended.notify_all();
                    return;
                }
                job = std::exchange(self->next, std::nullopt);
                hook = self->hooks;
            }
            try {
                self->compute(*job, kChunk, true, hook);
            } catch (const std::exception& e) {
                // Out of memory, say: the observer hears of it, the worker goes on.
                self->deliver(job->number, true, [&] { self->failure = e.what(); });
            }
        }
    }
};

PreviewSession::PreviewSession(Post post, std::function<void()> news, std::shared_ptr<PhotoDateCache> photo_dates)
    : state_(std::make_shared<State>(std::move(post), std::move(news), std::move(photo_dates))) {}

PreviewSession::~PreviewSession() {
    std::unique_lock lock(state_->mutex);
    state_->alive = false;
    state_->wanted = 0;
    state_->next.reset();
    state_->ready.clear();
    state_->outcomes.reset();
    // The worker stops at its next name; one that does not in time ends on
    // its own, holding only the shared state.
    state_->worker_ended.wait_for(lock, kEndWait, [&] { return !state_->worker; });
}

bool PreviewSession::request(unsigned long number, std::shared_ptr<const std::vector<std::string>> files,
                             RenameRules rules) {
    State& s = *state_;
    const bool here = files->size() < kInlineBelow && !rules_may_be_slow(rules);
    Job job{number, std::move(files), std::move(rules)};
    State::Hooks hook;
    {
        std::lock_guard lock(s.mutex);
        s.wanted = number;
        s.ready.clear();
        s.outcomes.reset();
        s.failure.clear();
        s.done = 0;
        s.total = job.files->size();
        s.next.reset();
        if (!here) {
            // One worker at most: a running one takes this job when it has
            // stopped the one it is on.
            s.next = std::move(job);
            if (s.worker) return false;
            s.worker = true;
            running_workers.fetch_add(1);
            try {
                std::thread(State::work, state_).detach();
                return false;
            } catch (const std::system_error&) {
                // No thread to be had: made here instead.
                s.worker = false;
                running_workers.fetch_sub(1);
                job = std::move(*std::exchange(s.next, std::nullopt));
            }
        }
        hook = s.hooks;
    }
    try {
        s.compute(job, job.files->size(), false, hook);
    } catch (const std::exception& e) {
        s.deliver(number, false, [&] { s.failure = e.what(); });
    }
    return true;
}

void PreviewSession::cancel() {
    std::lock_guard lock(state_->mutex);
    state_->wanted = 0;
    state_->next.reset();
    state_->ready.clear();
    state_->outcomes.reset();
}

std::unique_ptr<PreviewChunk> PreviewSession::take_chunk(unsigned long number) {
    std::lock_guard lock(state_->mutex);
    if (!state_->wants(number) || state_->ready.empty()) return nullptr;
    auto chunk = std::make_unique<PreviewChunk>(std::move(state_->ready.front()));
    state_->ready.pop_front();
    return chunk;
}

std::optional<std::vector<RenameOutcome>> PreviewSession::take_outcomes(unsigned long number) {
    std::lock_guard lock(state_->mutex);
    if (!state_->wants(number) || !state_->outcomes) return std::nullopt;
    return std::exchange(state_->outcomes, std::nullopt);
}

std::string PreviewSession::failure(unsigned long number) const {
    std::lock_guard lock(state_->mutex);
    return state_->wants(number) ? state_->failure : std::string();
}

PreviewSession::Progress PreviewSession::progress(unsigned long number) const {
    std::lock_guard lock(state_->mutex);
    if (!state_->wants(number)) return {};
    return {std::min(state_->done, state_->total), state_->total};
}

void PreviewSession::set_name_hook(std::function<void(std::size_t)> hook) {
    std::lock_guard lock(state_->mutex);
    state_->hooks.name = std::move(hook);
}

void PreviewSession::set_prediction_hook(std::function<void()> hook) {
    std::lock_guard lock(state_->mutex);
    state_->hooks.prediction = std::move(hook);
}

std::size_t PreviewSession::workers_alive() { return running_workers.load(); }

}  // namespace renaming
