"""The modules inside a frozen one-file application, as the host ships them.

For each platform, tools/frozen/build makes a one-file executable of
app/host_app.py with PyInstaller from the wheel that an environment variable
names (`make test-frozen` builds both wheels and sets both): Linux on the
venv's CPython, Windows on the Windows CPython under Wine. The executable
unpacks itself (sys._MEIPASS), runs the estimators on the seeded stand-in
wheel, imports the installer, which patches the index.html and scripts.js
bundled with it, and prints the results and the patched files. Its output is
held against the same script run unfrozen by the interpreter that built it,
with the same wheel.

The build names no hidden import and the script imports nothing but sys:
what the modules import from C reaches the executable only through the
PyInstaller hooks in the wheel, so a hook that lacks a module that
PyInstaller would not bundle anyway (json, the host's modules) fails the
executable at start. tests/packaging holds the hooks against the sources.
"""

import ast
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path, PurePosixPath, PureWindowsPath

import pytest

from module_texts import BASE_UNIT_NOTICE, PROBABILITY_NOTICE

ROOT = Path(__file__).resolve().parents[2]
APP = ROOT / "tests" / "frozen" / "app"
UI = ROOT / "host" / "ui"
UI_FILES = ("index.html", "scripts.js")  # what the installer patches, bundled as data
BUILD = ROOT / "tools" / "frozen" / "build"
WHEEL_VARIABLES = {"linux": "TARVEL_FROZEN_LINUX_WHEEL", "windows": "TARVEL_FROZEN_WINDOWS_WHEEL"}
PLATFORMS = tuple(WHEEL_VARIABLES)
LINE_END = {"linux": b"\n", "windows": b"\r\n"}
STAND_INS = ("Percentages", "Kestrune", "Live_Graph", "pyautogui")
WHEEL_MODULES = ("Tarvel", "Add_strategy_Tarvel")

# A loaded 2-core machine: PyInstaller takes about 30 s on Linux and 20 s under
# Wine when the machine is idle, a run about 5 s.
BUILD_TIMEOUT = 3600
RUN_TIMEOUT = 900


@dataclass
class Run:
    stdout: bytes
    stderr: str
    facts: dict

    def text(self):
        return self.stdout.decode("ascii")


@dataclass
class Application:
    platform: str
    build: dict
    frozen: Run
    unfrozen: Run
    unpack_parent: Path  # where the executable made its unpack directory

    def path(self, name):
        """A file name the application printed, as this machine names it."""
        if self.platform == "linux":
            return Path(name)
        windows = PureWindowsPath(name)
        drive = windows.drive[0].lower()
        prefix = Path(os.environ.get("TARVEL_WINEPREFIX", ROOT / "build" / "windows" / "wineprefix"))
        base = Path("/") if drive == "z" else prefix / f"drive_{drive}"
        return base.joinpath(*windows.parts[1:])


def windows_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def run(command, env, facts, cwd, timings, what):
    started = time.monotonic()
    done = subprocess.run([str(part) for part in command], stdin=subprocess.DEVNULL, capture_output=True,
                          env=env, cwd=cwd, timeout=RUN_TIMEOUT)
    timings.append((what, time.monotonic() - started))
    stderr = done.stderr.decode(errors="replace")
    assert done.returncode == 0, f"{' '.join(map(str, command))} failed ({done.returncode}):\n{stderr}"
    return Run(done.stdout, stderr, ast.literal_eval(Path(facts).read_text(encoding="utf-8")))


def make_application(platform, tmp, timings):
    if not sys.platform.startswith("linux"):
        pytest.skip("the frozen builds are made and run from the Linux machine (tools/frozen/build)")
    wheel = os.environ.get(WHEEL_VARIABLES[platform])
    if not wheel:
        pytest.skip(f"{WHEEL_VARIABLES[platform]} names no wheel: `make test-frozen` builds the {platform} "
                    f"wheel and sets it")
    started = time.monotonic()
    done = subprocess.run([sys.executable, BUILD, platform, wheel], capture_output=True, text=True,
                          timeout=BUILD_TIMEOUT)
    timings.append((f"{platform}: PyInstaller set-up and one-file build", time.monotonic() - started))
    assert done.returncode == 0, f"the {platform} build failed:\n{done.stdout}\n{done.stderr}"
    build = json.loads(done.stdout.splitlines()[-1])

    env = {k: v for k, v in os.environ.items() if not k.startswith("PYTHON") and k != "TMPDIR"}
    env_frozen = dict(env)
    # The Linux bootloader unpacks into $TMPDIR; Wine takes TEMP from its
    # prefix's registry whatever this environment says.
    unpack_parent = None
    if platform == "linux":
        unpack_parent = tmp / "unpack"
        unpack_parent.mkdir()
        env_frozen["TMPDIR"] = str(unpack_parent)
    name = str if platform == "linux" else windows_path
    frozen = run([*build["run"], build["executable"], "--facts", name(tmp / "frozen.txt")], env_frozen,
                 tmp / "frozen.txt", tmp, timings, f"{platform}: the one-file executable")
    # Unfrozen, the script takes this copy of the page for its unpack directory.
    unpacked = tmp / "unpacked"
    unpacked.mkdir()
    for file_name in UI_FILES:
        shutil.copyfile(UI / file_name, unpacked / file_name)
    unfrozen = run([*build["unfrozen"], "--unpacked", name(unpacked), "--facts", name(tmp / "unfrozen.txt")],
                   dict(env, **build["unfrozen_env"]), tmp / "unfrozen.txt", tmp, timings,
                   f"{platform}: the script unfrozen")
    return Application(platform, build, frozen, unfrozen, unpack_parent)


