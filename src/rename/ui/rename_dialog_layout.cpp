// The rename dialog's widgets: rows 1 and 2, the button bar, the column of
// the rule list, and the keys of the dialog.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rename/ui/batch_options.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "ui/window_style.hpp"

namespace renaming {

namespace {

namespace colour = ui::colour;

// Between rows 1-3 and the column of the rule list.
constexpr int kColumnGap = 15;

}  // namespace

// Makes the frame but leaves it unmanaged: each caller packs or places it, or, as with the
// advanced panel and the progress row, leaves it out of sight until it is wanted. The hint need
// not be unique, since the column asks for "row" twice.
std::string RenameDialog::frame(const std::string& parent_frame, const char* hint) {
    std::string path = tcl.child(parent_frame, hint);
    tcl.call({"frame", path, "-background", colour::dialog});
    return path;
}

std::string RenameDialog::group(const std::string& parent_frame, const char* text) {
    std::string path = tcl.child(parent_frame, "g");
    tcl.call({"labelframe", path, "-text", text, "-font", font_bold_14, "-foreground", colour::text_dark,
              "-background", colour::dialog, "-padx", px(15), "-pady", px(15)});
    return path;
}

// Like the other makers here it returns the new path, so a call can stand right inside the "pack"
// or "grid" command that puts the label in place.
std::string RenameDialog::label(const std::string& parent_frame, const std::string& text) {
    std::string path = tcl.child(parent_frame, "l");
    tcl.call({"label", path, "-text", text, "-font", font_13, "-background", colour::dialog});
    return path;
}

std::string RenameDialog::entry(const std::string& parent_frame, int width) {
    std::string path = tcl.child(parent_frame, "e");
    tcl.call({"entry", path, "-width", width, "-font", font_13});
    return path;
}

// Fills both halves of the field: the Tcl variable, starting at 0 (off), which flag() reads and
// set_preset writes, and the button's path, through which create_options_row later replaces the
// command. Needs update_cmd_ to exist already.
std::string RenameDialog::check(const std::string& parent_frame, const std::string& text, CheckButton& field,
                                const std::string& hint) {
    field.variable = window_.variable(hint, 0);
    std::string path = tcl.child(parent_frame, "c");
    // Toggling recomputes at once.
    tcl.call({"checkbutton", path, "-text", text, "-variable", field.variable, "-command", update_cmd_, "-font",
              font_13, "-background", colour::dialog, "-activebackground", colour::dialog, "-highlightbackground",
              colour::dialog});
    field.button = path;
    return path;
}

// "readonly" lets the user pick from the list but not type, so the text in a box stays one the
// code put there. The first value is selected at once and is thus the default; with no values, as
// for the presets, the box starts blank.
std::string RenameDialog::combobox(const std::string& parent_frame, const std::vector<const char*>& values, int width) {
    std::string path = tcl.child(parent_frame, "cb");
    std::vector<tk::Obj> items(values.begin(), values.end());
    tcl.call({"ttk::combobox", path, "-values", tk::Obj::list(items), "-state", "readonly", "-width", width, "-font",
              font_13});
    if (!values.empty()) tcl.call({path, "set", values.front()});
    return path;
}

int RenameDialog::px(int size) const { return window_.px(size); }

// Created in the order the eye reads them, which Tab follows; packed so
// that a short screen takes its height from the preview.
void RenameDialog::create_widgets() {
    // Has to come before the rows, because check() hands update_cmd_ to each checkbutton as it is
    // made; setup_bindings uses the same command for the two option boxes.
    update_cmd_ = make_command([this] { update_preview(); }, "rename_preview");
    const std::string main = frame(dialog, "main");
    tcl.call({"pack", main, "-fill", "both", "-expand", 1, "-padx", px(15), "-pady", px(15)});
    const std::string body = frame(main, "body");
    const std::string column = frame(body, "column");
    tcl.call({"pack", column, "-side", "left", "-fill", "both", "-expand", 1});
    create_templates_row(column);
    create_options_row(column);
    create_preview(column);
    // Built here but not packed: show_advanced does that once "[高级规则]" is on, and needs the column
    // already packed in the same body to put the panel before it.
    create_advanced_panel(body);
    create_button_bar(main);
    // Row 4 before the rest in packing order, so that it keeps its height.
    tcl.call({"pack", body, "-side", "top", "-fill", "both", "-expand", 1});
}

void RenameDialog::create_templates_row(const std::string& column) {
    const std::string row1 = frame(column, "row");
    // A list of two for -padx or -pady gives the sides separately, left and right or top and
    // bottom: {0, px(15)} leaves nothing above the row and a gap below it. A single number would
    // pad both sides.
    tcl.call({"pack", row1, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, px(15)})});
    tcl.call({"pack", label(row1, "文件名(N):"), "-side", "left", "-padx", tk::Obj::list({0, px(10)})});
    w_.filename_entry = entry(row1, 30);
    tcl.call({"pack", w_.filename_entry, "-side", "left", "-padx", tk::Obj::list({0, px(30)})});
    tcl.call({"pack", label(row1, "扩展名(E):"), "-side", "left", "-padx", tk::Obj::list({0, px(10)})});
    w_.extension_entry = entry(row1, 15);
    // Text inserted by code raises no <KeyRelease>, so filling these two entries does not itself
    // start a preview.
    tcl.call({"pack", w_.extension_entry, "-side", "left"});
    // The entry shows the stem readably; rules_snapshot maps it back to its bytes.
    tcl.call({w_.filename_entry, "insert", 0, platform::display_text(common_prefix)});
    tcl.call({w_.extension_entry, "insert", 0, common_ext});
}

