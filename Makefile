# The whole set-up: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: all deps configure build build-asan test run install uninstall clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUIMBREL_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

test: build build-asan
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# What a run of the program needs: the program, its PDF module and the
# virtual printer, without the tests; and the address tool, so that the
# README's list printing works after make run alone.
PROGRAMS = quimbrel quimbrel_pdf quimbrel-printer quimbrel-addresses

# The program runs in examples/ against the virtual printer, which shows
# each job annotated when the program ends and draws it in build/envelope-N.svg.
run: configure
	cmake --build build -j $(JOBS) --target $(PROGRAMS)
	cd examples && ../build/quimbrel-printer --svg ../build/envelope ../build/quimbrel

# What make build built, installed as it is (the build type decides what
# the programs carry; nothing is built, stripped or fetched here) under
# PREFIX, /usr/local by default: make install PREFIX=$$HOME/.local
PREFIX ?= /usr/local
install:
	@test -f build/cmake_install.cmake || { echo "make install: nothing built yet (make build first)" >&2; exit 1; }
	cmake --install build --prefix "$(PREFIX)"

# Every file the last make install put in place, as CMake's manifest lists them.
uninstall:
	cmake -DMANIFEST=build/install_manifest.txt -P cmake/Uninstall.cmake

# The Debian package, in build-deb/: built from a copy of the checkout's
# files (tracked and new, not ignored), so the checkout stays as it is,
# then checked by lintian, which must find no error and no warning.
# The tests are make test's (nocheck); DEB_BUILD_OPTIONS adds options of
# its own (noopt, for instance); none of this make's variables reach
# debian/rules.
DEB_TOOLS = debhelper dpkg-dev lintian
deb: deps
	@scripts/install-deps $(DEB_TOOLS)
	rm -rf build-deb && mkdir -p build-deb/quimbrel
	git ls-files -z --cached --others --exclude-standard | \
	  tar --null -T - --ignore-failed-read -cf - | tar -xf - -C build-deb/quimbrel
	cd build-deb/quimbrel && MAKEFLAGS= DEB_BUILD_OPTIONS="nocheck parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" dpkg-buildpackage -us -uc -Pnocheck
	lintian --fail-on error,warning --display-info build-deb/quimbrel_*.changes

# The package installed on this machine with apt-get, run from /usr/bin,
# then purged, and nothing of it left (tests/package/check-package).
deb-check: deb
	tests/package/check-package build-deb

.PHONY: deb deb-check picture fuzz bench format format-check

# The README's picture, docs/envelope-example.png: the example envelope
# drawn by the virtual printer from the program's own job.
picture: configure
	cmake --build build -j $(JOBS) --target $(PROGRAMS)
	cd examples && printf 'Ada Example\r1 Main Street\rSpringfield, IL 62701\r\r\rYN' | \
	  ../build/quimbrel-printer --png ../build/example ../build/quimbrel >/dev/null
	cp build/example-1.png docs/envelope-example.png

# The fuzz targets, each for FUZZ_SECONDS (60 by default), side by side.
fuzz: deps
	@scripts/install-deps clang libclang-rt-14-dev
	fuzz/run-fuzzers

# The one style of the tree (.clang-format): format rewrites the C and C++
# files in place, format-check only says which differ (and fails).
FORMATTED = $(shell git ls-files '*.cpp' '*.h' '*.c')
format:
	@scripts/install-deps clang-format
	@echo "clang-format -i: $(words $(FORMATTED)) files"
	@clang-format -i $(FORMATTED)

format-check:
	@scripts/install-deps clang-format
	@echo "clang-format --dry-run --Werror: $(words $(FORMATTED)) files"
	@clang-format --dry-run --Werror $(FORMATTED)

# The benchmark table for build/quimbrel, against its floors and its peer.
bench: build
	@scripts/install-deps dialog whiptail
	JOBS=$(JOBS) bench/run-bench

clean:
	rm -rf build build-asan build-deb
