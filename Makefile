# The two commands of a fresh machine: `make demo` and `make test`.
SHELL := /bin/bash
PYTHON312 := $(shell tools/python312)
VENV := .venv
VPY := $(VENV)/bin/python
DEBIAN_PACKAGES := xvfb xauth chromium chromium-driver clang

.PHONY: demo test bench test-asan venv system-packages compilers clean

system-packages:
	tools/ensure_debian_packages $(DEBIAN_PACKAGES)

$(VPY):
	$(PYTHON312) -m venv $(VENV)
	$(VPY) -m pip install -q --upgrade pip

# Installs the modules (with the test-only probe) and the test tools.
venv: $(VPY) system-packages
	$(VPY) -m pip install -q -r host/requirements.txt cmake ninja
	$(VPY) -m pip install -q ".[test]" --config-settings=cmake.define.TARVEL_TEST_PROBES=ON

# Both compilers must build the modules without a warning.
compilers: venv
	for cxx in g++ clang++; do \
	  $(VENV)/bin/cmake -S . -B build/check-$$cxx -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	    -DCMAKE_CXX_COMPILER=$$cxx -DPython_EXECUTABLE=$(PYTHON312) -DTARVEL_TEST_PROBES=ON >/dev/null && \
	  $(VENV)/bin/ninja -C build/check-$$cxx >/dev/null || exit 1; \
	  echo "built warning-free with $$cxx"; \
	done

test: venv compilers
	tools/with_display $(VPY) -m pytest -q tests

demo: venv
	tools/with_display $(VPY) host/demo.py

bench: venv
	$(VPY) bench/run_all.py

clean:
	rm -rf build $(VENV) out
