#include "update/ui/update_dialog.hpp"

#include "ui/window_style.hpp"

namespace update {

namespace {


}  // namespace

std::string UpdateDialog::latest_version_text(const std::string& latest_version,
                                              const std::string& release_date) {
    if (release_date.empty()) return latest_version;
    return latest_version + " (" + release_date + ")";
}

UpdateDialog::UpdateDialog(tk::Interp& tcl_, const std::string& parent_, const std::string& current_version,
                           const std::string& latest_version, const std::string& changelog,
                           const std::string& release_date)
    : dialog(tcl_.child(parent_, "update_dialog")),
      tcl(tcl_),
      parent(parent_),
      font_11(ui::font(11)),
      font_12(ui::font(12)),
      font_14(ui::font(14)),
      font_16(ui::font(16, "bold")),
      window_(tcl_, dialog) {
    tcl.call({dialog, "configure", "-background", ui::colour::dark});
    tcl.call({"wm", "withdraw", dialog});  // shown once built and centred
    tcl.call({"wm", "title", dialog, "发现新版本"});
    tcl.call({"wm", "geometry", dialog, size_text()});
    tcl.call({"wm", "resizable", dialog, 0, 0});
    ui::apply_window_icon(tcl, dialog);
    tcl.call({"wm", "protocol", dialog, "WM_DELETE_WINDOW", window_.command([this] { cancel(); })});

    create_widgets(current_version, latest_version, changelog, release_date);
    center_window();
    if (!window_.is_open()) return;
    tcl.call({"wm", "deiconify", dialog});
    ui::make_modal(tcl, dialog, parent);
    if (!window_.is_open()) return;

    tcl.call({"bind", dialog, "<Return>", window_.command([this] { confirm(); })});
    tcl.call({"bind", dialog, "<Escape>", window_.command([this] { cancel(); })});
    // Keys go to a widget of the prompt, as in Tk's own dialogs; forcing the
    // focus onto the toplevel itself has crashed Tk 8.6 after an earlier
    // prompt was closed by the window manager.
    tcl.call({"focus", content});
}

bool UpdateDialog::answer() {
    window_.wait_closed();
    return result;
}

void UpdateDialog::create_widgets(const std::string& current_version, const std::string& latest_version,
                                  const std::string& changelog, const std::string& release_date) {
    content = tcl.child(dialog, "main");
    const std::string& main = content;
    tcl.call({"frame", main, "-background", ui::colour::dark});
    tcl.call({"pack", main, "-fill", "both", "-expand", 1});

    // Title band.
    auto title_band = tcl.child(main, "title");
    tcl.call({"frame", title_band, "-background", ui::colour::dark, "-height", window_.px(80)});
    tcl.call({"pack", title_band, "-side", "top", "-fill", "x", "-pady", window_.px(0, 5)});
    tcl.call({"pack", "propagate", title_band, 0});
    auto icon = tcl.child(title_band, "icon");
    tcl.call({"label", icon, "-text", "🔄", "-font", ui::font("Arial", 24), "-foreground", ui::colour::accent,
              "-background", ui::colour::dark});
    tcl.call({"pack", icon, "-side", "left", "-padx", window_.px(30, 15), "-pady", window_.px(20)});
    auto title = tcl.child(title_band, "text");
    tcl.call({"label", title, "-text", "发现新版本！", "-font", font_16, "-foreground", ui::colour::white,
              "-background", ui::colour::dark});
    tcl.call({"pack", title, "-side", "left", "-pady", window_.px(20)});

    // Button band, packed before the card so that the card takes what is left.
    auto button_band = tcl.child(main, "buttons");
    tcl.call({"frame", button_band, "-background", ui::colour::dark, "-height", window_.px(70)});
    tcl.call({"pack", button_band, "-side", "bottom", "-fill", "x"});
    tcl.call({"pack", "propagate", button_band, 0});
    auto pair = tcl.child(button_band, "pair");
    tcl.call({"frame", pair, "-background", ui::colour::dark});
    tcl.call({"place", pair, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
    auto no = tcl.child(pair, "no");
    ui::make_button(window_, no, "暂不更新", font_12, {ui::colour::grey_button, ui::colour::muted, window_.px(35), window_.px(10)},
                    [this] { cancel(); }, "update_no");
    tcl.call({"pack", no, "-side", "left", "-padx", window_.px(0, 20)});
    auto yes = tcl.child(pair, "yes");
    ui::make_button(window_, yes, "立即更新", font_12, {ui::colour::green_button, ui::colour::green_hover, window_.px(35), window_.px(10)},
                    [this] { confirm(); }, "update_yes");
    tcl.call({"pack", yes, "-side", "left"});

    // Content card.
    auto card = tcl.child(main, "card");
    tcl.call({"frame", card, "-background", ui::colour::white, "-relief", "flat"});
    tcl.call({"pack", card, "-side", "top", "-fill", "both", "-expand", 1, "-padx", window_.px(25),
              "-pady", window_.px(0, 25)});

    auto versions = tcl.child(card, "versions");
    tcl.call({"frame", versions, "-background", ui::colour::panel, "-relief", "raised", "-borderwidth", window_.px(1),
              "-padx", window_.px(20), "-pady", window_.px(15)});
    tcl.call({"pack", versions, "-side", "top", "-fill", "x", "-padx", window_.px(20), "-pady", window_.px(25, 20)});
    auto row = [&](const char* caption, const std::string& value) {
        auto r = tcl.child(versions, "row");
        tcl.call({"frame", r, "-background", ui::colour::panel});
        tcl.call({"pack", r, "-fill", "x", "-pady", window_.px(5)});
        auto c = tcl.child(r, "caption");
        tcl.call({"label", c, "-text", caption, "-width", 15, "-anchor", "w", "-font", font_12,
                  "-foreground", ui::colour::body, "-background", ui::colour::panel});
        tcl.call({"pack", c, "-side", "left"});
        auto v = tcl.child(r, "value");
        tcl.call({"label", v, "-text", value, "-anchor", "w", "-font", font_12, "-foreground", ui::colour::dark,
                  "-background", ui::colour::panel});
        tcl.call({"pack", v, "-side", "left"});
    };
    row("📱 当前版本：", current_version);
    row("✨ 最新版本：", latest_version_text(latest_version, release_date));

    // Slogan, packed at the bottom of the card before the change log takes the rest.
    auto slogan = tcl.child(card, "slogan");
    tcl.call({"label", slogan, "-text", "澄序更名一键忙  文件规整看着爽", "-font", ui::font(12),
              "-foreground", ui::colour::muted, "-background", ui::colour::white});
    tcl.call({"pack", slogan, "-side", "bottom", "-pady", window_.px(0, 15)});

    auto block = tcl.child(card, "log");
    tcl.call({"frame", block, "-background", ui::colour::white});
    tcl.call({"pack", block, "-side", "top", "-fill", "both", "-expand", 1, "-padx", window_.px(20),
              "-pady", window_.px(0, 25)});
    auto heading = tcl.child(block, "heading");
    tcl.call({"label", heading, "-text", "📝 更新内容", "-anchor", "w", "-font", font_14,
              "-foreground", ui::colour::dark, "-background", ui::colour::white});
    tcl.call({"pack", heading, "-side", "top", "-anchor", "w", "-pady", window_.px(0, 10)});
    auto frame = tcl.child(block, "frame");
    tcl.call({"frame", frame, "-background", ui::colour::white, "-relief", "sunken", "-borderwidth", window_.px(1)});
    tcl.call({"pack", frame, "-side", "top", "-fill", "both", "-expand", 1});
    auto scrollbar = tcl.child(frame, "scroll");
    changelog_text = tcl.child(frame, "text");
    tcl.call({"scrollbar", scrollbar, "-orient", "vertical", "-command",
              tk::Obj::list({changelog_text, "yview"})});
    tcl.call({"pack", scrollbar, "-side", "right", "-fill", "y"});
    tcl.call({"text", changelog_text, "-height", 8, "-wrap", "word", "-padx", window_.px(15), "-pady", window_.px(15),
              "-relief", "flat", "-highlightthickness", 0, "-font", font_11, "-foreground", ui::colour::text_dark,
              "-background", ui::colour::white, "-yscrollcommand", tk::Obj::list({scrollbar, "set"})});
    tcl.call({"pack", changelog_text, "-side", "left", "-fill", "both", "-expand", 1});
    // Filled first, then made read-only: it scrolls but cannot be edited.
    tcl.call({changelog_text, "insert", "1.0", changelog});
    tcl.call({changelog_text, "configure", "-state", "disabled"});
}

std::string UpdateDialog::size_text() const {
    return std::to_string(window_.px(650)) + "x" + std::to_string(window_.px(670));
}

void UpdateDialog::center_window() { ui::center_window(tcl, dialog, size_text()); }

void UpdateDialog::confirm() {
    result = true;
    window_.close();
}

void UpdateDialog::cancel() {
    result = false;
    window_.close();
}

}  // namespace update
