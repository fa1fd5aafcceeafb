#!/usr/bin/env bash
# Cross-builds the Windows program on Debian 12 and packs it:
#   1. installs the MinGW-w64 compiler, Wine and the build tools if missing;
#   2. builds Tcl/Tk 8.6, libcurl (Schannel), PCRE2, libexif and GoogleTest for Windows
#      from Debian's own sources into a cache folder, skipping what is already there;
#   3. cross-builds filora.exe and the tests into build-win;
#   4. writes dist/filora-windows-x64.zip (program, DLLs, lib/tcl8.6, lib/tk8.6,
#      icon, the dependencies' licences in licenses/).
# Options through the environment:
#   FILORA_WIN_DEPS   dependency cache (default ~/.cache/filora/win-deps)
#   FILORA_WIN_BUILD  build folder (default <repo>/build-win)
#   FILORA_WIN_TESTS  ON (default) or OFF: also build the test programs
#   FILORA_WINEPREFIX Wine prefix for listing the tests (default <build>/wineprefix)
#   JOBS              parallel jobs (default 2)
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
    fonts-symbola nsis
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

# Unpacks a Debian source package (patches applied) into $src/<name>; prints
# the folder, and nothing else on stdout. The newest version comes first; when
# the mirror cannot serve it (a security update whose .dsc answers 404), the
# older versions apt knows are tried in turn, and the one used is logged.
unpack_source() {
  local name=$1 dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$name-[0-9]*" 2>/dev/null | head -n1)
  if [ -z "$dir" ]; then
    ensure_deb_src >&2
    mkdir -p "$src"
    local version fetched=
    for version in "" $(apt-cache showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vr -u); do
      if (cd "$src" && apt-get source -qq "$name${version:+=$version}" >&2 2>"$src/.$name-fetch.log"); then
        fetched=${version:-newest}
        break
      fi
      log "source of $name${version:+ $version} did not download: $(tail -n1 "$src/.$name-fetch.log")" >&2
    done
    rm -f "$src/.$name-fetch.log"
    [ -n "$fetched" ] && log "unpacked $name ($fetched)" >&2
    dir=$(find "$src" -maxdepth 1 -type d -name "$name-[0-9]*" | head -n1)
  fi
  [ -n "$dir" ] || { echo "no source for $name" >&2; exit 1; }
  echo "$dir"
}

build_tcl() {
  [ -f "$prefix/.tcl-done" ] && return 0
  log "building Tcl for Windows"
  local dir
  dir=$(unpack_source tcl8.6)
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
  touch "$prefix/.tcl-done"
}

# Tk's Windows font code finds no font for a character beyond U+FFFF and hands
# GDI its surrogate pair as two characters, so every emoji draws as two boxes;
# the patch reads the fonts' UCS-4 character maps and draws such runs by glyph
# index. The stamp names the patch, so a changed patch rebuilds Tk.
tk_patch=$root/scripts/patches/tk-windows-supplementary-characters.patch

build_tk() {
  local stamp
  stamp="$prefix/.tk-done-$(sha256sum "$tk_patch" | cut -c1-12)"
  [ -f "$stamp" ] && return 0
  log "building Tk for Windows"
  local tcl_dir dir
  tcl_dir=$(unpack_source tcl8.6)
  dir=$(unpack_source tk8.6)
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
  rm -f "$prefix"/.tk-done*
  touch "$stamp"
}

build_curl() {
  [ -f "$prefix/.curl-done" ] && return 0
  log "building libcurl (Schannel) for Windows"
  local dir
  dir=$(unpack_source curl)
  make -C "$dir/lib" -f Makefile.mk -j"$jobs" CC=$cc AR=$host-ar RC=$host-windres TRIPLET=$host \
    CFG=-schannel-ipv6-sspi LDFLAGS=-static-libgcc >/dev/null
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include/curl"
  cp "$dir/lib/libcurl.dll" "$prefix/bin/"
  cp "$dir/lib/libcurl.dll.a" "$prefix/lib/"
  cp "$dir"/include/curl/*.h "$prefix/include/curl/"
  touch "$prefix/.curl-done"
}

build_gtest() {
  [ -f "$prefix/.gtest-done" ] && return 0
  log "building GoogleTest for Windows"
  local b=$deps/gtest-build
  rm -rf "$b"
  cmake -S /usr/src/googletest -B "$b" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$b" -j"$jobs" >/dev/null
  cmake --install "$b" >/dev/null
  touch "$prefix/.gtest-done"
}

# PCRE2 as a static library, 8-bit code units only and no JIT: the find
# expressions are short and run over file names. Consumers define PCRE2_STATIC.
build_pcre2() {
  [ -f "$prefix/.pcre2-done" ] && return 0
  log "building PCRE2 (static) for Windows"
  local dir b=$deps/pcre2-build
  dir=$(unpack_source pcre2)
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
  touch "$prefix/.pcre2-done"
}

# libexif as a DLL beside the program, so that the LGPL library can be
# replaced as its licence asks; without translations (the program shows none
# of its messages). Its sources are plain C with a two-line config.h, so they
# are compiled directly: the source package carries no configure script and
# regenerating one would need the whole autotools chain.
build_libexif() {
  [ -f "$prefix/.libexif-dll-done" ] && return 0
  log "building libexif (DLL) for Windows"
  local dir b=$deps/libexif-build f
  dir=$(unpack_source libexif)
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
  rm -f "$prefix/.libexif-done"
  touch "$prefix/.libexif-dll-done"
}

# nlohmann-json is header-only: its headers and CMake package are copied into
# the prefix so the cross build never searches the host's /usr/include.
copy_json() {
  [ -f "$prefix/.json-done" ] && return 0
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  touch "$prefix/.json-done"
}

build_program() {
  log "cross-building filora"
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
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
  # What a running program never reads: demos, images of the demos, docs.
  rm -rf "$stage/lib/tk8.6/demos" "$stage/lib/tk8.6/images"
  cp "$root/resources/filora.ico" "$stage/"
  # The licences of what is built into the program or travels with it:
  # PCRE2 (BSD) is linked in statically, libexif (LGPL 2.1) travels as its DLL.
  mkdir -p "$stage/licenses"
  cp "$(unpack_source tcl8.6)/license.terms" "$stage/licenses/tcl-license.txt"
  cp "$(unpack_source tk8.6)/license.terms" "$stage/licenses/tk-license.txt"
  cp "$(unpack_source curl)/COPYING" "$stage/licenses/curl-COPYING.txt"
  cp "$prefix/share/licenses/pcre2-LICENCE.txt" "$prefix/share/licenses/libexif-COPYING.txt" "$stage/licenses/"
  mkdir -p "$root/dist"
  rm -f "$root/dist/filora-windows-x64.zip"
  (cd "$build/dist" && zip -qr -9 "$root/dist/filora-windows-x64.zip" filora)
  log "wrote $root/dist/filora-windows-x64.zip"
}

main() {
  install_packages
  mkdir -p "$deps"
  build_tcl
  build_tk
  build_curl
  build_pcre2
  build_libexif
  copy_json
  [ "$with_tests" = ON ] && build_gtest
  [ "${1:-}" = deps ] && return 0
  build_program
  pack
  "$root/scripts/make-installer.sh" "$build/dist/filora" "$root/dist"
}

main "$@"
