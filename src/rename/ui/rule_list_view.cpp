/*
 * Shows a list of rename rules in a Tk tree, with a panel of widgets for the settings of the
 * selected rule. list_ is the model: an edit changes it first, then redraws the rows or panel
 * concerned, then reports through changed_. selected_ is the row the panel belongs to, and
 * editors_ has one entry per setting of that rule's kind, in the kind's order, so Tcl scripts
 * carry only a setting's index. Choices made in the tree arrive through on_list_select. The
 * panel's widgets are destroyed and rebuilt with the selection, while the Tcl commands they call
 * are registered once, in the constructor.
 */
#include "rename/ui/rule_list_view.hpp"

#include <algorithm>
#include <utility>

#include "ui/row_tips.hpp"
#include "ui/window_style.hpp"

namespace renaming {

namespace {

namespace colour = ui::colour;

constexpr const char* kOn = "☑";
constexpr const char* kOff = "☐";
// The treeview counts its shown columns from "#1", so this is the second one, "on". It must change
// if the columns are reordered.
constexpr const char* kCheckColumn = "#2";
constexpr const char* kBadTag = "bad";
constexpr int kListRows = 5;
// The editor stands in a narrow column: wider boxes take its whole width
// instead, and flags go two to a line.
constexpr int kMaxEditorChars = 20;
constexpr int kFlagsPerLine = 2;
constexpr int kLinesRows = 5;  // a list's box: a few names in view, the rest by scrolling

std::string row_id(std::size_t k) { return "rule" + std::to_string(k); }

// The reverse of row_id: "rule12" gives 12. An empty name, as the tree returns where there is no
// row, a bare "rule" and "rulex" give nothing; the last makes stoul throw.
std::optional<std::size_t> row_index(const std::string& id) {
    if (id.rfind("rule", 0) != 0 || id.size() == 4) return std::nullopt;
    try {
        return static_cast<std::size_t>(std::stoul(id.substr(4)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A script that runs `command` and stops the class bindings after it (the
// treeview's own arrows would move the selection again).
std::string and_break(const std::string& command) { return tk::Obj::list({command}).str() + "\nbreak"; }

// A key that matches no choice shows the first choice's text; the stored setting is not touched by
// that.
const char* choice_text(const rules::SettingDecl& decl, const std::string& key) {
    for (const auto& c : decl.choices)
        if (key == c.key) return c.text;
    return decl.choices.empty() ? "" : decl.choices.front().text;
}

// The way back from the shown text to the key, which is what the rule stores. A text that matches
// no choice gives the first key.
std::string choice_key(const rules::SettingDecl& decl, const std::string& text) {
    for (const auto& c : decl.choices)
        if (text == c.text) return c.key;
    return decl.choices.empty() ? std::string() : decl.choices.front().key;
}

}  // namespace

// The order matters: the commands must exist before a panel is built that names them, and the
// list's group must be packed before build_editor packs its own group relative to it.
RuleListView::RuleListView(ui::Window& window, const std::string& parent, Look look,
                           std::function<void(Change)> changed)
    : window_(window), tcl(window.tcl()), look_(std::move(look)), changed_(std::move(changed)) {
    // These three commands take the index of a setting as their one argument. Each widget's script
    // is a list of the command and that index, so one command serves all panels.
    edit_cmd_ = window_.command(
        [this](const tk::Args& args) {
            if (args.size() == 1) edited(static_cast<std::size_t>(args[0].as_int()));
        },
        "rule_edit");
    lines_cmd_ = window_.command(
        [this](const tk::Args& args) {
            if (args.size() == 1) lines_modified(static_cast<std::size_t>(args[0].as_int()));
        },
        "rule_lines_modified");
    open_cmd_ = window_.command(
        [this](const tk::Args& args) {
            if (args.size() == 1) open_lines_file(static_cast<std::size_t>(args[0].as_int()));
        },
        "rule_open_file");
    build_list(parent);
    build_editor(parent);
    fill_list();
    show_editor();
}

int RuleListView::px(int size) const { return window_.px(size); }

// Returns the path of the button frame so that build_list can put it later in the stacking order,
// which Tab follows.
std::string RuleListView::build_buttons() {
    const std::string buttons = tcl.child(w_.group, "buttons");
    tcl.call({"frame", buttons, "-background", colour::dialog});
    w_.add_button = tcl.child(buttons, "add");
    w_.add_menu = w_.add_button + ".menu";
    tcl.call({"menubutton", w_.add_button, "-text", "添加规则", "-font", look_.text, "-menu", w_.add_menu,
              "-foreground", colour::white, "-background", colour::apply_blue, "-activebackground", colour::apply_blue,
              "-activeforeground", colour::white, "-relief", "raised", "-padx", px(8), "-pady", px(3), "-cursor", "hand2",
              "-takefocus", 1, "-direction", "below"});
    tcl.call({"menu", w_.add_menu, "-tearoff", 0, "-font", look_.text});
    // One command serves the whole menu; each entry passes the key of its kind, which add looks
    // up.
    const std::string add_cmd = window_.command(
        [this](const tk::Args& args) {
            if (args.size() == 1) add(args[0].str());
        },
        "rule_add");
    for (const rules::RuleKind* kind : rules::rule_kinds())
        tcl.call({w_.add_menu, "add", "command", "-label", kind->title, "-command", tk::Obj::list({add_cmd, kind->key})});
    tcl.call({"pack", w_.add_button, "-side", "left"});
    // The path is written to the w_ field through the reference before the button is made there,
    // and stays available afterwards.
    auto button = [&](const char* text, std::string& field, std::function<void()> action) {
        field = tcl.child(buttons, "b");
        ui::make_button(window_, field, text, look_.text, {colour::slate_button, nullptr, px(8), px(2)}, std::move(action),
                        "rule_button");
        tcl.call({"pack", field, "-side", "left", "-padx", tk::Obj::list({px(6), 0})});
    };
    button("删除规则", w_.delete_button, [this] { remove_selected(); });
    button("上移", w_.up_button, [this] { move_selected(-1); });
    button("下移", w_.down_button, [this] { move_selected(1); });
    tcl.call({"pack", buttons, "-side", "bottom", "-fill", "x", "-pady", tk::Obj::list({px(6), 0})});

    return buttons;
}

void RuleListView::build_list(const std::string& parent) {
    w_.group = tcl.child(parent, "rules");
    tcl.call({"labelframe", w_.group, "-text", "规则列表", "-font", look_.title, "-foreground", colour::text_dark,
              "-background", colour::dialog, "-padx", px(10), "-pady", px(6)});
    tcl.call({"pack", w_.group, "-side", "top", "-fill", "both", "-expand", 1});

    // The buttons first in packing order: a short screen takes its height from the rows.
    const std::string buttons = build_buttons();
    w_.list = tcl.child(w_.group, "list");
    const std::string scrollbar = w_.group + ".scroll";
    // show_row passes its values by position, so it depends on this column order just as
    // kCheckColumn does.
    tcl.call({"ttk::treeview", w_.list, "-columns", tk::Obj::list({"number", "on", "kind", "summary"}), "-show",
              "headings", "-height", kListRows, "-selectmode", "browse", "-yscrollcommand",
              tk::Obj::list({scrollbar, "set"})});
    const struct {
        const char* id;
        const char* heading;
        int width;
        bool stretch;
    } columns[] = {{"number", "#", 34, false}, {"on", "启用", 46, false}, {"kind", "规则", 64, false},
                   {"summary", "设置", 170, true}};
    for (const auto& c : columns) {
        tcl.call({w_.list, "heading", c.id, "-text", c.heading, "-anchor", "w"});
        tcl.call({w_.list, "column", c.id, "-width", px(c.width), "-minwidth", px(20), "-anchor", "w", "-stretch",
                  c.stretch ? 1 : 0});
    }
    // Has to follow the loop, which anchors each column to the left.
    tcl.call({w_.list, "column", "on", "-anchor", "center"});
    // The colour is tied to the tag once; show_row then only adds the tag to a row or takes it
    // away.
    tcl.call({w_.list, "tag", "configure", kBadTag, "-foreground", colour::error_text});
    tcl.call({"ttk::scrollbar", scrollbar, "-orient", "vertical", "-command", tk::Obj::list({w_.list, "yview"})});
    tcl.call({"pack", scrollbar, "-side", "right", "-fill", "y"});
    tcl.call({"pack", w_.list, "-side", "left", "-fill", "both", "-expand", 1});
    // Tab reaches the list before the buttons under it.
    tcl.call({"raise", buttons});

    // The summary column is narrow: the whole line shows over its row.
    w_.tip = ui::bind_row_tips(window_, w_.list, look_.text, [this](const std::string& item) {
        // An item that is no row, or one past the end of the list, yields an empty text.
        const auto index = row_index(item);
        return index && *index < list_.size() ? rules::rule_summary(list_[*index]) : std::string();
    });
    tcl.call({"bind", w_.list, "<<TreeviewSelect>>", window_.command([this] { on_list_select(); }, "rule_select")});
    // Tk replaces %x and %y with the pointer's position in the tree, hence the check for two
    // arguments. On release the press has already been handled by the tree's own binding, which
    // selects the row.
    tcl.call({"bind", w_.list, "<ButtonRelease-1>",
              tk::Obj::list({window_.command(
                                 [this](const tk::Args& args) {
                                     if (args.size() == 2)
                                         on_list_click(static_cast<int>(args[0].as_int()),
                                                       static_cast<int>(args[1].as_int()));
                                 },
                                 "rule_click"),
                             "%x", "%y"})});
    // selected_ is read when the key is pressed, not when it is bound, so the command follows the
    // selection.
    const std::string toggle_cmd = window_.command([this] {
        if (selected_) toggle(*selected_);
    }, "rule_toggle");
    tcl.call({"bind", w_.list, "<Key-space>", and_break(toggle_cmd)});
    tcl.call({"bind", w_.list, "<Delete>", and_break(window_.command([this] { remove_selected(); }, "rule_delete"))});
    tcl.call({"bind", w_.list, "<Control-Up>", and_break(window_.command([this] { move_selected(-1); }, "rule_up"))});
    tcl.call(
        {"bind", w_.list, "<Control-Down>", and_break(window_.command([this] { move_selected(1); }, "rule_down"))});
}

void RuleListView::build_editor(const std::string& parent) {
    const std::string group = tcl.child(parent, "editor");
    tcl.call({"labelframe", group, "-text", "规则设置", "-font", look_.title, "-foreground", colour::text_dark,
              "-background", colour::dialog, "-padx", px(10), "-pady", px(6)});
    // Before the list in packing order, under it on screen: a short screen
    // takes its height from the list's rows.
    tcl.call({"pack", group, "-before", w_.group, "-side", "bottom", "-fill", "x", "-pady", tk::Obj::list({px(8), 0})});
    // The example and error labels stand next to this frame, not in it, because show_editor
    // destroys all of its children when it rebuilds the panel.
    w_.editor = tcl.child(group, "settings");
    tcl.call({"frame", w_.editor, "-background", colour::dialog});
    tcl.call({"pack", w_.editor, "-side", "top", "-fill", "x"});
    w_.example = tcl.child(group, "example");
    // The wrap length makes a long text grow in height instead of widening the column.
    tcl.call({"label", w_.example, "-text", "", "-font", look_.text, "-foreground", colour::muted, "-background",
              colour::dialog, "-anchor", "w", "-justify", "left", "-wraplength", px(330)});
    tcl.call({"pack", w_.example, "-side", "top", "-fill", "x"});
    w_.error = tcl.child(group, "error");
    tcl.call({"label", w_.error, "-text", "", "-font", look_.text, "-foreground", colour::error_text, "-background",
              colour::dialog, "-anchor", "w", "-justify", "left", "-wraplength", px(330)});
    tcl.call({"pack", w_.error, "-side", "top", "-fill", "x"});
}

// Replaces the whole list and selects its first rule, if there is one. It does not call changed,
// so the caller gets no report of its own action.
void RuleListView::set_rules(rules::RuleList list) {
    list_ = std::move(list);
    selected_ = list_.empty() ? std::nullopt : std::optional<std::size_t>(0);
    fill_list();
    show_editor();
}

// An unknown kind is ignored without a report.
void RuleListView::add(std::string_view kind) {
    const rules::RuleKind* found = rules::find_kind(kind);
    if (!found) return;
    // After the selected rule, where the user is working; else last.
    const std::size_t at = selected_ ? *selected_ + 1 : list_.size();
    list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(at), rules::make_rule(*found));
    selected_ = at;
    // The rows after the new one have moved: with three rules and row 0 selected, the new rule is
    // row 1 and the old rows 1 and 2 become 2 and 3. Names and shown numbers follow position, so
    // the list is filled anew.
    fill_list();
    show_editor();
    changed(Change::at_once);
}

// The rule that moves up into the gap becomes the selected one. When the last row goes, the one
// before it is taken: removing row 2 of three gives min(2, 1) = 1.
void RuleListView::remove_selected() {
    if (!selected_ || *selected_ >= list_.size()) return;
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(*selected_));
    // The empty list is handled first, because size() - 1 would wrap round to a huge number.
    if (list_.empty()) selected_.reset();
    else selected_ = std::min(*selected_, list_.size() - 1);
    fill_list();
    show_editor();
    changed(Change::at_once);
}

// A negative value moves the rule one place up and a positive one one place down, whatever its
// size. At either end nothing moves and nothing is reported.
void RuleListView::move_selected(int by) {
    if (!selected_) return;
    const std::size_t from = *selected_;
    if ((by < 0 && from == 0) || (by > 0 && from + 1 >= list_.size())) return;
    const std::size_t to = by < 0 ? from - 1 : from + 1;
    std::swap(list_[from], list_[to]);
    // Set before the tree's selection below, so that the event it causes finds the rule already
    // selected and leaves the panel alone.
    selected_ = to;
    // Items keep their names and places; only the contents of the two rows change. The panel needs
    // no rebuilding, as it still shows the same rule and edited reaches that rule through
    // selected_.
    show_row(from);
    show_row(to);
    tcl.call({w_.list, "selection", "set", row_id(to)});
    tcl.call({w_.list, "focus", row_id(to)});
    tcl.call({w_.list, "see", row_id(to)});
    changed(Change::at_once);
}

// The row need not be the selected one. No setting changes here, so the panel stays as it is.
void RuleListView::toggle(std::size_t index) {
    if (index >= list_.size()) return;
    list_[index].enabled = !list_[index].enabled;
    show_row(index);
    changed(Change::at_once);
}

// Moves the selection from code. The rules stay the same, so nothing is reported.
void RuleListView::select(std::size_t index) {
    if (index >= list_.size()) return;
    tcl.call({w_.list, "selection", "set", row_id(index)});
    tcl.call({w_.list, "focus", row_id(index)});
    tcl.call({w_.list, "see", row_id(index)});
    // With no rule selected the optional is empty and counts as different, so the panel is built
    // then too.
    if (selected_ != index) {
        selected_ = index;
        show_editor();
    }
}

// Rebuilds all rows from list_, so the item names run from "rule0" without gaps. Callers set
// selected_ to fit the new list beforehand, since selecting an item that does not exist is an
// error in Tk.
void RuleListView::fill_list() {
    const auto rows = tcl.call({w_.list, "children", ""});
    tcl.call({w_.list, "delete", rows});
    for (std::size_t k = 0; k < list_.size(); ++k) {
        // The row goes in empty because show_row only configures an item that is already there.
        tcl.call({w_.list, "insert", "", "end", "-id", row_id(k)});
        show_row(k);
    }
    if (selected_) {
        tcl.call({w_.list, "selection", "set", row_id(*selected_)});
        tcl.call({w_.list, "focus", row_id(*selected_)});
        tcl.call({w_.list, "see", row_id(*selected_)});
    }
}

// Redraws one row from the model; k must be in range and its item must exist. A rule of unknown
// kind shows its raw key in place of a title and is marked as bad.
void RuleListView::show_row(std::size_t k) {
    const rules::Rule& rule = list_[k];
    const rules::RuleKind* kind = rules::find_kind(rule.kind);
    const std::string summary = rules::rule_summary(rule);
    // The summary begins with the title, which has its own column.
    std::string settings = summary;
    // With the title "T" a summary "T a to b" leaves "a to b". The length is counted in bytes, as
    // erase counts it, so titles outside ASCII are cut correctly too.
    if (kind && settings.rfind(kind->title, 0) == 0) {
        settings.erase(0, std::string_view(kind->title).size());
        if (!settings.empty() && settings[0] == ' ') settings.erase(0, 1);
    }
    tcl.call({w_.list, "item", row_id(k), "-values",
              tk::Obj::list({std::to_string(k + 1), rule.enabled ? kOn : kOff, kind ? kind->title : rule.kind, settings})});
    const bool bad = !kind || !kind->prepare(rule.settings).error.empty();
    // The empty list takes the mark off a row whose settings have become valid again.
    tcl.call({w_.list, "item", row_id(k), "-tags", bad ? tk::Obj::list({kBadTag}) : tk::Obj::list({})});
}

// The variables are kept and reused by setting index from one panel to the next, so rebuilding
// does not create new ones each time. Asking for index 2 of an empty pool creates three.
std::string RuleListView::flag_variable(std::size_t n) {
    while (flag_vars_.size() <= n) flag_vars_.push_back(window_.variable("rule_flag", 0));
    return flag_vars_[n];
}

// Rebuilds the panel for the selected rule. Old widgets are destroyed and editors_ is emptied
// before new entries are added, so no entry names a widget of the previous panel.
void RuleListView::show_editor() {
    for (const auto& child : tcl.call({"winfo", "children", w_.editor}).strings()) tcl.call({"destroy", child});
    editors_.clear();
    if (selected_ && *selected_ < list_.size()) {
        if (const rules::RuleKind* kind = rules::find_kind(list_[*selected_].kind)) {
            std::string flags_row;
            // Each call adds exactly one entry to editors_, so editors_[k] belongs to settings[k];
            // the index in the Tcl scripts relies on that. flags_row carries the current line of
            // flags from one call to the next.
            for (std::size_t k = 0; k < kind->settings.size(); ++k) add_setting_editor(kind->settings[k], k, flags_row);
        }
    }
    // Reached with no rule selected, an unknown kind or a kind without settings. Only an empty
    // list gets the advice to add a rule; otherwise the label is blank.
    if (editors_.empty()) {
        const std::string hint = tcl.child(w_.editor, "hint");
        tcl.call({"label", hint, "-text", list_.empty() ? "点击“添加规则”添加一条规则" : "", "-font", look_.text,
                  "-foreground", colour::muted, "-background", colour::dialog, "-anchor", "w"});
        tcl.call({"grid", hint, "-row", 0, "-column", 0, "-sticky", "w"});
    }
    show_notes();
}

// One line per setting, label and box; the flags of a kind share a line.
void RuleListView::add_setting_editor(const rules::SettingDecl& decl, std::size_t index, std::string& flags_row) {
    // Neither the selection nor the kind is checked here: show_editor has done both before
    // calling.
    const rules::Rule& rule = list_[*selected_];
    const rules::RuleKind& kind = *rules::find_kind(rule.kind);
    const std::string value = rules::setting(kind, rule.settings, decl.key);
    const tk::Obj edit = tk::Obj::list({edit_cmd_, static_cast<int>(index)});
    // The grid reports its size as columns and rows, so element 1 is the next free row: with rows
    // 0 and 1 in use it is 2. The two rows of a many-line setting are counted as well.
    const int row = static_cast<int>(tcl.call({"grid", "size", w_.editor}).elements().at(1).as_int());
    Editor e{&decl, {}, {}, {}};
    if (decl.type == rules::SettingType::flag) {
        // A full line is given up and a new one begun, so five flags in a row stand as two, two
        // and one.
        if (!flags_row.empty() &&
            tcl.call({"winfo", "children", flags_row}).elements().size() >= static_cast<std::size_t>(kFlagsPerLine))
            flags_row.clear();
        if (flags_row.empty()) {
            flags_row = tcl.child(w_.editor, "flags");
            tcl.call({"frame", flags_row, "-background", colour::dialog});
            tcl.call({"grid", flags_row, "-row", row, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", px(2)});
        }
        e.variable = flag_variable(index);
        // Setting the variable does not run the checkbutton's command, so building the panel is
        // not taken for an edit.
        tcl.set_var(e.variable, value == "1" ? 1 : 0);
        e.widget = tcl.child(flags_row, "c");
        tcl.call({"checkbutton", e.widget, "-text", decl.label, "-variable", e.variable, "-command", edit, "-font",
                  look_.text, "-background", colour::dialog, "-activebackground", colour::dialog,
                  "-highlightbackground", colour::dialog});
        tcl.call({"pack", e.widget, "-side", "left", "-padx", tk::Obj::list({0, px(8)})});
        editors_.push_back(std::move(e));
        return;
    }
    // Another type of setting ends the line of flags; a later flag starts a new line below it,
    // which keeps the declared order on screen.
    flags_row.clear();
    if (decl.type == rules::SettingType::lines) {
        add_lines_editor(decl, index, value, row);
        return;
    }
    const std::string label = tcl.child(w_.editor, "l");
    tcl.call({"label", label, "-text", decl.label, "-font", look_.text, "-background", colour::dialog});
    tcl.call({"grid", label, "-row", row, "-column", 0, "-sticky", "w", "-padx", tk::Obj::list({0, px(6)}), "-pady", px(2)});
    // A declared width comes first, else 6 for a number and 20 for the rest, all capped by
    // kMaxEditorChars: a declared 40 becomes 20.
    const int width = std::min(kMaxEditorChars, decl.width ? decl.width : decl.type == rules::SettingType::number ? 6 : 20);
    e.widget = tcl.child(w_.editor, "e");
    if (decl.type == rules::SettingType::choice) {
        std::vector<tk::Obj> texts;
        for (const auto& c : decl.choices) texts.emplace_back(c.text);
        // Read-only, so the text can only be one of the choices and choice_key can turn it back
        // into a key.
        tcl.call({"ttk::combobox", e.widget, "-values", tk::Obj::list(texts), "-state", "readonly", "-width", width,
                  "-font", look_.text});
        // Setting the box from code does not raise the selection event, so this reports no edit.
        tcl.call({e.widget, "set", choice_text(decl, value)});
        tcl.call({"bind", e.widget, "<<ComboboxSelected>>", edit});
    } else if (!decl.suggestions.empty()) {
        std::vector<tk::Obj> texts(decl.suggestions.begin(), decl.suggestions.end());
        tcl.call({"ttk::combobox", e.widget, "-values", tk::Obj::list(texts), "-width", width, "-font", look_.text});
        tcl.call({e.widget, "set", value});
        // This box can be typed in as well as picked from, so both ways of changing it are bound.
        tcl.call({"bind", e.widget, "<<ComboboxSelected>>", edit});
        tcl.call({"bind", e.widget, "<KeyRelease>", edit});
    } else {
        tcl.call({"entry", e.widget, "-width", width, "-font", look_.text});
        tcl.call({e.widget, "insert", 0, value});
        // By the time a key is released its press has already changed the text, so edited reads
        // the new value.
        tcl.call({"bind", e.widget, "<KeyRelease>", edit});
    }
    // A box as wide as its kind asks stretches to the column's width.
    const bool wide = decl.width >= kMaxEditorChars || (!decl.width && decl.type == rules::SettingType::text);
    tcl.call({"grid", e.widget, "-row", row, "-column", 1, "-sticky", wide ? "we" : "w", "-pady", px(2)});
    // Without a weight the column would take no spare width, and boxes that stick to both sides
    // would not stretch.
    tcl.call({"grid", "columnconfigure", w_.editor, 1, "-weight", 1});
    editors_.push_back(std::move(e));
}

// A text of many lines: its label with "打开文件…" on one line, the box
// with its scroll bar under them across the column.
void RuleListView::add_lines_editor(const rules::SettingDecl& decl, std::size_t index, const std::string& value,
                                    int row) {
    // Uses two grid rows, row and row + 1; the next setting finds its place by the grid's size.
    const std::string head = tcl.child(w_.editor, "head");
    tcl.call({"frame", head, "-background", colour::dialog});
    tcl.call({"grid", head, "-row", row, "-column", 0, "-columnspan", 2, "-sticky", "we", "-pady", px(2)});
    const std::string label = tcl.child(head, "l");
    tcl.call({"label", label, "-text", decl.label, "-font", look_.text, "-background", colour::dialog});
    tcl.call({"pack", label, "-side", "left"});
    const std::string open = tcl.child(head, "open");
    // Made as ui::make_button makes one, with the view's one command: editors come and go with the selection.
    tcl.call({"button", open, "-text", "打开文件…", "-font", look_.text, "-foreground", colour::white, "-background",
              colour::slate_button, "-activebackground", colour::slate_button, "-activeforeground", colour::white,
              "-padx", px(8), "-pady", px(1), "-cursor", "hand2", "-relief", "raised", "-command",
              tk::Obj::list({open_cmd_, static_cast<int>(index)})});
    tcl.call({"pack", open, "-side", "right"});

    const std::string box = tcl.child(w_.editor, "lines");
    tcl.call({"frame", box, "-background", colour::dialog});
    tcl.call({"grid", box, "-row", row + 1, "-column", 0, "-columnspan", 2, "-sticky", "we", "-pady", px(2)});
    // The button's path is kept with the editor for open_file_button to return.
    Editor e{&decl, tcl.child(box, "t"), {}, open};
    const std::string scroll = tcl.child(box, "s");
    tcl.call({"text", e.widget, "-height", kLinesRows, "-width", kMaxEditorChars, "-wrap", "none", "-font", look_.text,
              "-undo", 1, "-yscrollcommand", tk::Obj::list({scroll, "set"})});
    tcl.call({"ttk::scrollbar", scroll, "-orient", "vertical", "-command", tk::Obj::list({e.widget, "yview"})});
    tcl.call({"pack", scroll, "-side", "right", "-fill", "y"});
    tcl.call({"pack", e.widget, "-side", "left", "-fill", "both", "-expand", 1});
    tcl.call({e.widget, "insert", "1.0", value});
    // The insert has set the modified flag. It is cleared before the event is bound, so filling
    // the box does not count as an edit.
    tcl.call({e.widget, "edit", "modified", 0});
    // Drops the undo history, or the first undo in a fresh box would remove the stored text.
    tcl.call({e.widget, "edit", "reset"});
    // Typing, pasting, cutting and undoing all set the modified flag; taking
    // it back here fires the event again, which then finds it clear.
    tcl.call({"bind", e.widget, "<<Modified>>", tk::Obj::list({lines_cmd_, static_cast<int>(index)})});
    tcl.call({"grid", "columnconfigure", w_.editor, 1, "-weight", 1});
    editors_.push_back(std::move(e));
}

// Tk raises the event when the flag changes, not at each keystroke, so the flag has to be cleared
// for the next change to be noticed.
void RuleListView::lines_modified(std::size_t setting) {
    if (setting >= editors_.size()) return;
    const std::string& widget = editors_[setting].widget;
    if (!tcl.widget_exists(widget) || !tcl.call({widget, "edit", "modified"}).as_bool()) return;
    tcl.call({widget, "edit", "modified", 0});
    edited(setting);
}

// Replaces the whole text of the box with what read_file_ returns; no reader or no text leaves the
// box as it was.
void RuleListView::open_lines_file(std::size_t setting) {
    if (!read_file_ || setting >= editors_.size()) return;
    const std::optional<std::string> text = read_file_();
    // The dialog may have gone, or the rule changed, while the chooser was open.
    if (!text || setting >= editors_.size() || !tcl.widget_exists(editors_[setting].widget)) return;
    const std::string widget = editors_[setting].widget;
    tcl.call({widget, "delete", "1.0", "end"});
    tcl.call({widget, "insert", "1.0", *text});
    // The new text has set the flag. Clearing it keeps the bound event from reporting the same
    // change, which edited is told of directly below.
    tcl.call({widget, "edit", "modified", 0});
    // Closes the undo group, so typing after the load is undone apart from it. The history is kept
    // here, so the load can be undone as well.
    tcl.call({widget, "edit", "separator"});
    edited(setting);
}

// Fills the two labels for the selected rule. An error in that rule comes before the list's own
// error, which shows only when the rule has none.
void RuleListView::show_notes() {
    std::string example, error;
    if (selected_ && *selected_ < list_.size()) {
        const rules::Rule& rule = list_[*selected_];
        if (const rules::RuleKind* kind = rules::find_kind(rule.kind)) {
            // A kind may come without an example function, and the label is then empty.
            if (kind->example) example = kind->example(rule.settings);
            error = kind->prepare(rule.settings).error;
        }
    }
    if (error.empty()) error = list_error_;
    tcl.call({w_.example, "configure", "-text", example});
    tcl.call({w_.error, "configure", "-text", error});
}

// The text is kept, so it survives a change of selection until another one, or an empty one,
// replaces it.
void RuleListView::show_list_error(const std::string& text) {
    if (text == list_error_) return;
    list_error_ = text;
    show_notes();
}

// Takes the value of one setting from its widget into the rule. An unchanged value ends here,
// without redrawing or a report.
void RuleListView::edited(std::size_t setting) {
    if (!selected_ || setting >= editors_.size()) return;
    const Editor& e = editors_[setting];
    std::string value;
    switch (e.decl->type) {
        case rules::SettingType::flag: value = tcl.get_var(e.variable).as_bool() ? "1" : "0"; break;
        case rules::SettingType::choice: value = choice_key(*e.decl, tcl.call({e.widget, "get"}).str()); break;
        // A Tk text widget always ends with a newline of its own; "end-1c" leaves it out, so "a"
        // comes back as "a" and not as "a" with a line break.
        case rules::SettingType::lines: value = tcl.call({e.widget, "get", "1.0", "end-1c"}).str(); break;
        // Numbers are stored as typed, like plain text; a bad one is kept and shows up as the
        // error from prepare.
        default: value = tcl.call({e.widget, "get"}).str(); break;
    }
    std::string& kept = list_[*selected_].settings[e.decl->key];
    if (kept == value) return;  // a key that moved the cursor only
    kept = std::move(value);
    // The row and the notes read the rule itself, so they are redrawn only after the new value is
    // stored.
    show_row(*selected_);
    show_notes();
    // Tells the callback whether the value may still be growing key by key. The type of the
    // setting decides, so a file loaded into a box of lines is reported as typed too.
    const bool typed = e.decl->type == rules::SettingType::text || e.decl->type == rules::SettingType::number ||
                       e.decl->type == rules::SettingType::lines;
    changed(typed ? Change::typed : Change::at_once);
}

// Only the settings of the selected rule have widgets; another key gives an empty path.
std::string RuleListView::editor_widget(std::string_view key) const {
    for (const auto& e : editors_)
        if (key == e.decl->key) return e.widget;
    return {};
}

// Only settings of many lines have this button, so the path is empty for other types as well as
// for unknown keys.
std::string RuleListView::open_file_button(std::string_view key) const {
    for (const auto& e : editors_)
        if (key == e.decl->key) return e.button;
    return {};
}

// A click toggles the rule under the pointer, and only in the check column. Below the last row
// there is no index, so nothing happens.
void RuleListView::on_list_click(int x, int y) {
    const std::string column = tcl.call({w_.list, "identify", "column", x, y}).str();
    const auto index = row_index(tcl.call({w_.list, "identify", "row", x, y}).str());
    if (column == kCheckColumn && index) toggle(*index);
}

// The selection's event comes later from the event queue; one that finds
// the rule already selected (the list's own doing) changes nothing.
void RuleListView::on_list_select() {
    const auto chosen = tcl.call({w_.list, "selection"}).strings();
    const auto index = chosen.empty() ? std::nullopt : row_index(chosen.front());
    // An empty selection, as can be seen after rows were deleted, keeps the current rule and its
    // panel.
    if (!index || index == selected_) return;
    selected_ = *index;
    show_editor();
}

// The callback is optional; without one the view still edits its list.
void RuleListView::changed(Change how) {
    if (changed_) changed_(how);
}

}  // namespace renaming
