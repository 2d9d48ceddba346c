# Thin front for CMake + Ninja.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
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

.PHONY: all setup build test sanitize tsan run bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Tests run in parallel, one per core.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

test: build sanitize tsan
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)
	$(TSAN_ENV) ctest --test-dir $(TSAN_BUILD) --output-on-failure -j$(JOBS)

$(ASAN_BUILD)/build.ninja: | setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja $(CMAKE_FLAGS) -DZEMTA_SANITIZE=ON

sanitize: setup $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD)

$(TSAN_BUILD)/build.ninja: | setup
	cmake -S . -B $(TSAN_BUILD) -G Ninja $(CMAKE_FLAGS) -DZEMTA_TSAN=ON

tsan: setup $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD)

# Only the program and what it needs, not the tests.
run: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) --target zemta
	$(BUILD)/zemta YIN_YANG.RAW

# The generator's table, then one table for each other program (bench/*_bench.sh).
bench: build
	bash bench/run.sh
	@for script in bench/*_bench.sh; do [ -e "$$script" ] || continue; bash "$$script" || exit 1; done

$(FUZZ_BUILD)/build.ninja:
	bash scripts/setup.sh clang libclang-rt-14-dev
	cmake -S . -B $(FUZZ_BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_CXX_COMPILER=clang++ -DZEMTA_FUZZ=ON

fuzz: setup $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) --target fuzz_targets
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