// The checks stand in a column at the left; the rest of the width goes to the find, range and
// counter lines, which create_find_lines stacks in the right frame.
void RenameDialog::create_options_row(const std::string& column) {
    const std::string row2 = frame(column, "row");
    tcl.call({"pack", row2, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, px(15)})});
    const std::string left = frame(row2, "left");
    tcl.call({"pack", left, "-side", "left", "-anchor", "n", "-padx", tk::Obj::list({0, px(30)})});
    for (auto [text, field, hint] : {std::tuple{"[扩展名]", &w_.extension, "rename_ext"},
                                     std::tuple{"[日期]", &w_.date, "rename_date"},
                                     std::tuple{"[时间]", &w_.time, "rename_time"},
                                     std::tuple{"[高级规则]", &w_.advanced, "rename_advanced"}})
        tcl.call({"pack", check(left, text, *field, hint), "-anchor", "w", "-pady", px(8)});
    // check() gave this button the plain preview command. Its toggle must also pack or unpack the
    // panel and resize the window, so the command is replaced by one that does this first and then
    // recomputes the preview.
    tcl.call({w_.advanced.button, "configure", "-command", make_command([this] {
                  show_advanced();
                  update_preview();
              }, "rename_advanced")});
    const std::string right = frame(row2, "right");
    tcl.call({"pack", right, "-side", "left", "-fill", "both", "-expand", 1});
    create_find_lines(right);
}

