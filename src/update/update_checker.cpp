#include "update/update_checker.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "filora_version.hpp"
#include "platform/file_names.hpp"
#include "ui/window_style.hpp"
#include "update/archive_download.hpp"
#include "update/archive_url.hpp"
#include "update/body_decoding.hpp"
#include "update/check_failure.hpp"
#include "update/downloads_dir.hpp"
#include "update/progress_texts.hpp"
#include "update/update_dialog.hpp"
#include "update/version_compare.hpp"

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

struct UpdateChecker::Shared {
    explicit Shared(tk::Interp& t) : tcl(&t) {}

    std::mutex mutex;
    std::condition_variable workers_done;
    std::atomic<bool> alive{true};  // false once the checker is gone; written under mutex
    int workers = 0;
    tk::Interp* tcl;
    std::atomic<bool> download_cancelled{false};
    std::vector<std::weak_ptr<PromptRequest>> prompts;

    // Queues fn for the GUI thread unless the checker is gone.
    bool post(std::function<void()> fn) {
        std::lock_guard lock(mutex);
        if (!alive) return false;
        tcl->post(std::move(fn));
        return true;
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

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// One download's progress window, and the latest state the worker wants it
// to show. Updates arriving faster than the GUI thread redraws are merged:
// the worker overwrites the latest state and posts only when no update is
// already on its way.
struct DownloadView {
    std::string window;
    std::string variable;
    std::string status_label;
    std::string speed_label;
    bool finished = false;  // GUI thread only: completion or failure shown

    std::mutex mutex;
    bool pending = false;
    double percent = 0;
    std::string status;
    std::optional<std::string> speed;
};

}  // namespace

// ---------------------------------------------------------------- checker

UpdateChecker::UpdateChecker(tk::Interp& tcl_, ui::Prompts& prompts_, const std::string& root_path,
                             std::string current_version_, std::string base_url, std::string ca_file)
    : tcl(tcl_),
      prompts(prompts_),
      root(root_path),
      version_url(base_url + kVersionRecordPath),
      download_url(base_url + kReleasesPath),
      current_version(current_version_.empty() ? std::string(filora::kVersion) : std::move(current_version_)),
      ca_file_(std::move(ca_file)),
      shared_(std::make_shared<Shared>(tcl_)),
      download_cancelled(shared_->download_cancelled) {
    init_https();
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
    for (auto& request : waiting)
        request->fail(std::make_exception_ptr(std::runtime_error("程序正在退出")));
    // Every wait of a worker gives up within about a second once alive is
    // false; the bound only guards against a resolver that does not.
    std::unique_lock lock(shared_->mutex);
    shared_->workers_done.wait_for(lock, 12s, [&] { return shared_->workers == 0; });
}

bool UpdateChecker::on_gui_thread() const { return tk::Interp::current() == &tcl; }

HttpsOptions UpdateChecker::request_options(std::chrono::milliseconds stall, std::chrono::milliseconds total) const {
    HttpsOptions options;
    options.ca_file = ca_file_;
    options.connect_timeout = 10s;
    options.stall_timeout = stall;
    options.total_timeout = total;
    options.keep_going = [shared = shared_] { return shared->alive.load(); };
    return options;
}

int UpdateChecker::_compare_versions(const std::string& v1, const std::string& v2) {
    return compare_versions(v1, v2);
}

std::string UpdateChecker::_format_size(double size) { return format_size(size); }

std::string UpdateChecker::_format_time(double seconds) { return format_time(seconds); }

void UpdateChecker::show_box(ui::BoxKind kind, const std::string& title, const std::string& text) {
    if (on_gui_thread()) {
        prompts.show(kind, root, title, text);
        return;
    }
    auto shared = shared_;
    shared->post([this, shared, kind, title, text] {
        if (shared->alive) prompts.show(kind, root, title, text);
    });
}

bool UpdateChecker::ask_to_update(const VersionRecord& record) {
    if (on_gui_thread()) {
        UpdateDialog dialog(tcl, root, current_version, record.version, record.changelog, record.release_date);
        return dialog.result;
    }
    auto request = std::make_shared<PromptRequest>();
    auto answer = request->promise.get_future();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->prompts.push_back(request);
    }
    auto shared = shared_;
    bool posted = shared->post([this, shared, request, record] {
        if (!shared->alive) return;
        try {
            UpdateDialog dialog(tcl, root, current_version, record.version, record.changelog,
                                record.release_date);
            request->answer(dialog.result);
        } catch (...) {
            request->fail(std::current_exception());
        }
    });
    if (!posted) request->fail(std::make_exception_ptr(std::runtime_error("程序正在退出")));
    bool result = answer.get();  // throws what the prompt threw
    {
        std::lock_guard lock(shared_->mutex);
        std::erase_if(shared_->prompts, [](const auto& weak) { return weak.expired(); });
    }
    return result;
}

void UpdateChecker::start_download(const std::string& url, const std::string& version) {
    if (on_gui_thread()) {
        // The prompt's nested loop may have seen the main window close.
        if (tcl.widget_exists(root)) _download_update(url, version);
        return;
    }
    auto shared = shared_;
    shared->post([this, shared, url, version] {
        if (shared->alive && tcl.widget_exists(root)) _download_update(url, version);
    });
}

