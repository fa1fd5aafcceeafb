#include "update/ui/update_checker.hpp"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "filora_version.hpp"
#include "platform/services/file_names.hpp"
#include "update/services/archive_download.hpp"
#include "update/core/archive_url.hpp"
#include "update/core/body_decoding.hpp"
#include "update/core/check_failure.hpp"
#include "update/core/download_naming.hpp"
#include "update/ui/download_window.hpp"
#include "update/services/downloads_dir.hpp"
#include "update/core/progress_texts.hpp"
#include "update/ui/update_dialog.hpp"
#include "update/core/version_compare.hpp"

namespace update {

using namespace std::chrono_literals;

namespace {

// A worker that asked the GUI thread for the prompt's answer. Answered once,
// by the prompt or, when the checker goes first, with a failure.
struct PromptRequest {
    std::mutex mutex;
    bool answered = false;
    std::promise<bool> promise;

    void answer(bool value) {
        std::lock_guard lock(mutex);
        if (answered) return;
        answered = true;
        promise.set_value(value);
    }
    void fail(std::exception_ptr error) {
        std::lock_guard lock(mutex);
        if (answered) return;
        answered = true;
        promise.set_exception(error);
    }
};

}  // namespace

struct UpdateChecker::Shared : std::enable_shared_from_this<Shared> {
    Shared(UpdateChecker& owner, CheckerSettings s) : tcl(&owner.tcl), checker(&owner), settings(std::move(s)) {}

    tk::Interp* const tcl;         // compared on any thread, called on the GUI thread only
    UpdateChecker* const checker;  // GUI thread only, and only while alive
    const CheckerSettings settings;

    std::mutex mutex;
    std::condition_variable workers_done;
    // False once the checker is gone. Its destructor writes it under mutex on
    // the GUI thread, from outside any event loop, so work on that thread
    // that finds it true has the checker for the rest of its run.
    std::atomic<bool> alive{true};
    int workers = 0;
    std::atomic<bool> download_cancelled{false};
    std::vector<std::weak_ptr<PromptRequest>> prompts;

    bool on_gui_thread() const { return tk::Interp::current() == tcl; }

    // Queues fn for the GUI thread unless the checker is gone; it runs with
    // the checker only if the checker is still there by then.
    bool post(std::function<void(UpdateChecker&)> fn) {
        std::lock_guard lock(mutex);
        if (!alive) return false;
        tcl->post([self = shared_from_this(), fn = std::move(fn)] {
            if (self->alive) fn(*self->checker);
        });
        return true;
    }

    // fn with the checker on the GUI thread: at once when called there, else posted.
    void run_on_gui(const std::function<void(UpdateChecker&)>& fn) {
        if (!on_gui_thread()) {
            post(fn);
        } else if (alive) {
            fn(*checker);
        }
    }

    // Each network wait bounded by `stall`, the whole exchange by `total`
    // (zero: none); every request stops once the checker has gone.
    HttpsOptions request_options(std::chrono::milliseconds stall,
                                 std::chrono::milliseconds total = std::chrono::milliseconds{0}) const {
        HttpsOptions options;
        options.ca_file = settings.ca_file;
        options.connect_timeout = 10s;
        options.stall_timeout = stall;
        options.total_timeout = total;
        options.keep_going = [self = shared_from_this()] { return self->alive.load(); };
        return options;
    }
};

namespace {

// Counts a worker for the checker's destructor; made on the GUI thread
// before the thread starts, released by the thread at its very end.
class WorkerTicket {
public:
    explicit WorkerTicket(std::shared_ptr<UpdateChecker::Shared> shared) : shared_(std::move(shared)) {
        std::lock_guard lock(shared_->mutex);
        ++shared_->workers;
    }
    WorkerTicket(WorkerTicket&& other) noexcept = default;
    ~WorkerTicket() {
        if (!shared_) return;
        std::lock_guard lock(shared_->mutex);
        --shared_->workers;
        shared_->workers_done.notify_all();
    }

private:
    std::shared_ptr<UpdateChecker::Shared> shared_;
};

const char* const kExiting = "程序正在退出";

// One check of the version record with copies of all it needs, so that it
// runs on a worker as well as on the GUI thread without holding the checker.
struct Check {
    std::shared_ptr<UpdateChecker::Shared> shared;
    std::string version_url;
    std::string download_url;
    std::string current_version;

    bool run(bool silent) const {
        try {
            // On the GUI thread the windows freeze while the record is fetched.
            const auto whole = shared->on_gui_thread() ? kCheckLimitOnGuiThread : kCheckLimitOnWorker;
            std::string body = https_get(version_url, kVersionRecordLimit,
                                         shared->request_options(shared->settings.check_stall, whole));
            VersionRecord record = parse_version_record(decode_body(body).text);

            if (record.version.empty()) {
                if (!silent) show_box(ui::BoxKind::warning, "检查更新", "获取版本信息失败");
                return false;
            }
            if (compare_versions(record.version, current_version) == 1) {
                if (ask_to_update(record)) {
                    std::string archive_url = !record.download_url.empty()
                                                  ? record.download_url
                                                  : default_archive_url(download_url, record.version);
                    start_download(archive_url, record.version);
                }
                return true;
            }
            if (!silent)
                show_box(ui::BoxKind::information, "检查更新", "您已经使用的是最新版本：" + current_version);
            return false;
        } catch (...) {
            if (!silent)
                show_box(ui::BoxKind::error, kCheckFailedTitle, describe_check_failure(std::current_exception()).text);
            return false;
        }
    }

