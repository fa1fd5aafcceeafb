#!/usr/bin/env bash
# `filora.exe --gather` under Wine, as real processes started the way
# Explorer starts its menu entry: several at once give one opener with all of
# their paths, a lone one opens its own, and one that comes after the opener
# has stopped taking opens its own. The program's test seam
# (FILORA_RECORD_OPENED) writes what each opener would open, one file per
# opener, in place of its window.
#   gather_test.sh FILORA_EXE      (in the WINEPREFIX of the environment)
set -euo pipefail
# A command that stops the script says which.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
exe=$1
export WINEDEBUG=-all LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Waits (up to a minute) until `folder` holds `n` records.
wait_records() {
  local folder=$1 n=$2 i
  for ((i = 0; i < 600; i++)); do
    [ "$(find "$folder" -name '*.txt' | wc -l)" -ge "$n" ] && return 0
    sleep 0.1
  done
  return 1
}

# The paths of one record, sorted; "" where the folder has another count.
only_record() {
  local files=("$1"/*.txt)
  [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || { echo "records: ${#files[@]}"; return; }
  tr -d '\r' <"${files[0]}" | LC_ALL=C sort
}

new_round() {
  rec=$work/$1
  mkdir -p "$rec"
  export FILORA_RECORD_OPENED
  FILORA_RECORD_OPENED=$(winepath -w "$rec")
}

# Several at once, a few times over: a race that loses or doubles a path
# shows in one of the rounds.
for round in 1 2 3; do
  new_round "together-$round"
  expected=""
  pids=()
  for i in 1 2 3 4 5 6; do
    wine "$exe" --gather "C:\\照片\\选中 $i.jpg" & pids+=($!)
    expected+="C:\\照片\\选中 $i.jpg"$'\n'
  done
  for p in "${pids[@]}"; do wait "$p" || fail "round $round: a process failed"; done
  wait_records "$rec" 1 || fail "round $round: nothing opened"
  got=$(only_record "$rec")
  [ "$got" = "$(printf '%s' "$expected" | LC_ALL=C sort)" ] || fail "round $round: opened $got"
done

# A lone one opens its own path.
new_round lone
wine "$exe" --gather 'D:\folder'
wait_records "$rec" 1 || fail "the lone one opened nothing"
[ "$(only_record "$rec")" = 'D:\folder' ] || fail "the lone one opened $(only_record "$rec")"

# One that comes once the first opener has opened is an opener of its own.
new_round late
for i in 1 2; do wine "$exe" --gather "C:\\early $i" & done
wait
wait_records "$rec" 1 || fail "the early ones opened nothing"
wine "$exe" --gather 'C:\late'
wait_records "$rec" 2 || fail "the late one opened nothing"
grep -qx 'C:\\late' "$rec"/2.txt 2>/dev/null && [ "$(wc -l <"$rec/2.txt")" -eq 1 ] \
  || fail "the late one: $(cat "$rec"/*.txt | tr '\n' '|')"

# Without --gather every process opens its own at once.
new_round plain
wine "$exe" 'C:\a' 'C:\b'
wait_records "$rec" 1 || fail "plain start opened nothing"
[ "$(only_record "$rec")" = $'C:\\a\nC:\\b' ] || fail "plain start opened $(only_record "$rec")"

[ $failed -eq 0 ] && echo "gathering: all cases passed"
exit $failed
