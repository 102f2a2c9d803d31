# Entry points: `make test`, `make bench`, `make fuzz`, `make run`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

TEST_DIR  := build/test
BENCH_DIR := build/release
RUN_DIR   := build/run
FUZZ_DIR  := build/fuzz

# `make fuzz`: seconds per target and targets running at once; FUZZ_TARGETS,
# FUZZ_SKIP and FUZZ_LOCALE pass through to scripts/run-fuzz.sh.
FUZZ_SECONDS ?= 20
FUZZ_JOBS ?= $(JOBS)

.PHONY: all deps test bench fuzz run clean build-test build-fuzz

all: build-test

deps:
	@bash scripts/install-deps.sh

$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIDORA_SANITIZE=ON -DGLIDORA_TESTS=ON

build-test: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

# Tests that need a display run under xvfb-run when no display is set.
test: build-test
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(TEST_DIR) -j $(JOBS) --output-on-failure; \
	else \
	  ctest --test-dir $(TEST_DIR) -j $(JOBS) --output-on-failure; \
	fi

# Benchmarks that draw with OpenGL need a display too.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIDORA_TESTS=OFF -DGLIDORA_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	  xvfb-run -a -s "-screen 0 1280x1024x24" cmake --build $(BENCH_DIR) --target run_benchmarks; \
	else \
	  cmake --build $(BENCH_DIR) --target run_benchmarks; \
	fi

# libFuzzer targets of the readers, built with clang and both sanitizers,
# seeded by the project's own writers, each run for FUZZ_SECONDS.
$(FUZZ_DIR)/build.ninja: | deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  "-DCMAKE_C_FLAGS_DEBUG=-g -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
	  -DGLIDORA_FUZZ=ON -DGLIDORA_TESTS=OFF

build-fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: build-fuzz
	$(FUZZ_DIR)/targets/fuzz_seeds $(FUZZ_DIR)/corpus
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/run-fuzz.sh $(FUZZ_DIR)

run:
	@echo "The application shell is not built yet: 'make run' arrives with it." >&2
	@exit 1

clean:
	rm -rf build