@pytest.fixture(scope="session")
def application(tmp_path_factory, frozen_timings):
    """application(platform): built and run once per session."""
    made = {}

    def get(platform):
        if platform not in made:
            try:
                made[platform] = make_application(platform, tmp_path_factory.mktemp(platform), frozen_timings)
            except (Exception, pytest.skip.Exception, pytest.fail.Exception) as stop:
                made[platform] = stop  # a skip, a failure or a time-out: the same for every test
        if isinstance(made[platform], BaseException):
            raise made[platform]
        return made[platform]

    return get


@pytest.mark.parametrize("platform", PLATFORMS)
def test_the_executable_prints_what_the_script_prints_unfrozen(application, platform):
    app = application(platform)
    assert app.frozen.stderr == "" and app.unfrozen.stderr == ""
    if app.frozen.stdout != app.unfrozen.stdout:
        diff = difflib.unified_diff(app.unfrozen.text().splitlines(), app.frozen.text().splitlines(),
                                    "unfrozen", "frozen", lineterm="", n=1)
        pytest.fail("the frozen application's output differs:\n" + "\n".join(diff))


def printed_files(lines):
    """{name: bytes} of the files the application printed line by line,
    checked against the size and line count it printed for each."""
    files = {}
    for index, line in enumerate(lines):
        head = re.fullmatch(r"(\S+): (\d+) bytes, (\d+) lines", line)
        if not head:
            continue
        name, size, count = head.groups()
        body = lines[index + 1:index + 1 + int(count)]
        data = b"".join(ast.literal_eval(entry.split(": ", 1)[1]) for entry in body)
        assert all(entry.startswith(f"{name}:{number}: ") for number, entry in enumerate(body, 1))
        assert (len(data), len(body)) == (int(size), int(count))
        files[name] = data
    return files


@pytest.mark.parametrize("platform", PLATFORMS)
def test_the_executable_estimates_and_patches_its_bundled_page(application, platform, installer):
    lines = application(platform).frozen.text().splitlines()
    results = lines[:7]
    assert re.fullmatch(r"Tarvel_Simulator\(5, 100, 20, 40\) x 24:( (yes|no)){24}", results[0])
    assert results[1] == PROBABILITY_NOTICE
    assert re.fullmatch(r"Tarvel_Percentage\(5, 100, 20, 40, 'frozen'\) = \d+\.\d+", results[2])
    assert results[3] == BASE_UNIT_NOTICE
    assert re.fullmatch(r"Tarvel_Optimal_Base_Unit\(.*\) = \((1|2\.5|5), \d+\.\d+\)", results[4])
    assert re.fullmatch(r"spins drawn: \d+", results[5])
    # Nothing printed between the import and this line: every insertion succeeded.
    assert results[6] == "base_path is the unpack directory: True"

    files = printed_files(lines)
    assert set(files) == set(UI_FILES)
    end = LINE_END[platform]
    for name, data in files.items():
        original = (UI / name).read_bytes()
        assert data != original and len(data.splitlines()) > len(original.splitlines())
        assert all(line.endswith(end) and not line.endswith(b"\r" + end) for line in data.splitlines(True))
    # Each of the installer's texts once, the entry and the start-up call
    # right after their anchor lines.
    page, script = (files[name].replace(end, b"\n").decode() for name in ("index.html", "scripts.js"))
    assert [page.count(installer.code1), page.count(installer.code2)] == [1, 1]
    assert [script.count(installer.code3), script.count(installer.code4)] == [1, 1]
    assert page.count('<option value="Zephrine">Zephrine</option> ' + installer.code1) == 1
    assert script.count("toggleQuenlowOptions();" + installer.code3) == 1


@pytest.mark.parametrize("platform", PLATFORMS)
def test_the_executable_runs_its_bundled_modules_and_removes_them_at_exit(application, platform):
    app = application(platform)
    pure = PurePosixPath if platform == "linux" else PureWindowsPath
    frozen, unfrozen = app.frozen.facts, app.unfrozen.facts
    assert (frozen["frozen"], unfrozen["frozen"]) == (True, False)

    unpacked = pure(frozen["unpack_directory"])
    assert {pure(file).parent for file in frozen["modules"].values()} == {unpacked}
    assert not app.path(unpacked).exists() and app.path(unpacked.parent).is_dir()
    if app.unpack_parent is not None:
        assert app.path(unpacked.parent) == app.unpack_parent and not any(app.unpack_parent.iterdir())

    site = Path(app.build["wheel_site"])
    for name in WHEEL_MODULES:
        assert app.path(unfrozen["modules"][name]).parent == site
    for name in STAND_INS:
        assert app.path(unfrozen["modules"][name]).parent == APP


def test_windows_and_linux_estimate_alike(application):
    """The same seeded spins give the same results in both builds."""
    linux, windows = (application(platform).frozen.text().splitlines()[:6] for platform in PLATFORMS)
    assert windows == linux
