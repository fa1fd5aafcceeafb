/*
 * Builds and places a fixed-size dialog that lists a file's details as caption and value pairs,
 * and opens it for a row of the main list. show_file_details turns the row into a name and a path,
 * drops the previous window, reads the details and only then creates the new window. The
 * constructor sets up the toplevel, fills it, places it over its parent and moves the focus to the
 * close button. Widget paths are kept in w_, which the later steps use.
 */
#include "browse/ui/file_details_window.hpp"

#include <system_error>

#include "app/ui/file_rename_tool.hpp"
#include "platform/services/error_text.hpp"
#include "platform/services/file_details_reading.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "ui/window_style.hpp"

namespace browse {

namespace {

constexpr int kWidth = 640, kHeight = 440;

// A child of the root is .details, since appending to the root's own name would give ..details.
std::string dialog_path(const std::string& parent) { return parent == "." ? ".details" : parent + ".details"; }

}  // namespace

// window_ is built from w_.dialog, so w_ must stay declared before it in the class. Focus is set
// last, and only if the window is still open, because center_over runs pending idle work first.
FileDetailsWindow::FileDetailsWindow(tk::Interp& tcl, const std::string& parent, const std::vector<DetailLine>& lines)
    : tcl_(tcl),
      w_{dialog_path(parent), {}, {}, {}},
      window_(tcl, w_.dialog),
      font_12(ui::font(12)),
      font_16(ui::font(16, "bold")) {
    const std::string& dialog = w_.dialog;
    tcl_.call({"wm", "title", dialog, "文件详情"});
    tcl_.call({"wm", "geometry", dialog, std::to_string(window_.px(kWidth)) + "x" + std::to_string(window_.px(kHeight))});
    tcl_.call({"wm", "resizable", dialog, 0, 0});
    tcl_.call({dialog, "configure", "-background", ui::colour::dark});
    ui::apply_window_icon(tcl_, dialog);
    tcl_.call({"wm", "transient", dialog, parent});
    create_widgets(lines);
    tcl_.call({"bind", dialog, "<Escape>", window_.command([this] { window_.close(); }, "details_escape")});
    center_over(parent);
    if (window_.is_open()) tcl_.call({"focus", w_.close_btn});
}

FileDetailsWindow::~FileDetailsWindow() = default;

void FileDetailsWindow::create_widgets(const std::vector<DetailLine>& lines) {
    const std::string& dialog = w_.dialog;
    const std::string header = dialog + ".header";
    tcl_.call({"frame", header, "-background", ui::colour::dark, "-height", window_.px(60)});
    tcl_.call({"pack", header, "-fill", "x"});
    // Without this the frame would shrink around its label and lose the height given above.
    tcl_.call({"pack", "propagate", header, 0});
    tcl_.call({"label", header + ".title", "-text", "📄 文件详情", "-font", font_16, "-foreground", ui::colour::white,
               "-background", ui::colour::dark});
    tcl_.call({"pack", header + ".title", "-side", "left", "-padx", window_.px(25)});

    // The bar is packed before the content, because pack hands out space in order and the content
    // expands into what is left.
    const std::string bar = dialog + ".buttons";
    tcl_.call({"frame", bar, "-background", ui::colour::dark, "-height", window_.px(70)});
    tcl_.call({"pack", bar, "-side", "bottom", "-fill", "x"});
    tcl_.call({"pack", "propagate", bar, 0});
    w_.close_btn = bar + ".close";
    ui::make_button(window_, w_.close_btn, "关闭", font_12, {ui::colour::grey_button, ui::colour::muted, window_.px(35), window_.px(8)},
                    [this] { window_.close(); }, "details_close");
    tcl_.call({"pack", w_.close_btn, "-expand", 1});

    const std::string content = dialog + ".content";
    tcl_.call({"frame", content, "-background", ui::colour::white});
    tcl_.call({"pack", content, "-fill", "both", "-expand", 1});
    const std::string card = content + ".card";
    tcl_.call({"frame", card, "-background", ui::colour::panel, "-relief", "raised", "-borderwidth", window_.px(1), "-padx", window_.px(20),
               "-pady", window_.px(15)});
    tcl_.call({"pack", card, "-fill", "both", "-expand", 1, "-padx", window_.px(20), "-pady", window_.px(20)});
    tcl_.call({"grid", "columnconfigure", card, 1, "-weight", 1});
    int row = 0;
    for (const auto& line : lines) {
        const std::string caption = card + ".caption" + std::to_string(row);
        const std::string value = card + ".value" + std::to_string(row);
        tcl_.call({"label", caption, "-text", line.caption, "-font", font_12, "-foreground", ui::colour::body,
                   "-background", ui::colour::panel, "-anchor", "w"});
        // A read-only entry: the text can be selected and copied, not changed.
        tcl_.call({"entry", value, "-font", font_12, "-foreground", ui::colour::dark, "-relief", "flat",
                   "-borderwidth", 0, "-highlightthickness", 0, "-readonlybackground", ui::colour::panel});
        // The text goes in before the state changes, as a readonly entry ignores insert.
        tcl_.call({value, "insert", 0, line.value});
        tcl_.call({value, "configure", "-state", "readonly"});
        tcl_.call({"grid", caption, "-row", row, "-column", 0, "-sticky", "w", "-pady", window_.px(4)});
        tcl_.call({"grid", value, "-row", row, "-column", 1, "-sticky", "we", "-padx", window_.px(12, 0),
                   "-pady", window_.px(4)});
        w_.captions.push_back(caption);
        w_.values.push_back(value);
        ++row;
    }
}

// The middle of the window lies on the middle of its parent.
void FileDetailsWindow::center_over(const std::string& parent) {
    // Pending geometry work is done first, so that winfo reports current sizes and positions.
    tcl_.call({"update", "idletasks"});
    if (!window_.is_open() || !tcl_.widget_exists(parent)) return;
    auto number = [&](const char* what, const std::string& window) {
        return static_cast<int>(tcl_.call({"winfo", what, window}).as_int());
    };
    // The size comes from the constants the constructor gave wm geometry, not from winfo; the two
    // places must agree.
    const int w = window_.px(kWidth), h = window_.px(kHeight);
    const ui::Offset within = ui::centre_offset(w, h, number("width", parent), number("height", parent));
    const ui::Offset at{number("rootx", parent) + within.x, number("rooty", parent) + within.y};
    tcl_.call({"wm", "geometry", w_.dialog, ui::position_text(at)});
}

}  // namespace browse

namespace app {

void FileRenameTool::show_file_details(std::size_t row) {
    if (row >= listing_.order.size()) return;
    const std::string name = platform::display_text(listing_.names[listing_.order[row]]);
    // row counts in display order: with order 2, 0, 1, row 0 is names[2]. The path stays in its
    // lossless form for reading the file and goes through display_text only to be shown.
    const std::string path = listing_.full_path(row);
    // The old window goes before the new one is built, because both would use the same widget
    // path; if the read then fails, no window is left showing another file.
    details_window_.reset();
    core::FileDetails details;
    try {
        details = platform::file_details(platform::text_to_path(path));
    } catch (const std::system_error& e) {
        prompts.error(root, "错误", name + ": " + platform::error_text(e.code()));
        return;
    }
    details_window_ = std::make_unique<browse::FileDetailsWindow>(
        tcl, root, browse::file_detail_lines(name, platform::display_text(path), details, platform::local_time));
}

}  // namespace app
