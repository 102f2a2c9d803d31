# Entry points: `make test`, `make bench`, `make fuzz`, `make run`, `make install`, `make deb`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# The compiler cache stays bounded on build machines with little disk; it
# holds the sanitizer, thread-checking, fuzz and run builds at once.
CCACHE_MAXSIZE ?= 12G
export CCACHE_MAXSIZE

TEST_DIR  := build/test
BENCH_DIR := build/release
RUN_DIR   := build/run
FUZZ_DIR  := build/fuzz
TSAN_DIR  := build/tsan

# `make fuzz`: seconds per target and targets running at once; FUZZ_TARGETS,
# FUZZ_SKIP and FUZZ_LOCALE pass through to scripts/run-fuzz.sh.
FUZZ_SECONDS ?= 20
FUZZ_JOBS ?= $(JOBS)

.PHONY: all deps test tsan bench fuzz run gps-demo phone-demo run-demo-data clean build-test build-fuzz \
        build-tsan build-install install deb check-deb

all: build-test

deps:
	@bash scripts/install-deps.sh

$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIDORA_SANITIZE=ON -DGLIDORA_TESTS=ON

# The versions of the main libraries come first, so that a failure names them.
build-test: deps $(TEST_DIR)/build.ninja
	@bash scripts/print-versions.sh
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

# The clang builds (fuzz, tsan): Debug with light optimisation.
CLANG_DEBUG := -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  "-DCMAKE_C_FLAGS_DEBUG=-g -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"

# libFuzzer targets of the readers, built with clang and both sanitizers,
# seeded by the project's own writers, each run for FUZZ_SECONDS.
$(FUZZ_DIR)/build.ninja: | deps
	cmake -S . -B $(FUZZ_DIR) $(CLANG_DEBUG) -DGLIDORA_FUZZ=ON -DGLIDORA_TESTS=OFF

build-fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: build-fuzz
	$(FUZZ_DIR)/targets/fuzz_seeds $(FUZZ_DIR)/corpus
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/run-fuzz.sh $(FUZZ_DIR)

# `make tsan`: the tests labelled "threads" (the test programs of the
# libraries that run threads and the window tests that drive them) built with
# clang-14 and ThreadSanitizer in build/tsan; reports fail the test, except the
# ones tests/support/tsan.supp leaves out. TSAN_TARGETS names the programs.
TSAN_TARGETS ?= test_gpsmodels test_features test_search test_routing test_tiles test_photos \
                test_services test_terrain test_mobiledeviceexport test_gui
$(TSAN_DIR)/build.ninja: | deps
	cmake -S . -B $(TSAN_DIR) $(CLANG_DEBUG) -DGLIDORA_TSAN=ON -DGLIDORA_TESTS=ON

build-tsan: deps $(TSAN_DIR)/build.ninja
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TARGETS)

# The window tests among them need a display, as for `make test`.
tsan: build-tsan
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(TSAN_DIR) -L threads -j $(JOBS) --output-on-failure; \
	else \
	  ctest --test-dir $(TSAN_DIR) -L threads -j $(JOBS) --output-on-failure; \
	fi

# `make run`: the program on the generated demo installation (its copy runs
# there), built with optimisation and assertions, without sanitizers. Settings, registry,
# caches and documents of the run stay below build/run/home. The program
# finds COM1 at the link build/run/gps-nmea and COM2 at build/run/gps-navibe,
# where `make gps-demo` (in a second terminal) puts a GPS mouse and a Navibe
# unit.
RUN_HOME := $(CURDIR)/$(RUN_DIR)/home
RUN_DEMO := $(CURDIR)/$(RUN_DIR)/demo
GPS_NMEA_LINK   := $(CURDIR)/$(RUN_DIR)/gps-nmea
GPS_NAVIBE_LINK := $(CURDIR)/$(RUN_DIR)/gps-navibe
# The folder of a Garmin unit as its drive shows it; the program searches
# only it for Garmin units.
GPS_GARMIN_UNIT := $(CURDIR)/$(RUN_DIR)/garmin-unit
RUN_ENV  := HOME=$(RUN_HOME) XDG_CONFIG_HOME=$(RUN_HOME)/.config \
            XDG_DATA_HOME=$(RUN_HOME)/.local/share XDG_CACHE_HOME=$(RUN_HOME)/.cache \
            GLIDORA_SERIAL_PORTS=1=$(GPS_NMEA_LINK),2=$(GPS_NAVIBE_LINK) \
            GLIDORA_GARMIN_MOUNTS=$(GPS_GARMIN_UNIT)
