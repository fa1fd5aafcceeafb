#!/usr/bin/env bash
# The test suite again, built with sanitizers, under a virtual X server:
#   build-asan: AddressSanitizer + UndefinedBehaviorSanitizer, every test;
#   build-tsan: ThreadSanitizer, the tests that start threads (update check on
#               demand, download, cancel, quitting mid-download, HTTPS client).
# Only the test programs are built (no benchmarks, no program: the checks that
# run the program itself stay with the plain build). Tcl/Tk and the X and font
# libraries are not instrumented; tests/sanitizers/*.supp holds the few
# reports from inside them, one commented entry each.
# Usage: scripts/test-sanitizers.sh [asan|tsan]...   (default: both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${FILORA_JOBS:-$(nproc)}
supp=$root/tests/sanitizers
variants=("$@")
[ ${#variants[@]} -eq 0 ] && variants=(asan tsan)

# Reports end the test with a failure; leaks are checked at every exit.
export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp
export TSAN_OPTIONS=suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0

# The threaded tests: the update GUI tests, the HTTPS client and the archive
# download, the rename dialog's batch and preview workers (and the preview
# session alone), the Tcl binding's posting from other threads, the status
# and photo-date reads shared among the cores, the script conversion and the
# pinyin readings on several threads.
tsan_filter='^(RenameProgress|RenamePreviewAsync|RenamePreviewSlow|PreviewSessionTest|RenamePreviewMarks|RenameHistoryTest|UpdateGuiTest|UpdateDownloadTest|HostileUpdateTest|UpdateChannelTest|HttpsClientTest|ArchiveDownload[A-Za-z]*|TclBinding[A-Za-z]*|ForSlices|ReadFolder|ReadPreviewFiles|PhotoDateCache|RenameAdvancedTest|ChineseScriptRule|PinyinRule)\.'

build() {  # build dir, sanitizers
    cmake -S "$root" -B "$1" -DCMAKE_BUILD_TYPE=Debug -DFILORA_SANITIZE="$2" \
          -DFILORA_BUILD_BENCH=OFF -DFILORA_BUILD_TESTS=ON >/dev/null
    cmake --build "$1" --target filora_unit_tests filora_gui_tests -j"$jobs"
}

run_ctest() {  # build dir, extra ctest arguments...
    local dir=$1
    shift
    (cd "$dir" && xvfb-run -a -s "-screen 0 1600x1000x24" \
        ctest --output-on-failure -j"$jobs" --timeout 600 \
              -E '^(install_layout|starts_without_display|command_line_options)$' "$@")
}

# GCC's ThreadSanitizer cannot map its shadow memory beside a kernel that
# randomises addresses with the newest entropy; without it, runs are stable.
no_aslr() { if setarch "$(uname -m)" -R true 2>/dev/null; then setarch "$(uname -m)" -R "$@"; else "$@"; fi; }

for v in "${variants[@]}"; do
    case $v in
    asan)
        echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test"
        build "$root/build-asan" address,undefined
        run_ctest "$root/build-asan"
        ;;
    tsan)
        echo "== ThreadSanitizer: the threaded tests"
        build "$root/build-tsan" thread
        no_aslr bash -c "$(declare -f run_ctest); root='$root'; jobs='$jobs'; run_ctest '$root/build-tsan' -R '$tsan_filter'"
        ;;
    *) echo "unknown variant: $v (asan or tsan)" >&2; exit 2 ;;
    esac
done
