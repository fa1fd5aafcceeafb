#include "update/ui/download_window.hpp"

#include <algorithm>
#include <utility>

#include "ui/window_style.hpp"

namespace update {

namespace {

constexpr const char* kBarStyle = "custom.Horizontal.TProgressbar";


}  // namespace

DownloadWindow::DownloadWindow(tk::Interp& tcl, const std::string& parent, const std::string& version,
                               CancelHandler on_cancel)
    : tcl_(tcl), on_cancel_(std::move(on_cancel)), window_(tcl, tcl.child(parent, "download")) {
    w_.window = window_.path();
    const std::string& win = w_.window;
    tcl_.call({win, "configure", "-background", ui::colour::dark});
    tcl_.call({"wm", "withdraw", win});  // shown once built, at its place and size
    tcl_.call({"wm", "title", win, "下载更新"});
    tcl_.call({"wm", "resizable", win, 0, 0});
    tcl_.call({"wm", "protocol", win, "WM_DELETE_WINDOW", window_.command([] {}, "ignore_close")});
    create_widgets(version);
    place();
}

DownloadWindow::~DownloadWindow() = default;

std::function<void()> DownloadWindow::counted(std::function<void()> fn) {
    return [this, fn = std::move(fn)] {
        ++callbacks_running_;
        struct Leave {
            int& running;
            ~Leave() { --running; }
        } leave{callbacks_running_};
        fn();
    };
}

void DownloadWindow::create_widgets(const std::string& version) {
    // Every window sets the theme and the bar's style again, with the same values.
    tcl_.call({"ttk::style", "theme", "use", "clam"});
    tcl_.call({"ttk::style", "configure", kBarStyle, "-background", ui::colour::accent, "-troughcolor",
               ui::colour::tips, "-bordercolor", ui::colour::dark, "-lightcolor", ui::colour::accent,
               "-darkcolor", ui::colour::accent_dark});

    w_.main_frame = w_.window + ".main";
    tcl_.call({"frame", w_.main_frame, "-background", ui::colour::dark});
    tcl_.call({"pack", w_.main_frame, "-fill", "both", "-expand", 1, "-padx", window_.px(20), "-pady", window_.px(20)});
    w_.heading_label = w_.main_frame + ".heading";
    tcl_.call({"label", w_.heading_label, "-text", "⏬ 下载更新", "-font", ui::font(16, "bold"), "-foreground",
               ui::colour::white, "-background", ui::colour::dark});
    tcl_.call({"pack", w_.heading_label, "-side", "top", "-pady", window_.px(0, 15)});
    w_.version_label = w_.main_frame + ".version";
    tcl_.call({"label", w_.version_label, "-text", "正在下载版本 " + version + "...", "-font", ui::font(12),
               "-foreground", ui::colour::light_text, "-background", ui::colour::dark});
    tcl_.call({"pack", w_.version_label, "-side", "top", "-pady", window_.px(0, 20)});

    // The button band keeps its height: packed from the bottom before the
    // card takes what is left.
    w_.button_frame = w_.main_frame + ".buttons";
    tcl_.call({"frame", w_.button_frame, "-background", ui::colour::dark, "-height", window_.px(40)});
    tcl_.call({"pack", w_.button_frame, "-side", "bottom", "-fill", "x"});
    tcl_.call({"pack", "propagate", w_.button_frame, 0});
    w_.cancel_btn = w_.button_frame + ".cancel";
    ui::make_button(window_, w_.cancel_btn, "取消", ui::font(11), {ui::colour::grey_button, ui::colour::muted, window_.px(25), window_.px(5)},
                    counted([this] { on_cancel_(w_.window); }), "cancel_download");
    tcl_.call({"pack", w_.cancel_btn, "-side", "right"});

    w_.card = w_.main_frame + ".card";
    tcl_.call({"frame", w_.card, "-background", ui::colour::white, "-relief", "flat"});
    tcl_.call({"pack", w_.card, "-side", "top", "-fill", "both", "-expand", 1, "-pady", window_.px(0, 20)});
    w_.progress_variable = window_.variable("download_progress", 0.0);
    w_.progress_bar = w_.card + ".bar";
    tcl_.call({"ttk::progressbar", w_.progress_bar, "-style", kBarStyle, "-orient", "horizontal", "-mode",
               "determinate", "-maximum", 100, "-length", window_.px(350), "-variable", w_.progress_variable});
    tcl_.call({"pack", w_.progress_bar, "-pady", window_.px(15), "-padx", window_.px(20)});
    w_.status_label = w_.card + ".status";
    tcl_.call({"label", w_.status_label, "-text", "准备下载...", "-font", ui::font(11), "-foreground",
               ui::colour::dark, "-background", ui::colour::white});
    tcl_.call({"pack", w_.status_label, "-pady", window_.px(5, 10)});
    w_.speed_label = w_.card + ".speed";
    tcl_.call({"label", w_.speed_label, "-text", "", "-font", ui::font(10), "-foreground", ui::colour::muted,
               "-background", ui::colour::white});
    tcl_.call({"pack", w_.speed_label, "-pady", window_.px(0, 10)});
}

void DownloadWindow::place() {
    // 450 x 250 at the least, and as tall as its lines need: a shorter
    // window would drop the status and speed lines (large fonts need more).
    tcl_.call({"update", "idletasks"});
    if (closed()) return;
    const auto needed = tcl_.call({"winfo", "reqheight", w_.window}).as_int();
    ui::center_window(tcl_, w_.window,
                      std::to_string(window_.px(450)) + "x" + std::to_string(std::max<long long>(window_.px(250), needed)));
    tcl_.call({"wm", "deiconify", w_.window});
}

void DownloadWindow::redraw() { tcl_.call({"update", "idletasks"}); }

void DownloadWindow::show_waiting(const std::string& status) {
    if (finished_ || closed()) return;
    tcl_.call({w_.status_label, "configure", "-text", status});
    redraw();
}

void DownloadWindow::show_progress(double percent, const std::string& status,
                                   const std::optional<std::string>& speed) {
    if (finished_ || closed()) return;
    tcl_.set_var(w_.progress_variable, percent);
    tcl_.call({w_.status_label, "configure", "-text", status});
    if (speed) tcl_.call({w_.speed_label, "configure", "-text", *speed});
    redraw();
}

void DownloadWindow::show_complete() {
    if (finished_) return;
    finished_ = true;
    if (closed()) return;
    tcl_.set_var(w_.progress_variable, 100);
    tcl_.call({w_.status_label, "configure", "-text", "下载完成！"});
    tcl_.call({w_.speed_label, "configure", "-text", ""});
    window_.after(1000, [this] { window_.close(); });
}

void DownloadWindow::close() {
    finished_ = true;
    window_.close();
}

}  // namespace update
