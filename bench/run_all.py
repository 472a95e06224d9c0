"""Runs every benchmark of bench/ in turn, each in a fresh interpreter with
an X display (importing Tarvel imports pyautogui), and fails if one fails.

TARVEL_BUILD_DIR=build/<name> puts a development build before the installed
modules, as for the tests.
"""

import os
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BENCHMARKS = ["estimators_bench.py", "dozens_bench.py", "odds_bench.py"]  # those present are run


def main():
    env = dict(os.environ)
    paths = [str(ROOT / "host")]
    if env.get("TARVEL_BUILD_DIR"):
        paths.insert(0, str((ROOT / env["TARVEL_BUILD_DIR"]).resolve()))
    env["PYTHONPATH"] = os.pathsep.join(paths + [env.get("PYTHONPATH", "")])
    failed = []
    for name in BENCHMARKS:
        script = ROOT / "bench" / name
        if not script.exists():
            continue
        print(f"== {name}", flush=True)
        done = subprocess.run([str(ROOT / "tools" / "with_display"), sys.executable, str(script)], env=env, cwd=ROOT)
        print(flush=True)
        if done.returncode != 0:
            failed.append(name)
    if failed:
        sys.exit(f"failed: {', '.join(failed)}")


if __name__ == "__main__":
    main()
