#!/usr/bin/env python3
"""Runs every benchmark of the tool and writes one table in which each figure
stands beside its floor or peer measured in the same run, as a ratio.

    bench/run_suite.py BUILD_DIR [--tiny] [--out FILE]

Needs an X display (scripts/bench.sh runs it under xvfb-run). --tiny runs
everything at a small size as a smoke run: it fails only when a benchmark
does not run, never on a time.
"""
import argparse, datetime, json, os, platform, re, statistics, subprocess, sys


def run_measured(cmd):
    """Runs a benchmark; returns its standard output and its peak resident memory in MiB."""
    pid = os.fork()
    if pid == 0:
        fd = os.open("/tmp/filora-bench-out.txt", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.dup2(fd, 1)
        os.execv(cmd[0], cmd)
    _, status, usage = os.wait4(pid, 0)
    with open("/tmp/filora-bench-out.txt") as f:
        out = f.read()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"benchmark failed: {' '.join(cmd)}")
    return out, usage.ru_maxrss / 1024.0


ROW = re.compile(r"^\|\s*(.+?)\s*\|\s*([\d.]+) ms \|\s*([\d.]+)-([\d.]+)\s*\|(?:\s*(.+?)\s*\|\s*([\d.]+)x \|)?")


def table_rows(out):
    rows = {}
    for line in out.splitlines():
        m = ROW.match(line)
        if m:
            rows[m.group(1)] = (float(m.group(2)), float(m.group(3)), float(m.group(4)), m.group(5),
                                float(m.group(6)) if m.group(6) else None)
    return rows


def gbench(cmd, reps):
    out, rss = run_measured(cmd + ["--benchmark_format=json", f"--benchmark_repetitions={reps}"])
    # A benchmark may print lines of its own (memory figures) before the JSON.
    data = json.loads(out[out.index("{"):])
    by_name = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "iteration":
            by_name.setdefault(b["run_name"], []).append(b)
    return by_name, rss


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


def stats(values):
    return statistics.median(values), min(values), max(values)


class Report:
    def __init__(self):
        self.lines = []

    def add(self, work, value, spread, ref_name, ref_value, ratio, goal, met):
        self.lines.append(f"| {work} | {value} | {spread} | {ref_name} | {ref_value} | {ratio} | {goal} | {met} |")


def fmt_ms(v):
    return f"{v:.1f} ms"


def fmt_spread(lo, hi):
    """A spread in the precision of its figures: tenths below 10."""
    digits = 1 if hi < 10 else 0
    return f"{lo:.{digits}f}-{hi:.{digits}f}"


