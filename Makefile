# The README's commands. Everything builds out of tree under build/.
NPROC   := $(shell nproc)
NATIVE  := build/native
WINDOWS := build/windows
ROUTE   ?= panel.Overview
GEN     := -G Ninja -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps native windows test test-native test-windows run bench screenshot fixture-screenshot fuzz clean

all: native windows

deps:
	@bash scripts/install-deps.sh

native: deps
	@cmake -S . -B $(NATIVE) $(GEN) >/dev/null
	@cmake --build $(NATIVE) -j$(NPROC)

windows: deps
	@cmake -S . -B $(WINDOWS) $(GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(WINDOWS) -j$(NPROC)

test: native windows
	@$(MAKE) --no-print-directory test-native test-windows

test-native:
	cd $(NATIVE) && ctest -j$(NPROC) --output-on-failure

test-windows:
	bash scripts/with-wine.sh ctest --test-dir $(WINDOWS) --output-on-failure

run: windows
	@if [ -n "$$DISPLAY" ]; then scripts/wine-run.sh $(WINDOWS)/bin/zel-app.exe; \
	else scripts/screenshot.sh build/screenshots/zel-app.png $(WINDOWS)/bin/zel-app.exe "Control Panel"; fi

# The real window opened on a settings-catalogue id (ROUTE), saved as build/screenshots/ROUTE.png.
screenshot: windows
	scripts/screenshot.sh build/screenshots/$(ROUTE).png $(WINDOWS)/bin/zel-app.exe "Control Panel" -- --open-setting $(ROUTE)

# The same window over fixture data instead of this machine's (not shipped; for the pages).
fixture-screenshot: windows
	scripts/screenshot.sh build/screenshots/fixture/$(ROUTE).png $(WINDOWS)/bin/zel-app-fixture.exe "Control Panel" \
	  -- --open-setting $(ROUTE) $(FIXTURE_ARGS)

bench: native
	@ls $(NATIVE)/bench/bench_* >/dev/null 2>&1 || { echo "No benchmarks are built." >&2; exit 1; }
	@for b in $(NATIVE)/bench/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

# Fuzz targets (clang + libFuzzer), each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B build/fuzz $(GEN) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQV_FUZZ=ON >/dev/null
	@cmake --build build/fuzz -j$(NPROC) --target qv_fuzzers
	@ls build/fuzz/fuzz/fuzz_* >/dev/null 2>&1 || { echo "No fuzz targets are built." >&2; exit 1; }
	@for f in build/fuzz/fuzz/fuzz_*; do echo "== $$f"; $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 || exit 1; done

clean:
	rm -rf build
