#!/usr/bin/env bash
# Cross-builds the Windows program on Debian 12 and packs it:
#   1. installs the MinGW-w64 compiler, Wine and the build tools if missing;
#   2. builds Tcl/Tk 8.6, libcurl (Schannel), PCRE2, libexif, OpenCC (with
#      marisa-trie) and GoogleTest for Windows from Debian's own sources into a
#      cache folder, skipping what is already there;
#   3. cross-builds filora.exe and the tests into build-win;
#   4. writes dist/filora-windows-x64.zip (program, DLLs, lib/tcl8.6, lib/tk8.6,
#      OpenCC's data in share/opencc, share/filora/pinyin.dat, icon, LICENSE.txt,
#      the dependencies' and the data's licences and their versions in licenses/).
# Each source is exactly the newest version Debian offers; the build stops
# when it cannot be had.
# Options through the environment:
#   FILORA_WIN_DEPS   dependency cache (default ~/.cache/filora/win-deps)
#   FILORA_WIN_BUILD  build folder (default <repo>/build-win)
#   FILORA_WIN_TESTS  ON (default) or OFF: also build the test programs
#   FILORA_WINEPREFIX Wine prefix for listing the tests (default <build>/wineprefix)
#   JOBS              parallel jobs (default 2)
#   FILORA_WIN_ALLOW_OLDER_SOURCES=1  take an older source when the newest
#                     cannot be had (said at the end, recorded in the zip)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps=${FILORA_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/filora/win-deps}
build=${FILORA_WIN_BUILD:-$root/build-win}
with_tests=${FILORA_WIN_TESTS:-ON}
jobs=${JOBS:-2}
# The build runs the test programs under Wine once to list their tests: in a
# prefix of the build's own (the one scripts/test-windows.sh uses), never ~/.wine.
export WINEPREFIX=${WINEPREFIX:-${FILORA_WINEPREFIX:-$build/wineprefix}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
host=x86_64-w64-mingw32
prefix=$deps/prefix
src=$deps/src
cc=$host-gcc-posix
cxx=$host-g++-posix

log() { printf '== %s\n' "$*"; }

sudo_cmd() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    wine wine64 cmake make patch dpkg-dev zip unzip googletest nlohmann-json3-dev xvfb xauth
    fonts-symbola nsis libopencc-data
    python3 unicode-data rime-data-terra-pinyin opencc
  )
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Debian's source packages carry Debian's security fixes; only the Windows
# build files of each are used. A deb-src entry for the same archive is added
# when none is there.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  log "adding deb-src entries for Debian's archive"
  sudo_cmd tee /etc/apt/sources.list.d/filora-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  sudo_cmd apt-get update -qq
}

