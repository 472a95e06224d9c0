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

# The whole suite against an AddressSanitizer + UndefinedBehaviorSanitizer
# build, with the sanitizer runtime preloaded into the interpreter. Any report
# aborts the interpreter and fails the run.
# libstdc++ goes in with it, so that the runtime can intercept C++ throws.
ASAN_LIBRARY = $(shell g++ -print-file-name=libasan.so) $(shell g++ -print-file-name=libstdc++.so)
test-asan: venv
	$(VENV)/bin/cmake -S . -B build/asan -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE=$(PYTHON312) \
	  -DTARVEL_TEST_PROBES=ON -DTARVEL_SANITIZE=address,undefined >/dev/null
	$(VENV)/bin/ninja -C build/asan >/dev/null
	tools/with_display env TARVEL_BUILD_DIR=build/asan TARVEL_SANITIZED=1 PYTHONMALLOC=malloc \
	  LD_PRELOAD="$(ASAN_LIBRARY)" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  $(VPY) -m pytest -q -p no:cacheprovider --capture=sys tests

demo: venv
	tools/with_display $(VPY) host/demo.py

bench: venv
	$(VPY) bench/run_all.py

# Coverage-guided fuzzing (fuzz/): both modules built with clang for
# libFuzzer, ASan and UBSan in build/fuzz, driven by atheris from a venv of
# its own. `make fuzz` runs every target for FUZZ_SECONDS; `make fuzz-smoke`
# (CI) 20 s each on the committed corpus; `make fuzz-leaks` replays the
# corpus with the leak checker. A crash keeps its input in build/fuzz/crashes.
FUZZ_SECONDS ?= 300
FUZZ_VENV := build/fuzz-venv
FUZZ_PY := $(FUZZ_VENV)/bin/python
FUZZ_DEBIAN_PACKAGES := clang libclang-rt-14-dev

.PHONY: fuzz fuzz-smoke fuzz-leaks fuzz-build

$(FUZZ_PY):
	$(PYTHON312) -m venv $(FUZZ_VENV)
	$(FUZZ_PY) -m pip install -q --upgrade pip

fuzz-build: $(FUZZ_PY)
	tools/ensure_debian_packages $(FUZZ_DEBIAN_PACKAGES)
	$(FUZZ_PY) -m pip install -q -r fuzz/requirements.txt
	$(FUZZ_VENV)/bin/cmake -S . -B build/fuzz -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(FUZZ_VENV)/bin/ninja \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE=$(PYTHON312) \
	  -DTARVEL_FUZZ=ON >/dev/null
	$(FUZZ_VENV)/bin/ninja -C build/fuzz >/dev/null

fuzz: fuzz-build
	$(FUZZ_PY) fuzz/run.py --seconds $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	$(FUZZ_PY) fuzz/run.py --seconds 20

fuzz-leaks: fuzz-build
	$(FUZZ_PY) fuzz/run.py --leaks

# Windows x64: both modules cross-built with Debian's MinGW-w64 for CPython
# 3.12 (tools/windows/), packed as a wheel in dist/. The headers, the
# Windows pyconfig.h and the import library are laid out under
# build/windows/ from pinned downloads, once.
WINDOWS_DEBIAN_PACKAGES := g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev unzip
# Wine's fonts and the X extensions it uses are only recommended by Debian:
# named here, since the packages are installed without recommendations.
WINDOWS_TEST_DEBIAN_PACKAGES := wine wine64 xvfb xauth fonts-wine fonts-liberation libxrender1 libxrandr2 libxi6 \
  libxcursor1 libxcomposite1 libxfixes3 libxinerama1 libxxf86vm1
WINDOWS_BUILD := build/windows/build
WINDOWS_WHEEL = dist/$(shell sed -n 's/^name = "\(.*\)"/\1/p' pyproject.toml)-$(shell sed -n 's/^version = "\(.*\)"/\1/p' pyproject.toml)-cp312-cp312-win_amd64.whl

.PHONY: windows test-windows

windows: $(VPY)
	tools/ensure_debian_packages $(WINDOWS_DEBIAN_PACKAGES)
	$(VPY) -m pip install -q cmake ninja
	tools/windows/prepare_sdk
	$(PYTHON312) tools/windows/check_macro_names
	$(VENV)/bin/cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/tools/windows/mingw-w64-x86_64.cmake -DTARVEL_WINDOWS_SDK=$(CURDIR)/build/windows/sdk \
	  -DPython_EXECUTABLE=$(PYTHON312) -DCMAKE_BUILD_TYPE=Release -DTARVEL_TEST_PROBES=ON >/dev/null
	$(VENV)/bin/ninja -C $(WINDOWS_BUILD) >/dev/null
	tools/windows/check_imports $(WINDOWS_BUILD)/Tarvel.pyd $(WINDOWS_BUILD)/Add_strategy_Tarvel.pyd $(WINDOWS_BUILD)/_tarvel_probe.pyd
	$(PYTHON312) tools/windows/make_wheel $(WINDOWS_BUILD) dist

# The whole suite under Wine, on the Windows CPython 3.12.9 with its own
# pytest and test tools, against the wheel installed by that interpreter's
# pip (the test-only probe module comes from the build folder).
# Output is captured at the sys level: descriptor capture re-points the
# process's standard handles between a test's phases, and under Wine a Tcl
# interpreter made in a test's body after a window made in a fixture then
# fails to read its own init.tcl ("couldn't read file ...: Success"); in the
# whole suite a window's screen grab failed the same way.
test-windows: windows
	tools/ensure_debian_packages $(WINDOWS_TEST_DEBIAN_PACKAGES)
	tools/windows/prepare_interpreter
	tools/windows/wine_python -m pip install -q --no-index --disable-pip-version-check --force-reinstall --no-deps \
	  "Z:$$(realpath $(WINDOWS_WHEEL) | tr / '\\')"
	rm -rf build/windows/probe && mkdir -p build/windows/probe && cp $(WINDOWS_BUILD)/_tarvel_probe.pyd build/windows/probe/
	tools/with_display env TARVEL_BUILD_DIR=build/windows/probe \
	  tools/windows/wine_python -m pytest -q -p no:cacheprovider --capture=sys -rs tests

clean:
	rm -rf build $(VENV) out dist

# The modules inside a one-file application made with PyInstaller, as the
# host ships them (tests/frozen): built on Linux from the Linux wheel and
# under Wine from the Windows wheel, each run and held against the same
# script run unfrozen. PyInstaller is pinned by sha256 in
# tools/frozen/requirements*.txt; tools/frozen/build sets it up once.
LINUX_WHEEL = dist/linux/$(shell sed -n 's/^name = "\(.*\)"/\1/p' pyproject.toml)-$(shell sed -n 's/^version = "\(.*\)"/\1/p' pyproject.toml)-cp312-cp312-linux_x86_64.whl

.PHONY: linux-wheel test-frozen

linux-wheel: $(VPY)
	$(VPY) -m pip wheel -q --no-deps -w dist/linux -C build-dir=build/frozen/wheel-build .

test-frozen: linux-wheel windows
	tools/ensure_debian_packages $(WINDOWS_TEST_DEBIAN_PACKAGES)
	tools/windows/prepare_interpreter
	env TARVEL_FROZEN_LINUX_WHEEL=$(LINUX_WHEEL) TARVEL_FROZEN_WINDOWS_WHEEL=$(WINDOWS_WHEEL) \
	  $(VPY) -m pytest -q -p no:cacheprovider -rs tests/frozen
