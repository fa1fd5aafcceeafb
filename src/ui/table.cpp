#include "ui/table.hpp"

namespace ui {

namespace {

constexpr char kFillProc[] = R"tcl(
namespace eval ::filora {}
proc ::filora::fill_table {tree rows with_ids} {
    if {$with_ids} {
        foreach {id values} $rows { $tree insert {} end -id $id -values $values }
    } else {
        foreach values $rows { $tree insert {} end -values $values }
    }
}
proc ::filora::update_table_rows {tree ids_and_rows} {
    foreach {id values} $ids_and_rows { $tree item $id -values $values }
}
)tcl";

void define_procs(tk::Interp& tcl) {
    if (tcl.call({"info", "procs", "::filora::update_table_rows"}).str().empty()) tcl.eval_literal(kFillProc);
}

void fill(tk::Interp& tcl, const std::string& tree, const tk::Obj& rows, bool with_ids) {
    define_procs(tcl);
    tcl.call({"::filora::fill_table", tree, rows, with_ids ? 1 : 0});
}

}  // namespace

void clear_table(tk::Interp& tcl, const std::string& tree) {
    tcl.call({tree, "delete", tcl.call({tree, "children", ""})});
}

void fill_table(tk::Interp& tcl, const std::string& tree, const tk::Obj& rows) { fill(tcl, tree, rows, false); }

void fill_table_with_ids(tk::Interp& tcl, const std::string& tree, const tk::Obj& ids_and_rows) {
    fill(tcl, tree, ids_and_rows, true);
}

void update_table_rows(tk::Interp& tcl, const std::string& tree, const tk::Obj& ids_and_rows) {
    define_procs(tcl);
    tcl.call({"::filora::update_table_rows", tree, ids_and_rows});
}

}  // namespace ui
