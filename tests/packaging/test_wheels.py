"""The wheels as a host developer receives them: what each holds, the Linux
wheel's manylinux tag, what the Windows modules import and say of
themselves, their symbols, and that one commit builds to the same wheel
twice.

`make test-packaging` names the wheels through TARVEL_LINUX_WHEEL and
TARVEL_WINDOWS_WHEEL (and the PDB zip through TARVEL_WINDOWS_SYMBOLS); a
test whose wheel is not named skips."""

import configparser
import email.parser
import importlib.util
import json
import os
import re
import shutil
import subprocess
import tomllib
import zipfile
from pathlib import Path

import pytest
from packaging.specifiers import SpecifierSet

ROOT = Path(__file__).resolve().parents[2]
pytest.importorskip("pefile", reason="pefile is not installed: the wheels are checked on Linux (make test-packaging)")
# By its path: tools/windows on sys.path would hand its sitecustomize (the
# Windows interpreter's) to every child interpreter the suite starts.
_pe_files_spec = importlib.util.spec_from_file_location("pe_files", ROOT / "tools" / "windows" / "pe_files.py")
pe_files = importlib.util.module_from_spec(_pe_files_spec)
_pe_files_spec.loader.exec_module(pe_files)

PROJECT = tomllib.loads((ROOT / "pyproject.toml").read_text(encoding="utf-8"))["project"]
VERSION = PROJECT["version"]
STUBS = {"Tarvel-stubs/__init__.pyi", "Add_strategy_Tarvel-stubs/__init__.pyi"}
[COPYRIGHT] = [line for line in (ROOT / "LICENSE").read_text(encoding="utf-8").splitlines()
               if line.startswith("Copyright (c) ")]
HOOKS = {f"_tarvel_pyinstaller/{path.name}": path.read_bytes() for path in (ROOT / "_tarvel_pyinstaller").glob("*.py")}
MODULE_SUFFIX = {"linux": ".cpython-312-x86_64-linux-gnu.so", "windows": ".cp312-win_amd64.pyd"}
WHEEL_VARIABLES = {"linux": "TARVEL_LINUX_WHEEL", "windows": "TARVEL_WINDOWS_WHEEL"}


