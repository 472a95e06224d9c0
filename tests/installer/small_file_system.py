"""Run as root in a private mount namespace (unshare -m): mounts a small
tmpfs for the module and one for the plain rendering, gives each the same
page and the same fullness, runs add_code_after_line on both, and prints
what each left as JSON. Exits 97 when the mount is refused.

    small_file_system.py ROOT SETUP_JSON

SETUP_JSON: {"size": tmpfs size, "nr_inodes": its inodes, "page": the page's
bytes (latin-1), "fill": "nothing" | "inodes" | "blocks"}
"""

import contextlib
import io
import json
import os
import subprocess
import sys

GIVEN = "page.txt"


def mount(directory, setup):
    os.mkdir(directory)
    options = f"size={setup['size']},nr_inodes={setup['nr_inodes']}"
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", directory], capture_output=True, text=True)
    if done.returncode != 0:
        print(done.stderr.strip(), file=sys.stderr)
        sys.exit(97)


def fill(directory, how):
    """Takes every inode ("inodes") or every block ("blocks") left."""
    count = 0
    try:
        while how == "inodes":
            open(os.path.join(directory, f"filler{count}"), "wb").close()
            count += 1
        if how == "blocks":
            descriptor = os.open(os.path.join(directory, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while True:
                    os.write(descriptor, b"f" * 4096)
            finally:
                os.close(descriptor)
    except OSError as error:
        assert error.errno == 28, error


def outcome(directory, printed):
    with open(os.path.join(directory, GIVEN), "rb") as file:
        page = file.read().decode("latin-1")
    return {"printed": printed, "page": page,
            "names": sorted(name for name in os.listdir(directory) if not name.startswith("filler"))}


def main(root, setup):
    sys._MEIPASS = os.path.join(root, "unpack")  # an empty unpack folder: the import patches nothing
    with contextlib.redirect_stdout(io.StringIO()):
        import Add_strategy_Tarvel
    import reference

    results = {}
    for who in ("module", "plain"):
        directory = os.path.join(root, who)
        mount(directory, setup)
        with open(os.path.join(directory, GIVEN), "wb") as file:
            file.write(setup["page"].encode("latin-1"))
        fill(directory, setup["fill"])
        os.chdir(directory)
        if who == "module":
            shown = io.StringIO()
            with contextlib.redirect_stdout(shown):
                Add_strategy_Tarvel.add_code_after_line(GIVEN, "\nT\n", "A")
            printed = shown.getvalue().splitlines()
        else:
            printed = []
            reference.add_code_after_line(GIVEN, "\nT\n", "A", printed)
        results[who] = outcome(directory, printed)
    print(json.dumps(results))


if __name__ == "__main__":
    main(sys.argv[1], json.loads(sys.argv[2]))