// Builds three lines from top to bottom: the find and replace group, the range with its two
// checks, and the counter with its three numbers. The middle one uses grid, not pack, because only
// grid can say which column gives up its width.
void RenameDialog::create_find_lines(const std::string& right) {
    const std::string find_group = group(right, "查找并替换(H)");
    tcl.call({"pack", find_group, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, px(15)})});
    tcl.call({"pack", label(find_group, "查找(E):"), "-side", "left"});
    w_.find_entry = entry(find_group, 20);
    tcl.call({"pack", w_.find_entry, "-side", "left", "-padx", tk::Obj::list({0, px(30)})});
    tcl.call({"pack", label(find_group, "替换为(W):"), "-side", "left"});
    w_.replace_entry = entry(find_group, 20);
    tcl.call({"pack", w_.replace_entry, "-side", "left"});

    // Where the line is short of room its entry gives way, never the checks' texts.
    const std::string line2 = frame(right, "line");
    tcl.call({"pack", line2, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({0, px(25)})});
    tcl.call({"grid", label(line2, "[N###] 范围(A):"), "-row", 0, "-column", 0});
    w_.range_entry = entry(line2, 20);
    // "we" ties the entry to both edges of its cell; without it the entry would not follow the
    // width of column 1 when that changes.
    tcl.call({"grid", w_.range_entry, "-row", 0, "-column", 1, "-sticky", "we", "-padx", tk::Obj::list({0, px(20)})});
    tcl.call({"grid", check(line2, "[大小写(P)]", w_.case_sensitive, "rename_case"), "-row", 0, "-column", 2, "-padx",
              tk::Obj::list({0, px(10)})});
    tcl.call({"grid", check(line2, "[全名替换]", w_.fullname, "rename_fullname"), "-row", 0, "-column", 3});
    // Columns 0, 2 and 3 have weight 0 and keep their width. When room is short, column 1 is the
    // one that can shrink, since column 4 is empty and has no width to lose.
    tcl.call({"grid", "columnconfigure", line2, 1, "-weight", 1});
    // Column 4 holds nothing and is there to take the spare width: of 100 extra pixels it gets
    // 1000 parts in 1001, so the entry hardly grows past its 20 characters and the checks stay
    // close to it.
    tcl.call({"grid", "columnconfigure", line2, 4, "-weight", 1000});

    const std::string line3 = frame(right, "line");
    tcl.call({"pack", line3, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({px(10), 0})});
    tcl.call({"pack", check(line3, "[C] 计数器(C)", w_.counter, "rename_counter"), "-side", "left"});
    // The number in each tuple is the gap before the label, which sets the three pairs apart: 20,
    // 20 and 10 before scaling. The gap between a label and its own entry is the same 5 for all.
    for (auto [text, gap, field] : {std::tuple{"起始:", 20, &w_.start_entry}, std::tuple{"步长:", 20, &w_.step_entry},
                                    std::tuple{"位数:", 10, &w_.digits_entry}}) {
        tcl.call({"pack", label(line3, text), "-side", "left", "-padx", tk::Obj::list({px(gap), 0})});
        *field = entry(line3, 10);
        tcl.call({"pack", *field, "-side", "left", "-padx", tk::Obj::list({px(5), 0})});
        // Start, step and digits each begin as "1", so the counter has usable numbers as soon as
        // it is switched on.
        tcl.call({*field, "insert", 0, "1"});
    }
}

