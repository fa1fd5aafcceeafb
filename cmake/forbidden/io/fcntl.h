// Stands in for <fcntl.h> on the include path of a ring that may not use it
// (see "The three rings" in CMakeLists.txt).
#error "files are opened by the services (src/platform): the pure core gets their bytes as a value"
