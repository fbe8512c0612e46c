# make test     builds and runs the whole suite, also under AddressSanitizer,
#               UndefinedBehaviorSanitizer and LeakSanitizer (build-asan/),
#               then again for Tcl/Tk 9.0 (build-tk9/, a prefix from
#               tools/tcltk9); PIXOLT_SKIP_TK9=1 leaves that out and says so;
#               then for s390x, aarch64, armhf and i386 under qemu-user
#               (build-ARCH/, tools/test-cross); PIXOLT_SKIP_CROSS=1 leaves
#               those out and says so; then for Windows x86-64 under Wine
#               (build-windows/, tools/test-windows); PIXOLT_SKIP_WINDOWS=1
#               leaves that out and says so
# make demo     converts the sample picture with tools/sgiconvert into build/demo/
# make bench    times reading and writing against Tk's own formats
# make fuzz     runs every fuzz target at once for FUZZ_SECONDS (default 60)
# make install  installs both packages and the man page where tclsh and man find them
# make check-builds  builds as packagers and other compilers do (Debian's
#               flags, clang++, sanitizers in RelWithDebInfo, no tests)
# Missing Debian packages are installed first when run as root.

BUILD ?= build
ASAN_BUILD ?= build-asan
TK9_BUILD ?= build-tk9
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CTEST = ctest --output-on-failure -j $(JOBS) --test-dir

.PHONY: all build test demo bench fuzz install clean check-builds

all: build

define configure
	cmake -S . -B $(1) $(2)
	cmake --build $(1) -j $(JOBS)
endef

# Our own test builds keep every warning an error; the packages alone need
# no GoogleTest.
TEST_FLAGS = -DBUILD_TESTING=ON -DPIXOLT_WERROR=ON

build:
	tools/install-deps build
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF)

test:
	tools/install-deps test
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo $(TEST_FLAGS))
	$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DPIXOLT_SANITIZE=ON $(TEST_FLAGS))
	tools/with-display sh -c '$(CTEST) $(BUILD) && $(CTEST) $(ASAN_BUILD)'
	@if [ "$${PIXOLT_SKIP_TK9:-}" = 1 ]; then \
	  echo "make test: the Tcl/Tk 9.0 suite was SKIPPED (PIXOLT_SKIP_TK9=1)"; \
	else \
	  prefix=$$(tools/tcltk9) || { echo "make test: no Tcl/Tk 9.0 to test with (PIXOLT_SKIP_TK9=1 skips it)" >&2; exit 1; }; \
	  cmake -S . -B $(TK9_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TEST_FLAGS) -DCMAKE_PREFIX_PATH="$$prefix" && \
	  cmake --build $(TK9_BUILD) -j $(JOBS) && \
	  tools/with-display $(CTEST) $(TK9_BUILD); \
	fi
	@if [ "$${PIXOLT_SKIP_CROSS:-}" = 1 ]; then \
	  echo "make test: the s390x, aarch64, armhf and i386 suites were SKIPPED (PIXOLT_SKIP_CROSS=1)"; \
	else \
	  tools/install-deps cross && tools/with-display tools/test-cross; \
	fi
	@if [ "$${PIXOLT_SKIP_WINDOWS:-}" = 1 ]; then \
	  echo "make test: the Windows suite was SKIPPED (PIXOLT_SKIP_WINDOWS=1)"; \
	else \
	  tools/install-deps windows && tools/test-windows; \
	fi

demo:
	tools/install-deps demo
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF)
	tools/with-display tools/demo $(BUILD)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-*

bench:
	tools/install-deps bench
	$(call configure,build-bench,-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPIXOLT_BUILD_BENCHMARKS=ON)
	tools/with-display bench/run build-bench

fuzz:
	tests/fuzz/run all $(FUZZ_SECONDS)

check-builds:
	tools/install-deps check
	tools/with-display tools/check-builds
