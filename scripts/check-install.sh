#!/usr/bin/env bash
# Installs a build into a staging folder and checks that exactly the program,
# its desktop entry, its hicolor icons and its pinyin data arrive, and that the
# entry is valid.
set -euo pipefail
build=${1:?build directory}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" >/dev/null
expected=$(cat <<'LIST'
usr/bin/filora
usr/share/applications/filora.desktop
usr/share/filora/pinyin.dat
usr/share/icons/hicolor/128x128/apps/filora.png
usr/share/icons/hicolor/16x16/apps/filora.png
usr/share/icons/hicolor/24x24/apps/filora.png
usr/share/icons/hicolor/256x256/apps/filora.png
usr/share/icons/hicolor/32x32/apps/filora.png
usr/share/icons/hicolor/48x48/apps/filora.png
usr/share/icons/hicolor/64x64/apps/filora.png
LIST
)
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(echo "$expected" | LC_ALL=C sort)" ]; then
  echo "install layout differs:"; diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual"); exit 1
fi
[ -x "$stage/usr/bin/filora" ] || { echo "filora is not executable"; exit 1; }
desktop-file-validate "$stage/usr/share/applications/filora.desktop"
grep -q '^Categories=Utility;FileTools;$' "$stage/usr/share/applications/filora.desktop"
grep -q '^Name\[zh_CN\]=' "$stage/usr/share/applications/filora.desktop"
# Docks tie the running window (WM_CLASS "filora", "Filora") to this entry.
grep -q '^StartupWMClass=Filora$' "$stage/usr/share/applications/filora.desktop"
# "Open with" hands over the chosen files and folders.
grep -q '^Exec=filora %F$' "$stage/usr/share/applications/filora.desktop"
(cd "$build" && cpack -G DEB -B "$stage/pkg" >/dev/null)
deb=$(ls "$stage"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for need in libtk8.6 libcurl4 libicu72 libpcre2-8-0 libexif12 fonts-; do
  case "$depends" in *"$need"*) ;; *) echo "package does not depend on $need: $depends"; exit 1 ;; esac
done
# Drops onto the window come through tkdnd.
[ "$(dpkg-deb -f "$deb" Recommends)" = tkdnd ] || { echo "package does not recommend tkdnd"; exit 1; }
contents=$(dpkg-deb -c "$deb")
grep -q './usr/bin/filora$' <<<"$contents" || { echo "package lacks the program"; exit 1; }
echo "install layout and package ok"
