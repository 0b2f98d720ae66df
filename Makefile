# Quick start: `make run` builds and starts the simulator, `make test` builds and runs every test.
PRESET ?= default
BUILD  ?= build

.PHONY: run test build deps clean

deps:
	@tools/install-deps.sh

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

run: build
	cd data && ../$(BUILD)/brindlewick

test: build
	ctest --preset $(PRESET)

clean:
	rm -rf build build-*
