"""Runs our benchmarks and their peers alternately, group by group, and keeps the best of N.

A group is one peer stem (bench/peers/<stem>.py and <stem>.R) with the rows of ours that it
measures too. One round runs, for every group in turn, the peer scripts and then our binaries
filtered to that group's rows, so a row and its peers are timed within the same minute, under
the same load; the rows without peers run at the end of the round. Every time kept is the best
over the rounds (the least disturbed run on a shared machine).

The load average is printed before the run and before every group, with a warning when it is
above 1.5; the summary (row, ours, each peer, ratio) is printed at the end and written as
Markdown.

Usage: run_alternating.py --rounds N --out DIR --summary FILE --bench BIN [--bench BIN ...]
                          [--python PY] [--rscript RSCRIPT] [-- benchmark options]
Benchmark options (for example --benchmark_filter=Sort) select our rows; the groups without a
selected row are skipped.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from compare import UNIT, base_name, fmt  # noqa: E402

LOAD_LIMIT = 1.5
PEERS = Path(__file__).resolve().parent / "peers"


def usable_cores():
    """The cores this process may run on (its affinity mask, which taskset narrows), not the
    machine's count: the figures depend on the former."""
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count()


def load_average():
    with open("/proc/loadavg") as f:
        return [float(v) for v in f.read().split()[:3]]


def note_load(where, seen):
    one, five, fifteen = load_average()
    seen.append(one)
    line = f"load average {one:.2f} {five:.2f} {fifteen:.2f} ({where})"
    print(line, flush=True)
    if one > LOAD_LIMIT:
        print(f"warning: load average {one:.2f} is above {LOAD_LIMIT}: other work on the machine slows "
              "the runs and their ratios", flush=True)


def first_part(name):
    return name.split("/", 1)[0]


def list_rows(binary, options):
    """Our row names, as the binary lists them under the user's options."""
    text = subprocess.run([binary, "--benchmark_list_tests=true", *options], check=True,
                          capture_output=True, text=True, env=bench_env(binary)).stdout
    return [line.strip() for line in text.splitlines() if line.strip()]


def bench_env(binary):
    env = dict(os.environ)
    if Path(binary).name.startswith("charts"):
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
    return env


def peer_groups():
    """stem -> list of (command prefix kind, script path)."""
    groups = {}
    for script in sorted(PEERS.glob("*.py")) + sorted(PEERS.glob("*.R")):
        groups.setdefault(script.stem, []).append(script)
    return groups


def mentioned(stem_scripts, parts):
    """The first parts of our row names that the stem's scripts name in their text."""
    text = "\n".join(p.read_text() for p in stem_scripts)
    return {p for p in parts if re.search(r"(?<![A-Za-z0-9_])" + re.escape(p) + r"(?![A-Za-z0-9_])", text)}


def run_peers(scripts, python, rscript, best_peer):
    for script in scripts:
        if script.suffix == ".py":
            peer, command = "numpy", [python, str(script)]
        else:
            peer, command = "R", [rscript, str(script)]
        started = time.monotonic()
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            print(f"peer script {script.name} failed:\n{done.stderr}", file=sys.stderr)
        names = set()
        for line in done.stdout.splitlines():
            parts = line.split()
            if len(parts) < 2:
                continue
            try:
                seconds = float(parts[1])
            except ValueError:
                continue
            row = best_peer.setdefault(parts[0], {})
            row[peer] = min(seconds, row.get(peer, seconds))
            names.add(parts[0])
        print(f"  {script.name}: {len(names)} rows, {time.monotonic() - started:.0f} s", flush=True)
        yield from names


def run_ours(binary, parts, options, out_file, best_ours):
    if not parts:
        return
    pattern = "^(" + "|".join(re.escape(p) for p in sorted(parts)) + ")(/|$)"
    started = time.monotonic()
    command = [binary, *options, f"--benchmark_filter={pattern}", "--benchmark_min_time=0.2",
               f"--benchmark_out={out_file}", "--benchmark_out_format=json"]
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          env=bench_env(binary))
    if done.returncode != 0 or not Path(out_file).exists():
        print(f"{Path(binary).name} failed:\n{done.stderr}", file=sys.stderr)
        return
    with open(out_file) as f:
        data = json.load(f)
    count = 0
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or "error_occurred" in b:
            continue
        name = base_name(b.get("run_name", b["name"]))
        t = b["real_time"] * UNIT[b["time_unit"]]
        best_ours[name] = min(t, best_ours.get(name, t))
        count += 1
    print(f"  {Path(binary).name}: {count} rows, {time.monotonic() - started:.0f} s", flush=True)


# Rows whose ratio says something other than a loss when it sits near or below 1.
#  - The matrix product and the SVD are OpenBLAS's own kernels on both sides, and the binary file
#    rows the disk's: within 5 % of the peer they are at that limit.
#  - The prescribed minimizers take the passes their methods take (the README's passes table):
#    they trail the peers by those counts; the trust region is the fast path.
LIMIT_NOTES = (
    (("Mul/", "SVD/"), "at the BLAS limit"),
    (("VecSave/", "VecLoad/", "MtxSave/", "MtxLoad/"), "at the disk limit"),
    (("Simplex/", "BFGS/", "Marquardt/", "NLinRegressSimplex", "NLinRegressBFGS", "NLinRegressMarquardt"),
     "behind by its pass count (prescribed method; the trust region is the fast path)"),
)


