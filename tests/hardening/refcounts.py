"""Reference-count checks: what a call holds on to after it has ended.

Small ints, True, None and interned strings are immortal in 3.12 (their
count never moves), so the objects whose counts are compared must be made
at run time: floats from float("5"), strings from "".join(...), instances.
"""

import gc
import sys


def counts(objects):
    """The reference counts of `objects` (a mapping of label to object)."""
    return {label: sys.getrefcount(value) for label, value in objects.items()}


def changed_counts(objects, before):
    """Labels whose count differs from `before`, with (before, now). A
    difference that a garbage collection removes came from a reference
    cycle that is still to be freed, not from the module, and is dropped."""
    changed = {label: (before[label], sys.getrefcount(value)) for label, value in objects.items()
               if sys.getrefcount(value) != before[label]}
    if changed:
        gc.collect()
        changed = {label: (before[label], sys.getrefcount(value)) for label, value in objects.items()
                   if sys.getrefcount(value) != before[label]}
    return changed


def lists_in(calls):
    """Every list object handed to a recorded call (by identity)."""
    found = {}
    for _, args, kwargs in calls:
        for value in (*args, *kwargs.values()):
            if type(value) is list:
                found[id(value)] = value
    return found


def extra_references(lists):
    """The lists of `lists` (id -> list, their only holder besides the
    caller's frame having let go) that something else still references,
    with the number of those references."""
    probe = {0: []}
    baseline = sys.getrefcount(probe[0])   # the mapping's reference and the argument's

    def extra():
        return {key: sys.getrefcount(lists[key]) - baseline for key in lists
                if sys.getrefcount(lists[key]) != baseline}

    found = extra()
    if found:
        gc.collect()
        found = extra()
    return found
