// Stands in for <dirent.h> on the include path of a ring that may not use it
// (see "The three rings" in CMakeLists.txt).
#error "folder listing belongs to the services (src/platform): the pure core does no I/O"
