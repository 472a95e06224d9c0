"""A host application in small, as the host ships: frozen into a one-file
executable that unpacks itself into a temporary directory (sys._MEIPASS) at
start and removes it at exit.

    host_app [--facts FILE]

It runs the estimators of Tarvel on the seeded wheel of its Percentages,
imports Add_strategy_Tarvel, which patches the index.html and scripts.js
bundled beside it, and prints the results and the patched files line by line
(they are gone once the executable exits). Run unfrozen, it lays a copy of
host/ui in a temporary directory of its own and names it sys._MEIPASS, so
that both runs print the same text.

With --facts, it also writes to FILE (JSON) where it found its unpack
directory and its modules, which differ from run to run.
"""

import atexit
import hashlib
import json
import shutil
import sys
import tempfile
from pathlib import Path

UI_FILES = ("index.html", "scripts.js")


def unpack_directory():
    if getattr(sys, "frozen", False):
        return sys._MEIPASS
    source = Path(__file__).resolve().parents[3] / "host" / "ui"
    unpacked = tempfile.mkdtemp(prefix="_MEI")
    atexit.register(shutil.rmtree, unpacked)
    for name in UI_FILES:
        shutil.copyfile(source / name, Path(unpacked) / name)
    sys._MEIPASS = unpacked
    return unpacked


def estimates():
    import Percentages
    import Tarvel

    runs = [Tarvel.Tarvel_Simulator(5, 100, 20, 40) for _ in range(24)]
    print("Tarvel_Simulator(5, 100, 20, 40) x 24:", " ".join(runs))
    percentage = Tarvel.Tarvel_Percentage(5, 100, 20, 40, "frozen")
    print(f"Tarvel_Percentage(5, 100, 20, 40, 'frozen') = {percentage!r}")
    best = Tarvel.Tarvel_Optimal_Base_Unit("Orvane", "Frozen Table", "EUR", 100, 20, 40, "frozen")
    print(f"Tarvel_Optimal_Base_Unit('Orvane', 'Frozen Table', 'EUR', 100, 20, 40, 'frozen') = {best!r}")
    print(f"spins drawn: {Percentages.drawn}")


def install(unpacked):
    import Add_strategy_Tarvel

    print(f"base_path is the unpack directory: {Add_strategy_Tarvel.base_path == unpacked}")
    for name in UI_FILES:
        data = (Path(unpacked) / name).read_bytes()
        lines = data.splitlines(keepends=True)
        print(f"{name}: {len(data)} bytes, {len(lines)} lines, sha256 {hashlib.sha256(data).hexdigest()}")
        for number, line in enumerate(lines, 1):
            print(f"{name}:{number}: {line!r}")


def main(argv):
    unpacked = unpack_directory()
    estimates()
    install(unpacked)
    if argv[:1] == ["--facts"]:
        modules = ("Tarvel", "Add_strategy_Tarvel", "Percentages", "Kestrune", "Live_Graph", "pyautogui")
        facts = {
            "frozen": bool(getattr(sys, "frozen", False)),
            "unpack_directory": unpacked,
            "modules": {name: sys.modules[name].__file__ for name in modules},
        }
        Path(argv[1]).write_text(json.dumps(facts, indent=1))


if __name__ == "__main__":
    main(sys.argv[1:])
