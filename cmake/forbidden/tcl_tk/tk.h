// Stands in for <tk.h> on the include path of a ring that may not use it
// (see "The three rings" in CMakeLists.txt).
#error "tk.h belongs to the ui ring (src/ui and the windows): the core and the services never see Tcl/Tk"
