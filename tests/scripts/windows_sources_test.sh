#!/usr/bin/env bash
# How scripts/build-windows.sh picks its Debian sources, against a stand-in
# apt: exactly the newest version (in Debian's order, security revisions
# included), a cache keyed by the full version so a new revision unpacks and
# builds anew, a stop with the reason when the newest cannot be had, and an
# older one only when allowed, noted for the zip.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FILORA_WIN_DEPS=$work/deps FILORA_WIN_BUILD=$work/build
# shellcheck source=../../scripts/build-windows.sh
source "$root/scripts/build-windows.sh"
set +e

failures=0
check() {  # check <title> <command...>
  local title=$1; shift
  if "$@"; then echo "ok   $title"; else echo "FAIL $title"; failures=$((failures + 1)); fi
}

# The stand-in archive: the versions apt knows, and those that download.
known=() downloadable=()
ensure_deb_src() { :; }
apt-cache() {
  [ "$1" = showsrc ] || return 1
  local v
  for v in "${known[@]}"; do printf 'Package: %s\nVersion: %s\n\n' "$2" "$v"; done
}
apt-get() {
  [ "$1" = source ] || return 1
  local wanted=${*: -1} v
  local name=${wanted%%=*} version=${wanted#*=}
  for v in "${downloadable[@]}"; do
    if [ "$v" = "$version" ]; then
      local upstream=${version#*:}
      mkdir -p "$name-${upstream%-*}" && echo "$version" >"$name-${upstream%-*}/version"
      return 0
    fi
  done
  echo "E: Failed to fetch http://deb.debian.org/debian-security/pool/${name}_$version.dsc  404  Not Found" >&2
  return 100
}

# Debian's order, not the text's: +deb12u10 after +deb12u9, an epoch above all.
known=("10.42-1" "10.42-1+deb12u10" "10.42-1+deb12u9" "10.42-1+deb12u1")
check "the newest is the highest security revision" [ "$(newest_source_version pcre2)" = "10.42-1+deb12u10" ]
check "every version, newest first" \
  [ "$(known_source_versions pcre2 | tr '\n' ' ')" = "10.42-1+deb12u10 10.42-1+deb12u9 10.42-1+deb12u1 10.42-1 " ]
known=("2.0-1" "1:1.0-1")
check "an epoch outranks a higher upstream version" [ "$(newest_source_version x)" = "1:1.0-1" ]

# A cache holding the previous revision: the new one unpacks into a folder of its own.
known=("10.42-1+deb12u1" "10.42-1+deb12u2") downloadable=("10.42-1+deb12u1" "10.42-1+deb12u2")
mkdir -p "$src/pcre2_10.42-1+deb12u1" && touch "$src/pcre2_10.42-1+deb12u1/.unpacked"
mkdir -p "$prefix" && touch "$prefix/.done-pcre2_10.42-1+deb12u1"
dir=$(unpack_source pcre2 2>/dev/null)
check "the new revision is unpacked beside the old" [ "$dir" = "$src/pcre2_10.42-1+deb12u2" ]
check "its folder holds that version's tree" [ "$(cat "$dir/version" 2>/dev/null)" = "10.42-1+deb12u2" ]
check "the old revision's build does not count for the new" bash -c "! [ -f '$prefix/.done-pcre2_10.42-1+deb12u2' ]"
mark_built "$(basename "$dir")"
check "a build marks its own version and drops the old mark" \
  [ "$(cd "$prefix" && ls -A | grep '^\.done-pcre2' | tr '\n' ' ')" = ".done-pcre2_10.42-1+deb12u2 " ]
downloadable=()
check "an unpacked newest is used without downloading" [ "$(unpack_source pcre2 2>/dev/null)" = "$src/pcre2_10.42-1+deb12u2" ]

# The newest cannot be had: the build stops and says why, unless allowed.
known=("0.6.24-1+deb12u1" "0.6.24-1+deb12u2") downloadable=("0.6.24-1+deb12u1")
err=$( (unpack_source libexif) 2>&1 >/dev/null); rc=$?
check "stops when the newest cannot be had" [ $rc -ne 0 ]
check "names the version and apt's reason" grep -q "libexif, 0.6.24-1+deb12u2, cannot be had: E: Failed to fetch.*404  Not Found" <<<"$err"
check "names the opt-in" grep -q "FILORA_WIN_ALLOW_OLDER_SOURCES=1" <<<"$err"
check "leaves no folder behind" bash -c "! ls -d '$src'/libexif_* 2>/dev/null"
dir=$(FILORA_WIN_ALLOW_OLDER_SOURCES=1 unpack_source libexif 2>/dev/null)
check "allowed, takes the newest older one" [ "$dir" = "$src/libexif_0.6.24-1+deb12u1" ]
check "and notes it for the zip" grep -q "^libexif 0.6.24-1+deb12u1 (newest 0.6.24-1+deb12u2: E: Failed" "$older_sources_note"
check "the end of the build repeats it" grep -q "libexif 0.6.24-1+deb12u1" <(report_older_sources)
downloadable=("0.6.24-1+deb12u1" "0.6.24-1+deb12u2")
check "once the newest is there, it is taken" [ "$(FILORA_WIN_ALLOW_OLDER_SOURCES=1 unpack_source libexif 2>/dev/null)" = "$src/libexif_0.6.24-1+deb12u2" ]

echo "$failures failed"
[ "$failures" -eq 0 ]
