/*
 * Builds a modal About window whose lifetime is split between the caller and a ui::Window member.
 * open() raises an existing dialog or returns a new one in a unique_ptr. The constructor sets up
 * the window, fills it through create_widgets() and then makes it modal. Callbacks are registered
 * through window_, and the OK button closes the window through it too, so this class keeps no list
 * of commands. Closing the window does not free the object: is_open() turns false and the holder
 * decides when to drop it.
 */
#include "about/ui/about_dialog.hpp"

#include <utility>

#include "about/ui/contact.hpp"
#include "app/ui/file_rename_tool.hpp"

namespace about {

namespace {

const char* const kWindowTitle = "关于 - 澄序·批量文件重命名工具";
constexpr int kWidth = 680, kHeight = 650;

const char* const kDescription =
    "澄序·批量文件重命名工具是一款高效、易用的文件管理软件。\n"
    "        \n"
    "主要功能：\n"
    "• 批量重命名文件和文件夹\n"
    "• 支持多种重命名规则（替换、添加前缀/后缀、计数器等）\n"
    "• 实时预览重命名效果\n"
    "• 支持正则表达式\n"
    "• 支持撤消操作\n"
    "• 直观的文件夹浏览器和文件列表\n"
    "\n"
    "使用本工具，您可以快速整理和管理大量文件，提高工作效率。";

const char* const kFeatures[] = {
    "✅ 支持多种重命名模式", "✅ 实时预览重命名效果", "✅ 批量处理文件和文件夹",
    "✅ 支持正则表达式",     "✅ 友好的用户界面",     "✅ 支持撤消操作",
};

const char* const kSlogan = "澄序更名一键忙  文件规整看着爽";


// The root's path is already a dot, so "." must give ".about" and not "..about"; a parent ".main"
// gives ".main.about".
std::string dialog_path(const std::string& parent) { return parent == "." ? ".about" : parent + ".about"; }


}  // namespace

// A null result can mean that an earlier dialog was raised and is still open. A caller that holds
// that dialog must not assign the null over its pointer, as this would destroy the dialog just
// raised.
std::unique_ptr<AboutDialog> AboutDialog::open(tk::Interp& tcl, const std::string& parent, UrlOpener open_url) {
    // A second Alt+A can arrive while the first dialog is still being shown.
    std::string path = dialog_path(parent);
    if (tcl.widget_exists(path)) {
        tcl.call({"raise", path});
        tcl.call({"focus", path});
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it; new works here because
    // open() is a member.
    std::unique_ptr<AboutDialog> dialog(new AboutDialog(tcl, parent, std::move(open_url)));
    // Closed while it was being shown: nothing of it is left to keep.
    if (!dialog->is_open()) return nullptr;
    return dialog;
}

// The order of the members matters: dialog is derived from parent, and window_ is given dialog. No
// toplevel command appears here, since window_ has to provide the window before the first wm call.
// If anything below throws, the language destroys the members already built, window_ among them,
// so no clean-up code is needed.
AboutDialog::AboutDialog(tk::Interp& tcl, std::string parent_, UrlOpener open_url)
    : parent(std::move(parent_)),
      dialog(dialog_path(parent)),
      tcl_(tcl),
      window_(tcl, dialog),
      open_url_(std::move(open_url)),
      font_11(ui::font(11)),
      font_12(ui::font(12)),
      font_14(ui::font(14)),
      font_16(ui::font(16, "bold")),
      font_18(ui::font(18, "bold")) {
    tcl_.call({"wm", "title", dialog, kWindowTitle});
    // Pixel sizes go through window_.px() before they reach Tk, here as "<width>x<height>". Font
    // sizes, widths in characters and relative positions are passed as they are, so check the unit
    // when adding an option.
    tcl_.call({"wm", "geometry", dialog, std::to_string(window_.px(kWidth)) + "x" + std::to_string(window_.px(kHeight))});
    tcl_.call({"wm", "resizable", dialog, 0, 0});
    ui::apply_window_icon(tcl_, dialog);
    create_widgets();
    center_window();
    try {
        // Skipped when the window has already been closed. A Tcl error counts as a failure if the
        // window is still open; otherwise the constructor finishes and open() returns nullptr.
        if (window_.is_open()) ui::make_modal(tcl_, dialog, parent);
    } catch (const tk::TclError&) {
        // Waiting for the window to show fails when it was closed meanwhile.
        if (window_.is_open()) throw;
    }
}

// Nothing to do by hand: destroying window_ closes a window that is still open.
AboutDialog::~AboutDialog() = default;

void AboutDialog::center_window() { ui::center_window(tcl_, dialog); }

// Parents are created before their children, as Tk requires, and the button bar after the content,
// so that it is stacked above it.
void AboutDialog::create_widgets() {
    const std::string main_container = dialog + ".main";
    tcl_.call({"frame", main_container, "-background", ui::colour::dark});
    tcl_.call({"pack", main_container, "-fill", "both", "-expand", 1});

    build_header(main_container);

    const std::string content_container = main_container + ".content";
    tcl_.call({"frame", content_container, "-background", ui::colour::dark});
    // The bottom pad is 80 against a bar height of 100 in build_button_bar(), both before px(), so
    // the bar overlaps the end of the content frame by about 20.
    tcl_.call({"pack", content_container, "-fill", "both", "-expand", 1, "-padx", window_.px(25), "-pady", window_.px(0, 80)});
    // 630 is the window width less the two side pads: 680 - 2 * 25. The helper receives window_
    // and not tcl_, and the paths it returns are kept in w_.
    auto panel = ui::make_scroll_panel(window_, content_container, ui::colour::white, window_.px(630));
    w_.canvas = panel.canvas;
    w_.scrollbar = panel.scrollbar;
    w_.scrollable_frame = panel.inner;

    build_cards(panel.inner);
    build_button_bar(main_container);

    // Last: the wheel scrolls this dialog, wherever the pointer is, while it is open.
    ui::take_application_wheel(window_, [this](int delta) {
        // The handler captures this and reads w_.canvas when the wheel turns, so the path has to
        // be stored before this point and the object has to outlive the registration.
        tcl_.call({w_.canvas, "yview", "scroll", ui::wheel_units(delta), "units"});
    });
}

void AboutDialog::build_header(const std::string& container) {
    const std::string title_frame = container + ".title";
    tcl_.call({"frame", title_frame, "-background", ui::colour::dark, "-height", window_.px(90)});
    tcl_.call({"pack", title_frame, "-fill", "x", "-pady", window_.px(0, 5)});
    // Stops pack from shrinking the frame around its children, which would override the height set
    // above.
    tcl_.call({"pack", "propagate", title_frame, 0});

    const std::string icon_label = title_frame + ".icon";
    tcl_.call({"label", icon_label, "-text", "🔄", "-font", ui::font("Arial", 30), "-foreground", ui::colour::accent,
               "-background", ui::colour::dark});
    tcl_.call({"pack", icon_label, "-side", "left", "-padx", window_.px(30, 15), "-pady", window_.px(20)});

    const std::string title_container = title_frame + ".text";
    tcl_.call({"frame", title_container, "-background", ui::colour::dark});
    tcl_.call({"pack", title_container, "-side", "left", "-fill", "both", "-expand", 1, "-pady", window_.px(20)});

    w_.title_label = title_container + ".title";
    tcl_.call({"label", w_.title_label, "-text", app::kProductTitle, "-font", font_18, "-foreground", ui::colour::white,
               "-background", ui::colour::dark});
    tcl_.call({"pack", w_.title_label, "-anchor", "w"});

    w_.version_label = title_container + ".version";
    tcl_.call({"label", w_.version_label, "-text", std::string("版本 ") + app::kVersion, "-font", font_11,
               "-foreground", ui::colour::light_text, "-background", ui::colour::dark});
    tcl_.call({"pack", w_.version_label, "-anchor", "w"});
}

// Fills the scrolled frame from top to bottom: description, features, contact rows, slogan. Later
// calls pack below earlier ones, so moving a block moves it on screen.
void AboutDialog::build_cards(const std::string& frame) {
    // pady is the space outside the card, while the -pady in the frame call is the space inside
    // its border. The first card passes one value for both sides and the others pass (0, 15),
    // which keeps the gaps equal.
    auto card = [&](const std::string& path, tk::Obj pady) {
        tcl_.call({"frame", path, "-background", ui::colour::panel, "-relief", "raised", "-borderwidth", window_.px(1), "-padx",
                   window_.px(20), "-pady", window_.px(20)});
        tcl_.call({"pack", path, "-fill", "x", "-padx", window_.px(20), "-pady", pady});
    };
    auto card_title = [&](const std::string& path, const char* text) {
        tcl_.call({"label", path, "-text", text, "-font", font_16, "-foreground", ui::colour::dark, "-background",
                   ui::colour::panel});
        tcl_.call({"pack", path, "-anchor", "w", "-pady", window_.px(0, 15)});
    };
    auto body_label = [&](const std::string& path, const char* text, const char* colour) {
        tcl_.call({"label", path, "-text", text, "-font", font_12, "-foreground", colour, "-background",
                   ui::colour::panel});
    };

    const std::string description_card = frame + ".description";
    card(description_card, tk::Obj(window_.px(15)));
    card_title(description_card + ".title", "📝 软件描述");
    w_.desc_label = description_card + ".text";
    tcl_.call({"label", w_.desc_label, "-text", kDescription, "-font", font_12, "-foreground", ui::colour::body,
               "-background", ui::colour::panel, "-justify", "left", "-wraplength", window_.px(570)});
    tcl_.call({"pack", w_.desc_label, "-anchor", "w"});

    w_.features_card = frame + ".features";
    card(w_.features_card, window_.px(0, 15));
    card_title(w_.features_card + ".title", "✨ 核心特性");
    int i = 0;
    for (const char* feature : kFeatures) {
        // The index keeps sibling paths distinct, from ".line0" to ".line5" for the six features.
        std::string line = w_.features_card + ".line" + std::to_string(i++);
        body_label(line, feature, ui::colour::body);
        tcl_.call({"pack", line, "-anchor", "w", "-pady", window_.px(2)});
    }

    w_.contact_card = frame + ".contact";
    card(w_.contact_card, window_.px(0, 15));
    card_title(w_.contact_card + ".title", "📧 联系信息");
    // Creates the row with its caption and hands back the frame's path, under which the caller
    // puts the value. The caption width of 4 is in characters, so it does not go through px().
    auto row = [&](const char* name, const char* caption) {
        std::string path = w_.contact_card + "." + name;
        tcl_.call({"frame", path, "-background", ui::colour::panel});
        tcl_.call({"pack", path, "-fill", "x", "-pady", window_.px(5)});
        tcl_.call({"label", path + ".caption", "-text", caption, "-font", font_12, "-foreground", ui::colour::body,
                   "-background", ui::colour::panel, "-width", 4, "-anchor", "w"});
        tcl_.call({"pack", path + ".caption", "-side", "left"});
        return path;
    };
    const std::string author_frame = row("author", "作者：");
    w_.author_label = author_frame + ".value";
    body_label(w_.author_label, kAuthor, ui::colour::dark);
    tcl_.call({"pack", w_.author_label, "-side", "left"});

    const std::string website_frame = row("website", "网站：");
    // kWebsite is both the visible text and the address opened, so a change to it affects both.
    w_.website_label = make_link(website_frame, kWebsite, [this] { follow(kWebsite); });

    // The text shown is a fixed phrase; the address appears only in the "mailto:" URL that is put
    // together on a click.
    const std::string feedback_frame = row("feedback", "反馈：");
    w_.email_label =
        make_link(feedback_frame, "给我发邮件", [this] { follow(std::string("mailto:") + kFeedbackEmail); });

    w_.slogan_frame = frame + ".slogan";
    tcl_.call({"frame", w_.slogan_frame, "-background", ui::colour::white});
    // The bottom pad of 30 is larger than the overlap of about 20 with the button bar, which
    // leaves room to scroll the slogan clear of it.
    tcl_.call({"pack", w_.slogan_frame, "-fill", "x", "-pady", window_.px(0, 30)});
    w_.slogan_label = w_.slogan_frame + ".text";
    tcl_.call({"label", w_.slogan_label, "-text", kSlogan, "-font", ui::font(12), "-foreground", ui::colour::muted,
               "-background", ui::colour::white});
    tcl_.call({"pack", w_.slogan_label});
}

// Turns a label into a link with bindings for click, enter and leave. window_.command() yields the
// text that bind stores as its script.
std::string AboutDialog::make_link(const std::string& row, const std::string& text, std::function<void()> on_click) {
    std::string label = row + ".link";
    tcl_.call({"label", label, "-text", text, "-font", font_12, "-foreground", ui::colour::accent, "-background",
               ui::colour::panel, "-cursor", "hand2"});
    tcl_.call({"pack", label, "-side", "left"});
    tcl_.call({"bind", label, "<Button-1>", window_.command(std::move(on_click), "about_link")});
    // Underlined in the darker blue under the pointer.
    tcl_.call({"bind", label, "<Enter>", window_.command([this, label] {
                   tcl_.call({label, "configure", "-foreground", ui::colour::accent_dark, "-font", ui::font(12, "underline")});
               }, "about_enter")});
    tcl_.call({"bind", label, "<Leave>", window_.command([this, label] {
                   tcl_.call({label, "configure", "-foreground", ui::colour::accent, "-font", font_12});
               }, "about_leave")});
    return label;
}

void AboutDialog::build_button_bar(const std::string& container) {
    // Laid over the bottom of the content: built after it, so it stands above.
    w_.button_frame = container + ".buttons";
    tcl_.call({"frame", w_.button_frame, "-background", ui::colour::dark});
    // place leaves the packed content's size alone. Anchor "sw" at -rely 1.0 pins the bar's bottom
    // left corner to the container's bottom, and -relwidth 1.0 spans its width.
    tcl_.call({"place", w_.button_frame, "-x", 0, "-rely", 1.0, "-relwidth", 1.0, "-height", window_.px(100), "-anchor", "sw"});
    const std::string button_container = w_.button_frame + ".inner";
    tcl_.call({"frame", button_container, "-background", ui::colour::dark});
    tcl_.call({"pack", button_container, "-expand", 1});

    w_.ok_btn = button_container + ".ok";
    // The button closes the window and leaves the object alone; deleting it here would free the
    // object while its own callback is running.
    ui::make_button(window_, w_.ok_btn, "确定", font_14, {ui::colour::green_button, ui::colour::green_hover, window_.px(40), window_.px(10)},
                    [this] { window_.close(); }, "about_ok");
    tcl_.call({"pack", w_.ok_btn});
}

// An empty open_url_ is allowed and turns a click into a no-op, where calling it would throw
// std::bad_function_call.
void AboutDialog::follow(const std::string& url) {
    // Whether the desktop manages to open it is not ours to report.
    if (open_url_) open_url_(url);
}

}  // namespace about
