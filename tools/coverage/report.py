"""Line and branch coverage of both modules from a `--coverage` build that
the suite has run (`make coverage`), per file and per folder, with the HTML
report beside it; fails when branch coverage after the exclusions is below
--min-branches.

Three figures: every branch gcov counts; what is left once the branches
that no test can take by their kind are set aside: the compiler's
exception-handling edges (those gcov marks `throw`) and the branches of
lines without code of their own (gcovr's --exclude-unreachable-branches);
and, the gated one, that less the lines listed in
tools/coverage/exclusions.txt, each with its reason. A template's lines are
counted once, whichever instantiation took them (--merge-lines).

Run with the coverage venv's Python (build/coverage-venv), which has gcovr.
"""

import argparse
import json
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FOLDERS = ("common", "installer", "strategy")
# The objects of each module built from the checkout's sources (the probe
# module holds the amount arithmetic too). Not the folder as a whole: CMake's
# compiler check leaves a .gcno of a file that no longer exists.
OBJECTS = ("Tarvel.dir", "Add_strategy_Tarvel.dir", "_tarvel_probe.dir")


def gcovr(*arguments, capture=False):
    command = [sys.executable, "-m", "gcovr", "--root", str(ROOT), *arguments]
    result = subprocess.run(command, cwd=ROOT, check=False, text=True,
                            stdout=subprocess.PIPE if capture else None)
    return result


def read_exclusions(path):
    """{(file, stripped line text): reason}. An entry is a line
    `path: source text` followed by its reason on indented lines."""
    entries = {}
    current = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not raw.strip() or raw.lstrip().startswith("#"):
            current = None if not raw.strip() else current
            continue
        if raw[0].isspace():
            if current is None:
                sys.exit(f"{path}:{number}: a reason with no entry above it")
            entries[current] = (entries[current] + " " + raw.strip()).strip()
            continue
        file, separator, text = raw.partition(": ")
        if not separator or not text.strip():
            sys.exit(f"{path}:{number}: expected `path: source text`")
        current = (file.strip(), text.strip())
        if current in entries:
            sys.exit(f"{path}:{number}: listed twice")
        entries[current] = ""
    for (file, text), reason in entries.items():
        if not reason:
            sys.exit(f"{path}: {file}: {text!r} has no reason")
    return entries


def drop_throw_branches(tracefile):
    """Drops the compiler's exception-handling edges (marked `throw`)."""
    data = json.loads(tracefile.read_text(encoding="utf-8"))
    for entry in data["files"]:
        for line in entry["lines"]:
            line["branches"] = [branch for branch in line["branches"] if not branch["throw"]]
    tracefile.write_text(json.dumps(data), encoding="utf-8")


def apply_exclusions(tracefile, exclusions):
    """Drops the branches of every listed line; every entry must still name
    a line with branches (a stale entry fails the report)."""
    data = json.loads(tracefile.read_text(encoding="utf-8"))
    met = dict.fromkeys(exclusions, 0)
    for entry in data["files"]:
        file = entry["file"]
        wanted = {text for (name, text) in exclusions if name == file}
        if not wanted:
            continue
        source = (ROOT / file).read_text(encoding="utf-8").splitlines()
        for line in entry["lines"]:
            text = source[line["line_number"] - 1].strip()
            if text in wanted and line["branches"]:
                met[(file, text)] += len(line["branches"])
                line["branches"] = []
    stale = [key for key, count in met.items() if count == 0]
    if stale:
        for file, text in stale:
            print(f"coverage exclusion names no line with branches: {file}: {text}", file=sys.stderr)
        sys.exit(1)
    tracefile.write_text(json.dumps(data), encoding="utf-8")


def untaken_branches(tracefile):
    """`file:line: text [taken/total]` for each line with an untaken branch,
    the instantiations of a template's line merged (a branch counts as taken
    when any of them took it)."""
    data = json.loads(tracefile.read_text(encoding="utf-8"))
    rows = []
    for entry in sorted(data["files"], key=lambda entry: entry["file"]):
        counts = {}
        for line in entry["lines"]:
            branches = counts.setdefault(line["line_number"], {})
            for branch in line["branches"]:
                key = (branch.get("source_block_id"), branch["branchno"])
                branches[key] = max(branches.get(key, 0), branch["count"])
        source = (ROOT / entry["file"]).read_text(encoding="utf-8").splitlines()
        for number, branches in sorted(counts.items()):
            taken = sum(1 for count in branches.values() if count)
            if taken < len(branches):
                rows.append(f"{entry['file']}:{number}: {source[number - 1].strip()} [{taken}/{len(branches)}]")
    return rows


def per_folder(summary_path):
    files = json.loads(summary_path.read_text(encoding="utf-8"))["files"]
    totals = {folder: [0, 0, 0, 0] for folder in FOLDERS}
    for entry in files:
        folder = entry["filename"].split("/", 1)[0]
        row = totals.setdefault(folder, [0, 0, 0, 0])
        row[0] += entry["line_covered"]
        row[1] += entry["line_total"]
        row[2] += entry["branch_covered"]
        row[3] += entry["branch_total"]
    return totals


