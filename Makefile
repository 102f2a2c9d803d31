# Entry points: `make test`, `make bench`, `make run`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

TEST_DIR  := build/test
BENCH_DIR := build/release
RUN_DIR   := build/run

.PHONY: all deps test bench run clean build-test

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

run:
	@echo "The application shell is not built yet: 'make run' arrives with it." >&2
	@exit 1

clean:
	rm -rf build
