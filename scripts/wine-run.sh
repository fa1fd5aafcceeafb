#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest and the test listing. Wine
# starts its desktop process from whichever program first needs it, and that
# process keeps the program's standard error open for as long as it lives;
# with other tests keeping the desktop busy, ctest would wait on that pipe
# until the test's time-out. Standard error therefore goes through a file and
# is passed on when the program ends. Standard output is not inherited.
# Usage: wine-run.sh WINE PROGRAM [ARGS...]
set -u
wine=$1
shift
err=$(mktemp)
"$wine" "$@" 2>"$err"
status=$?
cat "$err" >&2
rm -f "$err"
exit $status
