# Run as a build step (cmake -P) over the sources of a pure ring and every
# header of the project they include: stops the build on a call that would
# read or write outside the values it is given. The stand-ins under
# cmake/forbidden/ stop whole headers; this catches what sits in headers the
# core needs anyway (<cstdio>, <cstdlib>, <ctime>, <chrono>, <unistd.h> through
# the thread support of <memory>).
#   SOURCES_FILE  a file listing the sources, one absolute path a line
#   INCLUDE_ROOT  where "dir/name.hpp" includes start (src/)
#   STAMP         written when nothing was found
cmake_minimum_required(VERSION 3.24)

# Each entry: a regular expression (applied to code with its comments and
# literals blanked) and what is wrong with it.
set(not_before "(^|[^A-Za-z0-9_.>:]|std::|[^A-Za-z0-9_]::)")
set(call "[ \t\n]*\\(")
set(checks
  "${not_before}(fopen|_wfopen|fopen_s|freopen|fdopen|tmpfile|opendir|_wopen|_open|creat)${call}|opens a file"
  "(^|[=(,{};!?&|]|return|::)[ \t\n]*open${call}|opens a file"
  "std::(basic_)?(ifstream|ofstream|fstream|filebuf)|opens a file"
  "${not_before}(unlink|mkdir|rmdir|_wrename|_wremove)${call}|changes the file system"
  "CreateFile[AW]?${call}|opens a file"
  "std::time${call}|reads the clock"
  "${not_before}time[ \t]*\\([ \t]*(nullptr|NULL|0|&)|reads the clock"
  "(system_clock|steady_clock|high_resolution_clock|file_clock|utc_clock|tai_clock|gps_clock)::now|reads the clock"
  "${not_before}(clock|clock_gettime|gettimeofday|timespec_get|GetSystemTime[A-Za-z]*|GetLocalTime|GetTickCount[0-9]*|QueryPerformanceCounter)${call}|reads the clock"
  "${not_before}(localtime|localtime_r|localtime_s|_localtime64_s|mktime|tzset|_tzset)${call}|reads the time zone from the system"
  "(current_zone|locate_zone|get_tzdb|zoned_time)|reads the time zone from the system"
  "std::(thread|jthread|async)|starts a thread"
  "${not_before}(pthread_create|CreateThread|_beginthread|_beginthreadex)${call}|starts a thread"
  "std::execution::par|starts threads"
  "${not_before}(getenv|secure_getenv|_wgetenv|_dupenv_s|_wdupenv_s|setenv|putenv|_putenv|unsetenv|GetEnvironmentVariable[AW]?)${call}|reads the environment"
  "${not_before}environ[^A-Za-z0-9_]|reads the environment"
  "${not_before}(system|popen|_popen|fork|execv|execvp|execl|execlp)${call}|starts a program")

# Code with comments, string and character literals blanked, newlines kept
# so that lines can be told.
function(code_of file out)
  file(READ "${file}" text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REGEX MATCHALL "\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'|//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/|[^\"'/]+|/" tokens "${text}")
  set(code "")
  foreach(token IN LISTS tokens)
    string(SUBSTRING "${token}" 0 1 first)
    string(LENGTH "${token}" length)
    if(first STREQUAL "\"" OR first STREQUAL "'" OR (length GREATER 1 AND token MATCHES "^/[/*]"))
      string(REGEX REPLACE "[^\n]" "" token "${token}")
      string(APPEND code " ${token}")
    else()
      string(APPEND code "${token}")
    endif()
  endforeach()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

file(STRINGS "${SOURCES_FILE}" queue)
set(seen)
set(problems)
while(queue)
  list(POP_FRONT queue file)
  if(file IN_LIST seen OR NOT EXISTS "${file}")
    continue()
  endif()
  list(APPEND seen "${file}")
  code_of("${file}" code)
  file(RELATIVE_PATH shown "${INCLUDE_ROOT}/.." "${file}")
  foreach(check IN LISTS checks)
    string(REGEX MATCH "^(.*)\\|([^|]*)$" parts "${check}")
    set(pattern "${CMAKE_MATCH_1}")
    set(reason "${CMAKE_MATCH_2}")
    if(code MATCHES "${pattern}")
      set(what "${CMAKE_MATCH_0}")
      string(FIND "${code}" "${what}" at)
      string(SUBSTRING "${code}" 0 ${at} before)
      string(REGEX REPLACE "[^\n]" "" lines "${before}")
      string(LENGTH "${lines}" line)
      math(EXPR line "${line} + 1")
      # The name called, without what stood before it or its parenthesis.
      if(what MATCHES "^[^A-Za-z_]*(return[^A-Za-z_]|::)?[ \t\n]*([A-Za-z_:]+)")
        set(what "${CMAKE_MATCH_2}")
      endif()
      list(APPEND problems "${shown}:${line}: '${what}' ${reason}")
    endif()
  endforeach()
  # The project's own headers it includes are part of the ring too.
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(dir "${file}" DIRECTORY)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    # A ring folder in the path tells a header of an outer ring.
    if(name MATCHES "(^|/)(services|ui)/")
      list(APPEND problems "${shown}: includes \"${name}\", a header of the ${CMAKE_MATCH_2} ring")
    endif()
    foreach(candidate "${dir}/${name}" "${INCLUDE_ROOT}/${name}")
      if(EXISTS "${candidate}")
        get_filename_component(candidate "${candidate}" REALPATH)
        list(APPEND queue "${candidate}")
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "The pure core does no I/O, reads no clock and starts no thread:\n  ${listed}\n"
    "Read it in the services and hand the core the value (a stamp, a text, a file's bytes).")
endif()
file(TOUCH "${STAMP}")
