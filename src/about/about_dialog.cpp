/*
 * Builds a modal About window from Tk commands, backed by an object that owns itself. open()
 * raises an existing dialog or constructs one; the constructor creates the toplevel, fills it
 * through create_widgets() and makes it modal. Callbacks capture the object, so the names of their
 * Tcl commands gather in commands_ and are deleted with it. Closing the window leads through
 * on_destroyed() to an idle callback that deletes the object, while release() does the cleaning up
 * for both the destructor and a failed constructor. The boolean flags record which of these paths
 * is under way, so that the object is deleted once.
 */
#include "about/about_dialog.hpp"

#include <utility>

#include "about/contact.hpp"
#include "app/file_rename_tool.hpp"

namespace about {

namespace {

const char* const kWindowTitle = "关于 - 澄序·批量文件重命名工具";
const char* const kSize = "680x650";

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

constexpr const char* kLinkHover = "#2980b9";

// Tk's root window has the path ".", so plain joining would give "..about". A parent "." therefore
// yields ".about", while a parent ".main" yields ".main.about".
std::string dialog_path(const std::string& parent) { return parent == "." ? ".about" : parent + ".about"; }

// Tk reads a two-element pad as before and after: pair(0, 5) given to -pady leaves nothing above
// the widget and 5 pixels below it.
tk::Obj pair(int a, int b) { return tk::Obj::list({a, b}); }

}  // namespace

AboutDialog* AboutDialog::open(tk::Interp& tcl, const std::string& parent, UrlOpener open_url) {
    // A second Alt+A can arrive while the first dialog is still being shown.
    std::string path = dialog_path(parent);
    // The path depends on the parent alone, so a widget found there means that a dialog for this
    // parent is already up.
    if (tcl.widget_exists(path)) {
        tcl.call({"raise", path});
        tcl.call({"focus", path});
        return nullptr;
    }
    auto* self = new AboutDialog(tcl, parent, std::move(open_url));
    // From here on the object may delete itself, because on_destroyed() schedules that once
    // constructing_ is false. A window closed earlier left the object in place, and the check
    // below picks that up.
    self->constructing_ = false;
    if (!self->window_alive_) {
        // Closed while it was being shown: nothing of it is left to keep.
        delete self;
        return nullptr;
    }
    return self;
}

// dialog_path() reads the member parent, not the moved-from parameter parent_. This relies on the
// header declaring parent before dialog, since members are initialised in declaration order.
AboutDialog::AboutDialog(tk::Interp& tcl, std::string parent_, UrlOpener open_url)
    : parent(std::move(parent_)), dialog(dialog_path(parent)), tcl_(tcl), open_url_(std::move(open_url)) {
    // Registered under this, so that release() can cancel it with the same key.
    tcl_.when_deleted(this, [this] { on_interp_deleted(); });
    try {
        tcl_.call({"toplevel", dialog});
        // Set after toplevel has succeeded: if that call throws, release() must not try to destroy
        // a window that was not created.
        window_alive_ = true;
        // Only the toplevel's own end counts: <Destroy> on it also fires for every child.
        tcl_.call({"bind", dialog, "<Destroy>",
                   tk::Obj::list({own(tcl_.command(tk::Callback([this](const tk::Args& args) {
                                                        if (!args.empty()) on_destroyed(args[0].str());
                                                    }),
                                                    "about_destroyed")),
                                  "%W"})});
        tcl_.call({"wm", "title", dialog, kWindowTitle});
        tcl_.call({"wm", "geometry", dialog, kSize});
        tcl_.call({"wm", "resizable", dialog, 0, 0});
        ui::apply_window_icon(tcl_, dialog);
        // create_widgets() reads these fonts while it builds the labels, so they have to be filled
        // before it runs.
        font_11 = ui::font(11);
        font_12 = ui::font(12);
        font_14 = ui::font(14);
        font_16 = ui::font(16, "bold");
        font_18 = ui::font(18, "bold");
        create_widgets();
        center_window();
        try {
            ui::make_modal(tcl_, dialog, parent);
        } catch (const tk::TclError&) {
            // Waiting for the window to show fails when it was closed meanwhile.
            if (window_alive_) throw;
        }
    } catch (...) {
        // A constructor that throws does not get its destructor run, so the window, the commands
        // and the registration have to be undone by hand.
        release();
        throw;
    }
}

AboutDialog::~AboutDialog() { release(); }

// Destroys the window before deleting the commands, because the <Destroy> binding still needs its
// command to reach on_destroyed() and hand the wheel back.
void AboutDialog::release() noexcept {
    // With the interpreter gone there is nothing to call into, and its windows and commands went
    // with it.
    if (interp_gone_) return;
    // The destroy below runs on_destroyed() while the object is already on its way out; this flag
    // stops it from scheduling a second delete.
    releasing_ = true;
    tcl_.cancel_when_deleted(this);
    // A Tcl error must neither leave this noexcept function nor keep the commands below from being
    // deleted.
    try {
        if (window_alive_) tcl_.call({"destroy", dialog});  // runs on_destroyed
    } catch (...) {
    }
    // A pending idle callback would run its delete on an object that no longer exists.
    if (reap_scheduled_) tcl_.cancel_when_idle(this);
    // Nothing of ours runs any more: the window and its bindings are gone.
    for (const auto& name : commands_) tcl_.delete_command(name);
    commands_.clear();
}

// Frees the dialog when the interpreter ends before it. interp_gone_ has to be set before the
// delete, as it makes release() return without touching tcl_ again.
void AboutDialog::on_interp_deleted() {
    if (reap_scheduled_) tcl_.cancel_when_idle(this);
    interp_gone_ = true;
    delete this;
}

// Records a command name for deletion in release() and returns it, so that a call can be wrapped
// in place inside a bind.
std::string AboutDialog::own(std::string command) {
    commands_.push_back(command);
    return command;
}

// Reads the binding's script back and takes its first word: a script "{cmd7} %D" would record
// cmd7. An event without a binding records nothing. Call it right after the helper, before another
// binding replaces the script.
void AboutDialog::own_bound_command(const std::string& tag, const char* event) {
    // The shared helpers bind "{command} ?args?": their command is ours to delete.
    auto words = tcl_.call({"bind", tag, event}).elements();
    if (!words.empty()) commands_.push_back(words[0].str());
}

// For a child such as ".about.main" the path comparison fails and nothing happens. window_alive_
// turns false before the rest, so a repeated call returns at once and neither release() nor the OK
// button destroys the window again.
void AboutDialog::on_destroyed(const std::string& window) {
    if (window != dialog || !window_alive_) return;
    window_alive_ = false;
    try {
        // Hand the wheel back to the window that had it, unless someone took it since.
        if (ui::current_application_wheel(tcl_) == own_wheel_) ui::restore_application_wheel(tcl_, previous_wheel_);
    } catch (...) {
    }
    // This handler is one of the commands the object deletes: free it from the
    // event loop, once it has returned. During construction open() does it.
    if (!constructing_ && !releasing_ && !reap_scheduled_) {
        // With releasing_ set, a release() further up the stack is already cleaning up. Setting
        // the flag here tells release() that there is an idle call to cancel.
        reap_scheduled_ = true;
        tcl_.when_idle(this, [this] { delete this; });
    }
}

void AboutDialog::center_window() { ui::center_window(tcl_, dialog); }

// Builds from the outside in, since Tk needs a parent widget to exist before its children. The
// button bar comes after the content so that it is stacked above it.
void AboutDialog::create_widgets() {
    const std::string main_container = dialog + ".main";
    tcl_.call({"frame", main_container, "-background", ui::colour::dark});
    tcl_.call({"pack", main_container, "-fill", "both", "-expand", 1});

    build_header(main_container);

    const std::string content_container = main_container + ".content";
    tcl_.call({"frame", content_container, "-background", ui::colour::dark});
    // The bar from build_button_bar() is 100 high and this bottom pad is 80, so the bar covers the
    // lowest 20 pixels of the content frame.
    tcl_.call({"pack", content_container, "-fill", "both", "-expand", 1, "-padx", 25, "-pady", pair(0, 80)});
    // The width is what the side pads leave of the window: 680 - 2 * 25 = 630.
    auto panel = ui::make_scroll_panel(tcl_, content_container, ui::colour::white, 630);
    own_bound_command(panel.inner, "<Configure>");
    w_.canvas = panel.canvas;
    w_.scrollbar = panel.scrollbar;
    w_.scrollable_frame = panel.inner;

    build_cards(panel.inner);
    build_button_bar(main_container);

    // Last: the wheel scrolls this dialog, wherever the pointer is, while it exists.
    previous_wheel_ = ui::current_application_wheel(tcl_);
    auto canvas = w_.canvas;
    auto& tcl = tcl_;
    // Captures no `this`: even a stray call after the dialog is gone does nothing.
    auto on_mousewheel = [&tcl, canvas](int delta) {
        if (tcl.widget_exists(canvas)) tcl.call({canvas, "yview", "scroll", ui::wheel_units(delta), "units"});
    };
    ui::bind_application_wheel(tcl_, on_mousewheel);
    // Read back after binding, whereas previous_wheel_ was read before it. on_destroyed() compares
    // the current wheel with this value to decide whether previous_wheel_ may be put back.
    own_wheel_ = ui::current_application_wheel(tcl_);
    own_bound_command("all", "<MouseWheel>");
}

void AboutDialog::build_header(const std::string& container) {
    const std::string title_frame = container + ".title";
    tcl_.call({"frame", title_frame, "-background", ui::colour::dark, "-height", 90});
    tcl_.call({"pack", title_frame, "-fill", "x", "-pady", pair(0, 5)});
    // Keeps the frame at its height of 90; by default pack would resize it to fit the icon and
    // text.
    tcl_.call({"pack", "propagate", title_frame, 0});

    const std::string icon_label = title_frame + ".icon";
    tcl_.call({"label", icon_label, "-text", "🔄", "-font", ui::font("Arial", 30), "-foreground", ui::colour::accent,
               "-background", ui::colour::dark});
    tcl_.call({"pack", icon_label, "-side", "left", "-padx", pair(30, 15), "-pady", 20});

    const std::string title_container = title_frame + ".text";
    tcl_.call({"frame", title_container, "-background", ui::colour::dark});
    tcl_.call({"pack", title_container, "-side", "left", "-fill", "both", "-expand", 1, "-pady", 20});

    w_.title_label = title_container + ".title";
    tcl_.call({"label", w_.title_label, "-text", app::kProductTitle, "-font", font_18, "-foreground", "white",
               "-background", ui::colour::dark});
    tcl_.call({"pack", w_.title_label, "-anchor", "w"});

    w_.version_label = title_container + ".version";
    tcl_.call({"label", w_.version_label, "-text", std::string("版本 ") + app::kVersion, "-font", font_11,
               "-foreground", ui::colour::light_text, "-background", ui::colour::dark});
    tcl_.call({"pack", w_.version_label, "-anchor", "w"});
}

// Packs three cards and the slogan from top to bottom into the scrolled frame, so the order of the
// calls is the order on screen.
void AboutDialog::build_cards(const std::string& frame) {
    // The first card passes a single 15, which pads above and below, and the later ones pass (0,
    // 15). The gap between cards is thus 15 throughout, not 30.
    auto card = [&](const std::string& path, tk::Obj pady) {
        tcl_.call({"frame", path, "-background", ui::colour::panel, "-relief", "raised", "-borderwidth", 1, "-padx",
                   20, "-pady", 20});
        tcl_.call({"pack", path, "-fill", "x", "-padx", 20, "-pady", pady});
    };
    auto card_title = [&](const std::string& path, const char* text) {
        tcl_.call({"label", path, "-text", text, "-font", font_16, "-foreground", ui::colour::dark, "-background",
                   ui::colour::panel});
        tcl_.call({"pack", path, "-anchor", "w", "-pady", pair(0, 15)});
    };
    auto body_label = [&](const std::string& path, const char* text, const char* colour) {
        tcl_.call({"label", path, "-text", text, "-font", font_12, "-foreground", colour, "-background",
                   ui::colour::panel});
    };

    const std::string description_card = frame + ".description";
    card(description_card, tk::Obj(15));
    card_title(description_card + ".title", "📝 软件描述");
    w_.desc_label = description_card + ".text";
    tcl_.call({"label", w_.desc_label, "-text", kDescription, "-font", font_12, "-foreground", ui::colour::body,
               "-background", ui::colour::panel, "-justify", "left", "-wraplength", 570});
    tcl_.call({"pack", w_.desc_label, "-anchor", "w"});

    w_.features_card = frame + ".features";
    card(w_.features_card, pair(0, 15));
    card_title(w_.features_card + ".title", "✨ 核心特性");
    // The counter makes sibling paths unique: the six features become ".line0" to ".line5".
    int i = 0;
    for (const char* feature : kFeatures) {
        std::string line = w_.features_card + ".line" + std::to_string(i++);
        body_label(line, feature, ui::colour::body);
        tcl_.call({"pack", line, "-anchor", "w", "-pady", 2});
    }

    w_.contact_card = frame + ".contact";
    card(w_.contact_card, pair(0, 15));
    card_title(w_.contact_card + ".title", "📧 联系信息");
    // Returns the row's frame so that the caller can pack a value to the right of the caption. The
    // fixed caption width of 4, counted in characters, lines the values up across rows.
    auto row = [&](const char* name, const char* caption) {
        std::string path = w_.contact_card + "." + name;
        tcl_.call({"frame", path, "-background", ui::colour::panel});
        tcl_.call({"pack", path, "-fill", "x", "-pady", 5});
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
    // The address doubles as the link's text. The returned path must be stored in
    // w_.website_label, because the hover handlers configure the widget named there.
    w_.website_label = make_link(
        website_frame, kWebsite, [this] { follow(kWebsite); }, &AboutDialog::on_enter_website,
        &AboutDialog::on_leave_website);

    const std::string feedback_frame = row("feedback", "反馈：");
    w_.email_label = make_link(
        feedback_frame, "给我发邮件", [this] { follow(std::string("mailto:") + kFeedbackEmail); },
        &AboutDialog::on_enter_email, &AboutDialog::on_leave_email);

    w_.slogan_frame = frame + ".slogan";
    tcl_.call({"frame", w_.slogan_frame, "-background", ui::colour::white});
    // The 30 pixels below the slogan exceed the 20 that the button bar covers, so the text can be
    // scrolled clear of it.
    tcl_.call({"pack", w_.slogan_frame, "-fill", "x", "-pady", pair(0, 30)});
    w_.slogan_label = w_.slogan_frame + ".text";
    tcl_.call({"label", w_.slogan_label, "-text", kSlogan, "-font", ui::font(12), "-foreground", ui::colour::muted,
               "-background", ui::colour::white});
    tcl_.call({"pack", w_.slogan_label});
}

// Makes a label act as a link through three bindings. Their commands capture this and pass through
// own(), so they are deleted before the object is.
std::string AboutDialog::make_link(const std::string& row, const std::string& text, std::function<void()> on_click,
                                   void (AboutDialog::*on_enter)(), void (AboutDialog::*on_leave)()) {
    std::string label = row + ".link";
    tcl_.call({"label", label, "-text", text, "-font", font_12, "-foreground", ui::colour::accent, "-background",
               ui::colour::panel, "-cursor", "hand2"});
    tcl_.call({"pack", label, "-side", "left"});
    tcl_.call({"bind", label, "<Button-1>", own(tcl_.command(std::move(on_click), "about_link"))});
    tcl_.call({"bind", label, "<Enter>", own(tcl_.command([this, on_enter] { (this->*on_enter)(); }, "about_enter"))});
    tcl_.call({"bind", label, "<Leave>", own(tcl_.command([this, on_leave] { (this->*on_leave)(); }, "about_leave"))});
    return label;
}

// Uses place, not pack, so the bar takes no room from the content. With -rely 1.0 and anchor "sw"
// its bottom left corner sits on the container's, and it follows the full width.
void AboutDialog::build_button_bar(const std::string& container) {
    // Laid over the bottom of the content: built after it, so it stands above.
    w_.button_frame = container + ".buttons";
    tcl_.call({"frame", w_.button_frame, "-background", ui::colour::dark});
    tcl_.call({"place", w_.button_frame, "-x", 0, "-rely", 1.0, "-relwidth", 1.0, "-height", 100, "-anchor", "sw"});
    const std::string button_container = w_.button_frame + ".inner";
    tcl_.call({"frame", button_container, "-background", ui::colour::dark});
    tcl_.call({"pack", button_container, "-expand", 1});

    w_.ok_btn = button_container + ".ok";
    // Destroying the window runs on_destroyed() while this very command is still executing, which
    // is one more reason why the object is deleted from the idle queue and not on the spot.
    auto close = own(tcl_.command(
        [this] {
            if (window_alive_) tcl_.call({"destroy", dialog});
        },
        "about_ok"));
    tcl_.call({"button", w_.ok_btn, "-text", "确定", "-command", close, "-font", font_14, "-foreground", "white",
               "-background", ui::colour::green_button, "-activebackground", ui::colour::green_hover,
               "-activeforeground", "white", "-padx", 40, "-pady", 10, "-borderwidth", 0, "-relief", "raised",
               "-cursor", "hand2"});
    tcl_.call({"pack", w_.ok_btn});
    // on_enter_ok / on_leave_ok: the flat button's background swap.
    ui::bind_hover_colours(tcl_, w_.ok_btn, ui::colour::green_button, ui::colour::green_hover);
    // The hover helper makes its own commands for these two events, so their names are read back
    // from the bindings.
    own_bound_command(w_.ok_btn, "<Enter>");
    own_bound_command(w_.ok_btn, "<Leave>");
}

// An empty open_url_ makes a click do nothing; calling an empty std::function would throw.
void AboutDialog::follow(const std::string& url) {
    // Whether the desktop manages to open it is not ours to report.
    if (open_url_) open_url_(url);
}

// Keeps size 12 and changes colour and underline; on_leave_website() puts back the accent colour
// and font_12 that make_link() started with.
void AboutDialog::on_enter_website() {
    tcl_.call({w_.website_label, "configure", "-foreground", kLinkHover, "-font", ui::font(12, "underline")});
}

void AboutDialog::on_leave_website() {
    tcl_.call({w_.website_label, "configure", "-foreground", ui::colour::accent, "-font", font_12});
}

void AboutDialog::on_enter_email() {
    tcl_.call({w_.email_label, "configure", "-foreground", kLinkHover, "-font", ui::font(12, "underline")});
}

void AboutDialog::on_leave_email() {
    tcl_.call({w_.email_label, "configure", "-foreground", ui::colour::accent, "-font", font_12});
}

}  // namespace about
