"""Keyword names that only a direct vectorcall can pass: one that is no
str among ones that are, and one name given twice. The call fails with the
module's TypeError before any argument is looked at; a str subclass
naming a parameter, which any call can pass, names it."""

import ctypes

import pytest

import Tarvel

vectorcall = ctypes.pythonapi.PyObject_Vectorcall
vectorcall.restype = ctypes.py_object
vectorcall.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.py_object), ctypes.c_size_t, ctypes.py_object]


def call_directly(function, positional, keywords):
    """function(*positional, **keywords) with `keywords` a sequence of
    (name, value) pairs, passed as they are."""
    values = [*positional, *(value for _, value in keywords)]
    argv = (ctypes.py_object * len(values))(*values)
    return vectorcall(function, argv, len(positional), tuple(name for name, _ in keywords))


class Name(str):
    pass


@pytest.mark.parametrize("positional, keywords, message", [
    # a parameter after the positional ones is found past a name that is no str
    ((1, 10, 0), [(42, 1), ("max_loss", 4)], "Tarvel_Simulator() keywords must be strings"),
    ((1, 10, 0), [("max_loss", 4), ("max_loss", 4)],
     "Tarvel_Simulator() got multiple values for keyword argument 'max_loss'"),
    ((1, 10), [("goal", 0), ("max_loss", 4), ("goal", 0)],
     "Tarvel_Simulator() got multiple values for keyword argument 'goal'"),
])
def test_odd_keyword_names_fail_with_the_type_error(positional, keywords, message):
    with pytest.raises(TypeError) as caught:
        call_directly(Tarvel.Tarvel_Simulator, positional, keywords)
    assert str(caught.value) == message


def test_a_str_subclass_names_its_parameter():
    # A goal of 0 is met before the first spin: no wheel is needed.
    assert Tarvel.Tarvel_Simulator(1, 10, **{Name("goal"): 0, Name("max_loss"): 4}) == "yes"
    assert call_directly(Tarvel.Tarvel_Simulator, (1, 10), [(Name("goal"), 0), (Name("max_loss"), 4)]) == "yes"
