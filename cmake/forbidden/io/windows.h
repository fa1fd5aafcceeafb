// Stands in for <windows.h> on the include path of a ring that may not use it
// (see "The three rings" in CMakeLists.txt).
#error "the Windows API belongs to the services (src/platform/windows): the pure core does no I/O"
