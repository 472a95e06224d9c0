"""What the installed modules are built from, and whether an install was
built from the sources as they are now.

    module_sources.py inputs    the files and folders they are built from
    module_sources.py list      every file of them, one a line
    module_sources.py stamp     after an install: records the sources' digest
                                beside the installed modules
    module_sources.py check     says in one line, and fails, when the modules
                                this interpreter imports were installed from
                                other sources; brings a build folder up to
                                date first (tests/conftest.py runs it too)

The digest is of the files' contents, not their times: a source edited and
put back is the source the install was built from.
"""

import hashlib
import importlib.util
import os
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Files and folders; a folder stands for every file under it.
INPUTS = ("CMakeLists.txt", "pyproject.toml", "LICENSE", "common", "strategy", "installer", "_tarvel_pyinstaller")
STAMP = "tarvel-sources.sha256"
REBUILD = "make venv"


def files(root=ROOT):
    found = []
    for name in INPUTS:
        path = root / name
        found.extend(sorted(p for p in path.rglob("*") if p.is_file()) if path.is_dir() else [path])
    return found


def digest(root=ROOT):
    summary = hashlib.sha256()
    for path in files(root):
        summary.update(path.relative_to(root).as_posix().encode() + b"\0")
        summary.update(hashlib.sha256(path.read_bytes()).digest())
    return summary.hexdigest()


def installed_folder():
    """Where this interpreter finds Tarvel, or None."""
    spec = importlib.util.find_spec("Tarvel")
    return Path(spec.origin).parent if spec and spec.origin else None


def stamp():
    folder = installed_folder()
    if folder is None:
        sys.exit("module_sources.py: Tarvel is not installed")
    (folder / STAMP).write_text(digest() + "\n")


def rebuild_folder(folder):
    """A CMake build folder (TARVEL_BUILD_DIR) is brought up to date with its
    sources by its own build tool (a no-op when nothing changed): None, or
    the line that says why it could not be."""
    ninja = shutil.which("ninja", path=str(ROOT / ".venv" / "bin")) or shutil.which("ninja")
    if ninja is None:
        return f"There is no ninja to bring {folder} up to date with its sources."
    # Not under the sanitizer runtime that a sanitized suite preloads.
    env = {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}
    build = subprocess.run([ninja, "-C", str(folder)], capture_output=True, text=True, env=env)
    if build.returncode == 0:
        return None
    last = (build.stdout + build.stderr).strip().splitlines()[-1:] or ["no output"]
    return f"The modules in {folder} could not be rebuilt from their sources (`ninja -C {folder}`): {last[0]}"


def staleness(root=ROOT):
    """None when the modules that an import finds are built from the sources
    under `root` (a build folder is rebuilt to be), else the line that says
    what to run. Modules without a stamp or a build folder (a wheel
    installed elsewhere, as under Wine) are not judged here."""
    folder = installed_folder()
    if folder is not None and (folder / "build.ninja").exists():
        return rebuild_folder(folder)
    recorded = folder / STAMP if folder else None
    if recorded is None or not recorded.exists():
        return None
    if recorded.read_text().strip() == digest(root):
        return None
    return (f"The modules in {folder} were built from other sources than those in {root}: "
            f"run `{REBUILD}` (or `make test`) to rebuild them.")


def main():
    command = sys.argv[1] if len(sys.argv) == 2 else None
    if command == "inputs":
        print(" ".join(INPUTS))
    elif command == "list":
        print("\n".join(p.relative_to(ROOT).as_posix() for p in files()))
    elif command == "stamp":
        stamp()
    elif command == "check":
        line = staleness()
        if line:
            sys.exit(line)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
