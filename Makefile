# make run  : install what is missing, build, start the program
# make test : install what is missing, build with sanitizers, run every test,
#             then the pools' tests under ThreadSanitizer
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

.PHONY: all deps run build test test-build test-tsan test-tsan-grid bench clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD_RUN)/build.ninja: | deps
	cmake -S . -B $(BUILD_RUN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVO_TESTS=OFF

build: deps $(BUILD_RUN)/build.ninja
	cmake --build $(BUILD_RUN) -j $(JOBS)

run: build
	./$(BUILD_RUN)/src/app/zentrovo

# Below four cores the benchmarks are compiled but not linked: their sanitized
# links would take a third of a cold build's time.
BENCH_LINK  := $(shell [ $(CORES) -ge 4 ] && echo ON || echo OFF)

$(BUILD_TEST)/build.ninja: | deps
	cmake -S . -B $(BUILD_TEST) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZENTROVO_SANITIZE=ON \
	      -DZENTROVO_BENCH_LINK=$(BENCH_LINK)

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
