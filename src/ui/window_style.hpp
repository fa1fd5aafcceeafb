#pragma once
// What every window of the program shares: fonts, palette, placement, icon,
// modality, hover buttons, scrollable panels and wheel scrolling.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/screen_area.hpp"
#include "platform/services/ui_fonts.hpp"
#include "ui/interp.hpp"
#include "ui/window.hpp"

namespace ui {

inline constexpr const char* kFontFamily = "微软雅黑";

// Font descriptions as Tk takes them: {微软雅黑 14} or {微软雅黑 14 bold}.
tk::Obj font(int size, const char* style = nullptr);
tk::Obj font(const char* family, int size, const char* style = nullptr);

// Every size and style of kFontFamily that a window uses.
struct TypeSize {
    int size;
    const char* style;  // nullptr, "bold" or "underline"
};
inline constexpr TypeSize kTypeScale[] = {
    {9, nullptr},  {10, nullptr}, {11, nullptr}, {12, nullptr},  {12, "underline"}, {13, nullptr},
    {14, nullptr}, {14, "bold"},  {16, nullptr}, {16, "bold"},   {18, "bold"},      {32, "bold"},
};

// The installed family that stands in for kFontFamily: none when Tk lists
// kFontFamily itself, else the first of `stand_ins` that it lists (names
// compared without regard to ASCII case), else none.
std::optional<std::string> stand_in_family(const std::vector<std::string>& installed,
                                           const std::vector<std::string>& stand_ins);

// The size of the text in entries, lists and the drop-down of every combobox.
inline constexpr int kListTextSize = 13;

// Makes each description of the type scale ("微软雅黑 14") a named font of
// that same name, so that every widget keeps its font text and a change of
// DPI realises them all anew. Where kFontFamily is not installed, their
// family is the stand-in, which shows an installed face with sizes close to
// the intended ones. Gives every combobox's drop-down list the font
// kListTextSize. Call it before the first window is built; a second call
// changes nothing.
void settle_ui_font(tk::Interp& tcl,
                    const std::vector<std::string>& stand_ins = platform::ui_font_stand_ins());

namespace colour {
inline constexpr const char* dark = "#2c3e50";
inline constexpr const char* white = "white";
inline constexpr const char* light_text = "#bdc3c7";
inline constexpr const char* accent = "#3498db";
inline constexpr const char* accent_dark = "#2980b9";
inline constexpr const char* panel = "#f8f9fa";
inline constexpr const char* tips = "#ecf0f1";
inline constexpr const char* body = "#555";
inline constexpr const char* text_dark = "#333";
inline constexpr const char* muted = "#7f8c8d";
inline constexpr const char* grey_button = "#95a5a6";
inline constexpr const char* green_button = "#2ecc71";
inline constexpr const char* green_hover = "#27ae60";
inline constexpr const char* dialog = "#f5f5f5";
inline constexpr const char* confirm_green = "#4CAF50";
inline constexpr const char* apply_blue = "#2196F3";
inline constexpr const char* apply_blue_dark = "#1976D2";
inline constexpr const char* undo_red = "#f44336";
inline constexpr const char* slate_button = "#607D8B";
inline constexpr const char* trough = "#e0e0e0";
// Preview rows that applying will not rename as shown: a number added, or a failure.
inline constexpr const char* numbered_row = "#FFF3CD";
inline constexpr const char* failed_row = "#FDE2E1";
inline constexpr const char* hand_row = "#E3F2FD";  // a new name typed into the preview
inline constexpr const char* tip = "#FFFDE7";
inline constexpr const char* tip_border = "#9E9E9E";
// Text that says an input cannot be used as it stands.
inline constexpr const char* error_text = "#D32F2F";
}  // namespace colour

// Top-left corner that centres a w x h window on a W x H screen: each half
// is floored on its own and nothing is clamped (a bigger window goes negative).
struct Offset {
    int x;
    int y;
};
Offset centre_offset(int width, int height, int screen_width, int screen_height);
// "+{x}+{y}", a negative value written after the plus sign ("+83+-66").
std::string position_text(Offset offset);

// Where a window of a given size goes. Where the usable area holds it (with
// its frame and menu bar), the size stays and the window is centred on the
// screen; in a dimension where it does not, the window takes the usable
// area's size there and opens at its edge.
struct Placement {
    int width;
    int height;
    Offset offset;
    bool clamped;  // smaller than asked: the window becomes resizable
};
Placement fit_to_screen(int width, int height, int screen_width, int screen_height,
                        const platform::ScreenRect& usable, const platform::FrameExtents& frame);

// Settles the window's geometry, then moves it to the centre of its screen,
// within the area the desktop leaves to windows (see fit_to_screen). With a
// size, writes "{size}+{x}+{y}" in one call (the main window's form).
void center_window(tk::Interp& tcl, const std::string& window, const std::string& size = {});

// Shows the application icon on a window; never fails and never reports.
void apply_window_icon(tk::Interp& tcl, const std::string& window) noexcept;
// What it does where no icon file is found: the program file's own icon
// (Windows) on the window from its next mapping on, and now if it is mapped.
void show_program_icon_when_mapped(tk::Interp& tcl, const std::string& window);

// Transient for its parent plus an application-local grab.
void make_modal(tk::Interp& tcl, const std::string& dialog, const std::string& parent);

// Background swap under the pointer for a flat hover button of `window`.
void bind_hover_colours(Window& window, const std::string& widget, const std::string& normal,
                        const std::string& hover);

// The program's buttons: white text on a palette colour, a hand cursor.
struct ButtonLook {
    const char* colour;
    // nullptr: a raised button that keeps its colour under the pointer (X11
    // Tk would paint it grey). A colour: a borderless button that takes it
    // under the pointer, on every platform (see bind_hover_colours).
    const char* hover;
    int padx;
    int pady;
};
// Makes the button `path` of `window`, which runs `action` while the window is open.
void make_button(Window& window, const std::string& path, const std::string& text, const tk::Obj& font,
                 const ButtonLook& look, std::function<void()> action, const std::string& hint = "button");

// Units a wheel event scrolls: -delta/120 truncated toward zero.
int wheel_units(int delta);

// Makes `handler` the one application-wide wheel handler (binding tag "all")
// while `window` is open. When it closes, the handler it replaced comes back,
// unless another window took the wheel since. On X11, where Tk reports wheel
// turns as buttons 4 and 5, those arrive as deltas of +120 and -120.
void take_application_wheel(Window& window, std::function<void(int delta)> handler);

// A canvas with a classic vertical scrollbar and an inner frame placed as a
// window item at (0, 0), anchored north-west. The scroll region follows the
// inner frame's size.
struct ScrollPanel {
    std::string canvas;
    std::string scrollbar;
    std::string inner;
    std::string window_item;
};
ScrollPanel make_scroll_panel(Window& window, const std::string& container, const std::string& background,
                              int inner_width);

}  // namespace ui