    void show_box(ui::BoxKind kind, const std::string& title, const std::string& text) const {
        shared->run_on_gui([kind, title, text](UpdateChecker& c) { c.prompts.show(kind, c.root, title, text); });
    }

    bool ask_to_update(const VersionRecord& record) const {
        auto ask = [current = current_version, record](UpdateChecker& c) {
            UpdateDialog dialog(c.tcl, c.root, current, record.version, record.changelog, record.release_date);
            return dialog.answer();
        };
        // On the GUI thread the check runs inside a call on the checker.
        if (shared->on_gui_thread()) return ask(*shared->checker);
        auto request = std::make_shared<PromptRequest>();
        auto answer = request->promise.get_future();
        {
            std::lock_guard lock(shared->mutex);
            shared->prompts.push_back(request);
        }
        bool posted = shared->post([request, ask](UpdateChecker& c) {
            try {
                request->answer(ask(c));
            } catch (...) {
                request->fail(std::current_exception());
            }
        });
        if (!posted) request->fail(std::make_exception_ptr(std::runtime_error(kExiting)));
        bool result = answer.get();  // throws what the prompt threw
        {
            std::lock_guard lock(shared->mutex);
            std::erase_if(shared->prompts, [](const auto& weak) { return weak.expired(); });
        }
        return result;
    }

    void start_download(const std::string& url, const std::string& version) const {
        shared->run_on_gui([url, version](UpdateChecker& c) {
            // The prompt's nested loop may have seen the main window close.
            if (c.tcl.widget_exists(c.root)) c._download_update(url, version);
        });
    }
};

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The latest state a download worker wants its window to show. Updates that
// arrive faster than the GUI thread redraws are merged: the worker overwrites
// the latest state and posts only when no update is already on its way.
class ProgressMailbox {
public:
    struct Latest {
        double percent = 0;
        std::string status;
        std::optional<std::string> speed;  // none: the speed line stays as it is
    };

    // Worker: true when a refresh has to be posted for it.
    bool put(double percent, std::string status, std::optional<std::string> speed) {
        std::lock_guard lock(mutex_);
        latest_.percent = percent;
        latest_.status = std::move(status);
        if (speed) latest_.speed = std::move(speed);
        if (pending_) return false;
        pending_ = true;
        return true;
    }

    // GUI thread: the state to show now.
    Latest take() {
        std::lock_guard lock(mutex_);
        pending_ = false;
        Latest out = latest_;
        latest_.speed.reset();
        return out;
    }

private:
    std::mutex mutex_;
    bool pending_ = false;
    Latest latest_;
};

// One download, with copies of all it needs. Its window is reached only from
// posted work, and only while both the checker and the window are there.
struct DownloadJob {
    std::shared_ptr<UpdateChecker::Shared> shared;
    std::weak_ptr<DownloadWindow> window;  // locked on the GUI thread only
    std::shared_ptr<ProgressMailbox> mailbox = std::make_shared<ProgressMailbox>();
    std::string url;
    std::string version;
    HttpsOptions probe_options;
    HttpsOptions transfer_options;

    Clock::time_point start_time;
    Clock::time_point last_update_time;
    std::int64_t downloaded_size = 0;
    std::int64_t total_size = 0;

    bool stopped() const { return shared->download_cancelled || !shared->alive; }

    void publish(double percent, std::string status, std::optional<std::string> speed) {
        if (!mailbox->put(percent, std::move(status), std::move(speed))) return;
        shared->post([m = mailbox, w = window](UpdateChecker&) {
            auto latest = m->take();
            if (auto win = w.lock()) win->show_progress(latest.percent, latest.status, latest.speed);
        });
    }

    bool update_progress(std::int64_t block_num, std::int64_t block_size, std::int64_t total) {
        if (shared->download_cancelled) return false;
        downloaded_size = block_num * block_size;
        if (total <= 0) return true;
        int percent = download_percent(downloaded_size, total);
        auto now = Clock::now();
        std::optional<std::string> speed;
        if (seconds_between(last_update_time, now) >= 0.5) {
            speed = speed_text(downloaded_size, seconds_between(start_time, now), total);
            last_update_time = now;
        }
        publish(percent, transfer_status_text(downloaded_size, total), std::move(speed));
        return true;
    }