def row_note(name, ratios):
    for prefixes, note in LIMIT_NOTES:
        if name.startswith(prefixes):
            if note.startswith("at the"):
                # A limit explains a ratio within 5 % of the peer, not a wider gap.
                return note if ratios and all(r >= 0.95 for r in ratios) else ""
            return note if ratios and min(ratios) < 1 else ""
    return ""


def summary_rows(best_ours, best_peer, peer_names):
    rows = []
    for name in sorted(set(best_ours) | set(best_peer)):
        t = best_ours.get(name)
        cells = [name, fmt(t)]
        ratios = []
        for p in peer_names:
            tp = best_peer.get(name, {}).get(p)
            cells += [fmt(tp), f"{tp / t:.2f}" if (t and tp) else "-"]
            if t and tp:
                ratios.append(tp / t)
        cells.append(row_note(name, ratios))
        rows.append(cells)
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--out", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--bench", action="append", default=[])
    parser.add_argument("--python", default=sys.executable)
    parser.add_argument("--rscript", default="Rscript")
    parser.add_argument("options", nargs="*")
    args = parser.parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)

    seen_load = []
    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    threads = os.environ.get("TESMORA_NUM_THREADS", "")
    print(f"benchmarks: best of {args.rounds} rounds, ours and peers alternately per group; "
          f"{usable_cores()} cores usable (of {os.cpu_count()} on the machine), TESMORA_NUM_THREADS={threads or '(unset: all the cores the process may use)'}")
    note_load("before the run", seen_load)

    rows_of = {b: list_rows(b, args.options) for b in args.bench}
    parts_of = {b: {first_part(n) for n in rows} for b, rows in rows_of.items()}
    all_parts = set().union(*parts_of.values()) if parts_of else set()
    groups = peer_groups()
    # Static grouping by the names the peer scripts spell out, refined by what they print.
    group_parts = {stem: mentioned(scripts, all_parts) for stem, scripts in groups.items()}
    # Kept beside the results (which each run clears), so that a filtered run still finds the
    # groups whose scripts build their row names at run time.
    cache = out.parent / "groups.json"
    if cache.exists():
        for stem, parts in json.loads(cache.read_text()).items():
            if stem in group_parts:
                group_parts[stem] |= set(parts) & all_parts
    filtered = bool(args.options)

    best_ours, best_peer = {}, {}
    for r in range(1, args.rounds + 1):
        print(f"== round {r} of {args.rounds}", flush=True)
        grouped = set()
        for stem, scripts in groups.items():
            if filtered and not group_parts[stem]:
                continue
            note_load(f"group {stem}", seen_load)
            printed = set(run_peers(scripts, args.python, args.rscript, best_peer))
            group_parts[stem] |= {first_part(n) for n in printed} & all_parts
            for b in args.bench:
                run_ours(b, group_parts[stem] & parts_of[b], args.options,
                         out / f"{Path(b).name}.{stem}.{r}.json", best_ours)
            grouped |= group_parts[stem]
        rest = all_parts - grouped
        if rest:
            note_load("rows without peers", seen_load)
            for b in args.bench:
                run_ours(b, rest & parts_of[b], args.options, out / f"{Path(b).name}.rest.{r}.json", best_ours)
    cache.write_text(json.dumps({k: sorted(v) for k, v in group_parts.items()}, indent=1))
    note_load("after the run", seen_load)

    if filtered:
        # Only the selected rows: the peer scripts report all of theirs.
        best_peer = {k: v for k, v in best_peer.items() if first_part(k) in all_parts}
    peer_names = [p for p in ("numpy", "R") if any(p in v for v in best_peer.values())]
    rows = summary_rows(best_ours, best_peer, peer_names)
    header = ["row", "ours"]
    for p in peer_names:
        header += [p, "ratio"]
    header.append("note")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    print()
    def line(cells):
        last = len(cells) - 1
        return "  ".join(c.ljust(widths[i]) if i in (0, last) else c.rjust(widths[i]) for i, c in enumerate(cells)).rstrip()

    print(line(header))
    print("-" * (sum(widths) + 2 * (len(widths) - 1)))
    for row in rows:
        print(line(row))
    print("\nratio = peer time / our time (above 1: we are faster)")
    highest = max(seen_load)
    if highest > LOAD_LIMIT:
        print(f"warning: the load average reached {highest:.2f} during the run (above {LOAD_LIMIT})")

    lines = [
        "# Benchmark summary",
        "",
        f"Written by `./scripts/bench` on {started}: best of {args.rounds} rounds, each group's rows "
        f"timed alternately with its peers; {usable_cores()} cores usable (of {os.cpu_count()}), "
        f"TESMORA_NUM_THREADS={threads or 'unset (all the cores the process may use)'}.",
        f"Load average (1 minute): {seen_load[0]:.2f} before the run, {seen_load[-1]:.2f} after it, "
        f"{highest:.2f} at the highest.",
    ]
    if highest > LOAD_LIMIT:
        lines.append(f"**Warning:** the load average was above {LOAD_LIMIT} during the run; the ratios may be low.")
    lines += ["", "Ratio = peer time / our time (above 1: we are faster).", "",
              "| " + " | ".join(header) + " |",
              "|" + "|".join(["---"] + ["---:"] * (len(header) - 2) + ["---"]) + "|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    Path(args.summary).parent.mkdir(parents=True, exist_ok=True)
    Path(args.summary).write_text("\n".join(lines) + "\n")
    print(f"summary written to {args.summary}")


if __name__ == "__main__":
    main()
