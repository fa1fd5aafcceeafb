#!/usr/bin/env bash
# The zip unpacked into a folder whose path holds Chinese characters and a
# space, as a user might put it: the script conversions still read OpenCC's
# data from share\opencc and the pinyin rule its readings from share\filora
# beside the program. The unit test program is put beside filora.exe and runs
# both rules' tables there, so the data they read is the zip's own and
# nothing of the build tree.
#   chinese_folder_test.sh ZIP UNIT_TESTS_EXE    (in the WINEPREFIX of the environment)
set -euo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
zip=$1
tests=$2
if [ ! -f "$zip" ] || [ ! -f "$tests" ]; then
  echo "no zip or unit test program: scripts/build-windows.sh makes both"
  exit 77
fi
export WINEDEBUG=-all LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dest="$work/程序文件/澄序 批量重命名"
mkdir -p "$dest"
unzip -q "$zip" -d "$dest"
program="$dest/filora"
[ -f "$program/share/opencc/s2t.json" ] || { echo "FAIL: the zip has no share/opencc/s2t.json"; exit 1; }
cp "$tests" "$program/"

# Into a file, not a pipe: a Wine service this starts would hold a pipe open.
status=0
wine "$program/$(basename "$tests")" --gtest_filter='ChineseScriptRule.*:PinyinRule.*' >"$work/out.txt" 2>&1 || status=$?
tr -d '\r' <"$work/out.txt"
[ $status -eq 0 ] || { echo "FAIL: the conversions failed in $program"; exit 1; }
# A filter that matched nothing would pass as well.
tr -d '\r' <"$work/out.txt" | grep -q '\[  PASSED  \] [1-9]' || { echo "FAIL: no conversion test ran"; exit 1; }
echo "conversions from a Chinese program folder: passed"