bool UpdateChecker::check_for_updates(bool silent) {
    try {
        // On the GUI thread the windows freeze while the record is fetched.
        const auto whole = on_gui_thread() ? kCheckLimitOnGuiThread : kCheckLimitOnWorker;
        std::string body = https_get(version_url, kVersionRecordLimit, request_options(10s, whole));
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
        if (!silent) show_box(ui::BoxKind::error, kCheckFailedTitle,
                              describe_check_failure(std::current_exception()).text);
        return false;
    }
}

void UpdateChecker::check_in_background() {
    WorkerTicket ticket(shared_);
    std::thread([this, ticket = std::move(ticket)] { check_for_updates(false); }).detach();
}

// ---------------------------------------------------------------- download

namespace {

// Everything the download worker uses; it never touches the checker itself,
// only posts work that first makes sure the checker is still there.
struct DownloadJob {
    std::shared_ptr<UpdateChecker::Shared> shared;
    UpdateChecker* checker;  // used only inside posted work, after the alive test
    std::shared_ptr<DownloadView> view;
    std::string url;
    std::string version;
    HttpsOptions probe_options;
    HttpsOptions transfer_options;

    Clock::time_point start_time;
    Clock::time_point last_update_time;
    std::int64_t downloaded_size = 0;
    std::int64_t total_size = 0;

    void post(std::function<void(UpdateChecker&)> fn) {
        auto s = shared;
        auto c = checker;
        s->post([s, c, fn = std::move(fn)] {
            if (s->alive) fn(*c);
        });
    }

    bool stopped() const { return shared->download_cancelled || !shared->alive; }

