#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own (the suite's
# prefix is in use by other tests): a silent install per user, its files
# (OpenCC's data among them),
# registry entries and shortcuts, the shortcuts and the context-menu command
# starting the program with their arguments (the program's test seam
# FILORA_RECORD_OPENED writes what it would open), a second install over the
# first, a silent uninstall that leaves nothing of it and keeps the journal
# and presets, /PURGE removing those too, and a per-machine install.
#   installer_test.sh INSTALLER STAGED_FOLDER
set -euo pipefail
# A command that stops the script says which.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
installer=$1
stage=$2
if [ ! -f "$installer" ] || [ ! -f "$stage/filora.exe" ]; then
  echo "no installer or staged folder: scripts/build-windows.sh makes both"
  exit 77
fi
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
# A new prefix is made and left to settle first, then one server is kept
# for the whole test.
wineboot --init >/dev/null 2>&1 || true
wineserver -w || true
wineserver -p >/dev/null 2>&1 || true

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# Waits (up to a minute) for a condition, given as a command.
wait_until() {
  local i
  for ((i = 0; i < 600; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
absent() { [ ! -e "$1" ]; }
# A variable of the prefix's environment; asked again when a fresh prefix
# is still settling and cmd answers nothing.
winvar() {
  local value i
  for i in 1 2 3 4 5; do
    value=$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r') || true
    [ -n "$value" ] && [ "$value" != "%$1%" ] && { printf '%s' "$value"; return 0; }
  done
  echo "FAIL: %$1% cannot be read in the prefix" >&2
  return 1
}
unix() { winepath -u "$1" 2>/dev/null; }

local_w=$(winvar LOCALAPPDATA)
roaming_w=$(winvar APPDATA)
local_u=$(unix "$local_w")
roaming_u=$(unix "$roaming_w")
dir_w="$local_w\\Programs\\Filora"
dir_u="$local_u/Programs/Filora"
startmenu_u="$roaming_u/Microsoft/Windows/Start Menu/Programs/澄序·批量文件重命名工具.lnk"
sendto_w="$roaming_w\\Microsoft\\Windows\\SendTo\\澄序批量重命名.lnk"
sendto_u=$(unix "$sendto_w")
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Filora'
version=$(basename "$installer" .exe)
version=${version#Filora-Setup-}

# A key's values as "name"=value lines of a .reg export (UTF-8); nothing
# when the key is not there.
reg_values() {
  rm -f "$work/key.reg"
  wine reg export "$1" "$(winepath -w "$work/key.reg")" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r'
}
# One value of a key, as .reg writes it ("text" or dword:0000000f).
reg_value() { reg_values "$1" | sed -n "s/^\"$2\"=//p" | head -n1; [ -n "$2" ]; }
reg_default() { reg_values "$1" | sed -n 's/^@=//p' | head -n1; }
reg_has() { wine reg query "$1" >/dev/null 2>&1; }
# A registry text as .reg writes it: backslashes and quotes escaped.
reg_text() { local t=${1//\\/\\\\}; printf '"%s"' "${t//\"/\\\"}"; }

install() {
  wine "$installer" /S "$@" || fail "installer $* exited $?"
}
uninstall() {
  local dir=$1; shift
  # The uninstaller runs on from a temporary copy: its end is the program
  # folder's.
  wine "$(unix "$dir")/uninstall.exe" /S "$@" || fail "uninstaller exited $?"
  wait_until absent "$(unix "$dir")/uninstall.exe" || fail "uninstall.exe is still there"
  wait_until absent "$(unix "$dir")/filora.exe" || fail "filora.exe is still there"
}

check_installed() {
  local what=$1 root=$2 dir_w=$3
  local dir_u key="$2\\$uninstall_key" exe_w="$3\\filora.exe"
  dir_u=$(unix "$dir_w")
  # Every staged file, and nothing else but the uninstaller.
  diff <(cd "$stage" && find . -type f | LC_ALL=C sort) \
       <(cd "$dir_u" && find . -type f ! -path ./uninstall.exe | LC_ALL=C sort) >/dev/null \
    || fail "$what: the installed files are not the staged ones"
  [ -f "$dir_u/uninstall.exe" ] || fail "$what: no uninstall.exe"
  # The staged folder itself could lack them: each conversion's
  # configuration and every dictionary it names.
  local conversion dictionary
  for conversion in s2t t2s s2tw s2twp s2hk tw2s tw2sp hk2s; do
    [ -f "$dir_u/share/opencc/$conversion.json" ] || { fail "$what: no share\\opencc\\$conversion.json"; continue; }
    for dictionary in $(sed -n 's/.*"file": *"\([^"]*\)".*/\1/p' "$dir_u/share/opencc/$conversion.json"); do
      [ -f "$dir_u/share/opencc/$dictionary" ] || fail "$what: $conversion.json names $dictionary, which is not installed"
    done
  done
  local name value
  while IFS='|' read -r name value; do
    [ "$(reg_value "$key" "$name")" = "$value" ] || fail "$what: $name is '$(reg_value "$key" "$name")', not '$value'"
  done <<EOF2
DisplayName|"澄序·批量文件重命名工具"
Publisher|"澄序工作室"
DisplayVersion|"$version"
InstallLocation|$(reg_text "$dir_w")
DisplayIcon|$(reg_text "$exe_w,0")
UninstallString|$(reg_text "\"$dir_w\\uninstall.exe\"")
QuietUninstallString|$(reg_text "\"$dir_w\\uninstall.exe\" /S")
NoModify|dword:00000001
NoRepair|dword:00000001
EOF2
  [[ "$(reg_value "$key" EstimatedSize)" =~ ^dword:0000[0-9a-f]{4}$ ]] || fail "$what: EstimatedSize $(reg_value "$key" EstimatedSize)"
  local verb
  for verb in '*' Directory; do
    local vk="$root\\Software\\Classes\\$verb\\shell\\Filora"
    [ "$(reg_default "$vk")" = '"用澄序批量重命名"' ] || fail "$what: $verb menu text $(reg_default "$vk")"
    [ "$(reg_value "$vk" Icon)" = "$(reg_text "$exe_w,0")" ] || fail "$what: $verb icon"
    [ "$(reg_default "$vk\\command")" = "$(reg_text "\"$exe_w\" --gather \"%1\"")" ] || fail "$what: $verb command $(reg_default "$vk\\command")"
  done
  [ "$(reg_value "$root\\Software\\Classes\\Applications\\filora.exe" FriendlyAppName)" = '"澄序·批量文件重命名工具"' ] \
    || fail "$what: no FriendlyAppName"
}

check_removed() {
  local what=$1 root=$2 dir_u
  dir_u=$(unix "$3")
  [ ! -e "$dir_u" ] || fail "$what: left $(cd "$dir_u" && find . | head -n5 | tr '\n' ' ')"
  local key
  for key in "$uninstall_key" 'Software\Classes\*\shell\Filora' 'Software\Classes\Directory\shell\Filora' \
             'Software\Classes\Applications\filora.exe'; do
    reg_has "$root\\$key" && fail "$what: $root\\$key is still there"
  done
  [ ! -e "$startmenu_u" ] && [ ! -e "$sendto_u" ] || fail "$what: a shortcut is still there"
}

# What the program would open when started by `start`; waits for its record.
opened_by() {
  local rec
  rec=$(mktemp -d "$work/rec.XXXX")
  FILORA_RECORD_OPENED=$(winepath -w "$rec") "$@" >/dev/null 2>&1 || true
  wait_until test -f "$rec/1.txt" || { echo "(nothing started)"; return; }
  tr '\n' '|' <"$rec/1.txt"
}

# -- per user, the default
install
check_installed "per-user install" HKCU "$dir_w"
reg_has "HKLM\\$uninstall_key" && fail "a per-user install wrote HKLM"
[ -f "$startmenu_u" ] || fail "no Start-menu shortcut"
[ -f "$sendto_u" ] || fail "no Send-to shortcut"

# The shortcuts start the installed program: the Start menu's with nothing,
# "发送到" with the selection Explorer appends.
got=$(opened_by wine start /wait "$(winepath -w "$startmenu_u")")
[ "$got" = "" ] || fail "the Start-menu shortcut opened '$got'"
got=$(opened_by wine start /wait "$sendto_w" 'C:\照片\a b.jpg' 'C:\照片\c.jpg')
[ "$got" = 'C:\照片\a b.jpg|C:\照片\c.jpg|' ] || fail "the Send-to shortcut opened '$got'"

# The context-menu command, as Explorer runs it: once per selected item, all
# at once; one program opens them all.
exe_u="$dir_u/filora.exe"
rec=$work/menu
mkdir -p "$rec"
for item in 'C:\照片\1.jpg' 'C:\照片\2.jpg' 'C:\照片'; do
  FILORA_RECORD_OPENED=$(winepath -w "$rec") wine "$exe_u" --gather "$item" &
done
wait
wait_until test -f "$rec/1.txt" || fail "the menu command opened nothing"
[ "$(find "$rec" -type f | wc -l)" -eq 1 ] && [ "$(LC_ALL=C sort "$rec/1.txt" | tr '\n' '|')" = 'C:\照片|C:\照片\1.jpg|C:\照片\2.jpg|' ] \
  || fail "the menu command opened: $(cat "$rec"/* | tr '\n' '|')"

# The user's journal and presets, which uninstalling keeps.
mkdir -p "$local_u/Filora" "$roaming_u/Filora"
echo journal >"$local_u/Filora/journal.log"
echo '{}' >"$roaming_u/Filora/presets.json"

# A second install over the first: the same entry, once.
install
check_installed "second install" HKCU "$dir_w"
entries=$(reg_values "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" | grep -c '^"DisplayName"="澄序' || true)
[ "$entries" -eq 1 ] || fail "$entries uninstall entries after a second install"

uninstall "$dir_w"
check_removed "uninstall" HKCU "$dir_w"
[ -f "$local_u/Filora/journal.log" ] && [ -f "$roaming_u/Filora/presets.json" ] \
  || fail "uninstalling removed the journal or the presets"

# /PURGE removes them as well.
install
uninstall "$dir_w" /PURGE
check_removed "uninstall /PURGE" HKCU "$dir_w"
[ ! -e "$local_u/Filora" ] && [ ! -e "$roaming_u/Filora" ] || fail "/PURGE left the journal or the presets"

# -- per machine
machine_w="$(winvar ProgramW6432)\\Filora"
install /ALLUSERS
check_installed "per-machine install" HKLM "$machine_w"
reg_has "HKCU\\$uninstall_key" && fail "a per-machine install wrote HKCU"
got=$(opened_by wine start /wait "$(winvar ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs\\澄序·批量文件重命名工具.lnk")
[ "$got" = "" ] || fail "the machine's Start-menu shortcut opened '$got'"
uninstall "$machine_w"
check_removed "per-machine uninstall" HKLM "$machine_w"

[ $failed -eq 0 ] && echo "installer: all checks passed"
exit $failed
