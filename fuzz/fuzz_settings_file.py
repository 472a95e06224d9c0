"""read_data_from_file on fuzzed file bytes (valid and broken JSON, odd
encodings, huge numbers, deep nesting), and process_data on what it read:
the module answers as the plain-Python rendering does, on the same file."""

import json
import os

import harness
from harness import atheris, check_no_reference_kept, check_same_outcome, counts, mortal, outcome

import reference
from option_codes import OPTION_CODES

import Tarvel

KEYS = ["pause", "mins", "options_Tarvel", "pause_Tarvel", "x", ""]
WORKDIR = harness.workdir("settings")
PATH = os.path.join(WORKDIR, "form_data.txt")


def json_value(fdp, depth=0):
    pick = fdp.ConsumeIntInRange(0, 11)
    if pick == 0:
        return fdp.ConsumeIntInRange(-3, 12)
    if pick == 1:
        return fdp.PickValueInList(["", " ", "  ", "0", "00", "5", " 7 ", *OPTION_CODES, "1e3"])
    if pick == 2:
        return fdp.ConsumeUnicodeNoSurrogates(fdp.ConsumeIntInRange(0, 8))
    if pick == 3:
        return fdp.PickValueInList([None, True, False])
    if pick == 4:
        return fdp.ConsumeRegularFloat()
    if pick == 5:
        return RawNumber(fdp.PickValueInList(["1e400", "-1e400", "1" + "0" * 5000, "-0", "0.0", "2e-400",
                                              "9007199254740993", "NaN", "Infinity", "-Infinity"]))
    if depth < 3 and pick in (6, 7):
        return [json_value(fdp, depth + 1) for _ in range(fdp.ConsumeIntInRange(0, 3))]
    if depth < 3 and pick in (8, 9):
        return {fdp.PickValueInList(KEYS): json_value(fdp, depth + 1) for _ in range(fdp.ConsumeIntInRange(0, 3))}
    return fdp.ConsumeIntInRange(0, 100)


class RawNumber:
    """A number written as it stands, which json.dumps cannot write."""

    def __init__(self, text):
        self.text = text


def write_json(value):
    if isinstance(value, RawNumber):
        return value.text
    if isinstance(value, list):
        return "[" + ", ".join(write_json(item) for item in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(f"{json.dumps(k)}: {write_json(v)}" for k, v in value.items()) + "}"
    return json.dumps(value, ensure_ascii=False)


def file_bytes(fdp):
    """The bytes of the settings file as the host might leave it."""
    pick = fdp.ConsumeIntInRange(0, 7)
    if pick == 0:
        return fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 64))       # anything at all
    if pick == 1:
        # Deep nesting, well below the recursion limit or well beyond it:
        # near it, whether the limit strikes depends on the caller's depth.
        depth = fdp.ConsumeIntInRange(1, 700) if fdp.ConsumeBool() else fdp.ConsumeIntInRange(2500, 4000)
        opener, closer = fdp.PickValueInList([("[", "]"), ('{"pause": ', "}")])
        return (opener * depth + "1" + closer * fdp.ConsumeIntInRange(0, depth)).encode()
    settings = {key: json_value(fdp) for key in
                [fdp.PickValueInList(KEYS) for _ in range(fdp.ConsumeIntInRange(0, 4))]}
    text = write_json(settings if pick != 2 else json_value(fdp))
    form = fdp.ConsumeIntInRange(0, 7)
    if form == 1:
        text = text.replace(", ", ",\r\n")
    elif form == 2:
        text = text[:fdp.ConsumeIntInRange(0, len(text))]              # cut short
    elif form == 3:
        text = "\ufeff" + text                                        # a byte-order mark
    elif form == 4:
        return text.encode("utf-16")
    elif form == 5:
        return text.encode("latin-1", errors="replace")
    elif form == 6:
        text = " \t\n" + text + "\n\n"
    return text.encode("utf-8", errors="surrogatepass")


def test_one_input(data):
    fdp = atheris.FuzzedDataProvider(data)
    content = file_bytes(fdp)
    with open(PATH, "wb") as file:
        file.write(content)

    path = "".join([PATH[:1], PATH[1:]])
    given = mortal([path])
    before = counts(given)
    got = outcome(lambda: Tarvel.read_data_from_file(path))
    expected = outcome(lambda: reference.read_data_from_file(PATH))
    check_same_outcome(got, expected, "Tarvel.read_data_from_file")
    if got[0] == "returned":
        settings = got[2]
        split = outcome(lambda: Tarvel.process_data(settings))
        check_same_outcome(split, outcome(lambda returned=expected[2]: reference.process_data(returned)),
                           "Tarvel.process_data")
        del split, settings
    del got, expected
    check_no_reference_kept(given, before, "read_data_from_file")


if __name__ == "__main__":
    harness.run(test_one_input)
