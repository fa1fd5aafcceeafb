// Stands in for <curl/curl.h> on the include path of a ring that may not use it
// (see "The three rings" in CMakeLists.txt).
#error "libcurl belongs to the services (update/services/https_client.cpp): the pure core does no I/O"
