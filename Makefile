# Every build is a preset of CMakePresets.json, each in its own folder.
# make build    the packages (build/)
# make test     what a contributor runs after a change: the Tcl/Tk 8.6
#               suite (build-tests/) and the same under AddressSanitizer,
#               UndefinedBehaviorSanitizer and LeakSanitizer (build-asan/)
# make test-all every tier, in this order (each also a target of its own;
#               ci/ has the scripts), as CI runs it:
#                 1. make test
#                 2. make test-dist: the release tarball built as a Debian
#                    package builds it, in a path with a space, and the
#                    tree as another project's subproject (ci/check-dist)
#                 3. make test-static: the static libraries, a wish and a
#                    C kit linking them in (build-static/)
#                 4. make test-tk9: Tcl/Tk 9.0 (build-tk9/, a prefix from
#                    ci/tcltk9, and a zipfs kit: ci/test-tk9)
#                 5. make test-cross: s390x, aarch64, armhf and i386 under
#                    qemu-user (build-ARCH/, ci/test-cross)
#                 6. make test-windows: Windows x86-64 under Wine for
#                    Tcl/Tk 8.6 and 9 (build-windows/, build-windows-tk9/,
#                    ci/test-windows), the Windows zip tested as a user has it
#                 7. make test-wheel: the Python wheels for Linux and Windows
#                    installed and used as a tkinter user has them, offline
#                    (ci/test-wheel)
#               PIXOLT_SKIP_TK9=1, PIXOLT_SKIP_CROSS=1, PIXOLT_SKIP_WINDOWS=1
#               leave a tier out of test-all and say so
# make dist     writes the release tarball dist/pixoltsgi-VERSION.tar.gz
# make wheel    writes the Python wheel for Linux x86-64 (Tcl/Tk 8.6 and 9,
#               manylinux2014): dist/pixolt_sgi-VERSION-py3-none-manylinux_2_17_x86_64.manylinux2014_x86_64.whl
# make wheel-windows  writes dist/pixolt_sgi-VERSION-py3-none-win_amd64.whl
# make dist-windows  writes the Windows zip
#               dist/pixoltsgi-VERSION-windows-x86_64.zip (both packages
#               for Tcl/Tk 8.6 and 9, the tools as Tcl scripts)
# make demo     converts the sample picture with tools/sgiconvert into build/demo/
# make bench    times reading and writing against Tk's own formats and
#               Pillow, a build with Debian's flags against the default,
#               and sgiconvert on a texture tree
# make fuzz     runs every fuzz target at once for FUZZ_SECONDS (default 60)
# make install  installs both packages, the tools and the man pages into
#               PREFIX (default /usr/local), below DESTDIR when given
# make uninstall  removes what make install put there (the same PREFIX
#               and DESTDIR)
# make build, make install and make uninstall never install system
# packages; the others install what is missing on Debian when run as root.
# make check-builds  builds as packagers and other compilers do (Debian's
#               flags, clang++, sanitizers in RelWithDebInfo, no tests)

JOBS ?= $(shell nproc)
, := ,
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# Tests never read the runner's standard input.
CTEST = ctest --output-on-failure -j $(JOBS) --test-dir

# Each target runs its own parallel builds; test-all's tiers run one after another.
.NOTPARALLEL:

.PHONY: all build test test-all test-dist test-static test-tk9 test-cross test-windows test-wheel wheel wheel-windows demo bench fuzz install uninstall clean check-builds dist dist-windows

all: build

# Each build is a preset of CMakePresets.json, in a folder of its own.
define preset
	cmake --preset $(1) $(2) >/dev/null
	cmake --build --preset $(1) -j $(JOBS)
endef

build:
	$(call preset,default,-DCMAKE_INSTALL_PREFIX="$(PREFIX)")

test:
	ci/install-deps test
	$(call preset,tests)
	$(call preset,asan)
	tools/with-display sh -c '$(CTEST) build-tests && $(CTEST) build-asan' </dev/null

test-all: test test-dist test-static test-tk9 test-cross test-windows test-wheel

test-dist:
	ci/install-deps check
	ci/check-dist </dev/null

test-static:
	ci/install-deps test
	$(call preset,static)
	tools/with-display $(CTEST) build-static </dev/null

# A tier that PIXOLT_SKIP_NAME=1 leaves out, saying so.
define skippable
	@if [ "$${PIXOLT_SKIP_$(1):-}" = 1 ]; then \
	  echo "make: $(2) SKIPPED (PIXOLT_SKIP_$(1)=1)"; \
	else \
	  $(3) </dev/null; \
	fi
endef

test-tk9:
	$(call skippable,TK9,the Tcl/Tk 9.0 suite was,ci/install-deps test && tools/with-display ci/test-tk9)

test-cross:
	$(call skippable,CROSS,the s390x$(,) aarch64$(,) armhf and i386 suites were,ci/install-deps cross && tools/with-display ci/test-cross)

test-windows:
	$(call skippable,WINDOWS,the Windows suite was,ci/install-deps windows && ci/test-windows)

# The Windows wheel inside it needs what the Windows tier needs.
test-wheel:
	ci/install-deps wheel
	@if [ "$${PIXOLT_SKIP_WINDOWS:-}" != 1 ]; then ci/install-deps windows; fi
	ci/test-wheel </dev/null

wheel:
	ci/install-deps wheel
	ci/make-wheel

wheel-windows:
	ci/install-deps wheel
	ci/install-deps windows
	ci/make-wheel-windows

demo:
	ci/install-deps demo
	$(call preset,default)
	tools/with-display tools/demo build

install: build
	DESTDIR="$(DESTDIR)" cmake --install build

uninstall: build
	DESTDIR="$(DESTDIR)" ci/uninstall build

clean:
	rm -rf build build-*

bench:
	ci/install-deps bench
	$(call preset,bench)
	PIXOLT_DIST_CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" && \
	  export PIXOLT_DIST_CXXFLAGS && $(call preset,bench-dist)
	tools/with-display bench/run build-bench build-bench-dist

fuzz:
	tests/fuzz/run all $(FUZZ_SECONDS)

dist:
	ci/make-dist

dist-windows:
	ci/install-deps windows
	ci/make-dist-windows

check-builds:
	ci/install-deps check
	tools/with-display ci/check-builds
