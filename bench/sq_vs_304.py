#!/usr/bin/env python3
"""Whole-process comparison of our sq with a reference Squirrel interpreter over bench/scripts/*.nut.

The reference is the public Squirrel 3.0.4 stable release's sq, built outside this repository with
gcc -O2 and 32-bit integers, as ours (on x86-64: -m32 from gcc-multilib, so SQInteger is int and _SQ64
stays off). Any other sq may be given instead, for instance an older build of ours.

    bench/sq_vs_304.py REFERENCE_SQ [OUR_SQ]          (or SQ304=REFERENCE_SQ in the environment)
    --pairs N      runs of each, alternated ours, reference, ours, ... (default 15)
    --scripts a,b  a subset of the scripts

For each script: CPU time (user + system) of ours and of the reference, minimum / median / maximum over the
pairs, and the ratio of the medians (ours / reference, below 1 is faster). For arraygrow also the median
peak resident set of each. A script whose output or exit code differs between the two is flagged: its
timing compares different work.
"""
import argparse
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = "fib loop tables objects strings text strwork strbuild sort closures regexp arraygrow".split()


def run(sq, script):
    """Runs one whole process; returns (cpu seconds, peak RSS KiB, what it printed and its exit code)."""
    with subprocess.Popen([sq, script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT) as proc:
        out = proc.stdout.read()
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss, (out, proc.returncode)


def spread(values):
    return "%.3f/%.3f/%.3f" % (min(values), statistics.median(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("reference", nargs="?", default=os.environ.get("SQ304"))
    parser.add_argument("ours", nargs="?", default=os.path.join(HERE, "..", "build", "release", "squirrel", "sq"))
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--scripts", default=",".join(SCRIPTS))
    args = parser.parse_args()
    for sq in (args.reference, args.ours):
        if not sq or not os.access(sq, os.X_OK):
            parser.error("no runnable sq at %r (give the reference sq, or set SQ304)" % sq)

    print("%-10s %-22s %-22s %s" % ("script", "ours min/med/max s", "ref min/med/max s", "ratio"))
    for name in args.scripts.split(","):
        script = os.path.join(HERE, "scripts", name + ".nut")
        ours, ref, ours_rss, ref_rss, same = [], [], [], [], True
        for _ in range(args.pairs):
            cpu, rss, out_ours = run(args.ours, script)
            ours.append(cpu)
            ours_rss.append(rss)
            cpu, rss, out_ref = run(args.reference, script)
            ref.append(cpu)
            ref_rss.append(rss)
            same = same and out_ours == out_ref
        ratio = statistics.median(ours) / max(statistics.median(ref), 1e-9)
        flag = "" if same else "  (outputs differ)"
        print("%-10s %-22s %-22s %.2f%s" % (name, spread(ours), spread(ref), ratio, flag))
        if name == "arraygrow":
            print("%-10s peak RSS KiB, median: ours %d, reference %d" % (
                "", statistics.median(ours_rss), statistics.median(ref_rss)))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
