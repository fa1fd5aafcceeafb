#pragma once
// The rule list of the rename dialog ("规则列表") and the editor of its
// selected rule. The list is a C++ model held here; the widgets only show it,
// and the editor is made from the selected kind's setting declarations.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/core/rule_list.hpp"
#include "ui/interp.hpp"
#include "ui/window.hpp"

namespace renaming {

class RuleListView {
public:
    struct Look {
        tk::Obj text, title;  // fonts
    };
    // How a change of the list wants the preview recomputed: a key in an
    // entry schedules it, anything else recomputes at once.
    enum class Change { typed, at_once };

    // Builds the list and the editor in `parent` (a frame of the window).
    RuleListView(ui::Window& window, const std::string& parent, Look look,
                 std::function<void(Change)> changed);
    RuleListView(const RuleListView&) = delete;
    RuleListView& operator=(const RuleListView&) = delete;

    const rules::RuleList& rules() const { return list_; }
    // Shows `list` in place of the one there; the first rule is selected.
    void set_rules(rules::RuleList list);

    // What "添加规则", "删除规则", "上移", "下移" and the check do; each tells `changed`.
    void add(std::string_view kind);
    void remove_selected();
    void move_selected(int by);
    void toggle(std::size_t index);
    void select(std::size_t index);
    std::optional<std::size_t> selected() const { return selected_; }
    // Why the list as a whole cannot be used ("规则 2：…"), "" when it can:
    // shown in red under the editor unless the selected rule has its own.
    void show_list_error(const std::string& text);

    struct Widgets {
        std::string group;  // "规则列表"
        std::string list;   // the ttk::treeview, one row "rule<k>" per rule
        std::string tip;    // the label of the rows' tooltip: a rule's whole summary
        std::string add_button, add_menu, delete_button, up_button, down_button;
        std::string editor;   // the frame of the selected rule's settings
        std::string example;  // the kind's live example
        std::string error;    // red: why the selected rule cannot be used
    };
    const Widgets& widgets() const { return w_; }
    // What "打开文件…" of a list's box does: asks for a file and gives its
    // decoded text, nothing when none was read (the reader tells why).
    void set_file_reader(std::function<std::optional<std::string>()> read) { read_file_ = std::move(read); }

    // The editor's widget of the selected rule's setting `key` (an entry, a
    // combobox, a check button or a text box); "" when it has none.
    std::string editor_widget(std::string_view key) const;
    // The "打开文件…" button beside the box of `key`; "" when it has none.
    std::string open_file_button(std::string_view key) const;

private:
    struct Editor {
        const rules::SettingDecl* decl;
        std::string widget;
        std::string variable;  // a flag's
        std::string button;    // a list's "打开文件…"
    };
    void build_list(const std::string& parent);
    std::string build_buttons();
    void build_editor(const std::string& parent);
    void fill_list();
    void show_row(std::size_t index);
    void show_editor();
    void add_setting_editor(const rules::SettingDecl& decl, std::size_t index, std::string& flags_row);
    void add_lines_editor(const rules::SettingDecl& decl, std::size_t index, const std::string& value, int row);
    void lines_modified(std::size_t setting);
    void open_lines_file(std::size_t setting);
    void show_notes();
    void edited(std::size_t setting);
    std::string flag_variable(std::size_t n);
    void on_list_click(int x, int y);
    void on_list_select();
    void changed(Change how);

    ui::Window& window_;
    tk::Interp& tcl;
    Look look_;
    int px(int size) const;
    std::function<void(Change)> changed_;
    std::function<std::optional<std::string>()> read_file_;
    rules::RuleList list_;
    std::optional<std::size_t> selected_;
    std::vector<Editor> editors_;  // of the selected rule, in declaration order
    std::vector<std::string> flag_vars_;  // reused by each editor made
    std::string edit_cmd_, lines_cmd_, open_cmd_;
    std::string list_error_;
    Widgets w_;
};

}  // namespace renaming
