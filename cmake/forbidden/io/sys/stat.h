// Stands in for <sys/stat.h> on the include path of a ring that may not use it
// (see "The three rings" in CMakeLists.txt).
#error "file status belongs to the services (src/platform): the pure core does no I/O"
