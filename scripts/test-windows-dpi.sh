#!/usr/bin/env bash
# The Windows build's windows at 96, 144 and 192 dpi under Wine, each DPI in
# a prefix of its own (a copy of the suite's, with LogPixels set before Wine
# starts in it) and on a display of its own whose size is 1366x768 at that
# DPI: every window shown whole, and the preview's rows as many as at 96.
# Run by scripts/test-windows.sh after the suite (the build and its prefix
# must exist); prints one closing line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FILORA_WIN_BUILD:-$root/build-win}
base=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
program=$build/tests/filora_gui_tests.exe
[ -e "$program" ] || { echo "no $program: build with FILORA_WIN_TESTS=ON first" >&2; exit 1; }
work=$build/dpi-runs
rm -rf "$work"
mkdir -p "$work"
rows_at_96=
passed=0 failed=0
# The suite's server may still be running: it writes the registry out as it ends.
WINEPREFIX=$base wineserver -k 2>/dev/null || true
WINEPREFIX=$base wineserver -w 2>/dev/null || true
for case in 96:1366x768 144:2049x1152 192:2732x1536; do
  dpi=${case%%:*} screen=${case#*:}
  prefix=$work/prefix-$dpi
  cp -a "$base" "$prefix"
  log=$work/dpi-$dpi.log
  if WINEPREFIX=$prefix FILORA_TEST_DPI=$dpi FILORA_TEST_ROWS_AT_96=$rows_at_96 \
      xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
        wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$FILORA_TEST_DPI" /f >/dev/null 2>&1
        # LogPixels is read when Wine starts in the prefix.
        wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
        wine "$0" --gtest_filter="DpiLayouts.EveryWindow*"; status=$?
        wineserver -k 2>/dev/null
        exit $status' "$program" >"$log" 2>&1 && grep -q '^\[  PASSED  \] 1 test' "$log"; then
    passed=$((passed + 1)); echo "dpi $dpi ($screen): passed"
    [ "$dpi" = 96 ] && rows_at_96=$(sed -n 's/^preview rows at 96 dpi: \([0-9]*\).*/\1/p' "$log")
  else
    failed=$((failed + 1)); echo "dpi $dpi ($screen): FAILED"; cat "$log"
  fi
  rm -rf "$prefix"
done
echo "dpi: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