RUN_REGISTRY := $(RUN_HOME)/.config/Glidora/Glidora/registry.ini
# The demo tour as a GPS receiver recorded it (36 fixes), in the demo
# product's import folder.
RUN_NMEA_LOG := $(RUN_HOME)/Documents/Glidora Demo/Import/Demo Hochwald.log

$(RUN_DIR)/build.ninja: | deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g" \
	  -DGLIDORA_TESTS=OFF -DGLIDORA_SANITIZE=OFF

# The demo installation holds only generated files and the program's copy: an
# older or partial one is generated again from scratch (the generator does not
# add to archives it wrote before).
run-demo-data: deps $(RUN_DIR)/build.ninja
	cmake --build $(RUN_DIR) -j $(JOBS) --target glidora-demodata
	@if [ ! -f $(RUN_DEMO)/ProductsList.xml ] || [ ! -f $(RUN_REGISTRY) ] || \
	    [ ! -f $(RUN_DEMO)/PhotoService/photos.json ]; then \
	  echo "Generating the demo installation in $(RUN_DEMO) ..."; \
	  rm -rf $(RUN_DEMO); \
	  mkdir -p $(RUN_HOME) && env $(RUN_ENV) $(RUN_DIR)/tools/glidora-demodata $(RUN_DEMO); \
	fi

# The demo tour service (any login; its CA made by openssl in
# build/run/tour-service) runs beside the program, which the demo settings
# point at it. The program runs on a session bus of its own with a keyring
# unlocked by a fixed demo password, off the user's keyring.
RUN_TOURS := $(CURDIR)/$(RUN_DIR)/tour-service
# The demo photo service (tools/photo-service) runs beside the program on a
# free loopback port, the run's "Web/PhotoService" points at it, and it stops
# with the program. Its account is "demo" with the password "demo".
PHOTO_SERVICE := $(CURDIR)/tools/photo-service/photo-service.py
PHOTO_PORT_FILE := $(CURDIR)/$(RUN_DIR)/photo-service.port

run: run-demo-data
	cmake --build $(RUN_DIR) -j $(JOBS) --target glidora
	@# The program finds its own files beside itself, as in an installation.
	cp -f $(RUN_DIR)/glidora/glidora $(RUN_DEMO)/glidora
	python3 tools/demo-tour-service.py --dir $(RUN_TOURS) --certificates-only
	@rm -f $(PHOTO_PORT_FILE)
	@python3 tools/demo-tour-service.py --dir $(RUN_TOURS) & tours=$$!; \
	  python3 $(PHOTO_SERVICE) serve --root $(RUN_DEMO)/PhotoService --port 0 --port-file $(PHOTO_PORT_FILE) & \
	  photos=$$!; trap 'kill $$tours $$photos 2>/dev/null' EXIT INT TERM; \
	  for i in $$(seq 100); do [ -s $(PHOTO_PORT_FILE) ] && break; sleep 0.1; done; \
	  [ -s $(PHOTO_PORT_FILE) ] || { echo "the demo photo service did not start"; exit 1; }; \
	  python3 $(PHOTO_SERVICE) point-settings $(RUN_REGISTRY) http://127.0.0.1:$$(cat $(PHOTO_PORT_FILE)); \
	  mkdir -p -m 700 $(RUN_HOME)/run && cd $(RUN_DEMO) && \
	  env $(RUN_ENV) XDG_RUNTIME_DIR=$(RUN_HOME)/run dbus-run-session -- sh -c \
	    'printf %s glidora-demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec ./glidora'

