# Thin front for CMake + Ninja.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Every build configured here treats a warning in the project's code as an
# error (ZEMTA_WERROR); WERROR=OFF builds with a compiler that warns of more.
WERROR ?= ON
CONFIGURE = cmake -S . -G Ninja $(CMAKE_FLAGS) -DZEMTA_WERROR=$(WERROR)
# The second build of `make test`: everything with ASan and UBSan.
ASAN_BUILD ?= build-asan
# The third build of `make test`: everything with ThreadSanitizer.
TSAN_BUILD ?= build-tsan
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:exitcode=86
# `make fuzz`: libFuzzer targets built with clang, each run FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# Any sanitizer report stops the program with status 86, which no test
# expects, so every report fails the run.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86

# `make install`: the three programs, the bundled map, the manual pages, the
# bash completions and the documents under PREFIX (staged under DESTDIR if
# set); `make uninstall` removes them again.
PREFIX ?= /usr/local
DESTDIR ?=
PROGRAMS = zemta zemta-map zemta-view

.PHONY: all setup build programs test sanitize tsan run install uninstall package bench fuzz clean

# The three programs alone, not the tests.
all: programs

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja: | setup
	$(CONFIGURE) -B $(BUILD)

# Everything: the programs, the bench's program, the tests.
build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD)

programs: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) --target $(PROGRAMS)

# Tests run in parallel, one per core.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

# Three passes: the plain build, ASan+UBSan, TSan. Each is built and run
# even when an earlier one failed; the end names the passes that failed.
test:
	@failed=""; \
	$(MAKE) --no-print-directory build && \
	  ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) || failed="$$failed plain"; \
	$(MAKE) --no-print-directory sanitize && \
	  $(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) || failed="$$failed ASan+UBSan"; \
	$(MAKE) --no-print-directory tsan && \
	  $(TSAN_ENV) ctest --test-dir $(TSAN_BUILD) --output-on-failure -j$(JOBS) || failed="$$failed TSan"; \
	if [ -n "$$failed" ]; then echo "make test: these passes failed:$$failed"; exit 1; fi; \
	echo "make test: the plain, ASan+UBSan and TSan passes all passed"

$(ASAN_BUILD)/build.ninja: | setup
	$(CONFIGURE) -B $(ASAN_BUILD) -DZEMTA_SANITIZE=ON

sanitize: setup $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD)

$(TSAN_BUILD)/build.ninja: | setup
	$(CONFIGURE) -B $(TSAN_BUILD) -DZEMTA_TSAN=ON

tsan: setup $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD)

# The programs alone, then the menu on the map copied beside zemta.
run: programs
	cd $(BUILD) && ./zemta YIN_YANG.RAW

install: programs
	bash scripts/installed.sh folders $(BUILD) "$(PREFIX)"
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# What the last `make install` from this build put there, by its manifest.
uninstall:
	DESTDIR="$(DESTDIR)" bash scripts/installed.sh remove $(BUILD)

# A Debian package (build/zemta_VERSION_ARCH.deb) of the same files under
# /usr; dpkg-shlibdeps (dpkg-dev) finds its dependencies.
package: programs
	bash scripts/setup.sh dpkg-dev
	cpack -G DEB --config $(BUILD)/CPackConfig.cmake

# The generator's table, then one table for each other program (bench/*_bench.sh).
bench: build
	bash bench/run.sh
	@for script in bench/*_bench.sh; do [ -e "$$script" ] || continue; bash "$$script" || exit 1; done

$(FUZZ_BUILD)/build.ninja:
	bash scripts/setup.sh clang libclang-rt-14-dev
	$(CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DZEMTA_FUZZ=ON

fuzz: setup $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) --target fuzz_targets
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