def named_file(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.skip(f"{variable} names no file (make test-packaging sets it)")
    path = Path(value)
    assert path.is_file(), f"{variable}={value} is missing"
    return path


def windows_modules():
    with zipfile.ZipFile(named_file("TARVEL_WINDOWS_WHEEL")) as wheel:
        return {name: wheel.read(name) for name in wheel.namelist() if name.endswith(".pyd")}


@pytest.mark.parametrize("platform", WHEEL_VARIABLES)
def test_a_wheel_holds_the_two_modules_their_stubs_hooks_and_licence_and_no_test_program(platform):
    wheel_path = named_file(WHEEL_VARIABLES[platform])
    dist_info = f"{PROJECT['name']}-{VERSION}.dist-info"
    with zipfile.ZipFile(wheel_path) as wheel:
        names = set(wheel.namelist())
        metadata = email.parser.Parser().parsestr(wheel.read(f"{dist_info}/METADATA").decode("utf-8"))
        licence = wheel.read(f"{dist_info}/licenses/LICENSE")
        hooks = {name: wheel.read(name) for name in HOOKS}
        entry_points = configparser.ConfigParser()
        entry_points.read_string(wheel.read(f"{dist_info}/entry_points.txt").decode("utf-8"))
    shipped = {name for name in names if not name.startswith(dist_info) and not name.endswith("/")}
    assert shipped == {f"Tarvel{MODULE_SUFFIX[platform]}", f"Add_strategy_Tarvel{MODULE_SUFFIX[platform]}", *STUBS,
                       *HOOKS}
    assert hooks == HOOKS
    # Where PyInstaller looks for the hooks of an installed distribution.
    assert dict(entry_points["pyinstaller40"]) == {"hook-dirs": "_tarvel_pyinstaller:get_hook_dirs"}
    assert not [name for name in names if "probe" in name or "restart" in name]
    assert licence == (ROOT / "LICENSE").read_bytes()
    assert metadata["Version"] == VERSION
    assert metadata["License-Expression"] == "MIT"
    assert metadata.get_all("License-File") == ["LICENSE"]
    assert set(PROJECT["classifiers"]) <= set(metadata.get_all("Classifier"))
    assert SpecifierSet(metadata["Requires-Python"]) == SpecifierSet(PROJECT["requires-python"])


def test_the_windows_modules_import_only_the_interpreter_kernel32_and_the_universal_c_runtime():
    for name, data in windows_modules().items():
        dlls = [dll.lower() for dll in pe_files.imported_dlls(pe_files.image(data))]
        assert "python312.dll" in dlls, name
        assert "msvcrt.dll" not in dlls, name
        assert any(dll.startswith("api-ms-win-crt-") for dll in dlls), name
        assert pe_files.foreign_dlls(pe_files.image(data)) == [], name


def test_the_windows_modules_carry_a_versioninfo_of_pyproject_s_version_and_the_licence_s_copyright():
    numbers = tuple(int(part) for part in VERSION.split(".")) + (0,)
    for name, data in windows_modules().items():
        pe = pe_files.image(data)
        strings = pe_files.version_strings(pe)
        assert pe_files.fixed_file_version(pe) == numbers, name
        assert strings["ProductName"] == "Tarvel", name
        assert strings["FileVersion"] == strings["ProductVersion"] == VERSION, name
        assert strings["OriginalFilename"] == name
        assert strings["InternalName"] == name.split(".")[0]
        assert strings["FileDescription"], name
        assert strings["LegalCopyright"] == COPYRIGHT, name


def test_the_windows_modules_carry_no_debug_sections_and_their_pdbs_are_in_the_symbols_zip(tmp_path):
    with zipfile.ZipFile(named_file("TARVEL_WINDOWS_SYMBOLS")) as symbols:
        symbols.extractall(tmp_path)
        zipped = set(symbols.namelist())
    expected = set()
    for name, data in windows_modules().items():
        pe = pe_files.image(data)
        assert pe_files.debug_sections(pe) == [], name
        pdb_name, guid, age = pe_files.pdb_reference(pe)
        # Only the file's name: the build machine's folders stay out of the module.
        assert pdb_name == Path(name).with_suffix(".pdb").name
        assert pe_files.pdb_identity(tmp_path / pdb_name) == (guid, age), f"{pdb_name} is not {name}'s"
        expected.add(pdb_name)
    assert zipped == expected


def platform_tag(wheel_path):
    return wheel_path.stem.split("-")[-1]  # name-version-python-abi-platform


def test_the_linux_wheel_is_manylinux_and_needs_no_library_beyond_its_policy():
    wheel_path = named_file("TARVEL_LINUX_WHEEL")
    platform = platform_tag(wheel_path)
    assert re.fullmatch(r"manylinux_2_\d+_x86_64", platform), wheel_path.name
    with zipfile.ZipFile(wheel_path) as wheel:
        tags = email.parser.Parser().parsestr(wheel.read(f"{PROJECT['name']}-{VERSION}.dist-info/WHEEL").decode())
    assert tags.get_all("Tag") == [f"cp312-cp312-{platform}"]
    # auditwheel's venv, which tools/linux/build_wheel made for the repair.
    shown = subprocess.run([str(ROOT / "build" / "linux" / "tools" / "bin" / "auditwheel"), "show", "--json",
                            str(wheel_path)], capture_output=True, text=True, timeout=300)
    assert shown.returncode == 0, shown.stderr
    report = json.loads(shown.stdout)
    assert report["overall_tag"] == platform
    # Only the C and C++ runtimes, which every manylinux system has.
    assert report["external_libs"] == {}
    assert set(report["versioned_symbols"]) <= {"libc.so.6", "libm.so.6", "libgcc_s.so.1", "libstdc++.so.6"}


# platform: the build folder that a fresh build must not find, and the
# command that builds the wheel into a folder again.
FRESH_BUILDS = {
    "linux": (ROOT / "build" / "linux" / "wheel",
              lambda dist, wheel: [ROOT / "tools" / "linux" / "build_wheel", dist, platform_tag(wheel)]),
    "windows": (ROOT / "build" / "windows" / "wheel",
                lambda dist, wheel: [ROOT / "tools" / "windows" / "build_wheel", dist]),
}


@pytest.mark.parametrize("platform", FRESH_BUILDS)
def test_a_fresh_build_of_the_same_files_gives_a_byte_identical_wheel(platform, tmp_path):
    first = named_file(WHEEL_VARIABLES[platform])
    # The same folders (a Windows module's PDB records the build folder's
    # path, and the module the GUID of its PDB), but nothing left of the
    # first build. Both builds stamp the wheel with SOURCE_DATE_EPOCH: the
    # Makefile's for its whole run, else the last commit's time.
    build, command = FRESH_BUILDS[platform]
    kept = build.with_name(build.name + ".first")
    shutil.rmtree(kept, ignore_errors=True)
    build.rename(kept)
    try:
        done = subprocess.run([str(part) for part in command(tmp_path / "dist", first)], capture_output=True,
                              text=True, timeout=3600)
    except BaseException:
        shutil.rmtree(build, ignore_errors=True)
        kept.rename(build)
        raise
    shutil.rmtree(kept)
    assert done.returncode == 0, done.stdout + done.stderr
    [again] = (tmp_path / "dist").glob("*.whl")
    assert again.name == first.name
    if again.read_bytes() != first.read_bytes():
        with zipfile.ZipFile(first) as one, zipfile.ZipFile(again) as other:
            members = [(info.filename, info.date_time, info.external_attr, one.read(info)) for info in one.infolist()]
            members_again = [(info.filename, info.date_time, info.external_attr, other.read(info))
                             for info in other.infolist()]
        differing = [entry[:3] for entry, entry_again in zip(members, members_again, strict=False)
                     if entry != entry_again]
        pytest.fail(f"{first.name} differs between two builds: {differing or 'in its zip records only'}")
