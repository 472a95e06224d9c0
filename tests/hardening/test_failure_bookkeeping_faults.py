"""The bookkeeping after a failure, with allocations failing in it: the
traceback entry of a failed call, and the removal of a failed module from
sys.modules. Neither may replace or lose the exception that is leaving;
what could not be done is left undone."""

import textwrap

import pytest

import allocation_sweep
from allocation_sweep import NO_TESTCAPI, _testcapi

pytestmark = pytest.mark.skipif(_testcapi is None, reason=NO_TESTCAPI)

ROUND2_ERROR = "type str doesn't define __round__ method"
SWEEP_LIMIT = 400   # far more allocations than either failure path makes


def entry_names(error):
    names, entry = [], error.__traceback__
    while entry is not None:
        names.append(entry.tb_frame.f_code.co_name)
        entry = entry.tb_next
    return names


def test_a_traceback_entry_that_cannot_be_built_leaves_the_exception_as_raised():
    # The probe's functions run without a module namespace, so the entry's
    # frame gets a dict of its own; with the dict free list drained before
    # each point, that dict is allocated too, and each allocation of the
    # entry fails in turn (only the k-th fails).
    probe = pytest.importorskip("_tarvel_probe")
    outcomes = set()
    for k in range(SWEEP_LIMIT):
        slots = [None, None, None]
        drained = [{} for _ in range(200)]
        allocation_sweep.attempt(probe.round2, ("1.5",), k, k + 1, 50, slots)
        del drained
        assert slots[0] is None, "the call must fail"
        error = allocation_sweep.what_left(slots[1])
        if type(error) is not MemoryError:
            assert (type(error), str(error)) == (TypeError, ROUND2_ERROR), repr(error)
            outcomes.add("_tarvel_probe.round2" in entry_names(error))
        if slots[2]:    # the fault was the probe's: the call made fewer allocations
            break
    else:
        raise AssertionError(f"the call made more than {SWEEP_LIMIT} allocations")
    assert outcomes == {True, False}, "some point must drop the entry, the others keep it"


def test_a_failed_module_that_cannot_be_removed_from_sys_modules_keeps_the_body_s_error(run_python, tmp_path):
    # The installer's body fails in os.path.abspath, which a stand-in os
    # makes raise; the exec step, which entered the module in sys.modules
    # itself, then removes it. Each allocation from the raise on fails in
    # turn: where the removal cannot make the key of its look-up or of its
    # deletion, the entry stays (and is the forgotten module), and the
    # body's error (or a MemoryError in its place) still leaves the step.
    done = run_python(textwrap.dedent(f"""
        import _imp, _testcapi, importlib.util, os, sys, types
        import allocation_sweep
        sys._MEIPASS = {str(tmp_path)!r}
        found = importlib.util.find_spec("Add_strategy_Tarvel")
        real_os = sys.modules["os"]
        point = [0]

        def failing_abspath(path):
            _testcapi.set_nomemory(point[0], point[0] + 1)
            raise LookupError("no path for you")

        stand_in = types.ModuleType("os")
        stand_in.path = types.SimpleNamespace(abspath=failing_abspath, dirname=os.path.dirname)
        kept_entry = []
        for k in range({SWEEP_LIMIT}):
            point[0] = k
            module = _imp.create_dynamic(found)
            sys.modules["os"] = stand_in
            try:
                _imp.exec_dynamic(module)
            except (LookupError, MemoryError):
                pass
            # Allocations after the step, still under the fault: the first
            # point whose fault only they meet ends the sweep.
            try:
                allocation_sweep.allocate(50)
                met_after = False
            except MemoryError:
                met_after = True
            _testcapi.remove_mem_hooks()
            sys.modules["os"] = real_os
            left = sys.modules.pop(found.name, None)
            assert left in (None, module), left
            if left is module:
                kept_entry.append(k)
            if met_after:
                break
        else:
            raise AssertionError("the failure path made more than {SWEEP_LIMIT} allocations")
        assert kept_entry, "no point made the removal fail"
        import Add_strategy_Tarvel
        assert Add_strategy_Tarvel is not module and callable(Add_strategy_Tarvel.add_code_after_line)
        print("removal failed at", kept_entry)
    """))
    assert done.stdout.splitlines()[-1].startswith("removal failed at"), done.stdout