    void run() {
        start_time = Clock::now();
        downloaded_size = 0;
        last_update_time = start_time;

        platform::Path folder = get_downloads_dir();

        try {
            total_size = https_content_length(url, probe_options).value_or(0);
        } catch (...) {
            total_size = 0;  // the probe never reports
        }
        shared->post([w = window, waiting = waiting_status_text(total_size)](UpdateChecker&) {
            if (auto win = w.lock()) win->show_waiting(waiting);
        });

        if (stopped()) return;

        try {
            platform::Path path = download_archive(
                url, folder, version,
                [this](std::int64_t n, std::int64_t size, std::int64_t total) {
                    return update_progress(n, size, total);
                },
                [this] { return !stopped(); }, transfer_options);
            std::string shown = platform::display_text(platform::path_to_text(path));
            shared->post([w = window, shown](UpdateChecker& c) {
                if (auto win = w.lock()) win->show_complete();
                c.prompts.info(c.root, "下载完成", "更新文件已下载到：\n" + shown + "\n\n请解压后替换原有文件以完成更新。");
            });
        } catch (const std::exception& e) {
            fail(e.what());
        } catch (...) {
            fail("未知错误");
        }
    }

    void fail(const std::string& error) {
        bool cancelled = stopped();
        shared->post([w = window, cancelled, error](UpdateChecker& c) {
            if (auto win = w.lock()) win->close();
            if (!cancelled) c.prompts.error(c.root, "下载失败", "下载更新文件失败：" + error);
        });
    }
};

}  // namespace

// ---------------------------------------------------------------- checker

UpdateChecker::UpdateChecker(tk::Interp& tcl_, ui::Prompts& prompts_, const std::string& root_path,
                             std::string current_version_, CheckerSettings settings)
    : tcl(tcl_),
      prompts(prompts_),
      root(root_path),
      version_url(settings.base_url + kVersionRecordPath),
      download_url(settings.base_url + kReleasesPath),
      current_version(current_version_.empty() ? std::string(filora::kVersion) : std::move(current_version_)),
      shared_(std::make_shared<Shared>(*this, std::move(settings))),
      download_cancelled(shared_->download_cancelled) {
    // Where it may not wait for a worker's first request, before any worker starts.
    if (!https_init_can_wait()) init_https();
}

UpdateChecker::~UpdateChecker() {
    std::vector<std::shared_ptr<PromptRequest>> waiting;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->alive = false;
        for (auto& weak : shared_->prompts)
            if (auto request = weak.lock()) waiting.push_back(std::move(request));
    }
    // No prompt will answer now; nothing a worker waits for is left on this thread.
    for (auto& request : waiting) request->fail(std::make_exception_ptr(std::runtime_error(kExiting)));
    windows_.clear();
    // Every wait of a worker gives up within about a second once alive is
    // false; the bound only guards against a resolver that does not.
    std::unique_lock lock(shared_->mutex);
    shared_->workers_done.wait_for(lock, shared_->settings.workers_end_wait,
                                   [&] { return shared_->workers == 0; });
}

bool UpdateChecker::check_for_updates(bool silent) {
    return Check{shared_, version_url, download_url, current_version}.run(silent);
}

void UpdateChecker::check_in_background() {
    WorkerTicket ticket(shared_);
    std::thread([check = Check{shared_, version_url, download_url, current_version}, ticket = std::move(ticket)] {
        check.run(false);
    }).detach();
}

// ---------------------------------------------------------------- download

void UpdateChecker::_download_update(const std::string& archive_url, const std::string& version) {
    // Closed windows go now, unless one is still inside its own callback (the
    // cancel's message box, say, which may be what runs this).
    std::erase_if(windows_, [](const auto& w) { return w->closed() && !w->in_callback(); });
    // Cleared here, before the cancel button exists: a worker clearing it
    // would forget a cancel pressed before it started.
    download_cancelled = false;
    std::shared_ptr<DownloadWindow> window;
    try {
        window = std::make_shared<DownloadWindow>(tcl, root, version,
                                                  [this](const std::string& w) { _cancel_download(w); });
        windows_.push_back(window);
        if (window->closed()) return;

        auto job = std::make_shared<DownloadJob>();
        job->shared = shared_;
        job->window = window;
        job->url = archive_url;
        job->version = version;
        // The size probe only tells how far the bar goes: it never holds the
        // download up for long, and a cancel ends it at once.
        job->probe_options = shared_->request_options(10s, 10s);
        job->probe_options.keep_going = [shared = shared_] { return shared->alive && !shared->download_cancelled; };
        // The transfer has no deadline of its own, only its stall bound.
        job->transfer_options = shared_->request_options(shared_->settings.transfer_stall);
        WorkerTicket ticket(shared_);
        std::thread([job, ticket = std::move(ticket)] { job->run(); }).detach();
    } catch (const std::exception& e) {
        try {
            if (window) window->close();
        } catch (...) {
        }
        prompts.error(root, "更新失败", std::string("更新过程中发生错误：") + e.what());
    }
}

void UpdateChecker::_cancel_download(const std::string& progress_window) {
    download_cancelled = true;
    if (tcl.widget_exists(progress_window)) tcl.call({"destroy", progress_window});
    prompts.info(root, "下载取消", "下载已取消");
}

bool UpdateChecker::workers_running() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->workers > 0;
}

std::vector<const DownloadWindow*> UpdateChecker::download_windows() const {
    std::vector<const DownloadWindow*> open;
    for (const auto& w : windows_)
        if (!w->closed()) open.push_back(w.get());
    return open;
}

}  // namespace update
