# Commands for a new user on a fresh Debian machine.
#   make test   install what is missing, build, run every test (normal and sanitizer builds)
#   make bench  build and run the benchmarks, and print the table of their ratios
#   make run    build what the editor needs (no tests) and start it on the X display
#               (ARGS= options and files)

BUILD     ?= build
JOBS      ?= $(shell nproc)
PACKAGES  := build-essential cmake ninja-build googletest libgtest-dev libgmock-dev \
             libbenchmark-dev libfreetype-dev libfontconfig-dev libpng-dev libx11-dev \
             libxext-dev libxtst-dev fonts-ipafont-gothic fonts-ipafont-mincho \
             xvfb xauth xdotool x11-utils xclip imagemagick clang libclang-rt-dev libffi-dev \
             libasound2-dev libcairo2-dev libcups2-dev cups poppler-utils edict \
             uim-xim uim-anthy locales
SUDO      := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build test test-normal test-sanitize test-fuzz bench run

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@# The input-method test types Japanese through uim, which serves Japanese locales.
	@locale -a | grep -qi '^ja_JP.utf-\?8$$' || $(SUDO) localedef -i ja_JP -f UTF-8 ja_JP.UTF-8

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The X tests wait on a real X server and input method: a test that fails
# once on a loaded machine gets one more run, and the output names it
# (VJ_RETRY=0 turns this off).
CTEST := $(CURDIR)/tests/ctest_retry.sh

test-normal: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" $(CTEST) -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD)-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVJ_SANITIZE=ON
	cmake --build $(BUILD)-san -j $(JOBS)
	cd $(BUILD)-san && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  xvfb-run -a -s "-screen 0 1280x1024x24" $(CTEST) -j $(JOBS)

test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVJ_FUZZ=ON
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	tests/fuzz/run.sh $(BUILD)-fuzz/bin

test: test-normal test-sanitize test-fuzz

# The load, save, capacity and search benchmarks take their real Japanese
# text from the first package; the macro benchmark runs Lua as its peer.
BENCH_PACKAGES := debian-reference-ja lua5.4

bench: deps
	@missing=$$(for p in $(BENCH_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVJ_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS) --target vj_benches
	@bench/run.sh $(BUILD)-bench/bin

# The program directory (build/bin) is writable: VJW.INI, the logs and the
# swap file go there.  Without ARGS the editor opens a copy of the sample.
run: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target vj_program
	@[ -f $(BUILD)/bin/VJW.INI ] || { [ -f $(BUILD)/bin/EDICT.TXT ] && printf '[Mode]\r\nDicFile1=%s\r\n' "$(abspath $(BUILD))/bin/EDICT.TXT"; } > $(BUILD)/bin/VJW.INI
	@[ -f $(BUILD)/bin/VJWKEY.INI ] || cp resources/sample/macros/VJWKEY.INI $(BUILD)/bin/VJWKEY.INI
	@for f in resources/sample/macros/*.mac resources/sample/macros/*.vma; do \
	  [ -f $(BUILD)/bin/$$(basename $$f) ] || cp $$f $(BUILD)/bin/; done
	@[ -f $(BUILD)/bin/sample.txt ] || cp resources/sample/sample.txt $(BUILD)/bin/sample.txt
	@[ -n "$$DISPLAY" ] || { echo "DISPLAY is not set: run under X (or xvfb-run make run)"; exit 1; }
	$(BUILD)/bin/vjw $(if $(ARGS),$(ARGS),$(BUILD)/bin/sample.txt)
