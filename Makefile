# Quick start: `make run` builds and starts the simulator, `make test` builds and runs every test.
# `make install [PREFIX=/usr/local]`, `make uninstall`, `make package` (a Debian package in build/).
# `make bench` measures the whole program (bench/run, about a quarter of an hour).
# `make web` builds the site into build-web/site/, `make web-run` serves it on 127.0.0.1.
# `make windows` cross-builds the Windows program, its zip and its installer into build-windows/
# (64-bit) and build-windows32/ (32-bit), with Debian's mingw-w64 and nsis.
PRESET ?= default
BUILD  ?= build
PREFIX ?= /usr/local

.PHONY: run test soak bench deps configure install uninstall package clean web web-run bench-web windows bench-windows

deps:
	@tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

run: configure
	@cmake --build --preset $(PRESET) --target brindlewick
	cd data && ../$(BUILD)/brindlewick

test: configure web windows
	@cmake --build --preset $(PRESET)
	ctest --preset $(PRESET)
	ctest --preset windows
	ctest --preset windows32
	@sed -n 's/^\(wine-run\|installer_test\|e2e\): skipped: /32-bit Windows tests skipped: /p' \
		build-windows32/Testing/Temporary/LastTest.log | sort -u

# Ten minutes of random use of the real program under a private X server.
soak: configure
	@cmake --build --preset $(PRESET)
	BRINDLEWICK_SOAK_SECONDS=600 tests/e2e/with_xvfb.sh $(BUILD)/tests/e2e/e2e_soak

install: configure
	@cmake --build --preset $(PRESET) --target brindlewick dist_files
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last `make install` put there, as listed in its manifest.
uninstall:
	tools/uninstall.sh $(BUILD)/install_manifest.txt

package: configure
	@cmake --build --preset $(PRESET) --target brindlewick dist_files
	cd $(BUILD) && cpack -G DEB

bench: configure
	bench/run

web: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target web_pictures
	@cmake --preset web >/dev/null
	@cmake --build --preset web

windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows
	@cmake --preset windows32 >/dev/null
	@cmake --build --preset windows32

# The site's figures in headless Chromium (bench/web.mjs, about two minutes).
bench-web: web
	tests/web/run.sh build-web/site build/web-tests bench/web.mjs

# The Windows program's figures under Wine beside a bare Win32 window (bench/windows.sh).
bench-windows: windows
	BW_BUILD_DIR=build-windows bench/windows.sh

WEB_PORT ?= 8000
web-run: web
	node tools/serve-site.mjs build-web/site $(WEB_PORT)

clean:
	rm -rf build build-*
