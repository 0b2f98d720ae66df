# Quick start: `make run` builds and starts the simulator, `make test` builds and runs every test.
PRESET ?= default
BUILD  ?= build

.PHONY: run test deps configure clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

run: configure
	@cmake --build --preset $(PRESET) --target brindlewick
	cd data && ../$(BUILD)/brindlewick

test: configure
	@cmake --build --preset $(PRESET)
	ctest --preset $(PRESET)

clean:
	rm -rf build build-*
