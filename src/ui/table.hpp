#pragma once
// Filling a ttk::treeview. Rows go in one at a time through the widget's own
// command procedure, called directly: no script, no command look-up and no
// list of all rows in between, so each row's objects are made just before
// it goes in and nothing but the table holds them afterwards.
#include <string>
#include <string_view>

#include "ui/interp.hpp"

namespace ui {

// Removes every row of the table.
void clear_table(tk::Interp& tcl, const std::string& tree);

// Writes rows of one table. Make it, write, let it go; nothing else may run
// in Tcl meanwhile.
class RowWriter {
public:
    RowWriter(tk::Interp& tcl, const std::string& tree);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Appends a row of column values (a Tcl list); Tk names the item.
    void append(const tk::Obj& values);
    // The same under the item id `id` (ASCII).
    void append(std::string_view id, const tk::Obj& values);
    // Gives the row `id` new values: cheaper than removing and inserting it
    // again, and the view keeps its place.
    void set_values(std::string_view id, const tk::Obj& values);
    // Gives the row `id` these tags (a Tcl list), in place of any it had.
    void set_tags(std::string_view id, const tk::Obj& tags);

private:
    Tcl_Obj* id_object(std::string_view id);
    void call(Tcl_Obj* const* words, int count);

    tk::Interp& tcl_;
    Tcl_CmdInfo info_{};
    bool direct_ = false;
    tk::Obj tree_, insert_, item_, root_, end_, id_option_, values_option_, tags_option_;
    Tcl_Obj* id_;  // reused while Tk keeps no reference to it
};

}  // namespace ui
