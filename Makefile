# The two commands of a fresh machine: `make demo` and `make test`; `make`
# alone lists them and the others.
SHELL := /bin/bash
PYTHON312 := $(shell tools/python312)
VENV := .venv
VPY := $(VENV)/bin/python
# The demo needs an X server (pyautogui and the statistics window); the suite
# also Debian's chromium and its driver (the installed page and the API
# reference), clang (the warning-free build with both compilers) and nodejs
# (pyright, on the stubs).
DEMO_DEBIAN_PACKAGES := xvfb xauth
TEST_DEBIAN_PACKAGES := $(DEMO_DEBIAN_PACKAGES) chromium chromium-driver clang nodejs

.DEFAULT_GOAL := help
.PHONY: help demo test lint bench test-asan venv probes compilers demo-packages test-packages clean distclean

help:
	@echo 'On a fresh machine:'
	@echo '  make demo            a host session against the simulated table'
	@echo '  make test            builds, installs into .venv and runs the whole test suite'
	@echo 'Others:'
	@echo '  make test-asan       the suite against an ASan + UBSan build (build/asan)'
	@echo '  make coverage        line and branch coverage under the whole suite (build/coverage/html)'
	@echo '  make docs            the API reference of both modules, from their type stubs (build/docs)'
	@echo '  make fuzz            every fuzz target for FUZZ_SECONDS (300); fuzz-smoke: 20 s each'
	@echo '  make lint            ruff (pyflakes and bugbear rules) on all the Python; make test runs it'
	@echo '  make bench           the estimators against a plain-Python rendering'
	@echo '  make windows         the Windows x64 wheel and its symbols, in dist/'
	@echo '  make linux-wheel     the manylinux x86_64 wheel, repaired by auditwheel, in dist/linux/'
	@echo '  make test-windows    the whole suite on that wheel, under Wine'
	@echo '  make test-packaging  the wheels as they ship'
	@echo '  make test-frozen     the modules inside a one-file application, on Linux and under Wine'
	@echo '  make clean           removes what was built; keeps the venvs, downloads and the Wine set-up'
	@echo '  make distclean       removes all of build/, .venv, out/ and dist/'
	@echo 'TESTS=tests/dozens/test_dozens.py aims test, test-asan or test-windows at a folder, file or test;'
	@echo 'running pytest by hand, a development build, the CMake presets: CONTRIBUTING.md, "Working on it".'

demo-packages:
	tools/ensure_debian_packages $(DEMO_DEBIAN_PACKAGES)

test-packages:
	tools/ensure_debian_packages $(TEST_DEBIAN_PACKAGES)

$(VPY):
	$(PYTHON312) -m venv $(VENV)
	$(VPY) -m pip install -q --upgrade pip

# The build back-end, CMake and Ninja, pinned, in the venv. The modules are
# installed without build isolation, so the back-end's CMake build folder
# (build/<wheel tag>, pyproject.toml's build-dir) keeps its cache and a
# second install compiles only what changed.
BUILD_TOOLS := $(VENV)/.build-tools
$(BUILD_TOOLS): tools/build-requirements.txt | $(VPY)
	$(VPY) -m pip install -q -r tools/build-requirements.txt
	touch $@

# What the modules are built from (tools/module_sources.py INPUTS). The
# folders are named too: a source added, removed or renamed changes its
# folder.
MODULE_INPUTS := $(shell find $(shell $(PYTHON312) tools/module_sources.py inputs))
# Each install records the digest of the sources it was built from beside
# the modules, which the suite compares with the sources as they are when
# it starts (tests/conftest.py), however it is started.
INSTALL_MODULES = $(VPY) -m pip install -q --no-build-isolation -r host/requirements.txt
STAMP_MODULES = $(VPY) tools/module_sources.py stamp

