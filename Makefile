# The two everyday commands: `make run` and `make test`. Both set up what is
# missing first, then build with the CMake presets.
PRESET ?= dev
BUILD := build/$(PRESET)
# The program alone, optimised as the package has it, for make run and make
# install: neither needs what the tests need.
RELEASE := build/release

.PHONY: all setup setup-run configure configure-release build run test clean

all: build

setup:
	@scripts/setup.sh test

setup-run:
	@scripts/setup.sh run

configure: setup
	@cmake --preset $(PRESET) >/dev/null

configure-release: setup-run
	@cmake --preset release >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# Starts the program in the directory make was called from, where its data
# files go: with make -C the shell's directory, not this one.
RUN_DIR := $(or $(PWD),$(CURDIR))
run: configure-release
	@cmake --build --preset release --target kestrova
	@cd "$(RUN_DIR)" && "$(CURDIR)/$(RELEASE)/src/kestrova"

test: build
	@ctest --preset $(PRESET) -j $$(nproc)

# The same tests built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, in build/asan.
.PHONY: asan-test
asan-test: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan -j $$(nproc)

# Runs each fuzz target for FUZZ_SECONDS on its seeds: make fuzz FUZZ_SECONDS=20
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@scripts/fuzz.sh $(FUZZ_SECONDS)

# Installs the program, stripped, its manual page and its bash completion
# under PREFIX, for instance make install PREFIX=$HOME/.local; DESTDIR stages
# it. No test is built for it.
PREFIX ?= /usr/local
.PHONY: install
# CMake's list of the installed files leaves out DESTDIR; it goes in, so that
# the list names the files make uninstall is to remove, and never the same
# paths outside the stage.
MANIFEST := $(RELEASE)/install_manifest.txt
install: configure-release
	@cmake --build --preset release
	@cmake --install $(RELEASE) --prefix "$(PREFIX)" --strip
	@if [ -n "$(DESTDIR)" ]; then \
	  awk -v stage="$(DESTDIR)" '{ print stage $$0 }' $(MANIFEST) > $(MANIFEST).new && mv $(MANIFEST).new $(MANIFEST); \
	fi

# Removes what the last make install from this build put in place, file by
# file from CMake's list of them. Directories stay: others may share them.
.PHONY: uninstall
uninstall:
	@test -f $(MANIFEST) || { echo "make uninstall: $(MANIFEST) is missing: nothing was installed from this build" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  echo "-- Removing: $$file"; rm -f -- "$$file" || exit 1; \
	done < $(MANIFEST)
	@rm -f $(MANIFEST)

# The Debian package kestrova_VERSION_ARCH.deb, built here by CPack from an
# optimised, hardened build in build/deb; apt install ./kestrova_*.deb.
.PHONY: deb
deb: setup
	@cmake --preset deb >/dev/null
	@cmake --build --preset deb
	@rm -f build/deb/kestrova_*.deb kestrova_*.deb
	@cpack --preset deb >/dev/null
	@mv build/deb/kestrova_*.deb .
	@echo "make deb: $$(ls kestrova_*.deb)"

# Measures, never asserts: the number work through Google Benchmark, then the
# optimised program on a pseudo-terminal, with its table of targets.
.PHONY: bench
bench: setup
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench
	@build/bench/bench/core_bench
	@build/bench/bench/terminal_bench

clean:
	rm -rf build
