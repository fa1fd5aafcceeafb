#pragma once
// Filling a ttk::treeview: the rows are built in C++ as one Tcl list and one
// small Tcl procedure inserts them all, one Tcl call for the whole table
// (about twice as fast as one call per row).
#include <string>

#include "ui/interp.hpp"

namespace ui {

// Removes every row of the table.
void clear_table(tk::Interp& tcl, const std::string& tree);

// Appends rows at the end of the table, each a list of its column values;
// Tk names the items.
void fill_table(tk::Interp& tcl, const std::string& tree, const tk::Obj& rows);

// The same with each row's item id before its values: {id values id values ...}.
void fill_table_with_ids(tk::Interp& tcl, const std::string& tree, const tk::Obj& ids_and_rows);

// Gives rows that are there new values, {id values id values ...}: cheaper
// than removing and inserting them again, and the view keeps its place.
void update_table_rows(tk::Interp& tcl, const std::string& tree, const tk::Obj& ids_and_rows);

}  // namespace ui