# The modules, with what the demo imports beside them (pyautogui, Pillow).
DEMO_INSTALLED := $(VENV)/.installed-demo
$(DEMO_INSTALLED): $(BUILD_TOOLS) host/requirements.txt $(MODULE_INPUTS)
	$(INSTALL_MODULES) .
	$(STAMP_MODULES)
	touch $@

# The same with the test tools, each at the version and with the hashes of
# tools/requirements.txt (tools/lock_requirements writes it from the test
# extra): the demo's set as well.
TEST_LOCK := tools/requirements.txt
TEST_INSTALLED := $(VENV)/.installed-test
$(TEST_INSTALLED): $(BUILD_TOOLS) host/requirements.txt $(TEST_LOCK) $(MODULE_INPUTS)
	$(VPY) -m pip install -q --require-hashes -r $(TEST_LOCK)
	$(INSTALL_MODULES) --no-deps .
	$(STAMP_MODULES)
	touch $@ $(DEMO_INSTALLED)

# Everything the suite needs.
venv: $(TEST_INSTALLED) test-packages

# The test-only programs (the probe module, the restart program), built
# beside the installed modules and never installed: the tests find them
# through TARVEL_PROBE_DIR.
PROBE_DIR := build/probes/probes
probes: $(BUILD_TOOLS)
	$(VENV)/bin/cmake -S . -B build/probes -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	  -DPython_EXECUTABLE=$(PYTHON312) -DTARVEL_TEST_PROBES=ON >/dev/null
	$(VENV)/bin/ninja -C build/probes _tarvel_probe tarvel_restart >/dev/null

# Both compilers must build the modules without a warning.
compilers: $(BUILD_TOOLS) test-packages
	for cxx in g++ clang++; do \
	  $(VENV)/bin/cmake -S . -B build/check-$$cxx -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	    -DCMAKE_CXX_COMPILER=$$cxx -DPython_EXECUTABLE=$(PYTHON312) -DTARVEL_TEST_PROBES=ON >/dev/null && \
	  $(VENV)/bin/ninja -C build/check-$$cxx >/dev/null || exit 1; \
	  echo "built warning-free with $$cxx"; \
	done

# Pyflakes and bugbear on all the Python (pyproject.toml's [tool.ruff]).
lint: $(TEST_INSTALLED)
	$(VENV)/bin/ruff check --quiet .

# TESTS aims the suite's runs (test, test-asan, test-windows) at a folder,
# a file or one test: make test-asan TESTS=tests/dozens/test_dozens.py
TESTS ?= tests

test: venv lint probes compilers
	tools/with_display env TARVEL_PROBE_DIR=$(PROBE_DIR) $(VPY) -m pytest -q $(TESTS)

# The whole suite against an AddressSanitizer + UndefinedBehaviorSanitizer
# build (CMakePresets.json's asan: build/asan), with the sanitizer runtime
# preloaded into the interpreter. Any report aborts the interpreter and
# fails the run.
# libstdc++ goes in with it, so that the runtime can intercept C++ throws.
ASAN_LIBRARY = $(shell g++ -print-file-name=libasan.so) $(shell g++ -print-file-name=libstdc++.so)
test-asan: venv
	$(VENV)/bin/cmake --preset asan >/dev/null
	$(VENV)/bin/ninja -C build/asan >/dev/null
	tools/with_display env TARVEL_BUILD_DIR=build/asan TARVEL_PROBE_DIR=build/asan/probes TARVEL_SANITIZED=1 PYTHONMALLOC=malloc \
	  LD_PRELOAD="$(ASAN_LIBRARY)" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  $(VPY) -m pytest -q -p no:cacheprovider --capture=sys $(TESTS)

