#include "ui/window_style.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/services/resources.hpp"

namespace ui {

tk::Obj font(const char* family, int size, const char* style) {
    // A null style must not become a list element: Obj would build a string_view from the null
    // pointer. List quoting keeps a family name with spaces as one element.
    if (style) return tk::Obj::list({family, size, style});
    return tk::Obj::list({family, size});
}

tk::Obj font(int size, const char* style) { return font(kFontFamily, size, style); }

namespace {
bool same_family_name(const std::string& a, const std::string& b) {
    // The four-iterator form also compares lengths, so a name that is only a prefix of the other
    // does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Only A-Z change; the bytes of non-ASCII characters pass through, so a name such as
        // kFontFamily is compared byte for byte.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}
}  // namespace

std::optional<std::string> stand_in_family(const std::vector<std::string>& installed,
                                           const std::vector<std::string>& stand_ins) {
    auto is_installed = [&](const std::string& name) {
        return std::any_of(installed.begin(), installed.end(),
                           [&](const std::string& family) { return same_family_name(family, name); });
    };
    if (is_installed(kFontFamily)) return std::nullopt;
    for (const auto& name : stand_ins)
        if (is_installed(name)) return name;
    return std::nullopt;
}

void settle_ui_font(tk::Interp& tcl, const std::vector<std::string>& stand_ins) {
    // A combobox's drop-down is a listbox of its own, which Tk gives
    // TkTextFont (9 points): it takes the text font of the windows instead.
    tcl.call({"option", "add", "*TCombobox*Listbox.font", font(kListTextSize)});
    // Named fonts in any case: a change of DPI realises them anew (set_dpi),
    // which Tk does not do for a font description it has cached.
    const std::string family =
        stand_in_family(tcl.call({"font", "families"}).strings(), stand_ins).value_or(kFontFamily);
    const auto existing = tcl.call({"font", "names"}).strings();
    for (const auto& [size, style] : kTypeScale) {
        const std::string name = font(size, style).str();
        if (std::find(existing.begin(), existing.end(), name) != existing.end()) continue;
        tcl.call({"font", "create", name, "-family", family, "-size", size, "-weight",
                  style && std::string(style) == "bold" ? "bold" : "normal", "-underline",
                  style && std::string(style) == "underline" ? 1 : 0});
    }
}

namespace {
// Floor division that stays right for negative numbers.
int floor_half(int v) { return static_cast<int>(std::floor(v / 2.0)); }
}  // namespace

Offset centre_offset(int width, int height, int screen_width, int screen_height) {
    // Flooring the halves separately can differ by a pixel from halving the difference: width 801
    // on a 1366 screen gives 683 - 400 = 283, not 282.
    return {floor_half(screen_width) - floor_half(width), floor_half(screen_height) - floor_half(height)};
}

// The plus sign stays before a negative number because Tk reads "-66" as a distance from the right
// or bottom edge, but "+-66" as 66 pixels beyond the left or top one.
std::string position_text(Offset o) { return "+" + std::to_string(o.x) + "+" + std::to_string(o.y); }

Placement fit_to_screen(int width, int height, int screen_width, int screen_height,
                        const platform::ScreenRect& usable, const platform::FrameExtents& frame) {
    // Starts centred on the whole screen; the tests below replace only the dimension that does not
    // fit. With a usable area of 1366x728 and a frame of 8 left, 8 right, 31 top and 8 bottom, the
    // room is 1350x689: a 900x800 window keeps its width and centred x but gets height 689 and y =
    // usable.y.
    Placement p{width, height, centre_offset(width, height, screen_width, screen_height), false};
    // At least 1, so a frame larger than the usable area cannot produce a zero or negative size.
    const int room_x = std::max(1, usable.width - frame.left - frame.right);
    const int room_y = std::max(1, usable.height - frame.top - frame.bottom);
    if (width > room_x) {
        p.width = room_x;
        // The frame is not added here, since the position in a Tk geometry is that of the outer
        // frame.
        p.offset.x = usable.x;
        p.clamped = true;
    }
    if (height > room_y) {
        p.height = room_y;
        p.offset.y = usable.y;
        p.clamped = true;
    }
    return p;
}

namespace {

// The desktop's usable area and the frame around `window` as they are now.
platform::UsableArea usable_area_of(tk::Interp& tcl, const std::string& window) {
    try {
        // A round trip to the display, so that the geometry Tk has just set
        // is what another connection reads.
        tcl.call({"winfo", "pointerxy", window});
        // Base 16 accepts the "0x" prefix; text that is no number throws and ends in the catch
        // below.
        const auto client = std::stoull(tcl.call({"winfo", "id", window}).str(), nullptr, 16);  // "0x..."
        return platform::usable_area(tcl.call({"winfo", "screen", window}).str(), client);
    } catch (const std::exception&) {
        return {};  // placed on the whole screen, as if the desktop reserved nothing
    }
}

std::string geometry_text(const Placement& p) {
    return std::to_string(p.width) + "x" + std::to_string(p.height) + position_text(p.offset);
}

}  // namespace

void center_window(tk::Interp& tcl, const std::string& window, const std::string& size) {
    // Lets Tk finish pending layout, so that the width and height read below are those of the
    // laid-out window.
    tcl.call({"update", "idletasks"});
    // The window may have been closed by events serviced just now.
    if (!tcl.widget_exists(window)) return;
    int w = static_cast<int>(tcl.call({"winfo", "width", window}).as_int());
    int h = static_cast<int>(tcl.call({"winfo", "height", window}).as_int());
    int sw = static_cast<int>(tcl.call({"winfo", "screenwidth", window}).as_int());
    int sh = static_cast<int>(tcl.call({"winfo", "screenheight", window}).as_int());
    if (!size.empty()) {
        // The size is known before the window is mapped; use it rather than 1x1.
        auto x = size.find('x');
        // The size must read as "WxH": "900x700" gives w = 900 and h = 700. std::stoi throws when
        // there is no number to read.
        w = std::stoi(size.substr(0, x));
        h = std::stoi(size.substr(x + 1));
    }
    // Uses the requested w and h at both calls, never the clamped ones, while the usable area and
    // frame are read afresh.
    auto fit = [&] {
        const auto area = usable_area_of(tcl, window);
        return fit_to_screen(w, h, sw, sh, area.work_area.value_or(platform::ScreenRect{0, 0, sw, sh}), area.frame);
    };
    Placement p = fit();
    if (!p.clamped) {
        // With an empty size the text is just "+x+y", which moves the window and leaves its size
        // to its contents.
        tcl.call({"wm", "geometry", window, size + position_text(p.offset)});
        return;
    }
    // Placed before the style changes: Windows forgets a position set just
    // after it. A resizable frame may be thicker, so the fit is made again.
    tcl.call({"wm", "geometry", window, geometry_text(p)});
    tcl.call({"wm", "resizable", window, 1, 1});
    tcl.call({"update", "idletasks"});
    if (!tcl.widget_exists(window)) return;
    // Fitted to the frame as it is after the style change, which may leave less room than the
    // first time.
    p = fit();
    tcl.call({"wm", "geometry", window, geometry_text(p)});
}

// A top-level window has its native frame only from its first mapping on
// (and Tk carries the icon over to a frame it makes anew). One command
// serves every window, bound to each one's <Map>.
void show_program_icon_when_mapped(tk::Interp& tcl, const std::string& window) {
    const std::string holder = "::filora::program_icon_command";
    std::string command;
    if (tcl.call({"info", "exists", holder}).as_bool()) {
        command = tcl.get_var(holder).str();
    } else {
        command = tcl.command(
            [&tcl](const tk::Args& args) {
                if (args.empty()) return;
                const std::string w = args[0].str();
                // The toplevel's binding also sees its children's <Map>.
                if (!tcl.widget_exists(w) || tcl.call({"winfo", "toplevel", w}).str() != w) return;
                platform::show_program_icon(std::stoull(tcl.call({"wm", "frame", w}).str(), nullptr, 16));
            },
            "program_icon");
        tcl.call({"namespace", "eval", "::filora", ""});
        tcl.set_var(holder, command);
    }
    tcl.call({"bind", window, "<Map>", "+" + command + " %W"});
    if (tcl.call({"winfo", "ismapped", window}).as_bool())
        platform::show_program_icon(std::stoull(tcl.call({"wm", "frame", window}).str(), nullptr, 16));
}

void apply_window_icon(tk::Interp& tcl, const std::string& window) noexcept {
    try {
        auto path = platform::application_icon_path();
        if (path.empty()) {
            // Only a Windows program carries its icon in itself.
            if (platform::icon_is_windows_icon_file()) show_program_icon_when_mapped(tcl, window);
            return;
        }
        if (platform::icon_is_windows_icon_file()) {
            tcl.call({"wm", "iconbitmap", window, path});
        } else {
            // X11 cannot take an .ico through iconbitmap: show the same picture as a photo.
            const std::string image = "::filora::icon";
            if (tcl.call({"info", "commands", image}).str().empty())
                tcl.call({"image", "create", "photo", image, "-file", path});
            tcl.call({"wm", "iconphoto", window, image});
        }
    } catch (...) {
        // The window keeps the toolkit's default icon.
    }
}

void make_modal(tk::Interp& tcl, const std::string& dialog, const std::string& parent) {
    // The wait below is limited to a dialog in state "normal": a withdrawn one may never become
    // visible, and tkwait would not return.
    tcl.call({"wm", "transient", dialog, parent});
    // A grab fails while the window is not yet viewable; wait for it to be.
    if (!tcl.call({"winfo", "viewable", dialog}).as_bool() && tcl.call({"wm", "state", dialog}).str() == "normal")
        tcl.call({"tkwait", "visibility", dialog});
    // The wait services events, so the dialog may have been destroyed meanwhile, and a grab on a
    // missing window is an error.
    if (tcl.widget_exists(dialog)) tcl.call({"grab", "set", dialog});
}

void bind_hover_colours(Window& window, const std::string& widget, const std::string& normal,
                        const std::string& hover) {
    auto& tcl = window.tcl();
    // The returned closure copies widget and colour because it outlives this call; the interpreter
    // is held by reference, as it must outlive the window anyway.
    auto paint = [&tcl, widget](const std::string& colour) {
        return [&tcl, widget, colour] { tcl.call({widget, "configure", "-background", colour}); };
    };
    // Without a "+" this replaces an earlier <Enter> script on the widget itself; the bindings of
    // its class still run.
    tcl.call({"bind", widget, "<Enter>", window.command(paint(hover), "hover")});
    tcl.call({"bind", widget, "<Leave>", window.command(paint(normal), "hover")});
}

void make_button(Window& window, const std::string& path, const std::string& text, const tk::Obj& font,
                 const ButtonLook& look, std::function<void()> action, const std::string& hint) {
    const char* active = look.hover ? look.hover : look.colour;
    std::vector<tk::Obj> words{"button", path, "-text", text, "-font", font, "-foreground", colour::white,
                               "-background", look.colour, "-activebackground", active, "-activeforeground",
                               colour::white, "-padx", look.padx, "-pady", look.pady, "-cursor", "hand2",
                               "-relief", "raised", "-command", window.command(std::move(action), hint)};
    if (look.hover) words.insert(words.end(), {"-borderwidth", 0});
    window.tcl().call(words);
    // Has to follow the call that creates the button, since Tk refuses to bind to a path that does
    // not exist.
    if (look.hover) bind_hover_colours(window, path, look.colour, look.hover);
}

// A delta of 120 gives -1, -300 gives 2, and 60 gives 0, so a turn smaller than one notch scrolls
// nothing.
int wheel_units(int delta) { return -delta / 120; }  // C++ division truncates toward zero

namespace {

// The application-wide wheel bindings in force.
struct WheelBindings {
    std::string wheel;     // <MouseWheel>
    std::string button_4;  // <Button-4>
    std::string button_5;  // <Button-5>
    // Lets a closing window tell whether the bindings in force are still the ones it made.
    bool operator==(const WheelBindings&) const = default;
};

WheelBindings current_wheel(tk::Interp& tcl) {
    return {tcl.call({"bind", "all", "<MouseWheel>"}).str(), tcl.call({"bind", "all", "<Button-4>"}).str(),
            tcl.call({"bind", "all", "<Button-5>"}).str()};
}

void bind_wheel(tk::Interp& tcl, const WheelBindings& b) {
    // The scripts are this program's own: made here, or handed back by Tk.
    tcl.call({"bind", "all", "<MouseWheel>", b.wheel});
    // An empty script removes a binding in Tk, so an event that had no handler before goes back to
    // having none.
    tcl.call({"bind", "all", "<Button-4>", b.button_4});
    tcl.call({"bind", "all", "<Button-5>", b.button_5});
}

}  // namespace

void take_application_wheel(Window& window, std::function<void(int)> handler) {
    auto& tcl = window.tcl();
    auto cmd = window.command(tk::Callback([handler = std::move(handler)](const tk::Args& args) {
                                  if (!args.empty()) handler(static_cast<int>(args[0].as_int()));
                              }),
                              "wheel");
    // Read before anything is bound, so that it holds the scripts to be put back on close.
    const WheelBindings previous = current_wheel(tcl);
    // Tk replaces %D with the wheel delta. The button scripts are carried over as they are and
    // change only under X11.
    WheelBindings own{tk::Obj::list({cmd, "%D"}).str(), previous.button_4, previous.button_5};
    if (tcl.call({"tk", "windowingsystem"}).str() == "x11") {
        own.button_4 = tk::Obj::list({cmd, 120}).str();
        own.button_5 = tk::Obj::list({cmd, -120}).str();
    }
    bind_wheel(tcl, own);
    window.on_close([&tcl, previous, own] {
        // Close handlers run before the window's commands are deleted, so the binding is switched
        // back while its command still exists.
        if (current_wheel(tcl) == own) bind_wheel(tcl, previous);
    });
}

ScrollPanel make_scroll_panel(Window& window, const std::string& container, const std::string& background,
                              int inner_width) {
    auto& tcl = window.tcl();
    ScrollPanel p;
    p.canvas = container + ".canvas";
    p.scrollbar = container + ".scrollbar";
    // A child of the canvas by path, as Tk requires a window item to be the canvas's own child or
    // a descendant of its parent.
    p.inner = p.canvas + ".inner";
    tcl.call({"canvas", p.canvas, "-background", background, "-highlightthickness", 0});
    // This and the next call link the two both ways: dragging the scrollbar moves the view, and a
    // change of view moves the slider.
    tcl.call({"scrollbar", p.scrollbar, "-orient", "vertical", "-command", tk::Obj::list({p.canvas, "yview"})});
    tcl.call({p.canvas, "configure", "-yscrollcommand", tk::Obj::list({p.scrollbar, "set"})});
    // Packed before the canvas, so the scrollbar keeps its room when the container becomes narrow.
    tcl.call({"pack", p.scrollbar, "-side", "right", "-fill", "y"});
    tcl.call({"pack", p.canvas, "-side", "left", "-fill", "both", "-expand", 1});
    tcl.call({"frame", p.inner, "-background", background});
    // A negative width means the canvas's requested width, which is known even before the window
    // is shown.
    if (inner_width < 0) inner_width = static_cast<int>(tcl.call({"winfo", "reqwidth", p.canvas}).as_int());
    p.window_item = tcl.call({p.canvas, "create", "window", 0, 0, "-window", p.inner, "-anchor", "nw", "-width",
                              inner_width})
                        .str();
    auto canvas = p.canvas;
    // The region is taken from the bounding box of all canvas items. The existence test covers an
    // event delivered after the canvas has gone.
    auto region = window.command(
        [&tcl, canvas] {
            if (tcl.widget_exists(canvas))
                tcl.call({canvas, "configure", "-scrollregion", tcl.call({canvas, "bbox", "all"})});
        },
        "scrollregion");
    // <Configure> fires when the frame changes size, so rows added later extend the scroll region
    // without further calls.
    tcl.call({"bind", p.inner, "<Configure>", region});
    return p;
}

}  // namespace ui
