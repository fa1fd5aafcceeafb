#!/usr/bin/env bash
# Builds the Windows installer Filora-Setup-{version}.exe with NSIS (Debian's
# nsis package) from the staged program folder that the zip packs, so both
# carry the same files. The version is project()'s in CMakeLists.txt.
#   scripts/make-installer.sh STAGE [OUTPUT_FOLDER]   (default: <repo>/dist)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] && [ -f "$1/filora.exe" ] || { echo "usage: $0 STAGED_FOLDER [OUTPUT_FOLDER] (a folder holding filora.exe)" >&2; exit 2; }
stage=$(cd "$1" && pwd)
out_dir=${2:-$root/dist}
command -v makensis >/dev/null || { echo "makensis not found: apt-get install nsis" >&2; exit 1; }

version=$(sed -n 's/^project(filora VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in project() of CMakeLists.txt" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the uninstaller removes: exactly the staged files, then their folders
# deepest first (each only when empty). A name's "$" and '"' are escaped for
# NSIS.
nsis_path() { local p=${1#./}; p=${p//\//\\}; p=${p//\$/\$\$}; p=${p//\"/\$\\\"}; printf '%s' "$p"; }
{
  (cd "$stage" && find . -type f -print | LC_ALL=C sort) | while IFS= read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "$(nsis_path "$f")"
  done
  (cd "$stage" && find . -mindepth 1 -type d -print | LC_ALL=C sort -r) | while IFS= read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "$(nsis_path "$d")"
  done
} >"$work/files.nsh"

# The program's own licence, where the staged folder has one, is shown
# before installing; NSIS reads a UTF-8 text by its byte-order mark.
license=()
for f in "$stage/LICENSE.txt" "$stage/LICENSE" "$stage/licenses/LICENSE.txt" "$stage/licenses/LICENSE" \
         "$stage/licenses/filora-LICENSE.txt"; do
  if [ -f "$f" ]; then
    if [ "$(head -c3 "$f")" = $'\xef\xbb\xbf' ]; then cp "$f" "$work/license.txt"
    else { printf '\xef\xbb\xbf'; cat "$f"; } >"$work/license.txt"; fi
    license=(-DLICENSE_FILE="$work/license.txt")
    break
  fi
done

mkdir -p "$out_dir"
out=$out_dir/Filora-Setup-$version.exe
rm -f "$out"
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" \
  -DSIZE_KB="$(du -sk "$stage" | cut -f1)" -DFILE_LIST="$work/files.nsh" \
  -DICON="$root/resources/filora.ico" "${license[@]}" \
  "$root/packaging/windows/filora.nsi"
echo "== wrote $out"
