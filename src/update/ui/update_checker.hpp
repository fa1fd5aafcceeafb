#pragma once
// Asks the update server for the latest version record, offers a newer
// version in the prompt and downloads the release archive with a progress
// window.
//
// Threads: the silent check runs on the GUI thread. The on-demand check and
// every download run on detached workers that never touch Tcl and never hold
// the checker: each takes copies of what it needs plus the checker's shared
// state, through which it posts each box, prompt and window change to the GUI
// thread. Posted work runs only while the checker (and, for a window change,
// that window) is still there. When the checker goes (the main window has
// closed), its progress windows close, posting stops, every running transfer
// is told to stop, and the destructor waits a moment for the workers to end
// so the process can exit cleanly without them.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/interp.hpp"
#include "ui/prompts.hpp"
#include "update/ui/checker_settings.hpp"
#include "update/services/https_client.hpp"
#include "update/core/version_record.hpp"

namespace update {

class DownloadWindow;

inline constexpr const char* kVersionRecordPath = "/filora/main/version.json";
inline constexpr const char* kReleasesPath = "/filora/releases";
inline constexpr std::size_t kVersionRecordLimit = 1 << 20;  // 1 MiB
// Bounds on the whole fetch of the version record, connecting included. A
// check on the GUI thread (the silent one at start-up) freezes the windows
// meanwhile; one on a worker (on demand) has its box to show in good time.
inline constexpr std::chrono::seconds kCheckLimitOnGuiThread{10};
inline constexpr std::chrono::seconds kCheckLimitOnWorker{30};

class UpdateChecker {
public:
    UpdateChecker(tk::Interp& tcl, ui::Prompts& prompts, const std::string& root_path,
                  std::string current_version, CheckerSettings settings);
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Fetches and compares the record; shows the prompt for a newer version
    // (and, unless silent, every other outcome). True when a newer version
    // was offered. Runs on the GUI thread or on a worker.
    bool check_for_updates(bool silent = false);
    // The on-demand check: check_for_updates(false) on a new worker.
    void check_in_background();

    // GUI thread: opens a progress window and starts the download worker.
    void _download_update(const std::string& download_url, const std::string& version);
    // GUI thread: the cancel button of a progress window.
    void _cancel_download(const std::string& progress_window);
    // The progress windows still open, oldest first.
    std::vector<const DownloadWindow*> download_windows() const;
    // Whether a check or download worker is still running. What a worker
    // posts is queued before it counts as ended.
    bool workers_running() const;

    tk::Interp& tcl;
    ui::Prompts& prompts;
    const std::string root;
    const std::string version_url;
    const std::string download_url;
    const std::string current_version;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    // Every progress window is the checker's and closes with it: its cancel
    // button calls into the checker.
    std::vector<std::shared_ptr<DownloadWindow>> windows_;

public:
    // One flag for every download of this checker (kept in the shared state,
    // which workers may hold a little longer than the checker lives).
    std::atomic<bool>& download_cancelled;
};

}  // namespace update
