#!/usr/bin/env bash
# Builds the Windows program and its tests (scripts/build-windows.sh) and runs
# the test suite under Wine and a virtual X server, through ctest (the
# toolchain makes Wine the tests' emulator). An extra drive letter M: is
# mapped to a folder of the build so "此电脑" has more than C: to show.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FILORA_WIN_BUILD:-$root/build-win}
export FILORA_WIN_BUILD=$build
export WINEPREFIX=${FILORA_WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: the program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Tests that hold on Linux only, or that meet a known difference of Wine's,
# each with its reason. They are left out here, not changed: on Linux they run.
skipped=(
  # Linux names are bytes; these feed names no Windows name can hold (stray
  # bytes, '"' in a folder name).
  'ApplyRenames\.BytesThatAreNotUtf8AreKeptWhereTheNameIsUntouched'
  'RenameDialogTest\.AStemThatIsNotUtf8IsShownReadablyAndAppliedByItsBytes'
  'MainWindowTest\.HostileFolderNamesReachTheScreenAsText'
  # The Python test server ends a body by closing the connection without TLS
  # close_notify, which curl's Schannel back end reports as a receive failure
  # (OpenSSL on Linux lets it pass). Real servers send close_notify.
  'HttpsClientTest\.HeadersOnlyReadsTheFinalContentLength'
  'HttpsClientTest\.StreamsABodyAndReportsItsLength'
  'ArchiveDownloadTest\.WithoutContentLengthTheTotalIsMinusOne'
  'UpdateDownloadTest\.ProgressFollowsTheAnnouncedLengthOnly'
  # Without a CA file, Schannel under Wine accepts any certificate (Wine's
  # difference, not Windows'): the refusal by the system store cannot show.
  'HttpsClientTest\.AnUntrustedCertificateIsRefused'
  'UpdateChannelTest\.AnUntrustedOrMisnamedServerIsRefused'
  # Sends X11's wheel buttons (<Button-4>/<Button-5>); Windows Tk reports
  # the wheel as <MouseWheel> only, which the other wheel tests cover.
  'AboutDialogTest\.AfterClosingTheWheelCausesNoErrorAndGoesBackToTheEarlierHandler'
)

command -v wine >/dev/null || FILORA_WIN_TESTS=ON "$root/scripts/build-windows.sh" deps
# Everything below runs on one virtual display, which Wine's own background
# processes keep for the whole run.
if [ -z "${FILORA_WIN_IN_XVFB:-}" ]; then
  FILORA_WIN_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

# A new prefix is made first and left to stop: Wine fills a prefix (drive C:,
# Z:) only when it creates its folder, and its mount manager reads the drive
# links once when it starts, so the extra drive goes in between.
mkdir -p "$build" "$(dirname "$WINEPREFIX")"
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
extra=$build/drive-m
mkdir -p "$extra"
: >"$extra/drive-marker.txt"
ln -sfn "$extra" "$WINEPREFIX/dosdevices/m:"
export FILORA_TEST_EXTRA_DRIVE=M

# Wine's server and services start once, here, detached from any output that
# ctest waits on (a test whose process started them would seem never to end).
# The build runs the test programs once to list their tests, so this comes first.
wineserver -p >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot >/dev/null 2>&1 || true
wine cmd /c exit >/dev/null 2>&1 || true
"$root/scripts/build-windows.sh"
# Again after the build, which can outlast Wine's idle services: the first
# test must find them running, not start them under its own output.
wineboot >/dev/null 2>&1 || true
wine cmd /c exit >/dev/null 2>&1 || true

cd "$build"
status=0
exclude=$(IFS='|'; echo "${skipped[*]}")
ctest --output-on-failure -j2 --timeout 300 -E "$exclude" || status=$?
# The layouts at 144 and 192 dpi need prefixes of their own (LogPixels is read as Wine starts).
wineserver -k >/dev/null 2>&1 || true
"$root/scripts/test-windows-dpi.sh" || status=$?
exit $status
