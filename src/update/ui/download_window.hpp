#pragma once
// The progress window of one download: a bar, a status line, a speed line
// and a cancel button. It is neither transient nor grabbed, so the main
// window stays usable, and its close button does nothing: it closes on
// completion, failure or cancel only. GUI thread only.
#include <functional>
#include <optional>
#include <string>

#include "ui/interp.hpp"
#include "ui/window.hpp"

namespace update {

class DownloadWindow {
public:
    // Runs when "取消" is pressed, with the window's path.
    using CancelHandler = std::function<void(const std::string& window)>;

    // Builds the window on `parent` (the root window) and shows it centred.
    // Throws tk::TclError when it cannot be built; nothing of it is left then.
    DownloadWindow(tk::Interp& tcl, const std::string& parent, const std::string& version,
                   CancelHandler on_cancel);
    // Destroys the window if it is still open; its commands, timer and
    // variable go with it.
    ~DownloadWindow();
    DownloadWindow(const DownloadWindow&) = delete;
    DownloadWindow& operator=(const DownloadWindow&) = delete;

    // The Tk window has been destroyed, by this object or by anyone else.
    bool closed() const { return !window_.is_open(); }
    // One of the window's own callbacks is running (it may be inside a
    // message box); the object must outlive it.
    bool in_callback() const { return callbacks_running_ > 0; }

    // The state shown, redrawn at once. Once the window has finished (shown
    // complete or closed) none of them changes it any more.
    void show_waiting(const std::string& status);
    void show_progress(double percent, const std::string& status, const std::optional<std::string>& speed);
    // Full bar, "下载完成！", no speed; the window closes itself 1000 ms later.
    void show_complete();
    void close();

    // Widget paths, for looking at the window from outside (tests).
    struct Widgets {
        std::string window, main_frame, heading_label, version_label, card;
        std::string progress_bar, status_label, speed_label, button_frame, cancel_btn;
        std::string progress_variable;  // the Tcl variable the bar shows
    };
    const Widgets& widgets() const { return w_; }

private:
    void create_widgets(const std::string& version);
    void place();
    // fn, counted while it runs (see in_callback).
    std::function<void()> counted(std::function<void()> fn);
    void redraw();

    tk::Interp& tcl_;
    CancelHandler on_cancel_;
    ui::Window window_;
    Widgets w_;
    bool finished_ = false;
    int callbacks_running_ = 0;
};

}  // namespace update
