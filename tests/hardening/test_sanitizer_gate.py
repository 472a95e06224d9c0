"""The sanitizer run really stops at a report.

A tiny extension built with the same sanitizer flags as the modules reads
past the end of a heap block, or overflows a signed integer, when asked;
an interpreter started with the sanitizer run's environment must die on
either with the sanitizer's report, and live through the clean call. In
the sanitizer run (TARVEL_SANITIZED=1) that environment is this process's
own, so what is checked is the very set-up of `make test-asan`; in the
ordinary run the test builds the same environment itself.
"""

import os
import subprocess
import sys
import sysconfig

import pytest

from figures import SANITIZED

pytestmark = pytest.mark.skipif(not sys.platform.startswith("linux"),
                                reason="the sanitizer run is Linux's: g++ with the Linux sanitizer runtimes, preloaded")

SOURCE = r"""
#include <Python.h>
#include <cstdlib>

static PyObject* clean(PyObject*, PyObject*) { Py_RETURN_NONE; }

static PyObject* read_past_end(PyObject*, PyObject* size)
{
    const long n = PyLong_AsLong(size);
    volatile char* block = static_cast<char*>(std::malloc(n));
    const char past = block[n];            // one byte beyond the block
    std::free(const_cast<char*>(block));
    return PyLong_FromLong(past);
}

static PyObject* overflow(PyObject*, PyObject* value)
{
    volatile int n = static_cast<int>(PyLong_AsLong(value));
    return PyLong_FromLong(n + 2147483647);  // signed overflow for n > 0
}

static PyMethodDef methods[] = {
    {"clean", clean, METH_NOARGS, nullptr},
    {"read_past_end", read_past_end, METH_O, nullptr},
    {"overflow", overflow, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
static PyModuleDef definition = {PyModuleDef_HEAD_INIT, "sanitizer_gate", nullptr, -1, methods};
PyMODINIT_FUNC PyInit_sanitizer_gate(void) { return PyModule_Create(&definition); }
"""


def compiler_file(name):
    return subprocess.run(["g++", f"-print-file-name={name}"], capture_output=True, text=True,
                          check=True).stdout.strip()


@pytest.fixture(scope="module")
def gate(tmp_path_factory):
    directory = tmp_path_factory.mktemp("sanitizer_gate")
    source = directory / "gate.cpp"
    source.write_text(SOURCE)
    library = directory / ("sanitizer_gate" + sysconfig.get_config_var("EXT_SUFFIX"))
    subprocess.run(["g++", "-shared", "-fPIC", "-O1", "-fsanitize=address,undefined", "-fno-sanitize-recover=all",
                    "-fno-omit-frame-pointer", f"-I{sysconfig.get_paths()['include']}", str(source),
                    "-o", str(library)], check=True, capture_output=True)
    return directory


def sanitizer_environment(gate):
    env = dict(os.environ)
    if not SANITIZED:   # what make test-asan sets
        env.update(PYTHONMALLOC="malloc", LD_PRELOAD=f"{compiler_file('libasan.so')} {compiler_file('libstdc++.so')}",
                   ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:halt_on_error=1",
                   UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    env["PYTHONPATH"] = str(gate)
    return env


def call_in_child(gate, expression):
    return subprocess.run([sys.executable, "-c", f"import sanitizer_gate; print(sanitizer_gate.{expression})"],
                          env=sanitizer_environment(gate), capture_output=True, text=True, timeout=120)


def test_a_clean_call_passes_under_the_sanitizer_runtime(gate):
    done = call_in_child(gate, "clean()")
    assert done.returncode == 0 and done.stdout == "None\n", done.stderr


@pytest.mark.parametrize("expression, report", [
    ("read_past_end(16)", "AddressSanitizer: heap-buffer-overflow"),
    ("overflow(5)", "runtime error: signed integer overflow"),
])
def test_a_sanitizer_report_ends_the_interpreter(gate, expression, report):
    done = call_in_child(gate, expression)
    assert done.returncode != 0, (done.stdout, done.stderr)
    assert report in done.stderr, done.stderr
    assert done.stdout == ""