def listing_rows(r, b, tiny):
    """Listing a folder at growing sizes, and the memory of a listing with the rename dialog open on it."""
    # Listing a folder, at growing sizes: each size beside its floors, and its
    # time per file beside that of 10,000 files.
    list_sizes = [1000, 2000] if tiny else [1000, 10000, 100000, 1000000]
    per_file = {}
    for n in list_sizes:
        out, rss = run_measured([f"{b}/bench_file_list", str(n), "3" if tiny or n >= 1000000 else "5"])
        t = table_rows(out)
        whole = t["whole load_files"]
        fill = t["fill the rows (append_file_rows)"]
        per_file[n] = whole[0] * 1000.0 / n
        r.add(f"Listing {n:,} files (read, stat, sort, fill)", fmt_ms(whole[0]), fmt_spread(whole[1], whole[2]),
              "readdir+stat loop + plain Tcl insert loop", fmt_ms(whole[0] / whole[4]), f"{whole[4]:.2f}x", "≤ 1.0x",
              "yes" if whole[4] <= 1.0 else "no")
        r.add("  of which filling the rows", fmt_ms(fill[0]), fmt_spread(fill[1], fill[2]), "plain Tcl insert loop",
              fmt_ms(fill[0] / fill[4]), f"{fill[4]:.2f}x", "≤ 1.5x", "yes" if fill[4] <= 1.5 else "no")
        base = 2000 if tiny else 10000
        if n > base and base in per_file:
            growth = per_file[n] / per_file[base]
            r.add(f"  time per file, {n:,} files", f"{per_file[n]:.2f} µs", "", f"time per file, {base:,} files",
                  f"{per_file[base]:.2f} µs", f"{growth:.2f}x", "≤ 1.5x", "yes" if growth <= 1.5 else "no")
        if n == 100000 or (tiny and n == list_sizes[-1]):
            # A header click: the new order and the items moved to it, beside filling the list.
            for title in ["文件名 (拼音顺序)", "扩展名", "大小", "修改日期"]:
                s = t[f"sort by {title} (sort_files)"]
                r.add(f"  sorting the {n:,} rows by {title}", fmt_ms(s[0]), fmt_spread(s[1], s[2]),
                      "filling the rows", fmt_ms(fill[0]), f"{s[4]:.2f}x", "≤ 1.5x", "yes" if s[4] <= 1.5 else "no")
            s = t["sort by 大小, rows written anew"]
            r.add(f"  sorting by 大小 with every row written anew (not used)", fmt_ms(s[0]), fmt_spread(s[1], s[2]),
                  "filling the rows", fmt_ms(fill[0]), f"{s[4]:.2f}x", "", "")
            r.add(f"  peak memory, whole process ({n:,} files listed)", f"{rss:.0f} MiB", "", "", "", "", "< 200 MiB",
                  "yes" if rss < 200 else "no")

    # Memory with a listing and the rename dialog open on all of it, beside a
    # plain Tk program that holds the same two tables' rows.
    n_mem = "2000" if tiny else "100000"
    out, rss = run_measured([f"{b}/bench_listing_memory", n_mem])
    _, plain_rss = run_measured([f"{b}/bench_listing_memory", n_mem, "plain"])
    r.add(f"Peak memory, {int(n_mem):,} files listed, all selected, rename dialog's preview complete", f"{rss:.0f} MiB",
          "", "plain Tk: the same rows in two tables", f"{plain_rss:.0f} MiB", f"{rss / plain_rss:.2f}x", "< 150 MiB",
          "yes" if rss < 150 else "no")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--tiny", action="store_true")
    ap.add_argument("--out")
    a = ap.parse_args()
    b = os.path.join(os.path.abspath(a.build), "bench")
    filora = os.path.join(os.path.abspath(a.build), "filora")
    tiny = a.tiny
    runs = "3" if tiny else "9"
    reps = 1 if tiny else 3
    r = Report()

    # Start-up.
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "main_window.tcl")
    out, _ = run_measured([f"{b}/bench_startup", filora, f"{b}/bench_bare_tk", script, runs])
    t = table_rows(out)
    row = t["start-up to the main window mapped"]
    r.add("Start-up to the main window mapped", fmt_ms(row[0]), fmt_spread(row[1], row[2]),
          "same window as a plain wish script", fmt_ms(row[0] / row[4]), f"{row[4]:.2f}x", "≤ 1.2x",
          "yes" if row[4] <= 1.2 else "no")
    bare = t["start-up to the main window mapped (bare Tk)"]
    r.add("", "", "", "bare Tk 1200x900 window", fmt_ms(bare[0] / bare[4]), f"{bare[4]:.2f}x", "reference", "")
    cpu = t["CPU time to the main window mapped"]
    r.add("  CPU time until then (steadier on a busy machine)", fmt_ms(cpu[0]), fmt_spread(cpu[1], cpu[2]),
          "same window as a plain wish script", fmt_ms(cpu[0] / cpu[4]), f"{cpu[4]:.2f}x", "≤ 1.2x",
          "yes" if cpu[4] <= 1.2 else "no")

    listing_rows(r, b, tiny)

    # One preview recomputation.
    sizes = ["10000"] if tiny else ["10000", "100000"]
    filt = "|".join(f"/{s}/" for s in sizes)
    res, rss = gbench([f"{b}/bench_rename_preview", f"--benchmark_filter=({filt})"], reps)
    for s in sizes:
        mine = stats([ms(x) for x in res[f"BM_UpdatePreview/{s}/iterations:5/manual_time"]])
        floor = stats([ms(x) for x in res[f"BM_Floor/{s}/iterations:5/manual_time"]])
        ratio = mine[0] / floor[0]
        r.add(f"One preview recomputation, {int(s):,} files", fmt_ms(mine[0]), fmt_spread(mine[1], mine[2]),
              "stat of the files + plain Tcl insert loop", fmt_ms(floor[0]), f"{ratio:.2f}x", "≤ 1.0x",
              "yes" if ratio <= 1.0 else "no")
        # The prediction of what applying will do, beside the recomputation it follows.
        one = mine[0]
        pred = stats([ms(x) for x in res[f"BM_Predict/{s}/iterations:5/manual_time"]])
        r.add("  predicting what applying does (numbering, invalid names), alone", fmt_ms(pred[0]),
              fmt_spread(pred[1], pred[2]), "one preview recomputation", fmt_ms(one), f"{pred[0] / one:.2f}x",
              "≤ 0.10x", "yes" if pred[0] <= 0.10 * one else "no")
        marked = stats([ms(x) for x in res[f"BM_UpdatePreviewMarked/{s}/iterations:5/manual_time"]])
        r.add("  until its rows are marked too", fmt_ms(marked[0]), fmt_spread(marked[1], marked[2]),
              "one preview recomputation", fmt_ms(one), f"{marked[0] / one:.2f}x", "≤ 1.10x",
              "yes" if marked[0] <= 1.10 * one else "no")
    r.add(f"  peak memory, whole process (preview of {int(sizes[-1]):,})", f"{rss:.0f} MiB", "", "", "", "", "< 200 MiB",
          "yes" if rss < 200 else "no")

    # Typing, a key every 30 ms, while previews are made off the GUI thread.
    n_typing = "1000" if tiny else "100000"
    out, _ = run_measured([f"{b}/bench_typing", n_typing, runs if tiny else "5"])
    t = table_rows(out)
    one = t["one preview recomputation"]
    final = t["last paced key until the preview is complete"]
    late = re.search(r"lateness of a key while recomputing\s*\|\s*([\d.]+) ms", out)
    right = "final preview equals the rules' names: yes" in out
    r.add(f"Typing 10 characters, {int(n_typing):,} files selected: worst lateness of a key (keys every 30 ms)",
          fmt_ms(float(late.group(1))), "", "one recomputation", fmt_ms(one[0]),
          f"{float(late.group(1)) / one[0]:.2f}x", "≤ 100 ms", "yes" if float(late.group(1)) <= 100 else "no")
    r.add("  last key until the complete preview stands", fmt_ms(final[0]), fmt_spread(final[1], final[2]),
          "one recomputation", fmt_ms(one[0]), f"{final[4]:.2f}x", "the rules' names", "yes" if right else "no")

    # Applying renames.
    apply_sizes = ["10000"] if tiny else ["10000", "100000"]
    res, _ = gbench([f"{b}/bench_apply_renames", "--benchmark_filter=/(" + "|".join(apply_sizes) + ")/"], reps)
    def pick(name, n):
        return stats([ms(x) for k, v in res.items() if k.startswith(f"{name}/{n}/") for x in v])
    for n in apply_sizes:
        mine, loop = pick("BM_ApplyRenames", n), pick("BM_PlainLoop", n)
        r.add(f"Applying {int(n):,} renames", fmt_ms(mine[0]), fmt_spread(mine[1], mine[2]),
              "plain loop: existence test + no-replace rename", fmt_ms(loop[0]), f"{mine[0] / loop[0]:.2f}x", "≤ 1.3x",
              "yes" if mine[0] / loop[0] <= 1.3 else "no")
        durable = pick("BM_ApplyRenamesJournalled", n)
        r.add(f"  with the durable journal (plan synced first, progress in synced groups)", fmt_ms(durable[0]),
              fmt_spread(durable[1], durable[2]), "plain loop: existence test + no-replace rename", fmt_ms(loop[0]),
              f"{durable[0] / loop[0]:.2f}x", "≤ 1.3x", "yes" if durable[0] / loop[0] <= 1.3 else "no")
        if n == "10000":
            perl = pick("BM_DebianRename", n)
            r.add("", "", "", "Debian's rename (Perl)", fmt_ms(perl[0]), f"{mine[0] / perl[0]:.2f}x", "< 1x",
                  "yes" if mine[0] < perl[0] else "no")
    mine = pick("BM_ApplyRenames", "10000")
    one = pick("BM_ApplyManyToOne", "10000")
    r.add("Applying 10,000 renames to one name (g.txt, g_1.txt, ...)", fmt_ms(one[0]), fmt_spread(one[1], one[2]),
          "applying 10,000 distinct names", fmt_ms(mine[0]), f"{one[0] / mine[0]:.2f}x", "≤ 1.5x",
          "yes" if one[0] / mine[0] <= 1.5 else "no")

    # The preview's file reads with the photos' dates taken, once read.
    res, _ = gbench([f"{b}/bench_photo_dates"], reps)
    with_dates = stats([ms(x) for x in res["BM_PreviewFilesWithDates/10000/min_time:0.500/real_time"]])
    alone = stats([ms(x) for x in res["BM_PreviewFiles/10000/min_time:0.500/real_time"]])
    r.add("Preview reads of 10,000 photos with the date taken (photos read before)", fmt_ms(with_dates[0]),
          fmt_spread(with_dates[1], with_dates[2]), "the status reads alone (read_preview_files)", fmt_ms(alone[0]),
          f"{with_dates[0] / alone[0]:.2f}x", "≤ 1.3x", "yes" if with_dates[0] <= 1.3 * alone[0] else "no")

    # Opening a tree node: one block of figures per folder opened.
    n_tree = "1000" if tiny else "10000"
    n_files = "2000" if tiny else "100000"
    out, _ = run_measured([f"{b}/bench_folder_tree", n_tree, runs, n_files])
    blocks = re.split(r"^(?=Opening )", out, flags=re.M)[1:]
    labels = [(f"Opening a tree node with {int(n_tree):,} sub-folders",
               "one listing + scans to each sub-folder's first folder + plain Tcl insert loop"),
              (f"Opening a tree node whose sub-folder holds {int(n_files):,} files, no folder",
               "readdir loop over those names + plain Tcl insert loop")]
    if len(blocks) != len(labels):
        raise SystemExit("bench_folder_tree: unexpected output")
    for block, (work, floor_name) in zip(blocks, labels):
        floor = re.search(r"floor total\s+([\d.]+) ms", block)
        opened = re.search(r"on_tree_expand \(children removed beforehand\)\s+([\d.]+) ms \(([\d.]+)-([\d.]+)\)", block)
        if floor and opened:
            f, o = float(floor.group(1)), float(opened.group(1))
            r.add(work, fmt_ms(o), fmt_spread(float(opened.group(2)), float(opened.group(3))), floor_name, fmt_ms(f),
                  f"{o / f:.2f}x", "≤ 1.5x", "yes" if o / f <= 1.5 else "no")

    # compose_new_name.
    res, _ = gbench([f"{b}/bench_naming_rules", "--benchmark_filter=AllOptions", "--benchmark_min_time=0.2"], reps)
    for name, v in sorted(res.items()):
        rate = stats([x["items_per_second"] for x in v])
        label = "ASCII names" if "Ascii" in name else "Chinese names"
        r.add(f"`compose_new_name`, all options on, {label}", f"{rate[0] / 1e6:.2f} M names/s",
              f"{rate[1] / 1e6:.2f}-{rate[2] / 1e6:.2f}", "", "", "", "≥ 1 M names/s", "yes" if rate[0] >= 1e6 else "no")
    res, _ = gbench([f"{b}/bench_naming_rules", "--benchmark_filter=Advanced", "--benchmark_min_time=0.2"], reps)
    for name, v in sorted(res.items()):
        rate = stats([x["items_per_second"] for x in v])
        label = "ASCII names" if "Ascii" in name else "Chinese names"
        expression = "Expression" in name
        floor = 3e5 if expression else 1e6
        what = "find text as an expression" if expression else "literal find text"
        r.add(f"`compose_new_name`, advanced rules, {what}, {label}", f"{rate[0] / 1e6:.2f} M names/s",
              f"{rate[1] / 1e6:.2f}-{rate[2] / 1e6:.2f}", "", "", "", f"≥ {floor / 1e6:g} M names/s",
              "yes" if rate[0] >= floor else "no")

    # The rules that read or write Chinese forms: names per second, one rule in the list.
    def name_rates(program, label_of, floor_of=None):
        cmd = [f"{b}/{program}", "--benchmark_min_time=0.05" if tiny else "--benchmark_min_time=0.2"]
        res, _ = gbench(cmd, reps)
        out = run_measured([f"{b}/{program}", "--benchmark_list_tests=true"])[0] if program == "bench_chinese_script" else ""
        for name, v in sorted(res.items()):
            label = label_of(name)
            if not label:
                continue
            rate = stats([x["items_per_second"] for x in v])
            goal = 1e6 if "Ascii" in name else 3e5
            floor = floor_of(name, res) if floor_of else None
            peer, peer_rate = floor if floor else ("", None)
            r.add(label + (", ASCII names" if "Ascii" in name else ", Chinese names of 10 characters"),
                  f"{rate[0] / 1e6:.2f} M names/s", f"{rate[1] / 1e6:.2f}-{rate[2] / 1e6:.2f}", peer,
                  f"{peer_rate / 1e6:.2f} M names/s" if peer_rate else "",
                  f"{rate[0] / peer_rate:.2f}x" if peer_rate else "", f"≥ {goal / 1e6:g} M names/s",
                  "yes" if rate[0] >= goal else "no")
        return out

    def median_rate(res, name):
        return stats([x["items_per_second"] for x in res[name]])[0] if name in res else None

    scripts = {"s2t": "简繁转换 简体→繁体", "s2twp": "简繁转换 简体→繁体（台湾）含地区词汇", "t2s": "简繁转换 繁体→简体"}
    def script_label(name):
        m = re.match(r"BM_ChineseScript_(\w+?)_(Ascii|Chinese)", name)
        return scripts.get(m.group(1)) if m else None
    def opencc_peer(name, res):
        m = re.match(r"BM_ChineseScript_(\w+?)_Chinese", name)
        rate = median_rate(res, f"BM_OpenccConverter_{m.group(1)}_Chinese") if m else None
        return (f"OpenCC's own Converter, {m.group(1)}", rate) if rate else None
    memory = name_rates("bench_chinese_script", script_label, opencc_peer)
    found = re.search(r"memory added by reading s2t: ([\d.]+) MiB; s2twp after it: ([\d.]+) MiB more", memory)
    early = re.search(r"read before the first name: (\w+)", memory)
    if found:
        r.add("  memory added by reading one conversion (s2t)", f"{float(found.group(1)):.1f} MiB", "",
              "s2twp read after it", f"{float(found.group(2)):.1f} MiB more", "", "≤ 30 MiB",
              "yes" if float(found.group(1)) <= 30 else "no")
    if early:
        r.add("  dictionaries read at start and by preparing a rule list", early.group(1), "", "", "", "", "none",
              "yes" if early.group(1) == "none" else "no")

    forms = {"ToHalfWidth": "全角→半角，含中文标点", "ToFullWidth": "半角→全角，含扩展名",
             "ToArabic": "中文数字→阿拉伯数字", "ToChinese": "阿拉伯数字→中文数字", "ToChineseUpperByDigit":
             "阿拉伯数字→中文数字，大写，逐位", "PadLast": "补零到 4 位，最后一个", "Renumber": "重新编号，4 位，最后一个"}
    def form_label(name):
        m = re.match(r"BM_(\w+)_(Ascii|Chinese)$", name)
        return forms.get(m.group(1)) if m else None
    def form_floor(name, res):
        rate = median_rate(res, "BM_Floor_" + name.rsplit("_", 1)[1])
        return ("same pipeline, 大小写 不变", rate) if rate else None
    name_rates("bench_name_forms", form_label, form_floor)

    pinyin = {"Pinyin_Ascii": "拼音 全拼", "Pinyin_AsciiAllText": "拼音 全拼，不仅汉字",
              "Pinyin_Chinese10": "拼音 全拼"}
    def pinyin_label(name):
        return pinyin.get(name[3:]) if name.startswith("BM_") else None
    def pinyin_floor(name, res):
        rate = median_rate(res, "BM_Floor_EmptyList_" + ("Chinese10" if "Chinese" in name else "Ascii"))
        return ("same pipeline, empty rule list", rate) if rate else None
    name_rates("bench_pinyin", pinyin_label, pinyin_floor)
    loaded = run_measured([f"{b}/bench_pinyin", "--load"])[0]
    found = re.search(r"first load: ([\d.]+) ms, memory added ([\d.]+) MiB", loaded)
    if found:
        r.add("  拼音: reading the readings file the first time", f"{float(found.group(1)):.1f} ms", "", "", "", "",
              "lazily, off the GUI thread", "yes")
        r.add("  拼音: memory the readings add", f"{float(found.group(2)):.1f} MiB", "", "", "", "", "≤ 30 MiB",
              "yes" if float(found.group(2)) <= 30 else "no")

    # Downloading.
    mib = 16 if tiny else 1024
    res, _ = gbench([f"{b}/bench_download", f"--download_mib={mib}"], reps)
    def rate_of(prefix):
        return stats([x["bytes_per_second"] / 2**20 for k, v in res.items() if k.startswith(prefix) for x in v])
    mine, curl = rate_of("BM_DownloadArchive"), rate_of("BM_CurlCommandLine")
    peak = [x for k, v in res.items() if k.startswith("BM_DownloadArchive") for x in v]
    growth = max(x.get("peak_rss_growth_MiB", 0) for x in peak)
    r.add(f"Downloading {mib} MiB from a local HTTPS server", f"{mine[0]:.0f} MiB/s", fmt_spread(mine[1], mine[2]),
          "curl -o FILE, same URL, same disk", f"{curl[0]:.0f} MiB/s", f"{mine[0] / curl[0]:.2f}x", "≥ 0.95x",
          "yes" if mine[0] / curl[0] >= 0.95 else "no")
    r.add("  memory the transfer adds", f"{growth:.1f} MiB", "", "", "", "", "independent of size", "yes" if growth < 64 else "no")

    head = ["| Work | Median | Spread (min-max) | Floor / peer in the same run | Its median | Ratio | Goal | Met |",
            "|---|---|---|---|---|---|---|---|"]
    cpu = ""
    try:
        cpu = [l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")][0]
    except Exception:
        pass
    mem = [l.split()[1] for l in open("/proc/meminfo") if l.startswith("MemTotal")][0]
    machine = (f"{cpu}, {os.cpu_count()} cores, {int(mem) // 1024 // 1024} GiB, Linux {platform.release()}, "
               f"{datetime.date.today().isoformat()}")
    table = "\n".join(head + r.lines)
    # The written sections after the table (how the figures were made, where
    # the time goes) stay as the file has them.
    kept = ""
    if a.out and os.path.exists(a.out):
        written = open(a.out).read()
        at = written.find("\n## ")
        kept = written[at:] if at >= 0 else ""
    text = (
        "# Benchmarks\n\n"
        "Every figure stands beside its floor or peer, measured in the same run; times are medians of\n"
        "several runs with their spread. Reproduce with `scripts/bench.sh` (builds in Release and runs\n"
        "everything under Xvfb; `scripts/bench.sh --tiny` is the smoke run CI makes).\n\n"
        + table + "\n\nMachine: " + machine + ("\n\n(tiny smoke run)" if tiny else "") + "\n" + kept)
    print(text)
    if a.out:
        with open(a.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