    // Merges the latest state into the view and posts one refresh for it.
    void publish(double percent, std::string status, std::optional<std::string> speed) {
        auto v = view;
        {
            std::lock_guard lock(v->mutex);
            v->percent = percent;
            v->status = std::move(status);
            if (speed) v->speed = std::move(speed);
            if (v->pending) return;
            v->pending = true;
        }
        post([v](UpdateChecker& c) {
            double p;
            std::string text;
            std::optional<std::string> speed_text_now;
            {
                std::lock_guard lock(v->mutex);
                v->pending = false;
                p = v->percent;
                text = v->status;
                speed_text_now = std::move(v->speed);
                v->speed.reset();
            }
            if (v->finished || !c.tcl.widget_exists(v->window)) return;
            c.tcl.set_var(v->variable, p);
            c.tcl.call({v->status_label, "configure", "-text", text});
            if (speed_text_now) c.tcl.call({v->speed_label, "configure", "-text", *speed_text_now});
            c.tcl.call({"update", "idletasks"});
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
        auto v = view;
        std::string waiting = waiting_status_text(total_size);
        post([v, waiting](UpdateChecker& c) {
            if (v->finished || !c.tcl.widget_exists(v->window)) return;
            c.tcl.call({v->status_label, "configure", "-text", waiting});
            c.tcl.call({"update", "idletasks"});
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
            post([v, shown](UpdateChecker& c) {
                v->finished = true;
                if (c.tcl.widget_exists(v->window)) {
                    c.tcl.set_var(v->variable, 100);
                    c.tcl.call({v->status_label, "configure", "-text", "下载完成！"});
                    c.tcl.call({v->speed_label, "configure", "-text", ""});
                    tk::Interp* t = &c.tcl;
                    std::string close = t->command([t, w = v->window] {
                        if (t->widget_exists(w)) t->call({"destroy", w});
                    }, "close_progress");
                    c.tcl.call({"after", 1000, tk::Obj::list({close})});
                }
                c.prompts.info(c.root, "下载完成",
                               "更新文件已下载到：\n" + shown + "\n\n请解压后替换原有文件以完成更新。");
            });
        } catch (const std::exception& e) {
            fail(e.what());
        } catch (...) {
            fail("未知错误");
        }
    }

    void fail(const std::string& error) {
        bool cancelled = stopped();
        auto v = view;
        post([v, cancelled, error](UpdateChecker& c) {
            v->finished = true;
            if (c.tcl.widget_exists(v->window)) c.tcl.call({"destroy", v->window});
            if (!cancelled) c.prompts.error(c.root, "下载失败", "下载更新文件失败：" + error);
        });
    }
};

}  // namespace

void UpdateChecker::_download_update(const std::string& archive_url, const std::string& version) {
    auto view = std::make_shared<DownloadView>();
    // Cleared here, before the cancel button exists: a worker clearing it
    // would forget a cancel pressed before it started.
    download_cancelled = false;
    try {
        view->window = tcl.child(root, "download");
        const std::string& win = view->window;
        tcl.call({"toplevel", win, "-background", "#2c3e50"});
        tcl.call({"wm", "withdraw", win});  // shown once built, at its place and size
        tcl.call({"wm", "title", win, "下载更新"});
        tcl.call({"wm", "resizable", win, 0, 0});
        // Its close button does nothing: the window closes on completion,
        // failure or cancel only.
        tcl.call({"wm", "protocol", win, "WM_DELETE_WINDOW", tcl.command([] {}, "ignore_close")});

        tcl.call({"ttk::style", "theme", "use", "clam"});
        tcl.call({"ttk::style", "configure", "custom.Horizontal.TProgressbar", "-background", "#3498db",
                  "-troughcolor", "#ecf0f1", "-bordercolor", "#2c3e50", "-lightcolor", "#3498db",
                  "-darkcolor", "#2980b9"});

        auto main = tcl.child(win, "main");
        tcl.call({"frame", main, "-background", "#2c3e50"});
        tcl.call({"pack", main, "-fill", "both", "-expand", 1, "-padx", 20, "-pady", 20});
        auto heading = tcl.child(main, "heading");
        tcl.call({"label", heading, "-text", "⏬ 下载更新", "-font", ui::font(16, "bold"),
                  "-foreground", "white", "-background", "#2c3e50"});
        tcl.call({"pack", heading, "-side", "top", "-pady", tk::Obj::list({0, 15})});
        auto version_line = tcl.child(main, "version");
        tcl.call({"label", version_line, "-text", "正在下载版本 " + version + "...", "-font", ui::font(12),
                  "-foreground", "#bdc3c7", "-background", "#2c3e50"});
        tcl.call({"pack", version_line, "-side", "top", "-pady", tk::Obj::list({0, 20})});

        // The button band keeps its height: packed from the bottom before the
        // card takes what is left.
        auto band = tcl.child(main, "buttons");
        tcl.call({"frame", band, "-background", "#2c3e50", "-height", 40});
        tcl.call({"pack", band, "-side", "bottom", "-fill", "x"});
        tcl.call({"pack", "propagate", band, 0});
        auto cancel = tcl.child(band, "cancel");
        tcl.call({"button", cancel, "-text", "取消", "-font", ui::font(11), "-foreground", "white",
                  "-background", "#95a5a6", "-activebackground", "#7f8c8d", "-activeforeground", "white",
                  "-padx", 25, "-pady", 5, "-relief", "raised", "-borderwidth", 0, "-cursor", "hand2",
                  "-command", tcl.command([this, win] { _cancel_download(win); }, "cancel_download")});
        tcl.call({"pack", cancel, "-side", "right"});

        auto card = tcl.child(main, "card");
        tcl.call({"frame", card, "-background", "white", "-relief", "flat"});
        tcl.call({"pack", card, "-side", "top", "-fill", "both", "-expand", 1, "-pady", tk::Obj::list({0, 20})});
        std::string var_suffix = win;
        for (char& ch : var_suffix)
            if (ch == '.') ch = '_';
        view->variable = "::filora::download_progress" + var_suffix;
        tcl.set_var(view->variable, 0.0);
        auto bar = tcl.child(card, "bar");
        tcl.call({"ttk::progressbar", bar, "-style", "custom.Horizontal.TProgressbar", "-orient", "horizontal",
                  "-mode", "determinate", "-maximum", 100, "-length", 350, "-variable", view->variable});
        tcl.call({"pack", bar, "-pady", 15, "-padx", 20});
        view->status_label = tcl.child(card, "status");
        tcl.call({"label", view->status_label, "-text", "准备下载...", "-font", ui::font(11),
                  "-foreground", "#2c3e50", "-background", "white"});
        tcl.call({"pack", view->status_label, "-pady", tk::Obj::list({5, 10})});
        view->speed_label = tcl.child(card, "speed");
        tcl.call({"label", view->speed_label, "-text", "", "-font", ui::font(10), "-foreground", "#7f8c8d",
                  "-background", "white"});
        tcl.call({"pack", view->speed_label, "-pady", tk::Obj::list({0, 10})});
        // 450 x 250 at the least, and as tall as its lines need: a shorter
        // window would drop the status and speed lines (large fonts need more).
        tcl.call({"update", "idletasks"});
        if (!tcl.widget_exists(win)) return;
        const auto needed = tcl.call({"winfo", "reqheight", win}).as_int();
        ui::center_window(tcl, win, "450x" + std::to_string(std::max<long long>(250, needed)));
        tcl.call({"wm", "deiconify", win});

        auto job = std::make_shared<DownloadJob>();
        job->shared = shared_;
        job->checker = this;
        job->view = view;
        job->url = archive_url;
        job->version = version;
        // The size probe only tells how far the bar goes: it never holds the
        // download up for long, and a cancel ends it at once.
        job->probe_options = request_options(10s, 10s);
        job->probe_options.keep_going = [shared = shared_] { return shared->alive && !shared->download_cancelled; };
        // The transfer has no deadline of its own; a server silent for a
        // minute is taken as gone rather than waited on for ever.
        job->transfer_options = request_options(transfer_stall_timeout);
        WorkerTicket ticket(shared_);
        std::thread([job, ticket = std::move(ticket)] { job->run(); }).detach();
    } catch (const std::exception& e) {
        try {
            if (!view->window.empty() && tcl.widget_exists(view->window)) tcl.call({"destroy", view->window});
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

}  // namespace update