def print_files(summary_path):
    """Lines and branches of each file, the least-taken branches first."""
    files = json.loads(summary_path.read_text(encoding="utf-8"))["files"]
    files.sort(key=lambda entry: (percent(entry["branch_covered"], entry["branch_total"]), entry["filename"]))
    width = max(len(entry["filename"]) for entry in files)
    print(f"{'file':<{width}}  {'lines':>17}  {'branches':>17}")
    for entry in files:
        lines = f"{entry['line_covered']}/{entry['line_total']} {percent(entry['line_covered'], entry['line_total']):5.1f} %"
        branches = (f"{entry['branch_covered']}/{entry['branch_total']}"
                    f" {percent(entry['branch_covered'], entry['branch_total']):5.1f} %")
        print(f"{entry['filename']:<{width}}  {lines:>17}  {branches:>17}")


def percent(taken, total):
    return 100.0 * taken / total if total else 100.0


def print_folders(title, totals):
    print(title)
    all_rows = [0, 0, 0, 0]
    for folder, row in sorted(totals.items()):
        all_rows = [a + b for a, b in zip(all_rows, row, strict=True)]
        print(f"  {folder + '/':<12} lines {row[0]:>5}/{row[1]:<5} {percent(row[0], row[1]):5.1f} %"
              f"   branches {row[2]:>5}/{row[3]:<5} {percent(row[2], row[3]):5.1f} %")
    print(f"  {'total':<12} lines {all_rows[0]:>5}/{all_rows[1]:<5} {percent(all_rows[0], all_rows[1]):5.1f} %"
          f"   branches {all_rows[2]:>5}/{all_rows[3]:<5} {percent(all_rows[2], all_rows[3]):5.1f} %")
    return percent(all_rows[2], all_rows[3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "coverage")
    parser.add_argument("--exclusions", type=Path, default=ROOT / "tools" / "coverage" / "exclusions.txt")
    parser.add_argument("--min-branches", type=float, required=True,
                        help="branch coverage after the exclusions below which the report fails, in percent")
    options = parser.parse_args()

    build = options.build.resolve()
    objects = [str(build / "CMakeFiles" / name) for name in OBJECTS]
    filters = [argument for folder in FOLDERS for argument in ("--filter", f"{folder}/")]
    common = ["-j", "2", *filters]

    raw_summary = build / "summary-raw.json"
    tracefile = build / "coverage.json"
    summary = build / "summary.json"
    html = build / "html"
    html.mkdir(exist_ok=True)

    # Every branch, no exclusion at all.
    if gcovr(*common, "--no-markers", "--merge-lines", "--json-summary", str(raw_summary), *objects).returncode:
        sys.exit("gcovr failed on the raw data")
    # The unreachable branches set aside by gcovr, then the throw branches
    # here, once the object folders are merged. gcov's text report marks an
    # edge as a throw only on a line that ran, and gcovr applies
    # --exclude-throw-branches to each folder before it merges them: a line
    # of common/ that one module never ran would keep its exception edges as
    # branches. The merge joins the marks of every folder.
    if gcovr(*common, "--exclude-unreachable-branches", "--json", str(tracefile), *objects).returncode:
        sys.exit("gcovr failed on the raw data")
    drop_throw_branches(tracefile)
    # The figure before the listed lines are left out, for the record.
    unlisted_summary = build / "summary-unlisted.json"
    if gcovr("--merge-lines", "-a", str(tracefile), "--json-summary", str(unlisted_summary)).returncode:
        sys.exit("gcovr failed on the tracefile")
    exclusions = read_exclusions(options.exclusions)
    apply_exclusions(tracefile, exclusions)
    # The lines of each file with an untaken branch: build/coverage/untaken.txt.
    untaken = build / "untaken.txt"
    report = gcovr("--merge-lines", "-a", str(tracefile), "--txt-metric", "branch", "--sort", "uncovered-percent",
                   "--txt", str(untaken), "--json-summary", str(summary), "--html-details", str(html / "index.html"))
    if report.returncode:
        sys.exit("gcovr failed on the tracefile")

    print_files(summary)
    print()
    print_folders("coverage, every branch:", per_folder(raw_summary))
    unlisted = per_folder(unlisted_summary)
    print_folders("coverage, throw and unreachable branches left out:", unlisted)
    gated = per_folder(summary)
    # Counted as the figures count them, a template's line once.
    listed = sum(row[3] for row in unlisted.values()) - sum(row[3] for row in gated.values())
    branches = print_folders(f"coverage, throw and unreachable branches and the {len(exclusions)}"
                             f" listed lines ({listed} branches) left out:", gated)
    print(f"HTML report: {html / 'index.html'}; the lines of each file with an untaken branch: {untaken}")
    if branches < options.min_branches:
        # Printed in full: a CI log may be all there is to go by.
        print("lines with an untaken branch:", *untaken_branches(tracefile), sep="\n  ", file=sys.stderr)
        print(f"branch coverage {branches:.1f} % is below the gate's {options.min_branches} %", file=sys.stderr)
        sys.exit(1)
    print(f"branch coverage {branches:.1f} %, gate {options.min_branches} %")


if __name__ == "__main__":
    main()