# Line and branch coverage of both modules: a g++ --coverage build (with the
# probe module, in build/coverage) under the whole suite, reported per file
# and per folder by gcovr from a venv of its own (tools/coverage/report.py;
# HTML in build/coverage/html). Fails when branch coverage after the
# exclusions (tools/coverage/exclusions.txt) is below COVERAGE_MIN_BRANCHES.
# The figures count the example-based tests only: which examples Hypothesis
# draws depends on its version and its database as well as on the seed, and
# a branch that only they reached would pass or fail the gate by chance. The
# property tests run against the same build first; their counts are dropped.
# The report comes last, so that its totals end the CI log.
COVERAGE_MIN_BRANCHES := 100.0
COVERAGE_VENV := build/coverage-venv
COVERAGE_TESTS = tools/with_display env TARVEL_BUILD_DIR=build/coverage TARVEL_PROBE_DIR=build/coverage/probes \
  TARVEL_COVERAGE=1 $(VPY) -m pytest -q -p no:cacheprovider
.PHONY: coverage
$(COVERAGE_VENV)/.installed: tools/coverage/requirements.txt
	$(PYTHON312) -m venv $(COVERAGE_VENV)
	$(COVERAGE_VENV)/bin/python -m pip install -q -r tools/coverage/requirements.txt
	touch $@
coverage: venv $(COVERAGE_VENV)/.installed
	$(VENV)/bin/cmake -S . -B build/coverage -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	  -DCMAKE_CXX_COMPILER=g++ -DPython_EXECUTABLE=$(PYTHON312) -DTARVEL_TEST_PROBES=ON \
	  -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="--coverage -O0 -g -DNDEBUG" >/dev/null
	$(VENV)/bin/ninja -C build/coverage >/dev/null
	$(COVERAGE_TESTS) -m hypothesis tests
	find build/coverage -name '*.gcda' -delete
	$(COVERAGE_TESTS) -m "not hypothesis" tests
	$(COVERAGE_VENV)/bin/python tools/coverage/report.py --build build/coverage --min-branches $(COVERAGE_MIN_BRANCHES)

# The API reference of both modules (build/docs/index.html): mkdocs with
# mkdocstrings from a venv of its own, pinned by hash in
# tools/docs/requirements.txt. griffe reads the stub packages as source and
# never imports the modules, so neither the host's modules nor a display
# are needed. Any warning fails the build (--strict): a docstring entry for
# a parameter that the signature lacks, a reference that leads nowhere.
# (Not --quiet: it hides the warnings from the strict count as well.)
DOCS_VENV := build/docs-venv
.PHONY: docs
$(DOCS_VENV)/.installed: tools/docs/requirements.txt
	$(PYTHON312) -m venv $(DOCS_VENV)
	$(DOCS_VENV)/bin/python -m pip install -q --require-hashes -r tools/docs/requirements.txt
	touch $@
docs: $(DOCS_VENV)/.installed
	NO_MKDOCS_2_WARNING=1 $(DOCS_VENV)/bin/mkdocs build --strict -f tools/docs/mkdocs.yml -d $(CURDIR)/build/docs

demo: $(DEMO_INSTALLED) demo-packages
	tools/with_display $(VPY) host/demo.py

bench: $(DEMO_INSTALLED)
	$(VPY) bench/run_all.py

# Coverage-guided fuzzing (fuzz/): both modules built with clang for
# libFuzzer, ASan and UBSan in build/fuzz (CMakePresets.json's fuzz), driven
# by atheris from a venv of its own. `make fuzz` runs every target for
# FUZZ_SECONDS; `make fuzz-smoke` (CI) 20 s each on the committed corpus;
# `make fuzz-leaks` replays the corpus with the leak checker. A crash keeps
# its input in build/fuzz/crashes.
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
	$(FUZZ_VENV)/bin/cmake --preset fuzz >/dev/null
	$(FUZZ_VENV)/bin/ninja -C build/fuzz >/dev/null

fuzz: fuzz-build
	$(FUZZ_PY) fuzz/run.py --seconds $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	$(FUZZ_PY) fuzz/run.py --seconds 20

fuzz-leaks: fuzz-build
	$(FUZZ_PY) fuzz/run.py --leaks