# Both dict free lists emptied: the dicts and key tables that the step makes
# then come from the allocator, which fails them.
DRAINED = "drained = [{'key': None} for _ in range(200)]"


def test_the_first_create_step_under_faults_claims_the_interpreter_once(run_python):
    # The owner's mark goes into the interpreter's own dict, which the first
    # claim makes. Each allocation of the step fails in turn, each point
    # twice: after a point at which the dict was made but the mark was not
    # set, the same point meets the mark's insertion. Every point fails
    # with MemoryError until one creates the module; the process is then
    # the owner for good, and its module works.
    done = run_python(textwrap.dedent(f"""
        import _imp, importlib.util, itertools, sys
        import allocation_sweep
        found = importlib.util.find_spec("Tarvel")
        for k in itertools.chain.from_iterable(zip(range({SWEEP_LIMIT}), range({SWEEP_LIMIT}))):
            {DRAINED}
            slots = [None, None, None]
            allocation_sweep.attempt(_imp.create_dynamic, (found,), k, k + 1, 50, slots)
            del drained
            created, error, met_after = slots
            assert error is None or isinstance(error, MemoryError), repr(error)
            if created is not None:
                break
            assert not met_after, "the step failed without meeting the fault"
        else:
            raise AssertionError("no point created the module")
        assert _imp.create_dynamic(found) is not created, "a new module each time until one is executed"
        _imp.exec_dynamic(created)
        assert created.get_dozen(14) == 2
        print("created at", k)
    """))
    assert done.stdout.startswith("created at"), done.stdout


def test_the_exec_step_under_faults_with_sys_modules_at_its_growth_point(run_python, tmp_path):
    # The exec step enters the module in sys.modules itself, here where the
    # entry makes the table grow. Each allocation of the step fails in turn
    # until one point gets through: each failure is a MemoryError and leaves
    # sys.modules without the module; the module that got through works.
    done = run_python(textwrap.dedent(f"""
        import _imp, importlib.util, itertools, sys
        import allocation_sweep
        sys._MEIPASS = {str(tmp_path)!r}
        found = importlib.util.find_spec("Add_strategy_Tarvel")
        fillers = (f"_filler_{{n}}" for n in itertools.count())

        def fill_to_growth(modules):
            # Entries until one makes the table grow, which sizes it for
            # three times the entries it held (at least 8 slots), of which
            # two thirds are usable; then entries for the rest.
            while True:
                size, held = sys.getsizeof(modules), len(modules)
                modules[next(fillers)] = None
                if sys.getsizeof(modules) != size:
                    break
            slots = 8
            while slots < 3 * held:
                slots *= 2
            for _ in range(2 * slots // 3 - len(modules)):
                modules[next(fillers)] = None

        for k in range({SWEEP_LIMIT}):
            module = _imp.create_dynamic(found)
            fill_to_growth(sys.modules)
            slots = [None, None, None]
            allocation_sweep.attempt(_imp.exec_dynamic, (module,), k, k + 1, 50, slots)
            _, error, met_after = slots
            assert error is None or isinstance(error, MemoryError), repr(error)
            failed = error is not None
            for name in [name for name in sys.modules if name.startswith("_filler_")]:
                del sys.modules[name]
            if not failed:
                break
            assert found.name not in sys.modules, k
            assert not met_after, "the step failed without meeting the fault"
        else:
            raise AssertionError("no point got through")
        assert sys.modules[found.name] is module and callable(module.add_code_after_line)
        print("through at", k)
    """))
    assert done.stdout.splitlines()[-1].startswith("through at"), done.stdout
