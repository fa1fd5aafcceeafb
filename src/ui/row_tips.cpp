/*
 * Builds one hidden tip window per tree and drives it from two bindings on that tree. Pointer
 * motion looks up the row below, asks the owner for its text, then fills, places and shows the
 * tip; leaving the tree hides it. Both handlers share the id of the row shown, which is empty
 * while the tip is hidden.
 */
#include "ui/row_tips.hpp"

#include <memory>

#include "ui/window_style.hpp"

namespace ui {

std::string bind_row_tips(Window& window, const std::string& tree, const tk::Obj& font,
                          std::function<std::string(const std::string& item)> text) {
    tk::Interp& tcl = window.tcl();
    const std::string tip = tree + "_tip";
    const std::string label = tip + ".text";
    tcl.call({"toplevel", tip, "-background", colour::tip_border, "-borderwidth", 0});
    tcl.call({"wm", "overrideredirect", tip, 1});
    tcl.call({"wm", "withdraw", tip});
    tcl.call({"label", label, "-font", font, "-background", colour::tip, "-foreground", colour::text_dark,
              "-justify", "left", "-padx", window.px(6), "-pady", window.px(3)});
    // The one-pixel pad lets the toplevel's background show round the label as its border.
    tcl.call({"pack", label, "-padx", window.px(1), "-pady", window.px(1)});
    // The tip is a toplevel of its own, laid out again with its window.
    auto laid_out_at = std::make_shared<double>(window.scale());
    window.on_rescale([&tcl, &window, tip, laid_out_at] {
        // The window's own scale is already the new one when this handler runs, so the old one is
        // kept here: going from 1.0 to 1.5 passes both.
        rescale_layout(tcl, tip, *laid_out_at, window.scale());
        *laid_out_at = window.scale();
    });

    // The row the tip shows; it stays put while the pointer stays on that row.
    auto shown = std::make_shared<std::string>();
    auto hide = [&tcl, tip, shown] {
        shown->clear();
        if (tcl.widget_exists(tip)) tcl.call({"wm", "withdraw", tip});
    };
    const std::string motion = window.command(
        [&tcl, &window, tree, tip, label, shown, hide, text = std::move(text)](const tk::Args& args) {
            if (args.size() < 4) return;
            const std::string item = tcl.call({tree, "identify", "item", args[0], args[1]}).str();
            // Also ends here when no row is under the pointer and the tip is hidden.
            if (item == *shown) return;
            const std::string tip_text = item.empty() ? std::string() : text(item);
            // Hiding clears the remembered row, so a row without text is asked about again on each
            // motion.
            if (tip_text.empty()) return hide();
            *shown = item;
            tcl.call({label, "configure", "-text", tip_text});
            // Screen coordinates, offset to keep the tip from under the pointer, where it would
            // set off <Leave>: at scale 1.5, pointer 400,300 gives +421+327.
            tcl.call({"wm", "geometry", tip,
                      "+" + std::to_string(args[2].as_int() + window.px(14)) + "+" +
                          std::to_string(args[3].as_int() + window.px(18))});
            tcl.call({"wm", "deiconify", tip});
            tcl.call({"raise", tip});
        },
        "row_tip");
    // Only %-substitutions go into the script; the command is ours.
    tcl.call({"bind", tree, "<Motion>", tk::Obj::list({motion, "%x", "%y", "%X", "%Y"}).str()});
    tcl.call({"bind", tree, "<Leave>", window.command(hide, "row_tip")});
    return label;
}

}  // namespace ui
