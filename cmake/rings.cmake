# The ring of a source is a folder in its path:
#   src/core/, src/ui/          the shared pure core; the Tcl/Tk binding
#   src/AREA/core/              pure: values in, values out
#   src/AREA/services/          I/O, no Tcl
#   src/AREA/ui/                the Tk shell
#   src/platform/unicode/       the platform's answers to the core's Unicode questions
# A posix/ or windows/ folder below one of them is built on that system only;
# src/app/main.cpp is the program. Configuring stops on a file under src/ in
# no ring folder, so a new file's ring is the folder it is put in.
set(FILORA_CORE_SOURCES)
set(FILORA_UNICODE_SOURCES)
set(FILORA_SERVICES_SOURCES)
set(FILORA_UI_SOURCES)
set(FILORA_PROGRAM_SOURCES src/app/main.cpp)
set(FILORA_UNPLACED)
if(WIN32)
  set(FILORA_OTHER_OS posix)
else()
  set(FILORA_OTHER_OS windows)
endif()
file(GLOB_RECURSE FILORA_ALL_FILES CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} src/*)
foreach(path ${FILORA_ALL_FILES})
  if(path IN_LIST FILORA_PROGRAM_SOURCES)
    continue()
  endif()
  string(REPLACE "/" ";" parts "${path}")
  list(POP_FRONT parts)  # src
  list(POP_BACK parts)   # the file's name
  set(ring)
  list(LENGTH parts depth)
  if(depth GREATER 0)
    list(GET parts 0 area)
    if(area STREQUAL "core" OR area STREQUAL "ui")
      set(ring ${area})
    else()
      list(POP_FRONT parts)
      foreach(part ${parts})
        if(part MATCHES "^(core|unicode|services|ui)$")
          set(ring ${part})
          break()
        endif()
      endforeach()
    endif()
  endif()
  if(NOT ring)
    list(APPEND FILORA_UNPLACED ${path})
    continue()
  endif()
  if(NOT path MATCHES "\\.(cpp|cc|c)$" OR path MATCHES "/${FILORA_OTHER_OS}/")
    continue()
  endif()
  string(TOUPPER ${ring} ring)
  list(APPEND FILORA_${ring}_SOURCES ${path})
endforeach()
if(FILORA_UNPLACED)
  list(JOIN FILORA_UNPLACED "\n  " unplaced)
  message(FATAL_ERROR "These files are in no ring folder:\n  ${unplaced}\n"
    "Put each in the core/, services/ or ui/ folder of its area (src/AREA/RING/), "
    "src/core/, src/ui/, or src/platform/unicode/ (see cmake/rings.cmake).")
endif()
