#pragma once
// The About dialog: what the tool is and how to reach its maker.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/url_opener.hpp"
#include "ui/interp.hpp"
#include "ui/window_style.hpp"

namespace about {

// Hands an address (a web page or a "mailto:" link) to the desktop.
using UrlOpener = std::function<void(const std::string& url)>;

class AboutDialog {
public:
    // Builds the dialog on `parent` (the root window), centres it, makes it
    // modal and returns at once; the caller holds it. When an About dialog is
    // already open it is raised instead and nullptr comes back, as it does
    // when the window was closed while it was being shown.
    static std::unique_ptr<AboutDialog> open(tk::Interp& tcl, const std::string& parent,
                                             UrlOpener open_url = platform::open_url);
    ~AboutDialog();  // closes the window if it is still open

    AboutDialog(const AboutDialog&) = delete;
    AboutDialog& operator=(const AboutDialog&) = delete;

    bool is_open() const { return window_.is_open(); }

    // Widget paths, for looking at the dialog from outside (tests).
    struct Widgets {
        std::string title_label, version_label, desc_label, features_card, contact_card, author_label;
        std::string website_label, email_label, slogan_frame, slogan_label;
        std::string canvas, scrollbar, scrollable_frame, button_frame, ok_btn;
    };
    const Widgets& widgets() const { return w_; }

    const std::string parent;
    const std::string dialog;

private:
    AboutDialog(tk::Interp& tcl, std::string parent, UrlOpener open_url);

    void center_window();
    void create_widgets();
    std::string make_link(const std::string& row, const std::string& text, std::function<void()> on_click);
    void build_header(const std::string& container);
    void build_cards(const std::string& frame);
    void build_button_bar(const std::string& container);
    void follow(const std::string& url);

    tk::Interp& tcl_;
    ui::Window window_;
    UrlOpener open_url_;
    Widgets w_;
    tk::Obj font_11, font_12, font_14, font_16, font_18;
};

}  // namespace about
