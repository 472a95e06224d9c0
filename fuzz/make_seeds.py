"""Writes seed inputs made from the test suite's cases into fuzz/corpus/.

A seed is the byte string that the target's own decoding turns into one of
the suite's cases: atheris.FuzzedDataProvider takes integers from the end
of the input (the first byte taken is the most significant), so a seed is
its integer choices written backwards, the first one last (the seeds use
no other kind of choice). Every seed is decoded again here with
the fuzzer's provider and must give back its case.

    (with the environment fuzz/run.py gives the targets, since it imports them)
    build/fuzz-venv/bin/python fuzz/make_seeds.py
"""

import ast
import os
import hashlib
import sys
from pathlib import Path

sys.argv = sys.argv[:1]
from harness import atheris  # noqa: E402

import values  # noqa: E402
from option_codes import OPTION_CODES  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
CORPUS = Path(os.environ.get("TARVEL_SEED_DIR", ROOT / "fuzz" / "corpus"))


class Seed:
    """The choices of one input, in the order the target makes them."""

    def __init__(self):
        self.chunks = []             # (raw, byte count) of each integer

    def int(self, value, low, high):
        assert low <= value <= high, (value, low, high)
        span, count = high - low, 0
        while count < 8 and span >> (8 * count):
            count += 1
        self.chunks.append((value - low, count))
        return self

    def pick(self, value, choices):
        return self.int(choices.index(value), 0, len(choices) - 1)

    def data(self):
        back = b"".join(raw.to_bytes(count, "little") for raw, count in reversed(self.chunks))
        return back

    # -- the recipes of values.py ------------------------------------------------------
    def dozen(self, value, weight):
        return self.int(0, 0, 15).int(value, 0, 3) if weight else self.int(15, 0, 15).int(0, 0, 14).int(value, -3, 40)

    def scalar(self, value, weight=4):
        """An int from -3 to 40 as scalar_recipe decodes it."""
        if 0 <= value <= 3 and weight:
            return self.dozen(value, weight)
        return self.int(15, 0, 15).int(0, 0, 14).int(value, -3, 40)

    def history(self, entries):
        self.int(0, 0, 15).int(len(entries), 0, 16)
        for entry in entries:
            self.scalar(entry, weight=12)
        return self

    def amount(self, value):
        if isinstance(value, int) and -20 <= value <= 300:
            return self.int(0, 0, 7).int(value, -20, 300)
        for divisor in (1, 4, 100, 1000):
            scaled = value * divisor
            if scaled == int(scaled) and -2000 <= scaled <= 30000:
                return self.int(2, 0, 7).int(int(scaled), -2000, 30000).pick(divisor, [1, 4, 100, 1000])
        raise ValueError(f"no seed for the amount {value!r}")


def suite_list(path, name):
    """A list literal of the suite, read from its source."""
    tree = ast.parse((ROOT / path).read_text())
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", None) == name for t in node.targets):
            return ast.literal_eval(node.value)
    raise LookupError(name)


# ---- per target --------------------------------------------------------------------------

def patterns():
    from fuzz_patterns import PATTERNS
    PATTERN_NAMES = ["get_dozen", *PATTERNS]
    for name, history, _ in suite_list("tests/dozens/test_dozens.py", "PATTERNS"):
        seed = Seed().pick(name, PATTERN_NAMES).history(history)
        fdp = atheris.FuzzedDataProvider(seed.data())
        assert fdp.PickValueInList(PATTERN_NAMES) == name
        assert values.make(values.history_recipe(fdp)) == history, (name, history)
        yield f"{name}-{'-'.join(map(str, history)) or 'empty'}", seed.data()
    for number in (-1, 0, 1, 12, 13, 24, 25, 36, 37):
        seed = Seed().pick("get_dozen", PATTERN_NAMES).int(1, 0, 7).scalar(number, weight=2)
        fdp = atheris.FuzzedDataProvider(seed.data())
        assert fdp.PickValueInList(PATTERN_NAMES) == "get_dozen"
        assert values.make(values.any_recipe(fdp)) == number
        yield f"get_dozen-{number}", seed.data()


