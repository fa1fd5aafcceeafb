// The floor for start-up: a bare Tk program that maps one empty 1200x900 window.
#include <tcl.h>
#include <tk.h>

int main() {
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) return 1;
    Tcl_Obj* words[] = {Tcl_NewStringObj("wm", -1), Tcl_NewStringObj("geometry", -1), Tcl_NewStringObj(".", -1),
                        Tcl_NewStringObj("1200x900", -1)};
    for (auto* w : words) Tcl_IncrRefCount(w);
    Tcl_EvalObjv(interp, 4, words, 0);
    Tk_MainLoop();
    return 0;
}
