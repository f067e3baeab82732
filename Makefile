# make run  : install what the program needs, build, start the program
# make test : install what the program and the tests need, build with
#             sanitizers, run every test, then the pools' tests under
#             ThreadSanitizer
# make install [PREFIX=/usr/local]: build and install the program, its desktop
#             entry and its icon (PREFIX=~/.local needs no root)
# make uninstall: remove what the last make install installed
# make test-tsan: only the pools' tests under ThreadSanitizer
# make test-tsan-grid: the results grid's thumbnail thread tests under it
# make bench: build and run the benchmarks (optimised build)

BUILD_RUN   := build/run
BUILD_TEST  := build/test
BUILD_TSAN  := build/tsan
BUILD_BENCH := build/bench
CORES       := $(shell nproc)
JOBS        ?= $(CORES)
CMAKE_GEN   := -G Ninja

PREFIX      ?= /usr/local

.PHONY: all deps deps-program run build install uninstall test test-build test-tsan test-tsan-grid bench clean

all: build

deps-program:
	@./scripts/install-deps.sh program

deps:
	@./scripts/install-deps.sh tests

$(BUILD_RUN)/build.ninja: | deps-program
	cmake -S . -B $(BUILD_RUN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVO_TESTS=OFF

build: deps-program $(BUILD_RUN)/build.ninja
	cmake --build $(BUILD_RUN) -j $(JOBS)

run: build
	./$(BUILD_RUN)/src/app/zentrovo

install: build
	cmake --install $(BUILD_RUN) --prefix $(PREFIX)

# What the last install wrote, as its manifest lists it (its last line has
# no newline), and the program's folder once it is empty.
uninstall:
	@if [ -f $(BUILD_RUN)/install_manifest.txt ]; then \
		while IFS= read -r f || [ -n "$$f" ]; do rm -f "$$f" && echo "Removed $$f"; done < $(BUILD_RUN)/install_manifest.txt; \
		sed -n 's|/zentrovo/zentrovo$$||p' $(BUILD_RUN)/install_manifest.txt | while IFS= read -r d; do \
			rmdir "$$d/zentrovo" 2>/dev/null || true; done; \
		rm -f $(BUILD_RUN)/install_manifest.txt; \
	else echo "Nothing installed from $(BUILD_RUN)"; fi

# Below four cores the benchmarks are compiled but not linked (their sanitized
# links would take a third of a cold build's time), and the debug information
# is line tables only (a fifth of the compile time): a cold run fits its hour.
SMALL       := $(shell [ $(CORES) -ge 4 ] && echo OFF || echo ON)
BENCH_LINK  := $(if $(filter ON,$(SMALL)),OFF,ON)

# The sanitized tests' tree is built by clang: it compiles these files in
# two thirds of GCC's time (half for the test files), the larger part of a
# cold run. The program itself is built by GCC.
$(BUILD_TEST)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_TEST) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZENTROVO_SANITIZE=ON \
	      -DZENTROVO_BENCH_LINK=$(BENCH_LINK) -DZENTROVO_LINE_TABLES_ONLY=$(SMALL)

test-build: deps $(BUILD_TEST)/build.ninja
	cmake --build $(BUILD_TEST) -j $(JOBS)

test: test-build
	cd $(BUILD_TEST) && \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	QT_QPA_PLATFORM=offscreen \
	ctest --output-on-failure -j $(JOBS)
	@# A second instrumented build of half the program: on fewer than four
	@# cores it would push a cold run past its time, so it waits for make test-tsan.
	@if [ $(CORES) -ge 4 ]; then $(MAKE) test-tsan; \
	else echo "== ThreadSanitizer pool tests skipped on $(CORES) cores: run make test-tsan"; fi

# Only the executables that hold the comparison pools' and the network
# discovery's tests, and the libraries they link: the rest of the suite would
# double the build for little.
TSAN_TESTS := test_engine:'ScanFileXTest.*:Walkers/PrepareGroupPoolThreadTest.*' test_similarity:'ImagePool*:VideoPool*' test_db:'-CacheDurability.*' test_locations:'NetworkServersTest.*'

$(BUILD_TSAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_TSAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZENTROVO_TSAN=ON

test-tsan: deps $(BUILD_TSAN)/build.ninja
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target $(foreach t,$(TSAN_TESTS),$(firstword $(subst :, ,$(t))))
	@set -e; for t in $(TSAN_TESTS); do \
		exe=$${t%%:*}; filter=$${t#*:}; \
		echo "== $$exe $$filter under ThreadSanitizer"; \
		TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
		QT_QPA_PLATFORM=offscreen \
		ZENTROVO_TEST_DATA=$(CURDIR)/tests/data \
		./$(BUILD_TSAN)/tests/$$exe --gtest_filter="$$filter"; \
	done

test-tsan-grid: deps $(BUILD_TSAN)/build.ninja
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target test_ui_results
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	QT_QPA_PLATFORM=offscreen \
	ZENTROVO_TEST_DATA=$(CURDIR)/tests/data \
	./$(BUILD_TSAN)/tests/test_ui_results --gtest_filter='ThumbThread*:GridThumbs*'

$(BUILD_BENCH)/build.ninja: | deps
	cmake -S . -B $(BUILD_BENCH) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZENTROVO_TESTS=OFF -DZENTROVO_BENCH=ON

bench: deps $(BUILD_BENCH)/build.ninja
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	@for b in $(BUILD_BENCH)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
