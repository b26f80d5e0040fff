# The two everyday commands: `make run` and `make test`. Both set up what is
# missing first, then build with the CMake presets.
PRESET ?= dev
BUILD := build/$(PRESET)

.PHONY: all setup configure build run test clean

all: build

setup:
	@scripts/setup.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# Starts the program in the directory make was called from, where its data
# files go: with make -C the shell's directory, not this one.
RUN_DIR := $(or $(PWD),$(CURDIR))
run: configure
	@cmake --build --preset $(PRESET) --target kestrova
	@cd "$(RUN_DIR)" && "$(CURDIR)/$(BUILD)/src/kestrova"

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

# Installs the program and its manual page under PREFIX, for instance
# make install PREFIX=$HOME/.local; DESTDIR stages it for a package.
PREFIX ?= /usr/local
.PHONY: install
install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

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