# Every version of a source package apt knows (all suites, security
# updates included), newest first in Debian's own order.
known_source_versions() {
  local list=() v i t
  for v in $(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u); do
    list+=("$v")
    for ((i = ${#list[@]} - 1; i > 0; i--)); do
      dpkg --compare-versions "${list[i]}" gt "${list[i - 1]}" || break
      t=${list[i]}; list[i]=${list[i - 1]}; list[i - 1]=$t
    done
  done
  [ ${#list[@]} -eq 0 ] || printf '%s\n' "${list[@]}"
}

newest_source_version() { known_source_versions "$1" | head -n1; }

# The folder a source version unpacks to in the cache, named by the full
# Debian version (an epoch's colon left out), so a new revision is a new folder.
source_folder() { echo "$src/${1}_${2//:/%}"; }

# Where the build notes the sources it took older than the newest, one line
# each; pack writes them into licenses/VERSIONS.txt and main repeats them last.
older_sources_note=$build/older-sources.txt

# Unpacks a Debian source package (patches applied) into
# $src/<name>_<full version> and prints the folder, nothing else on stdout.
# Exactly the newest version apt knows is taken; when it cannot be had the
# build stops with the reason, unless FILORA_WIN_ALLOW_OLDER_SOURCES=1 lets it
# take the newest older one that downloads (noted in $older_sources_note).
unpack_source() {
  local name=$1 newest dir
  ensure_deb_src >&2
  newest=$(newest_source_version "$name")
  [ -n "$newest" ] || { echo "error: apt knows no source package $name" >&2; exit 1; }
  dir=$(source_folder "$name" "$newest")
  if [ ! -f "$dir/.unpacked" ] && ! fetch_source "$name" "$newest" "$dir"; then
    local reason=$reason_of_fetch
    if [ "${FILORA_WIN_ALLOW_OLDER_SOURCES:-0}" != 1 ]; then
      echo "error: the newest source of $name, $newest, cannot be had: $reason" >&2
      echo "error: an older one is taken only with FILORA_WIN_ALLOW_OLDER_SOURCES=1" >&2
      exit 1
    fi
    local v found=
    for v in $(known_source_versions "$name"); do
      [ "$v" = "$newest" ] && continue
      dir=$(source_folder "$name" "$v")
      if [ -f "$dir/.unpacked" ] || fetch_source "$name" "$v" "$dir"; then found=$v; break; fi
    done
    [ -n "$found" ] || { echo "error: no version of $name's source can be had: $reason" >&2; exit 1; }
    mkdir -p "$(dirname "$older_sources_note")"
    grep -qsxF "$name $found (newest $newest: $reason)" "$older_sources_note" ||
      echo "$name $found (newest $newest: $reason)" >>"$older_sources_note"
    log "taking $name $found, older than the newest $newest ($reason)" >&2
  fi
  echo "$dir"
}

# Downloads and unpacks one version of a source package into `dir`; on
# failure sets reason_of_fetch to apt's last words and leaves no folder.
reason_of_fetch=
fetch_source() {
  local name=$1 version=$2 dir=$3 work
  work=$src/.fetch-$name
  rm -rf "$work" "$dir" && mkdir -p "$work"
  if ! (cd "$work" && apt-get source -qq "$name=$version" >"$work/.log" 2>&1); then
    reason_of_fetch=$(grep -v '^\s*$' "$work/.log" | tail -n1)
    reason_of_fetch=${reason_of_fetch:-apt-get source failed}
    rm -rf "$work"
    return 1
  fi
  local unpacked
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
  [ -n "$unpacked" ] || { reason_of_fetch="nothing unpacked"; rm -rf "$work"; return 1; }
  mv "$unpacked" "$dir"
  touch "$dir/.unpacked"
  rm -rf "$work"
  log "unpacked $name $version" >&2
}

# A finished build's marker names what it was built from (the source folder,
# so the full Debian version, and anything else that changes the result):
# a new revision or a changed patch builds again.
is_built() { [ -f "$prefix/.done-$1" ]; }
mark_built() {
  rm -f "$prefix/.done-${1%%_*}_"*
  touch "$prefix/.done-$1"
}

# The installed Debian package's version, as a marker or a file name takes it.
package_version() { dpkg-query -W -f='${Version}' "$1" | tr ':' '%'; }

build_tcl() {
  local dir
  dir=$(unpack_source tcl8.6)
  is_built "$(basename "$dir")" && return 0
  log "building Tcl for Windows from $(basename "$dir")"
  # Tcl's tree carries a prebuilt zlib1.dll; zlib is compiled from its source
  # into the Tcl DLL instead, so no binary from the archive ends up shipped.
  rm -rf "$dir"/compat/zlib/win32 "$dir"/compat/zlib/win64 "$dir"/compat/zlib/win64-arm
  mkdir -p "$dir/win/build" && cd "$dir/win/build"
  CC=$cc ../configure --host=$host --enable-threads --enable-64bit --prefix="$prefix" >/dev/null
  sed -i -e '/^LIBS[[:space:]]*=/ s#\$(shell \$(CYGPATH) [^)]*libz\.dll\.a[^)]*)##' \
         -e 's#^TCL_OBJS[[:space:]]*=#TCL_OBJS = ${ZLIB_OBJS}#' \
         -e 's#^AC_FLAGS[[:space:]]*=.*#& -DHAVE_ZLIB=1#' \
         -e 's#^ZLIB_DLL_FILE[[:space:]]*=.*#ZLIB_DLL_FILE =#' Makefile
  make -j"$jobs" binaries libraries >/dev/null
  make install-binaries install-libraries >/dev/null
  mark_built "$(basename "$dir")"
}

# Tk's Windows font code finds no font for a character beyond U+FFFF and hands
# GDI its surrogate pair as two characters, so every emoji draws as two boxes;
# the patch reads the fonts' UCS-4 character maps and draws such runs by glyph
# index. The stamp names the patch, so a changed patch rebuilds Tk.
tk_patch=$root/scripts/patches/tk-windows-supplementary-characters.patch

build_tk() {
  local tcl_dir dir key
  tcl_dir=$(unpack_source tcl8.6)
  dir=$(unpack_source tk8.6)
  # Built against that Tcl, with that patch.
  key="$(basename "$dir")+patch-$(sha256sum "$tk_patch" | cut -c1-12)+$(basename "$tcl_dir")"
  is_built "$key" && return 0
  log "building Tk for Windows from $(basename "$dir")"
  if ! patch -d "$dir" -p1 -R --dry-run -s -f <"$tk_patch" >/dev/null 2>&1; then
    # A tree holding an older form of the patch is unpacked anew.
    patch -d "$dir" -p1 --dry-run -s -f <"$tk_patch" >/dev/null 2>&1 || { rm -rf "$dir"; dir=$(unpack_source tk8.6); }
    patch -d "$dir" -p1 -s <"$tk_patch"
  fi
  mkdir -p "$dir/win/build" && cd "$dir/win/build"
  CC=$cc ../configure --host=$host --enable-threads --enable-64bit --prefix="$prefix" \
    --with-tcl="$tcl_dir/win/build" >/dev/null
  make -j"$jobs" binaries libraries >/dev/null
  make install-binaries install-libraries >/dev/null
  mark_built "$key"
}

build_curl() {
  local dir
  dir=$(unpack_source curl)
  is_built "$(basename "$dir")" && return 0
  log "building libcurl (Schannel) for Windows from $(basename "$dir")"
  make -C "$dir/lib" -f Makefile.mk -j"$jobs" CC=$cc AR=$host-ar RC=$host-windres TRIPLET=$host \
    CFG=-schannel-ipv6-sspi LDFLAGS=-static-libgcc >/dev/null
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include/curl"
  cp "$dir/lib/libcurl.dll" "$prefix/bin/"
  cp "$dir/lib/libcurl.dll.a" "$prefix/lib/"
  cp "$dir"/include/curl/*.h "$prefix/include/curl/"
  mark_built "$(basename "$dir")"
}

build_gtest() {
  local key
  key=googletest_$(package_version googletest)
  is_built "$key" && return 0
  log "building GoogleTest for Windows"
  local b=$deps/gtest-build
  rm -rf "$b"
  cmake -S /usr/src/googletest -B "$b" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$b" -j"$jobs" >/dev/null
  cmake --install "$b" >/dev/null
  mark_built "$key"
}

# PCRE2 as a static library, 8-bit code units only and no JIT: the find
# expressions are short and run over file names. Consumers define PCRE2_STATIC.
build_pcre2() {
  local dir b=$deps/pcre2-build
  dir=$(unpack_source pcre2)
  is_built "$(basename "$dir")" && return 0
  log "building PCRE2 (static) for Windows from $(basename "$dir")"
  rm -rf "$b"
  cmake -S "$dir" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
    -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF \
    -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF >/dev/null
  cmake --build "$b" -j"$jobs" >/dev/null
  cmake --install "$b" >/dev/null
  mkdir -p "$prefix/share/licenses"
  cp "$dir/LICENCE" "$prefix/share/licenses/pcre2-LICENCE.txt"
  mark_built "$(basename "$dir")"
}

# libexif as a DLL beside the program, so that the LGPL library can be
# replaced as its licence asks; without translations (the program shows none
# of its messages). Its sources are plain C with a two-line config.h, so they
# are compiled directly: the source package carries no configure script and
# regenerating one would need the whole autotools chain.
build_libexif() {
  local dir b=$deps/libexif-build f
  dir=$(unpack_source libexif)
  is_built "$(basename "$dir")" && return 0
  log "building libexif (DLL) for Windows from $(basename "$dir")"
  rm -rf "$b" && mkdir -p "$b/libexif"
  printf '#define GETTEXT_PACKAGE "libexif-12"\n#define LOCALEDIR ""\n' >"$b/config.h"
  printf '#include <stdint.h>\n' >"$b/libexif/_stdint.h"
  for f in "$dir"/libexif/*.c "$dir"/libexif/*/*.c; do
    $cc -O2 -std=gnu99 -I"$b" -I"$dir" -I"$dir/libexif" -c "$f" -o "$b/$(basename "${f%.c}").o"
  done
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include/libexif" "$prefix/share/licenses"
  rm -f "$prefix/lib/libexif.a"
  $cc -shared -static-libgcc -o "$prefix/bin/libexif-12.dll" "$b"/*.o \
    -Wl,--out-implib,"$prefix/lib/libexif.dll.a"
  for f in exif-byte-order exif-content exif-data exif-data-type exif-entry exif-format exif-ifd \
           exif-loader exif-log exif-mem exif-mnote-data exif-tag exif-utils; do
    cp "$dir/libexif/$f.h" "$prefix/include/libexif/"
  done
  cp "$b/libexif/_stdint.h" "$prefix/include/libexif/"
  cp "$dir/COPYING" "$prefix/share/licenses/libexif-COPYING.txt"
  mark_built "$(basename "$dir")"
}

# Compiles each of the sources named by the array `list` into an object in
# `out`, `jobs` at a time, with the compiler command line that follows.
compile_sources() {
  local out=$1 f running=0 failed=0
  local -n files=$2
  shift 2
  for f in "${files[@]}"; do
    if [ $running -ge "$jobs" ]; then wait -n || failed=1; running=$((running - 1)); fi
    "$@" -c "$f" -o "$out/$(basename "${f%.*}").o" &
    running=$((running + 1))
  done
  while [ $running -gt 0 ]; do wait -n || failed=1; running=$((running - 1)); done
  return $failed
}

# marisa-trie, the trie that OpenCC's .ocd2 dictionaries are, as a static
# library: it is offered under the BSD 2-clause licence or the LGPL, and the
# BSD terms let it be linked in. Compiled directly, as the source package
# carries no configure script.
build_marisa() {
  local dir b=$deps/marisa-build sources
  dir=$(unpack_source marisa)
  is_built "$(basename "$dir")" && return 0
  log "building marisa-trie (static) for Windows from $(basename "$dir")"
  rm -rf "$b" && mkdir -p "$b"
  mapfile -t sources < <(find "$dir/lib/marisa" -name '*.cc' | LC_ALL=C sort)
  compile_sources "$b" sources $cxx -O2 -DNDEBUG -I"$dir/include" -I"$dir/lib"
  mkdir -p "$prefix/lib" "$prefix/include/marisa"
  rm -f "$prefix/lib/libmarisa.a"
  $host-ar rcs "$prefix/lib/libmarisa.a" "$b"/*.o
  cp "$dir/include/marisa.h" "$prefix/include/"
  cp "$dir"/include/marisa/*.h "$prefix/include/marisa/"
  mark_built "$(basename "$dir")"
}

# OpenCC as a static library, only the library (no tools, tests, docs or
# Python module), built as Debian builds it: against marisa-trie, Darts (the
# darts package, dual BSD/LGPL like marisa, taken under BSD) and RapidJSON
# (MIT), both header-only and used from their sources here. Its sources are
# compiled directly: its CMake project also wants Python and its tools for
# the dictionaries, which come ready-made from libopencc-data instead.
# Consumers define Opencc_BUILT_AS_STATIC. The stamp names the sources, so a
# new revision of any builds it again.
build_opencc() {
  local dir marisa darts rapidjson key b=$deps/opencc-build sources f
  dir=$(unpack_source opencc)
  marisa=$(unpack_source marisa)
  darts=$(unpack_source darts)
  rapidjson=$(unpack_source rapidjson)
  key="$(basename "$dir")+$(basename "$marisa")+$(basename "$darts")+$(basename "$rapidjson")"
  is_built "$key" && return 0
  log "building OpenCC (static) for Windows from $(basename "$dir")"
  rm -rf "$b" && mkdir -p "$b/obj" "$b/include"
  cp -r "$dir/src" "$b/src"
  printf '#pragma once\n\n#define OPENCC_ENABLE_DARTS\n' >"$b/src/opencc_config.h"
  cp "$darts/darts.h" "$b/include/"
  cp -r "$rapidjson/include/rapidjson" "$b/include/"
  mapfile -t sources < <(find "$b/src" -maxdepth 1 -name '*.cpp' ! -name '*Test.cpp' ! -name 'py_*' | LC_ALL=C sort)
  # No PKGDATADIR: the program names each configuration by its full path, and
  # no folder of the build machine is looked in.
  compile_sources "$b/obj" sources $cxx -std=c++14 -O2 -DNDEBUG -DENABLE_DARTS -DOpencc_BUILT_AS_STATIC \
    -I"$b/src" -I"$b/include" -I"$prefix/include"
  mkdir -p "$prefix/lib" "$prefix/include/opencc"
  rm -f "$prefix/lib/libopencc.a" "$prefix"/include/opencc/*
  $host-ar rcs "$prefix/lib/libopencc.a" "$b"/obj/*.o
  # The headers Debian's libopencc-dev installs.
  for f in "$b"/src/*.hpp "$b"/src/*.h; do
    case $(basename "$f") in *Test*.hpp | TestUtils*.hpp | CmdLineOutput.hpp) continue ;; esac
    cp "$f" "$prefix/include/opencc/"
  done
  mark_built "$key"
}

# The conversions the program offers and the data each needs: OpenCC's
# configurations and the dictionaries they name, from Debian's
# libopencc-data (architecture-independent: the very files the Linux build
# reads, so both give the same names), into the prefix's share/opencc.
opencc_configurations=(s2t t2s s2tw s2twp s2hk tw2s tw2sp hk2s)

copy_opencc_data() {
  local key from=/usr/share/opencc to=$prefix/share/opencc c f
  key=libopencc-data_$(package_version libopencc-data)+$(printf '%s ' "${opencc_configurations[@]}" | sha256sum | cut -c1-12)
  is_built "$key" && return 0
  rm -rf "$to" && mkdir -p "$to"
  for c in "${opencc_configurations[@]}"; do
    cp "$from/$c.json" "$to/"
    for f in $(sed -n 's/.*"file": *"\([^"]*\)".*/\1/p' "$from/$c.json"); do
      [ -f "$to/$f" ] || cp "$from/$f" "$to/"
    done
  done
  mark_built "$key"
}

# nlohmann-json is header-only: its headers and CMake package are copied into
# the prefix so the cross build never searches the host's /usr/include.
copy_json() {
  local key
  key=nlohmann-json_$(package_version nlohmann-json3-dev)
  is_built "$key" && return 0
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  mark_built "$key"
}

build_program() {
  log "cross-building filora"
  # The linker flags come from the toolchain file, which sets them only where
  # the cache has none: a build folder configured with older ones forgets them.
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -UCMAKE_EXE_LINKER_FLAGS -UCMAKE_SHARED_LINKER_FLAGS \
    -DFILORA_WIN_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DFILORA_BUILD_TESTS="$with_tests" -DFILORA_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$jobs"
}

pack() {
  log "packing dist/filora-windows-x64.zip"
  local stage=$build/dist/filora
  rm -rf "$build/dist" && mkdir -p "$stage/lib"
  cp "$build/filora.exe" "$stage/"
  $host-strip "$stage/filora.exe"
  cp "$prefix"/bin/tcl86*.dll "$prefix"/bin/tk86*.dll "$prefix"/bin/libcurl.dll "$prefix"/bin/libexif-12.dll "$stage/"
  cp -r "$prefix/lib/tcl8.6" "$prefix/lib/tk8.6" "$stage/lib/"
  mkdir -p "$stage/share"
  cp -r "$prefix/share/opencc" "$stage/share/"
  # What a running program never reads: demos, images of the demos, docs.
  rm -rf "$stage/lib/tk8.6/demos" "$stage/lib/tk8.6/images"
  cp "$root/resources/filora.ico" "$stage/"
  # The pinyin readings, generated on this host by the build; a file of its
  # own, read at run time, so its LGPL data stays replaceable.
  mkdir -p "$stage/share/filora"
  cp "$build/share/filora/pinyin.dat" "$stage/share/filora/"
  cp "$root/LICENSE" "$stage/LICENSE.txt"
  write_licenses "$stage/licenses"
  mkdir -p "$root/dist"
  rm -f "$root/dist/filora-windows-x64.zip"
  (cd "$build/dist" && zip -qr -9 "$root/dist/filora-windows-x64.zip" filora)
  log "wrote $root/dist/filora-windows-x64.zip"
}

# winpthreads' notice and the MinGW-w64 runtime's, from the source package
# the installed toolchain was built from (its .deb carries neither text).
# Prints the folder holding the two.
mingw_notices() {
  local version dir work
  version=$(dpkg-query -W -f='${source:Version}' mingw-w64-x86-64-dev)
  dir=$(source_folder mingw-w64-notices "$version")
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_deb_src >&2
    work=$src/.fetch-mingw-w64
    rm -rf "$work" "$dir" && mkdir -p "$work" "$dir"
    if ! (cd "$work" && apt-get source --download-only -qq "mingw-w64=$version" >&2); then
      echo "error: the mingw-w64 source $version, for winpthreads' notice, cannot be had" >&2
      exit 1
    fi
    # The upstream tarball, not its signature beside it.
    local tarball
    tarball=$(find "$work" -maxdepth 1 -name 'mingw-w64_*.orig.tar.*' ! -name '*.asc' | head -n1)
    tar -xf "$tarball" -C "$work" --wildcards \
      '*/mingw-w64-libraries/winpthreads/COPYING' '*/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt'
    cp "$work"/*/mingw-w64-libraries/winpthreads/COPYING "$dir/winpthreads-COPYING.txt"
    cp "$work"/*/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt "$dir/mingw-w64-runtime-COPYING.txt"
    rm -rf "$work"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# The Debian version a cached source folder was unpacked from.
version_of_folder() { local v=${1##*/}; v=${v#*_}; echo "${v//%/:}"; }

# The licences of everything built into the program or travelling with it,
# and licenses/VERSIONS.txt naming the version of each.
write_licenses() {
  local out=$1 tcl tk curl pcre2 libexif opencc marisa darts rapidjson notices gcc_package=g++-mingw-w64-x86-64-posix
  tcl=$(unpack_source tcl8.6)
  tk=$(unpack_source tk8.6)
  curl=$(unpack_source curl)
  pcre2=$(unpack_source pcre2)
  libexif=$(unpack_source libexif)
  opencc=$(unpack_source opencc)
  marisa=$(unpack_source marisa)
  darts=$(unpack_source darts)
  rapidjson=$(unpack_source rapidjson)
  notices=$(mingw_notices)
  mkdir -p "$out"
  cp "$tcl/license.terms" "$out/tcl-license.txt"
  cp "$tk/license.terms" "$out/tk-license.txt"
  cp "$curl/COPYING" "$out/curl-COPYING.txt"
  # PCRE2 (BSD) is linked in statically, libexif (LGPL 2.1) travels as its DLL.
  cp "$pcre2/LICENCE" "$out/pcre2-LICENCE.txt"
  cp "$libexif/COPYING" "$out/libexif-COPYING.txt"
  # OpenCC and its data (Apache 2.0), linked in statically with marisa-trie
  # (BSD 2-clause, of its BSD-or-LGPL choice), Darts (BSD 3-clause, of its
  # BSD-or-LGPL choice) and RapidJSON (MIT; its JSON-licensed checker is not
  # in Debian's source).
  cp "$opencc/LICENSE" "$out/opencc-LICENSE.txt"
  cp "$marisa/COPYING.md" "$out/marisa-COPYING.txt"
  { sed -n '1,/\*\//p' "$darts/darts.h"; echo; echo "Used under the BSD licence of the two it is offered under:"; echo; cat "$darts/BSD"; } \
    >"$out/darts-BSD.txt"
  cp "$rapidjson/license.txt" "$out/rapidjson-license.txt"
  # zlib is compiled into tcl86.dll from Tcl's own copy; its licence is the
  # opening comment of zlib.h.
  sed -n '1,/\*\//p' "$tcl/compat/zlib/zlib.h" >"$out/zlib-license.txt"
  # winpthreads and the MinGW-w64 runtime are linked into filora.exe.
  cp "$notices/winpthreads-COPYING.txt" "$notices/mingw-w64-runtime-COPYING.txt" "$out/"
  # libstdc++ and libgcc are linked in statically under the GPL 3 with the
  # GCC Runtime Library Exception; Debian's copyright file holds the
  # exception, the GPL's text is beside it.
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$out/gcc-runtime-copyright.txt"
  cp /usr/share/common-licenses/GPL-3 "$out/GPL-3.txt"
  # share/filora/pinyin.dat is made from Unihan (Unicode licence) and Rime's
  # terra pinyin (LGPL 3), its words put in simplified script by OpenCC
  # (Apache 2.0).
  cp /usr/share/doc/unicode-data/copyright "$out/unicode-data-copyright.txt"
  cp /usr/share/doc/rime-data-terra-pinyin/copyright "$out/rime-terra-pinyin-copyright.txt"
  cp /usr/share/common-licenses/LGPL-3 "$out/LGPL-3.txt"
  cp /usr/share/doc/libopencc-data/copyright "$out/opencc-copyright.txt"
  local zlib_version
  zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$tcl/compat/zlib/zlib.h")
  {
    echo "Filora $(sed -n 's/^project(filora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt") for Windows (x64)"
    echo
    echo "Built from Debian's source packages:"
    printf '  %-12s %s\n' \
      Tcl "$(version_of_folder "$tcl") (tcl8.6)" \
      Tk "$(version_of_folder "$tk") (tk8.6, with scripts/patches/$(basename "$tk_patch"))" \
      libcurl "$(version_of_folder "$curl") (curl, Schannel)" \
      PCRE2 "$(version_of_folder "$pcre2") (pcre2, static)" \
      libexif "$(version_of_folder "$libexif") (libexif)" \
      OpenCC "$(version_of_folder "$opencc") (opencc, static)" \
      "OpenCC data" "$(dpkg-query -W -f='${Version}' libopencc-data) (libopencc-data: ${opencc_configurations[*]})" \
      marisa-trie "$(version_of_folder "$marisa") (marisa, static)" \
      Darts "$(version_of_folder "$darts") (darts, header only)" \
      RapidJSON "$(version_of_folder "$rapidjson") (rapidjson, header only)" \
      zlib "$zlib_version (Tcl's compat/zlib, inside tcl86.dll)" \
      libtommath "Tcl's copy, inside tcl86.dll (public domain: Unlicense)"
    echo
    echo "Linked in from Debian's MinGW-w64 toolchain:"
    printf '  %-12s %s\n' \
      winpthreads "$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev) (mingw-w64-x86-64-dev)" \
      MinGW-w64 "$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev) (mingw-w64-x86-64-dev: CRT start-up, headers)" \
      "GCC runtime" "$(dpkg-query -W -f='${Version}' $gcc_package) ($gcc_package: libstdc++ and libgcc of GCC $($cxx -dumpversion))"
    echo
    echo "Data in share/filora/pinyin.dat, generated from Debian's packages:"
    printf '  %-12s %s\n' \
      Unihan "$(dpkg-query -W -f='${Version}' unicode-data) (unicode-data: kMandarin, kXHC1983, kHanyuPinlu, kTotalStrokes)" \
      "terra pinyin" "$(dpkg-query -W -f='${Version}' rime-data-terra-pinyin) (rime-data-terra-pinyin: word readings)" \
      OpenCC "$(dpkg-query -W -f='${Version}' opencc) (opencc: t2s, for the words' simplified forms)"
    echo
    if [ -s "$older_sources_note" ]; then
      echo "Older than the newest Debian offers (FILORA_WIN_ALLOW_OLDER_SOURCES=1):"
      sed 's/^/  /' "$older_sources_note"
    else
      echo "Every source is the newest version Debian offers, security updates included."
    fi
  } >"$out/VERSIONS.txt"
}

# Said last, where a build that took an older source cannot be missed.
report_older_sources() {
  [ -s "$older_sources_note" ] || return 0
  log "WARNING: built with sources older than the newest Debian offers (FILORA_WIN_ALLOW_OLDER_SOURCES=1):"
  sed 's/^/==   /' "$older_sources_note"
  log "the zip records them in licenses/VERSIONS.txt"
}

main() {
  install_packages
  mkdir -p "$deps"
  rm -f "$older_sources_note"
  build_tcl
  build_tk
  build_curl
  build_pcre2
  build_libexif
  build_marisa
  build_opencc
  copy_opencc_data
  copy_json
  [ "$with_tests" = ON ] && build_gtest
  [ "${1:-}" = deps ] && return 0
  build_program
  pack
  "$root/scripts/make-installer.sh" "$build/dist/filora" "$root/dist"
  report_older_sources
}

# Sourced (tests/scripts/windows_sources_test.sh), it only defines the functions.
[ "${BASH_SOURCE[0]}" != "$0" ] || main "$@"
