# The two commands of a fresh machine: `make demo` and `make test`.
SHELL := /bin/bash
PYTHON312 := $(shell tools/python312)
VENV := .venv
VPY := $(VENV)/bin/python
DEBIAN_PACKAGES := xvfb xauth chromium chromium-driver

.PHONY: demo test bench test-asan venv system-packages clean

system-packages:
	tools/ensure_debian_packages $(DEBIAN_PACKAGES)

$(VPY):
	$(PYTHON312) -m venv $(VENV)
	$(VPY) -m pip install -q --upgrade pip

# Installs the modules (with the test-only probe) and the test tools.
venv: $(VPY) system-packages
	$(VPY) -m pip install -q -r host/requirements.txt
	$(VPY) -m pip install -q ".[test]" --config-settings=cmake.define.TARVEL_TEST_PROBES=ON

test: venv
	tools/with_display $(VPY) -m pytest -q tests

demo: venv
	tools/with_display $(VPY) host/demo.py

bench: venv
	$(VPY) bench/run_all.py

clean:
	rm -rf build $(VENV) out
