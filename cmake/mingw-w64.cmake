# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# so std::thread works) and runs the test programs through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FILORA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FILORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FILORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FILORA_MINGW_TRIPLET}-windres)

# The dependency prefix (Tcl/Tk, curl, GoogleTest) is searched, the host's
# /usr never is: a Linux header or library must not slip into the build.
set(CMAKE_FIND_ROOT_PATH /usr/${FILORA_MINGW_TRIPLET})
if(FILORA_WIN_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${FILORA_WIN_PREFIX})
elseif(DEFINED ENV{FILORA_WIN_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{FILORA_WIN_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FILORA_WIN_PREFIX)

# The C and C++ runtimes and winpthreads go into each program, so only the
# DLLs of the dependencies travel with it. -static takes each library's
# archive, and only the members the program uses: winpthreads' version
# resource (a member nothing calls) stays out, so the program carries its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(FILORA_WINE wine)
if(FILORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${FILORA_WINE})
endif()
