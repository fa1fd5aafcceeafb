#pragma once
// The About dialog: what the tool is and how to reach its maker.
#include <functional>
#include <string>
#include <vector>

#include "platform/url_opener.hpp"
#include "ui/interp.hpp"
#include "ui/window_style.hpp"

namespace about {

// Hands an address (a web page or a "mailto:" link) to the desktop.
using UrlOpener = std::function<void(const std::string& url)>;

class AboutDialog {
public:
    // Builds the dialog on `parent` (the root window), centres it, makes it
    // modal and returns at once. The dialog owns itself and is freed soon after
    // its window is destroyed; the pointer is good until then. When an About
    // dialog is already open it is raised instead and nullptr comes back, as it
    // does when the window was closed while it was being shown.
    static AboutDialog* open(tk::Interp& tcl, const std::string& parent,
                             UrlOpener open_url = platform::open_url);

    AboutDialog(const AboutDialog&) = delete;
    AboutDialog& operator=(const AboutDialog&) = delete;

    void center_window();
    void create_widgets();

    // Event handlers.
    void on_enter_website();
    void on_leave_website();
    void on_enter_email();
    void on_leave_email();

    // Widget paths, for looking at the dialog from outside (tests).
    struct Widgets {
        std::string title_label, version_label, desc_label, features_card, contact_card, author_label;
        std::string website_label, email_label, slogan_frame, slogan_label;
        std::string canvas, scrollbar, scrollable_frame, button_frame, ok_btn;
    };
    const Widgets& widgets() const { return w_; }

    const std::string parent;
    const std::string dialog;
    tk::Obj font_11, font_12, font_14, font_16, font_18;

private:
    AboutDialog(tk::Interp& tcl, std::string parent, UrlOpener open_url);
    ~AboutDialog();

    std::string own(std::string command);
    void own_bound_command(const std::string& tag, const char* event);
    std::string make_link(const std::string& row, const std::string& text, std::function<void()> on_click,
                          void (AboutDialog::*on_enter)(), void (AboutDialog::*on_leave)());
    void build_header(const std::string& container);
    void build_cards(const std::string& frame);
    void build_button_bar(const std::string& container);
    void follow(const std::string& url);
    void on_destroyed(const std::string& window);
    void release() noexcept;

    void on_interp_deleted();

    tk::Interp& tcl_;
    UrlOpener open_url_;
    Widgets w_;
    std::vector<std::string> commands_;  // Tcl commands of this dialog, deleted with it
    ui::WheelBindings previous_wheel_;   // handed back when the dialog closes
    ui::WheelBindings own_wheel_;
    bool window_alive_ = false;
    bool constructing_ = true;
    bool reap_scheduled_ = false;
    bool releasing_ = false;
    bool interp_gone_ = false;
};

}  // namespace about