# `make gps-demo`: the GPS mouse (the demo tour's NMEA recording, one fix a
# second, played again and again) on COM1 and a Navibe unit on COM2 holding
# the tour as two tracks (a new-track mark halfway), a route of 20 of its
# points and its waypoints A to C. Both run until Ctrl+C, which removes the
# links. A Garmin unit's drive is laid out once in build/run/garmin-unit: the
# tour as its current track (GPSBabel's GPX of the recording); what the
# program sends to it lands in its Garmin/GPX.
gps-demo: run-demo-data
	cmake --build $(RUN_DIR) -j $(JOBS) --target nmea-replay navibe-emu
	@if [ ! -f "$(GPS_GARMIN_UNIT)/Garmin/GarminDevice.xml" ]; then \
	  mkdir -p "$(GPS_GARMIN_UNIT)/Garmin/GPX/Current" && \
	  gpsbabel -t -i nmea -f "$(RUN_NMEA_LOG)" -o gpx,garminextensions \
	    -F "$(GPS_GARMIN_UNIT)/Garmin/GPX/Current/Current.gpx" && \
	  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
	    '<Device xmlns="http://www.garmin.com/xmlschemas/GarminDevice/v2"><Model><Description>Glidora Demo</Description></Model></Device>' \
	    > "$(GPS_GARMIN_UNIT)/Garmin/GarminDevice.xml"; \
	fi
	@echo "GPS mouse on COM1 ($(GPS_NMEA_LINK)), Navibe unit on COM2 ($(GPS_NAVIBE_LINK)); Ctrl+C ends both."
	@echo "Garmin unit drive in $(GPS_GARMIN_UNIT)."
	@$(RUN_DIR)/tools/nmea-replay "$(RUN_NMEA_LOG)" $(GPS_NMEA_LINK) & mouse=$$!; \
	  $(RUN_DIR)/tools/navibe-emu --file "$(RUN_NMEA_LOG)" --marks 0,18 --route 20 --waypoints 3 \
	    $(GPS_NAVIBE_LINK) & unit=$$!; \
	  trap 'kill $$mouse $$unit 2>/dev/null' INT TERM; \
	  wait $$mouse $$unit

# `make phone-demo`: the phone app for the phone link of `make run` (in a
# second terminal): it answers the program's announcement, pairs with the
# code it prints, hands out two tours and keeps what it gets in
# build/run/phone. Runs until Ctrl+C.
phone-demo:
	@mkdir -p $(RUN_DIR)/phone
	python3 tools/demo-phone.py --out $(RUN_DIR)/phone

# `make install`: the programs of `make run`'s build (optimised, without
# sanitizers) with their own files, the desktop entry, icons, file types and
# manual pages below PREFIX (DESTDIR is put before it). `make deb`: the same
# as a Debian package in build/run/package; `make check-deb` unpacks it into a
# fresh folder and starts the unpacked program on a demo product under Xvfb.
PREFIX ?= /usr/local
INSTALLED_PROGRAMS := glidora glidora-demodata glidora-mkfeaturedb

build-install: deps $(RUN_DIR)/build.ninja
	cmake --build $(RUN_DIR) -j $(JOBS) --target $(INSTALLED_PROGRAMS)

install: build-install
	DESTDIR="$(DESTDIR)" cmake --install $(RUN_DIR) --prefix "$(PREFIX)" --strip

deb: build-install
	rm -f $(RUN_DIR)/package/glidora_*.deb
	cd $(RUN_DIR) && cpack -G DEB

check-deb: deb
	bash scripts/check-deb.sh $(RUN_DIR)/package

clean:
	rm -rf build
