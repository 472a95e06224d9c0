"""Instructions per simulated spin, counted by valgrind's callgrind, which
does not depend on the machine's load.

Runs one success-percentage estimate over a precomputed list iterator (the
cheapest spin source), counting the instructions inside Tarvel_Percentage,
and, in a second process, the floor: as many calls of that iterator's
__next__ made from C alone (inside deque.extend). The difference divided by
the spins drawn is what the module adds to each spin's call.

    python bench/spin_instructions.py        # needs valgrind on PATH
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ESTIMATE = (2.5, 100, 25, 50)
SEED = 20261216

CHILD = r"""
import itertools, random, sys, types
from collections import deque
mode, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(%d)
numbers = [rng.randrange(37) for _ in range(count)]
import Tarvel
drawn = iter(numbers)
if mode == "estimate":
    module = types.ModuleType("Percentages")
    module.spin_wheel = drawn.__next__
    Tarvel.Percentages = module
    Tarvel.Tarvel_Percentage(*%r, "bench", True)
    print(count - len(list(drawn)))
else:
    deque(itertools.islice(iter(drawn.__next__, None), int(sys.argv[3])), maxlen=0)
""" % (SEED, ESTIMATE)

# Only the instructions inside these functions are counted.
COUNTED = {"estimate": "tarvel::*Tarvel_Percentage(_object*, _object* const*, long, _object*)",
           "floor": "deque_extend"}


def instructions(args, env):
    with tempfile.TemporaryDirectory() as scratch:
        out = Path(scratch) / "callgrind.out"
        command = [str(ROOT / "tools" / "with_display"), "valgrind", "--tool=callgrind", "--collect-atstart=no",
                   f"--toggle-collect={COUNTED[args[0]]}", f"--callgrind-out-file={out}", sys.executable, "-c",
                   CHILD, *args]
        done = subprocess.run(command, env=env, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(done.stderr[-3000:])
        total = re.search(r"Collected\s*:\s*(\d+)", done.stderr)
        return int(total.group(1)), done.stdout.strip()


def main():
    if shutil.which("valgrind") is None:
        sys.exit("valgrind is not installed")
    env = dict(os.environ, PYTHONMALLOC="malloc")
    paths = [str(ROOT / "host")]
    if env.get("TARVEL_BUILD_DIR"):
        paths.insert(0, str((ROOT / env["TARVEL_BUILD_DIR"]).resolve()))
    env["PYTHONPATH"] = os.pathsep.join(paths)
    count = 1_100_000
    estimate_total, drawn = instructions(["estimate", str(count)], env)
    spins = int(drawn)
    floor_total, _ = instructions(["floor", str(count), str(spins)], env)
    print(f"Tarvel_Percentage{ESTIMATE}: {spins:,} spins from a list iterator")
    print(f"instructions per spin: estimate {estimate_total / spins:.0f}, floor (the spin calls alone) "
          f"{floor_total / spins:.0f}, the module's own {(estimate_total - floor_total) / spins:.0f}")


if __name__ == "__main__":
    main()
