"""Runs the fuzz targets one after another and reports, per target, the
executions, the edges covered, the corpus size and the crashes.

    fuzz/run.py --seconds 300              # every target (make fuzz)
    fuzz/run.py --seconds 20 patterns      # some of them
    fuzz/run.py --leaks                    # each target once over its corpus, leak checker on

Each target fuzzes its committed seed corpus (fuzz/corpus/<target>) and a
working corpus under build/fuzz/corpus/<target>, which keeps what the runs
found; a crash, a mismatch, a timeout or a leak saves its input under
build/fuzz/crashes/<target>/ and makes the run fail. A unit is slow only
when it reaches the timeout: below it, a loaded machine (the installer
target syncs a file to disk on every input) is no defect, so libFuzzer's
slow-unit report is set to the same limit. The whole output of a target is
kept in build/fuzz/logs/<target>.log.
"""

import argparse
import os
import re
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FUZZ = ROOT / "fuzz"
BUILD = ROOT / "build" / "fuzz"
UNIT_TIMEOUT = 60     # seconds one input may take before it counts as a hang
TARGETS = ["patterns", "settings_file", "bet_selection", "live_run", "estimators", "installer"]


def preload():
    """atheris's ASan runtime with libFuzzer linked in: the modules' edge
    counters and sanitizer checks report to it."""
    import atheris  # the fuzz environment's; nothing else of it runs here
    library = Path(atheris.path()) / "asan_with_fuzzer.so"
    if not library.is_file():
        sys.exit(f"{library} is missing: the atheris install has no sanitizer-with-libFuzzer runtime")
    return str(library)


def environment(leaks):
    env = dict(os.environ)
    env.update(
        LD_PRELOAD=preload(),
        PYTHONMALLOC="malloc",          # every object through the sanitizer's allocator
        PYTHONHASHSEED="0",
        ASAN_OPTIONS=":".join([
            f"detect_leaks={1 if leaks else 0}", "abort_on_error=1", "halt_on_error=1",
            "allocator_may_return_null=1", "quarantine_size_mb=64", "malloc_context_size=20",
        ]),
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1",
        LSAN_OPTIONS=f"suppressions={FUZZ / 'lsan.supp'}:print_suppressions=0",
        TARVEL_BUILD_DIR=str(BUILD.relative_to(ROOT)),
    )
    return env


def last(pattern, text, default="?"):
    found = re.findall(pattern, text)
    return found[-1] if found else default


def run_target(target, seconds, leaks):
    seeds = FUZZ / "corpus" / target
    working = BUILD / "corpus" / target
    crashes = BUILD / "crashes" / target
    logs = BUILD / "logs"
    for directory in (seeds, working, crashes, logs):
        directory.mkdir(parents=True, exist_ok=True)
    before = set(crashes.iterdir())
    command = [sys.executable, str(FUZZ / f"fuzz_{target}.py"),
               f"-artifact_prefix={crashes}/", f"-timeout={UNIT_TIMEOUT}", f"-report_slow_units={UNIT_TIMEOUT}",
               "-rss_limit_mb=4096", "-print_final_stats=1"]
    if leaks:
        # Every input of the corpus once, with the leak checker on each.
        command += ["-runs=0", "-detect_leaks=1", str(working), str(seeds)]
    else:
        command += [f"-max_total_time={seconds}", "-detect_leaks=0", str(working), str(seeds)]
    log = logs / f"{target}{'-leaks' if leaks else ''}.log"
    started = time.monotonic()
    with open(log, "w") as output:
        done = subprocess.run(command, cwd=BUILD, env=environment(leaks), stdout=output, stderr=subprocess.STDOUT,
                              timeout=seconds + 600 if not leaks else 3600)
    elapsed = time.monotonic() - started
    text = log.read_text(errors="replace")
    found = sorted(set(crashes.iterdir()) - before)
    return dict(
        target=target, seconds=round(elapsed), returncode=done.returncode,
        executions=last(r"stat::number_of_executed_units:\s*(\d+)", text),
        edges=last(r"\bcov: (\d+)", text),
        corpus=last(r"\bcorp: (\d+)/", text),
        crashes=found, log=log, text=text,
    )


def report(results, leaks):
    print()
    print(f"{'target':<15}{'seconds':>9}{'executions':>12}{'edges':>8}{'corpus':>8}  {'crashes' if not leaks else 'leaks'}")
    for r in results:
        status = "" if r["returncode"] == 0 else f" (exit {r['returncode']})"
        print(f"{r['target']:<15}{r['seconds']:>9}{r['executions']:>12}{r['edges']:>8}{r['corpus']:>8}  "
              f"{len(r['crashes'])}{status}")
    print(f"total fuzzing time: {sum(r['seconds'] for r in results)} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("targets", nargs="*", metavar="target", help=f"any of {', '.join(TARGETS)} (default: all)")
    parser.add_argument("--seconds", type=int, default=300)
    parser.add_argument("--leaks", action="store_true", help="run each target over its corpus with the leak checker")
    options = parser.parse_args()
    unknown = set(options.targets) - set(TARGETS)
    if unknown:
        parser.error(f"no such target: {', '.join(sorted(unknown))}")
    results = []
    for target in options.targets or TARGETS:
        print(f"fuzzing {target} {'for leaks over its corpus' if options.leaks else f'for {options.seconds} s'} ...",
              flush=True)
        result = run_target(target, options.seconds, options.leaks)
        results.append(result)
        if result["crashes"] or result["returncode"] != 0:
            print(result["text"][-4000:])
            for crash in result["crashes"]:
                print(f"{target}: saved {crash}")
    report(results, options.leaks)
    failed = [r["target"] for r in results if r["crashes"] or r["returncode"] != 0]
    print(f"fuzz: {len(results) - len(failed)} passed, {len(failed)} failed")
    if failed:
        print(f"FAILED: {', '.join(failed)} (logs in {BUILD / 'logs'})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
