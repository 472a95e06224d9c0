"""A live run whose k-th host call raises, for every k of a scripted run.

Each time: the very exception object the host raised leaves
Tarvel_Strategy, with one Tarvel.Tarvel_Strategy traceback entry; the host
call that raised is the last one (so nothing is clicked, saved or reported
after it); a settings file that was read is emptied only once the run had
its settings, never before; and the run holds no reference to its arguments
or to any list it handed out (the results history printed at every bet
selection, the statistics series, the summary row) once it has failed.
"""

import sys
from pathlib import Path

import pytest

from figures import record_figure
from refcounts import changed_counts, counts, extra_references, lists_in
from scripted_run import SCENARIOS, EveryPathRun, SettingsFileRun
from tracebacks import traceback_names

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "live"))

from live_run_fakes import LOST, WON  # noqa: E402

RECORDS = ("Kestrune.save_balance", "Kestrune.save_data", "Kestrune.send_email")


def clean_log(scenario_class, tmp_path):
    with pytest.MonkeyPatch.context() as mp:
        scenario = scenario_class(mp, tmp_path / "clean")
        assert scenario.run() is None
        return scenario.names(), scenario


def test_the_scripted_runs_take_every_path(tmp_path):
    names, scenario = clean_log(EveryPathRun, tmp_path)
    for step in ("Kestrune.mute", "Kestrune.speak_message", "Live_Graph.LiveGraph",
                 "Kestrune.find_best_combination", "Kestrune.click_at_double",     # both methods
                 "Kestrune.click_on_black", "Kestrune.click_at_undo",              # keep-alive
                 "Kestrune.get_base_units", "Kestrune.click_at", *RECORDS, "window.run"):
        assert step in names, step
    assert names.count("Kestrune.click_on_black") == 1
    pause_end = len(names) - names[::-1].index("Kestrune.click_at_undo")
    resync = names[pause_end:names.index("Kestrune.click_at", pause_end)]
    assert resync.count("Kestrune.result_check") == 2      # the history read anew
    assert [args[0][7] for name, args, _ in scenario.recorder.calls if name == "Kestrune.save_data"] == [WON]

    names, scenario = clean_log(SettingsFileRun, tmp_path)
    assert names.count("os.stat") == 2                       # empty, then written while waiting
    assert "Kestrune.click_at_double" in names and "Kestrune.find_best_combination" in names
    assert [args[0][7] for name, args, _ in scenario.recorder.calls if name == "Kestrune.save_data"] == [LOST]
    assert scenario.settings_file.read_text() == ""


@pytest.mark.parametrize("scenario_class", SCENARIOS, ids=lambda s: s.name)
def test_a_failing_host_call_ends_the_run_with_its_own_exception_and_nothing_held(scenario_class, tmp_path):
    expected, _ = clean_log(scenario_class, tmp_path)
    problems = []
    for k in range(len(expected)):
        with pytest.MonkeyPatch.context() as mp:
            scenario = scenario_class(mp, tmp_path / str(k))
            scenario.recorder.fail_at(k)
            arguments = scenario.arguments
            before = counts(arguments)
            try:
                scenario.run()
            except BaseException as error:      # noqa: B036 - whatever leaves is checked
                caught = error
            else:
                caught = None
            names = scenario.names()
            handed_out = lists_in(scenario.recorder.calls)
            settings_file = getattr(scenario, "settings_file", None)
            # Let go of everything the test's own fakes hold: the log's
            # arguments and the frames of the traceback.
            scenario.recorder.calls.clear()

        at = f"fault at host call {k} ({expected[k]})"
        if caught is not scenario.recorder.failure:
            problems.append(f"{at}: {caught!r} left the run instead of the host's exception")
            continue
        entries = traceback_names(caught)
        caught.__traceback__ = None
        del caught
        if entries.count("Tarvel.Tarvel_Strategy") != 1:
            problems.append(f"{at}: traceback entries {entries}")
        # The only call allowed after the fault is the exit of the with
        # block whose file the fault interrupted the reading of.
        after = names[k + 1:]
        if names[:k + 1] != expected[:k + 1] or after not in ([], ["file.__exit__"]):
            problems.append(f"{at}: host calls after the fault: {after}")
        if settings_file is not None:
            # Written by the host at the run's wait, emptied by the run's
            # second open (for writing): lost only if emptied before it was read.
            written = k > expected.index("time.sleep")
            emptied = k > [i for i, name in enumerate(expected) if name == "open"][-1]
            text = settings_file.read_text()
            if (text == "") != (not written or emptied):
                problems.append(f"{at}: settings file holds {text!r}")
        held = extra_references(handed_out)
        if held:
            problems.append(f"{at}: lists still referenced after the run: {held}")
        handed_out.clear()                      # the summary row holds arguments
        changed = changed_counts(arguments, before)
        if changed:
            problems.append(f"{at}: argument reference counts moved: {changed}")
        if len(problems) > 20:
            break
    assert not problems, "\n".join(problems)
    record_figure("live-run fault points", len(expected), scenario_class.name)