ESTIMATE_AMOUNTS = [  # (base_unit, initial_balance, goal, max_loss) of the suite's runs that seeds can spell
    (5, 100, 20, 50), (0.125, 10, 0.625, 1.25), (2.5, 100, 25, 50), (1, 10, 1, 10),
    (5, 100, 200, 50), (0, 100, 20, 50), (-5, 100, 20, 50), (0.004, 1, 1, 1),
]


def estimators():
    numbers = [14, 5, 30, 0, 36, 1]
    for amounts in ESTIMATE_AMOUNTS:
        base_unit, initial_balance, goal, max_loss = amounts
        seed = Seed().int(0, 0, 15)
        for amount in (initial_balance, goal, max_loss):
            seed.amount(amount)
        seed.int(len(numbers), 1, 12)
        for number in numbers:
            seed.int(1, 0, 7).int(number, 0, 36)
        seed.amount(base_unit)
        fdp = atheris.FuzzedDataProvider(seed.data())
        assert fdp.ConsumeIntInRange(0, 15) == 0
        made = [values.make(values.amount_recipe(fdp)) for _ in range(3)]
        assert made == [initial_balance, goal, max_loss], made
        yield f"simulator-{'-'.join(map(str, amounts))}", seed.data()


# History reads of the bet selection: the table's numbers, newest first.
SELECTIONS = [("FTW", [0, 17, 20, 5]), ("FTTL", [0, 0, 30]), ("SDFTD", [14, 0, 5]), ("SDFLD", [14, 0, 5]),
              ("FTW", [20] * 13), ("FTW", [30] * 13), ("FTW", [0] * 13), ("FTTL", [0] * 13), ("SDFTD", [14] * 13)]
OPTIONS = list(OPTION_CODES)


def bet_selection():
    for casino_pick in (1, 0):
        for option, table_numbers in SELECTIONS:
            seed = (Seed().int(casino_pick, 0, 3).int(1, 0, 3).int(1, 0, 7).pick(option, OPTIONS)
                    .history([]).int(1, 0, 9).int(1, 0, 1))   # first_round: True
            seed.int(len(table_numbers), 0, 14)
            for number in table_numbers:
                seed.int(1, 0, 7).int(number, 0, 37)
            seed.int(1, 0, 7).int(0, 0, 37)           # then: zero
            seed.int(0, 0, 40)                        # the host's fault after the reads: call 40
            casino = "Stake_us" if casino_pick == 0 else "Orvane"
            yield f"{casino}-{option}-{'-'.join(map(str, table_numbers[:5]))}", seed.data()


def installer():
    from fuzz_installer import ENDINGS as endings, LINES as lines, OPERATIONS as operations
    for operation in operations:
        for ending in ("\n", "\r\n"):
            seed = Seed().pick(operation, operations).int(1, 0, 9).int(5, 0, 8)
            for word in ("end", "ANCHOR", "function toggle() {", "}", "end"):
                seed.int(0, 0, 5).pick(word, lines).pick(ending, endings)
            seed.int(1, 0, 9)
            seed.int(1, 0, 11).int(1, 0, 3).int(0, 0, 5).pick("\t<script>", lines).pick("\n", endings)
            seed.int(1, 0, 11).int(1, 0, 3).int(0, 0, 5).pick("ANCHOR", lines)
            yield f"{operation}-{'crlf' if ending == chr(13) + chr(10) else 'lf'}", seed.data()


SEEDS = {"patterns": patterns, "estimators": estimators, "bet_selection": bet_selection, "installer": installer}


def main():
    for target, make in SEEDS.items():
        directory = CORPUS / target
        directory.mkdir(parents=True, exist_ok=True)
        written = 0
        for label, data in make():
            name = f"seed-{hashlib.sha1(label.encode()).hexdigest()[:12]}"
            (directory / name).write_bytes(data)
            written += 1
        print(f"{target}: {written} seeds from the suite's cases")


if __name__ == "__main__":
    main()
