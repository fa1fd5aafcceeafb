# What keeps a ring pure: the stand-ins of cmake/forbidden/ first on its
# include path, so a wrong-way include stops the compile, and a scan of its
# sources and the project headers they include for calls that do I/O, read
# the clock or the environment or start a thread, run before it compiles.
set(FILORA_FORBIDDEN ${CMAKE_CURRENT_LIST_DIR}/forbidden)
set(FILORA_PURE_SCAN ${CMAKE_CURRENT_LIST_DIR}/scan_pure_sources.cmake)

# include_root: the folder "dir/name.hpp" includes start from.
function(filora_keep_pure target include_root)
  target_include_directories(${target} BEFORE PRIVATE
    ${FILORA_FORBIDDEN}/tcl_tk ${FILORA_FORBIDDEN}/io ${FILORA_FORBIDDEN}/icu ${FILORA_FORBIDDEN}/threads)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(listed)
  foreach(source ${sources})
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    string(APPEND listed "${source}\n")
  endforeach()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_pure_sources.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${listed}")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${include_root}/*.hpp ${include_root}/*.h ${include_root}/*.inc)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_pure.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCES_FILE=${list_file} -DINCLUDE_ROOT=${include_root} -DSTAMP=${stamp}
            -P ${FILORA_PURE_SCAN}
    DEPENDS ${FILORA_PURE_SCAN} ${list_file} ${sources} ${headers}
    COMMENT "Checking that ${target} does no I/O"
    VERBATIM)
  add_custom_target(${target}_pure_scan DEPENDS ${stamp})
  add_dependencies(${target} ${target}_pure_scan)
endfunction()