# Windows x64: both modules cross-built for CPython 3.12 by zig's clang for
# x86_64-windows-gnu (the Universal C runtime, as the interpreter uses), the
# wheel written by the build back-end (tools/windows/build_wheel) with the
# PDBs zipped beside it. The tools are pinned by hash in
# tools/windows/build-requirements.txt; the headers, the Windows pyconfig.h
# and the import library are laid out under build/windows/ from pinned
# downloads, once.
# unzip: unpacking the interpreter. (The Windows pyconfig.h's Debian source
# tarball comes through apt itself.)
WINDOWS_DEBIAN_PACKAGES := unzip
# Wine's fonts and the X extensions it uses are only recommended by Debian:
# named here, since the packages are installed without recommendations.
WINDOWS_TEST_DEBIAN_PACKAGES := wine wine64 xvfb xauth fonts-wine fonts-liberation libxrender1 libxrandr2 libxi6 \
  libxcursor1 libxcomposite1 libxfixes3 libxinerama1 libxxf86vm1
WINDOWS_TOOLS := build/windows/tools/bin
WINDOWS_PROBE_BUILD := build/windows/probes
WINDOWS_PROBE_DIR := $(WINDOWS_PROBE_BUILD)/probes
PROJECT_NAME := $(shell sed -n 's/^name = "\(.*\)"/\1/p' pyproject.toml)
PROJECT_VERSION := $(shell sed -n 's/^version = "\(.*\)"/\1/p' pyproject.toml)
WINDOWS_WHEEL = dist/$(PROJECT_NAME)-$(PROJECT_VERSION)-cp312-cp312-win_amd64.whl
WINDOWS_SYMBOLS = dist/$(PROJECT_NAME)-$(PROJECT_VERSION)-windows-symbols.zip
# The wheels' dates: the last commit's time (tools/source_date_epoch), read
# once for the whole run, so that a build and the rebuild that
# tests/packaging compares it with agree even if a commit lands between them.
WHEEL_EPOCH := $(shell tools/source_date_epoch 2>/dev/null)
ifneq ($(WHEEL_EPOCH),)
windows linux-wheel test-packaging test-frozen test-windows: export SOURCE_DATE_EPOCH := $(WHEEL_EPOCH)
endif

.PHONY: windows windows-probes test-packaging test-windows

windows:
	tools/ensure_debian_packages $(WINDOWS_DEBIAN_PACKAGES)
	tools/windows/prepare_tools
	tools/windows/prepare_sdk
	$(WINDOWS_TOOLS)/python tools/windows/check_macro_names
	tools/windows/build_wheel dist

# The test-only programs for the Windows suite, built by the same toolchain
# (CMakePresets.json's windows, in a folder of their own) beside the wheel,
# never packed into it.
windows-probes: windows
	$(WINDOWS_TOOLS)/cmake --preset windows -B $(WINDOWS_PROBE_BUILD) -DTARVEL_TEST_PROBES=ON >/dev/null
	$(WINDOWS_TOOLS)/ninja -C $(WINDOWS_PROBE_BUILD) _tarvel_probe tarvel_restart >/dev/null
	$(WINDOWS_TOOLS)/python tools/windows/check_imports $(WINDOWS_PROBE_DIR)/_tarvel_probe.cp312-win_amd64.pyd \
	  $(WINDOWS_PROBE_DIR)/tarvel_restart.exe

# The wheels as they ship (tests/packaging): contents, metadata, the
# Windows modules' imports, VERSIONINFO and PDBs, and a second Windows build
# of the same files elsewhere that must give the same modules.
test-packaging: $(TEST_INSTALLED) linux-wheel windows
	env TARVEL_LINUX_WHEEL=$(LINUX_WHEEL) TARVEL_WINDOWS_WHEEL=$(WINDOWS_WHEEL) TARVEL_WINDOWS_SYMBOLS=$(WINDOWS_SYMBOLS) \
	  $(VPY) -m pytest -q -p no:cacheprovider tests/packaging

