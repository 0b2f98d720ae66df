# Quick start: `make run` builds and starts the simulator, `make test` builds and runs every test.
PRESET ?= default
BUILD  ?= build

.PHONY: run test soak deps configure clean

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

# Ten minutes of random use of the real program under a private X server.
soak: configure
	@cmake --build --preset $(PRESET)
	BRINDLEWICK_SOAK_SECONDS=600 tests/e2e/with_xvfb.sh $(BUILD)/tests/e2e/e2e_soak

clean:
	rm -rf build build-*
