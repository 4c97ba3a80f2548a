"""Prints our benchmark figures beside the peers' for the same operation names.

ours.json: Google Benchmark JSON output; a benchmark's name (before any '/real_time' etc.
suffix) is the operation name.
peers.txt: lines "peer:name seconds_per_op [extra...]".
"""
import json
import sys
from collections import defaultdict

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def base_name(name):
    # Options that Google Benchmark appends to a name are not part of the operation's name.
    return "/".join(p for p in name.split("/")
                    if p not in ("real_time", "process_time", "manual_time")
                    and not p.startswith(("iterations:", "repeats:", "min_time:", "threads:")))


def fmt(t):
    """A time in seconds with three digits and its unit; "-" for none."""
    if t is None:
        return "-"
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if t >= scale:
            return f"{t / scale:.3g} {unit}"
    return f"{t / 1e-9:.3g} ns"


def main(ours_path, peers_path):
    with open(ours_path) as f:
        data = json.load(f)
    # With repetitions, the best one counts: on a shared machine it is the least disturbed.
    ours = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" or "error_occurred" in b:
            continue
        name = base_name(b.get("run_name", b["name"]))
        t = b["real_time"] * UNIT[b["time_unit"]]
        ours[name] = min(t, ours.get(name, t))
    peers = defaultdict(dict)
    peer_names = []
    with open(peers_path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2 or ":" not in parts[0]:
                continue
            peer, name = parts[0].split(":", 1)
            try:
                seconds = float(parts[1])
            except ValueError:
                continue
            # A row reported more than once (several rounds) keeps its best time.
            peers[name][peer] = min(seconds, peers[name].get(peer, seconds))
            if peer not in peer_names:
                peer_names.append(peer)

    header = f"{'operation':44} {'ours':>10}"
    for p in peer_names:
        header += f" {p:>10} {'ratio':>7}"
    print(header)
    print("-" * len(header))
    for name in sorted(set(ours) | set(peers)):
        t = ours.get(name)
        row = f"{name:44} {fmt(t):>10}"
        for p in peer_names:
            tp = peers.get(name, {}).get(p)
            ratio = f"{tp / t:.2f}" if (t and tp) else "-"
            row += f" {fmt(tp):>10} {ratio:>7}"
        print(row)
    print("\nratio = peer time / our time (above 1: we are faster)")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
