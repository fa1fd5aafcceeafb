/*
 * Writes treeview rows by calling the widget's command procedure with prepared word arrays. The
 * constructor makes the fixed words and looks the procedure up once; append(), set_values() and
 * set_tags() only assemble words and pass them to call(), which turns a failure into TclError. Ids
 * go through id_object(), which reuses one Tcl object where it can. The procedure and its data are
 * copied, so the table must exist as long as its writer is used.
 */
#include "ui/table.hpp"

namespace ui {

void clear_table(tk::Interp& tcl, const std::string& tree) {
    // The item list is passed on as one word, the form delete takes; an empty table gives an empty
    // list.
    tcl.call({tree, "delete", tcl.call({tree, "children", ""})});
}

RowWriter::RowWriter(tk::Interp& tcl, const std::string& tree)
    : tcl_(tcl), tree_(tree), insert_("insert"), item_("item"), root_(""), end_("end"), id_option_("-id"),
      values_option_("-values"), tags_option_("-tags"), id_(Tcl_NewObj()) {
    Tcl_IncrRefCount(id_);
    // A command made with a string procedure has no object procedure to call.
    direct_ = Tcl_GetCommandInfo(tcl.raw(), Tcl_GetString(tree_.get()), &info_) == 1 && info_.isNativeObjectProc;
}

RowWriter::~RowWriter() {
    Tcl_ResetResult(tcl_.raw());  // the last item id
    Tcl_DecrRefCount(id_);
}

void RowWriter::append(const tk::Obj& values) {
    Tcl_Obj* const words[] = {tree_.get(), insert_.get(), root_.get(), end_.get(), values_option_.get(), values.get()};
    call(words, 6);
}

void RowWriter::append(std::string_view id, const tk::Obj& values) {
    Tcl_Obj* const words[] = {tree_.get(),      insert_.get(),   root_.get(),          end_.get(),
                              id_option_.get(), id_object(id), values_option_.get(), values.get()};
    call(words, 8);
}

void RowWriter::set_values(std::string_view id, const tk::Obj& values) {
    Tcl_Obj* const words[] = {tree_.get(), item_.get(), id_object(id), values_option_.get(), values.get()};
    call(words, 5);
}

void RowWriter::set_tags(std::string_view id, const tk::Obj& tags) {
    Tcl_Obj* const words[] = {tree_.get(), item_.get(), id_object(id), tags_option_.get(), tags.get()};
    call(words, 5);
}

Tcl_Obj* RowWriter::id_object(std::string_view id) {
    // Tcl aborts when a shared object is rewritten, so a kept one is left to its other holders and
    // replaced.
    if (Tcl_IsShared(id_)) {  // something kept the last id: it must stay as it is
        Tcl_DecrRefCount(id_);
        id_ = Tcl_NewObj();
        Tcl_IncrRefCount(id_);
    }
    Tcl_SetStringObj(id_, id.data(), static_cast<int>(id.size()));
    return id_;
}

void RowWriter::call(Tcl_Obj* const* words, int count) {
    Tcl_Interp* interp = tcl_.raw();
    // Without a usable object procedure, or when the look-up found no command, Tcl evaluates the
    // words the normal way.
    const int rc = direct_ ? info_.objProc(info_.objClientData, interp, count, words)
                           : Tcl_EvalObjv(interp, count, words, TCL_EVAL_GLOBAL);
    if (rc != TCL_OK) {
        std::string info;
        if (const char* ei = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY)) info = ei;
        throw tk::TclError(tk::string_of(Tcl_GetObjResult(interp)), info);
    }
}

}  // namespace ui
