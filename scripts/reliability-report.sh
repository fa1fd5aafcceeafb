#!/usr/bin/env bash
# Runs the reliability tests (rename faults, hostile names and records, the
# update channel) with --gtest_output=json and renders docs/reliability.md
# from their output: what each test tried (its "tried" property), how many
# cases (its "cases" property), and whether it held.
# Usage: scripts/reliability-report.sh [build dir]   (default build-asan, so
# every row also ran under AddressSanitizer + UBSan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-asan}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp

status=0
"$build/tests/filora_unit_tests" --gtest_output=json:"$out/unit.json" \
    --gtest_filter='RenameFaults.*:HostileInputRegressions.*:HttpsClientTest.*' >"$out/unit.log" 2>&1 || status=1
xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/filora_gui_tests" --gtest_output=json:"$out/gui.json" \
    --gtest_filter='RenameDialogFaults.*:HostileNamesTest.*:HostileUpdateTest.*:UpdateChannelTest.*:UpdateGuiTest.*:UpdateDownloadTest.*' \
    >"$out/gui.log" 2>&1 || status=1

sanitize=$(sed -n 's/^FILORA_SANITIZE:STRING=//p' "$build/CMakeCache.txt")
python3 - "$out" "$root/docs/reliability.md" "${sanitize:-none}" "$root" <<'PY'
import glob, json, os, re, sys
out, target, sanitize, root = sys.argv[1:5]
fuzz_dir = os.path.join(root, "build-fuzz")

def text(value):
    # gtest writes each byte of a property as its own character.
    try:
        return value.encode("latin-1").decode("utf-8")
    except (UnicodeEncodeError, UnicodeDecodeError):
        return value
areas = {
    "RenameFaults": "Rename faults", "RenameDialogFaults": "Rename faults",
    "HostileNamesTest": "Hostile names", "HostileUpdateTest": "Hostile version records",
    "HostileInputRegressions": "Regressions", "UpdateChannelTest": "Update channel",
}
rows, others = [], {}
for name in ("unit.json", "gui.json"):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        continue
    for suite in json.load(open(path))["testsuites"]:
        for t in suite["testsuite"]:
            held = "held" if t.get("result") == "COMPLETED" and not t.get("failures") else "FAILED"
            if "tried" in t:
                rows.append((areas.get(suite["name"], suite["name"]), f'{suite["name"]}.{t["name"]}',
                             text(t["tried"]), t.get("cases", ""), held, t.get("time", "")))
            else:
                o = others.setdefault(suite["name"], [0, 0, []])
                o[0] += 1
                o[1] += held == "held"
                if held != "held":
                    o[2].append(t["name"])
lines = [
    "# Reliability",
    "",
    "Produced by `scripts/reliability-report.sh` from the tests' own JSON output",
    f"(built with sanitizers: `{sanitize}`). A row holds when every case of it passed:",
    "the named files renamed or reported with the system's message, nothing",
    "overwritten or lost, nothing of the data evaluated as Tcl (a `canary` proc and",
    "`[exec touch PWNED]` names stay unrun), every failure in its own box,",
    "nothing written outside the downloads folder.",
    "",
    "| Area | Test | What was tried | Cases | Result | Time |",
    "|---|---|---|---|---|---|",
]
for r in rows:
    lines.append("| " + " | ".join(str(x).replace("|", "\\|") for x in r) + " |")
if others:
    lines += ["", "The update and HTTPS client suites around them, run in the same pass:", "",
              "| Suite | Tests | Held | Failed |", "|---|---|---|---|"]
    for name, (n, ok, failed) in sorted(others.items()):
        lines.append(f"| {name} | {n} | {ok} | {', '.join(failed)} |")
suites = []
for name, what in (("build-asan", "AddressSanitizer + UBSan, every test"),
                   ("build-tsan", "ThreadSanitizer, the threaded tests")):
    log = os.path.join(root, name, "Testing", "Temporary", "LastTest.log")
    if os.path.exists(log):
        body = open(log, errors="replace").read()
        suites.append((name, what, body.count("Test Passed."), body.count("Test Failed.")))
if suites:
    lines += ["", "Sanitizer runs (`scripts/test-sanitizers.sh`, the last ctest run of each build):", "",
              "| Build | What ran | Passed | Failed |", "|---|---|---|---|"]
    lines += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in suites]
fuzz = []
for log in sorted(glob.glob(os.path.join(fuzz_dir, "fuzz_*.log"))):
    text = open(log, errors="replace").read()
    runs = re.findall(r"stat::number_of_executed_units: (\d+)", text)
    secs = re.search(r"-max_total_time=(\d+)", text)
    crashed = "ERROR: libFuzzer" in text or "SUMMARY:" in text
    fuzz.append((os.path.basename(log)[:-4], runs[-1] if runs else "?", "crash" if crashed else "no crash"))
if fuzz:
    lines += ["", "Fuzz targets (`scripts/fuzz.sh`, libFuzzer + ASan + UBSan, last local run):", "",
              "| Target | Inputs run | Outcome |", "|---|---|---|"]
    lines += [f"| {a} | {b} | {c} |" for a, b, c in fuzz]
open(target, "w").write("\n".join(lines) + "\n")
print(f"{len(rows)} reliability tests, {sum(r[4] == 'held' for r in rows)} held -> {target}")
PY
[ "$status" -eq 0 ] || { echo "some reliability tests failed; see the table" >&2; exit 1; }