# The whole suite under Wine, on the Windows CPython 3.12.9 with its own
# pytest and test tools, against the wheel installed by that interpreter's
# pip (the test-only programs come from their build folder).
# Output is captured at the sys level: descriptor capture re-points the
# process's standard handles between a test's phases, and under Wine a Tcl
# interpreter made in a test's body after a window made in a fixture then
# fails to read its own init.tcl ("couldn't read file ...: Success").
test-windows: windows windows-probes
	tools/ensure_debian_packages $(WINDOWS_TEST_DEBIAN_PACKAGES)
	tools/windows/prepare_interpreter
	tools/windows/wine_python -m pip install -q --no-index --disable-pip-version-check --force-reinstall --no-deps \
	  "Z:$$(realpath $(WINDOWS_WHEEL) | tr / '\\')"
	tools/with_display env TARVEL_PROBE_DIR=$(WINDOWS_PROBE_DIR) \
	  tools/windows/wine_python -m pytest -q -p no:cacheprovider --capture=sys $(TESTS)

# The modules inside a one-file application made with PyInstaller, as the
# host ships them (tests/frozen): built on Linux from the Linux wheel and
# under Wine from the Windows wheel, each run and held against the same
# script run unfrozen. PyInstaller is pinned by sha256 in
# tools/frozen/requirements*.txt; tools/frozen/build sets it up once.
.PHONY: linux-wheel test-frozen

# The Linux x86_64 wheel, built by .venv's back-end and repaired by
# auditwheel (tools/linux/build_wheel) to LINUX_PLATFORM: the oldest
# manylinux policy whose C++ runtime has the symbol versions the modules use
# (CXXABI_1.3.9). The repair fails if they come to need more. Everything
# that takes the Linux wheel takes this one.
LINUX_PLATFORM := manylinux_2_24_x86_64
LINUX_WHEEL = dist/linux/$(PROJECT_NAME)-$(PROJECT_VERSION)-cp312-cp312-$(LINUX_PLATFORM).whl

linux-wheel: $(BUILD_TOOLS)
	tools/linux/build_wheel dist/linux $(LINUX_PLATFORM)

test-frozen: $(TEST_INSTALLED) linux-wheel windows
	tools/ensure_debian_packages $(WINDOWS_TEST_DEBIAN_PACKAGES)
	tools/windows/prepare_interpreter
	env TARVEL_FROZEN_LINUX_WHEEL=$(LINUX_WHEEL) TARVEL_FROZEN_WINDOWS_WHEEL=$(WINDOWS_WHEEL) \
	  $(VPY) -m pytest -q -p no:cacheprovider tests/frozen

# `make clean` removes what was built and made; it keeps what took
# downloading or a long first set-up: the venvs (.venv, less its install
# stamps, so the next make reinstalls the modules; the fuzz, frozen and docs ones),
# auditwheel's venv, the Windows build tools, SDK, interpreter and Wine prefix, the downloads,
# zig's cache of its C++ runtime, and the Windows PyInstaller set-up.
# `make distclean` removes all of it.
CLEAN_KEEPS := build/fuzz-venv build/frozen-venv build/docs-venv build/linux/tools build/windows/tools build/windows/sdk build/windows/python \
  build/windows/wineprefix build/windows/downloads build/windows/wheels build/windows/zig-cache \
  build/frozen/windows/pyinstaller build/frozen/windows/wheels

clean:
	rm -rf out dist $(VENV)/.installed-*
	@prune() { \
	  local entry; \
	  for entry in "$$1"/* "$$1"/.[!.]*; do \
	    [ -e "$$entry" ] || [ -L "$$entry" ] || continue; \
	    case " $(CLEAN_KEEPS) " in \
	      *" $$entry "*) echo "kept $$entry" ;; \
	      *" $$entry/"*) prune "$$entry" ;; \
	      *) rm -rf "$$entry" ;; \
	    esac; \
	  done; \
	}; \
	if [ -d build ]; then prune build; fi

distclean:
	rm -rf build $(VENV) out dist
