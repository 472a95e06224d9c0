"""A host application in small, as the host ships: frozen into a one-file
executable that unpacks itself into a temporary directory (sys._MEIPASS) at
start and removes it at exit.

    host_app [--unpacked DIR] [--facts FILE]

It runs the estimators of Tarvel on the seeded wheel of its Percentages,
imports Add_strategy_Tarvel, which patches the index.html and scripts.js
bundled beside it, and prints the results and the patched files line by line
(they are gone once the executable exits). Run unfrozen, it takes DIR, a copy
of host/ui that its caller laid out, as sys._MEIPASS, so that both runs print
the same text.

It imports nothing itself but sys, which is built into the interpreter: the
modules import what they need from C, where PyInstaller's analysis does not
look, and the one-file build must find all of it through the hooks that the
wheel ships. A module imported here would be bundled for this script's sake
and hide a hook that lacks it. Even the host's Percentages is reached
through Tarvel, which imports it.

With --facts, it also writes to FILE (a Python literal) where it found its
unpack directory and its modules, which differ from run to run.
"""

import sys


def unpack_directory(options):
    if getattr(sys, "frozen", False):
        return sys._MEIPASS
    sys._MEIPASS = options["--unpacked"]
    return sys._MEIPASS


def estimates():
    import Tarvel

    runs = [Tarvel.Tarvel_Simulator(5, 100, 20, 40) for _ in range(24)]
    print("Tarvel_Simulator(5, 100, 20, 40) x 24:", " ".join(runs))
    percentage = Tarvel.Tarvel_Percentage(5, 100, 20, 40, "frozen")
    print(f"Tarvel_Percentage(5, 100, 20, 40, 'frozen') = {percentage!r}")
    best = Tarvel.Tarvel_Optimal_Base_Unit("Orvane", "Frozen Table", "EUR", 100, 20, 40, "frozen")
    print(f"Tarvel_Optimal_Base_Unit('Orvane', 'Frozen Table', 'EUR', 100, 20, 40, 'frozen') = {best!r}")
    print(f"spins drawn: {Tarvel.Percentages.drawn}")


def install(unpacked):
    import Add_strategy_Tarvel

    print(f"base_path is the unpack directory: {Add_strategy_Tarvel.base_path == unpacked}")
    patched = {"index.html": Add_strategy_Tarvel.file_path_html, "scripts.js": Add_strategy_Tarvel.file_path_js}
    for name, path in patched.items():
        with open(path, "rb") as file:
            data = file.read()
        lines = data.splitlines(keepends=True)
        print(f"{name}: {len(data)} bytes, {len(lines)} lines")
        for number, line in enumerate(lines, 1):
            print(f"{name}:{number}: {line!r}")


def main(argv):
    options = dict(zip(argv[::2], argv[1::2], strict=True))
    unpacked = unpack_directory(options)
    estimates()
    install(unpacked)
    if "--facts" in options:
        modules = ("Tarvel", "Add_strategy_Tarvel", "Percentages", "Kestrune", "Live_Graph", "pyautogui")
        facts = {
            "frozen": bool(getattr(sys, "frozen", False)),
            "unpack_directory": unpacked,
            "modules": {name: sys.modules[name].__file__ for name in modules},
        }
        with open(options["--facts"], "w", encoding="utf-8") as file:
            file.write(repr(facts))


if __name__ == "__main__":
    main(sys.argv[1:])
