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

# Starts the program in the directory make was called from, where its data files go.
run: build
	@cd "$(CURDIR)" && "$(abspath $(BUILD))/src/kestrova"

test: build
	@ctest --preset $(PRESET) -j $$(nproc)

clean:
	rm -rf build