// Holds two frames that take turns: the four buttons, placed here, and the progress row, which is
// filled here but not yet put in the bar.
void RenameDialog::create_button_bar(const std::string& main) {
    const std::string bar = frame(main, "bar");
    tcl.call({bar, "configure", "-height", px(80)});
    tcl.call({"pack", bar, "-side", "bottom", "-fill", "x"});
    // Without this the bar would fit itself to whatever is packed in it and lose the height of
    // px(80) set above. Swapping buttons and progress row thus leaves the rest of the dialog where
    // it is.
    tcl.call({"pack", "propagate", bar, 0});
    buttons_ = frame(bar, "buttons");
    // Placed by fractions of the bar, so the group stays centred whatever width the dialog has,
    // also after the advanced panel widens it.
    tcl.call({"place", buttons_, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
    for (auto [text, background, action, field] :
         {std::tuple{"确定", colour::confirm_green, &RenameDialog::confirm_rename, &w_.confirm_button},
          std::tuple{"应用", colour::apply_blue, &RenameDialog::apply_rename, &w_.apply_button},
          std::tuple{"撤消(U)", colour::undo_red, &RenameDialog::undo_rename, &w_.undo_button},
          std::tuple{"取消", colour::slate_button, &RenameDialog::close, &w_.cancel_button}}) {
        *field = tcl.child(buttons_, "b");
        // The path is stored in the field before the button is made from it. The click handler
        // copies the member pointer, since the loop's own variable is gone by the time anyone
        // clicks.
        ui::make_button(window_, *field, text, font_14, {background, nullptr, px(40), px(6)},
                        [this, action] { (this->*action)(); }, "rename_button");
        tcl.call({"pack", *field, "-side", "left", "-padx", px(5)});
    }

    // Takes the buttons' place while a long batch runs.
    w_.progress_row = frame(bar, "progress");
    // ttk finds the base style and layout by the part after the first dot, so the name has to end
    // in "Horizontal.TProgressbar" to match the bar's orientation. The prefix keeps these colours
    // from other progress bars.
    tcl.call({"ttk::style", "configure", "Rename.Horizontal.TProgressbar", "-background", colour::apply_blue,
              "-troughcolor", colour::trough, "-bordercolor", colour::dialog, "-lightcolor", colour::apply_blue,
              "-darkcolor", colour::apply_blue_dark});
    w_.progress_bar = tcl.child(w_.progress_row, "bar");
    tcl.call({"ttk::progressbar", w_.progress_bar, "-style", "Rename.Horizontal.TProgressbar", "-orient", "horizontal",
              "-mode", "determinate", "-length", px(450)});
    tcl.call({"pack", w_.progress_bar, "-side", "left"});
    w_.progress_label = label(w_.progress_row, "");
    // A fixed width of 13 characters keeps the stop button from moving as the text of the label
    // changes.
    tcl.call({w_.progress_label, "configure", "-font", font_14, "-foreground", colour::text_dark, "-width", 13});
    tcl.call({"pack", w_.progress_label, "-side", "left", "-padx", px(10)});
    w_.stop_button = tcl.child(w_.progress_row, "stop");
    ui::make_button(window_, w_.stop_button, "停止", font_14, {colour::slate_button, nullptr, px(20), px(6)}, [this] { stop_batch(); },
                    "rename_stop");
    tcl.call({"pack", w_.stop_button, "-side", "left"});
}

// The column right of rows 1-3, packed while "[高级规则]" is on: the rows
// keep their height, so the preview shows as many rows as without it.
void RenameDialog::create_advanced_panel(const std::string& body) {
    // Order matters: the batch options are packed at the bottom first and so claim their height
    // before the rule list gets what remains. The list reports edits through rules_changed.
    w_.advanced_panel = frame(body, "advanced");
    create_batch_options(w_.advanced_panel);
    rule_list_ = std::make_unique<RuleListView>(window_, w_.advanced_panel, RuleListView::Look{font_13, font_bold_14},
                                                [this](RuleListView::Change how) { rules_changed(how); });
    // The list asks for file contents through this callback. It gets nothing when the user
    // cancels, the dialog has closed meanwhile or the file cannot be read; in the last case
    // read_list_file has already shown the error.
    rule_list_->set_file_reader([this] { return read_list_file(); });
    // The list first in reading order, though packed after the options: on a
    // short screen the list's rows give up their height, never the options.
    tcl.call({"raise", w_.advanced_panel + ".batch"});
}

void RenameDialog::create_batch_options(const std::string& panel) {
    // A fixed name instead of one from tcl.child, because create_advanced_panel finds this frame
    // again by the same path to raise it. Change both together.
    const std::string batch = panel + ".batch";
    tcl.call({"frame", batch, "-background", colour::dialog});
    tcl.call({"pack", batch, "-side", "bottom", "-fill", "x", "-pady", tk::Obj::list({px(8), 0})});
    const std::string order = frame(batch, "order");
    tcl.call({"pack", order, "-side", "top", "-fill", "x"});
    tcl.call({"pack", label(order, "编号顺序:"), "-side", "left"});
    // The shown texts come straight from the choice table, whose first entry becomes the default.
    // preset() later turns the chosen text back into a key through the same choices, so the box
    // should hold no text from elsewhere.
    std::vector<const char*> orders;
    for (const auto& c : kCounterOrderChoices) orders.push_back(c.text);
    w_.counter_order_box = combobox(order, orders, 8);
    tcl.call({"pack", w_.counter_order_box, "-side", "left", "-padx", tk::Obj::list({px(5), 0})});
    tcl.call({"pack", check(order, "[按预览执行]", w_.as_previewed, "rename_as_previewed"), "-side", "right"});

    const std::string conflict = frame(batch, "conflict");
    tcl.call({"pack", conflict, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({px(8), 0})});
    tcl.call({"pack", label(conflict, "冲突编号格式:"), "-side", "left"});
    std::vector<const char*> styles;
    for (const auto& c : kConflictStyleChoices) styles.push_back(c.text);
    w_.conflict_style_box = combobox(conflict, styles, 6);
    tcl.call({"pack", w_.conflict_style_box, "-side", "left", "-padx", tk::Obj::list({px(5), 0})});
    // Its number's digits and start on a line of their own: the column keeps the width the other options give it.
    const std::string number = frame(batch, "conflict_number");
    tcl.call({"pack", number, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({px(4), 0})});
    for (auto [text, field] : {std::pair{"位数:", &w_.conflict_digits_entry}, std::pair{"起始:", &w_.conflict_start_entry}}) {
        // The first label starts at the left edge and needs no gap; the second stands px(10) away
        // from the entry before it.
        const bool first = field == &w_.conflict_digits_entry;
        tcl.call({"pack", label(number, text), "-side", "left", "-padx", tk::Obj::list({px(first ? 0 : 10), 0})});
        *field = entry(number, 4);
        tcl.call({"pack", *field, "-side", "left", "-padx", tk::Obj::list({px(5), 0})});
        tcl.call({*field, "insert", 0, "1"});
    }

    const std::string saved = frame(batch, "presets");
    tcl.call({"pack", saved, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({px(8), 0})});
    tcl.call({"pack", label(saved, "预设:"), "-side", "left"});
    // Starts without values; fill_preset_box supplies the names whenever the presets are loaded,
    // saved or deleted. Unlike the two boxes above, it stretches to the width of the panel.
    w_.preset_box = combobox(saved, {}, 10);
    tcl.call({"pack", w_.preset_box, "-side", "left", "-fill", "x", "-expand", 1, "-padx", tk::Obj::list({px(5), 0})});
    const std::string buttons = frame(batch, "buttons");
    tcl.call({"pack", buttons, "-side", "top", "-fill", "x", "-pady", tk::Obj::list({px(8), 0})});
    w_.save_preset_button = tcl.child(buttons, "save");
    ui::make_button(window_, w_.save_preset_button, "保存预设…", font_13, {colour::apply_blue, nullptr, px(12), px(2)},
                    [this] { save_preset(); }, "rename_save_preset");
    tcl.call({"pack", w_.save_preset_button, "-side", "left"});
    w_.delete_preset_button = tcl.child(buttons, "delete");
    ui::make_button(window_, w_.delete_preset_button, "删除预设", font_13,
                    {colour::slate_button, nullptr, px(12), px(2)}, [this] { delete_preset(); }, "rename_delete_preset");
    tcl.call({"pack", w_.delete_preset_button, "-side", "left", "-padx", tk::Obj::list({px(10), 0})});
}

// Typing in the rule list goes the same way as a key released in one of the entries; other
// changes, like a toggled check, recompute directly.
void RenameDialog::rules_changed(RuleListView::Change how) {
    if (how == RuleListView::Change::typed) safe_update_preview();
    else update_preview();
}

// Gives the size as Tk's "WIDTHxHEIGHT", or an empty string when the dialog closed during the
// measuring. The height is the same in both states; only the width depends on the panel. If px(15)
// is 15 and the panel asks for 260, the dialog becomes 275 wider.
std::string RenameDialog::dialog_size() {
    int width = px(kDialogWidth);
    if (advanced_shown_) {
        // The requested width is worked out when Tk is idle, so without this a panel packed a
        // moment ago could report an outdated one. Running idle work can also run other code,
        // hence the check that the dialog is still open.
        tcl.call({"update", "idletasks"});
        if (!is_open()) return {};
        width += px(kColumnGap) + static_cast<int>(tcl.call({"winfo", "reqwidth", w_.advanced_panel}).as_int());
    }
    return std::to_string(width) + "x" + std::to_string(px(kDialogHeight));
}

// Brings the panel in line with the check's variable, whoever changed it: the user's click or
// set_preset. When they already agree it returns, so repeated calls neither repack the panel nor
// recentre the window.
void RenameDialog::show_advanced() {
    if (!is_open()) return;
    const bool on = flag(w_.advanced.variable);
    if (on == advanced_shown_) return;
    // Set before dialog_size is called below, which reads it to decide whether to add the panel's
    // width.
    advanced_shown_ = on;
    if (on) {
        // The column's path is not kept, so it is found by going up two parents from the filename
        // entry: the row, then the column. Putting another frame around that entry would make this
        // find the wrong widget.
        const std::string row1 = tcl.call({"winfo", "parent", w_.filename_entry}).str();
        const std::string column = tcl.call({"winfo", "parent", row1}).str();
        // Before rows 1-3 in packing order: a narrow screen takes its width from them.
        tcl.call({"pack", w_.advanced_panel, "-before", column, "-side", "right", "-fill", "y", "-padx",
                  tk::Obj::list({px(kColumnGap), 0})});
    } else {
        // Only takes the panel out of the layout. Its widgets live on with their contents, so the
        // rules and options are still there when it is shown again.
        tcl.call({"pack", "forget", w_.advanced_panel});
    }
    const std::string size = dialog_size();
    if (!size.empty()) ui::center_window(tcl, dialog, size);
}

// Call after create_widgets, since it binds to the paths stored in w_. The entries share one
// command, on release rather than press, so that the new character is already in the entry when
// the preview reads it.
void RenameDialog::setup_bindings() {
    const std::string key = make_command([this] { safe_update_preview(); }, "rename_key");
    for (const auto* e : {&w_.filename_entry, &w_.extension_entry, &w_.find_entry, &w_.replace_entry, &w_.range_entry,
                          &w_.start_entry, &w_.step_entry, &w_.digits_entry, &w_.conflict_digits_entry,
                          &w_.conflict_start_entry})
        tcl.call({"bind", *e, "<KeyRelease>", key});
    // ttk raises this event when the user picks a value, not when code sets one. Filling the boxes
    // from a preset therefore starts nothing, and choose_preset has to refresh the preview itself.
    tcl.call({"bind", w_.counter_order_box, "<<ComboboxSelected>>", update_cmd_});
    tcl.call({"bind", w_.conflict_style_box, "<<ComboboxSelected>>", update_cmd_});
    tcl.call({"bind", w_.preset_box, "<<ComboboxSelected>>", make_command([this] { choose_preset(); }, "rename_preset")});
    const std::string confirm = make_command([this] { confirm_rename(); }, "rename_confirm");
    // A binding on the toplevel also serves the widgets inside it, so Return confirms while an
    // entry has the focus. Both cases of the letter are bound because Shift or Caps Lock changes
    // the key's name.
    for (const char* ev : {"<Control-m>", "<Control-M>", "<Return>"}) tcl.call({"bind", dialog, ev, confirm});
    const std::string cancel = make_command([this] { close(); }, "rename_close");
    tcl.call({"bind", dialog, "<Escape>", cancel});
    // Replaces the window manager's default of destroying the window, so its close button takes
    // the same path through close() as Escape and the cancel button.
    tcl.call({"wm", "protocol", dialog, "WM_DELETE_WINDOW", cancel});
}

}  // namespace renaming
