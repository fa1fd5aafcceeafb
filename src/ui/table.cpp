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
)tcl";

void fill(tk::Interp& tcl, const std::string& tree, const tk::Obj& rows, bool with_ids) {
    if (tcl.call({"info", "procs", "::filora::fill_table"}).str().empty()) tcl.eval_literal(kFillProc);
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

}  // namespace ui
