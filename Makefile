# Twin Deck: the commands a newcomer types. See README.md.
JOBS      ?= $(shell nproc)
BUILD     ?= build
CMAKE_ARGS ?=
# The sanitizer builds: -O1 as the sanitizers advise, line tables for their stack traces. Half the
# compile time of -O2 -g, which matters on CI's two cores.
SANITIZER_FLAGS = "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"

.PHONY: all deps configure build run test test-repeat test-asan test-tsan lint format bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/twindeck $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The suite run REPEAT times (each test until it fails) on two cores that two busy loops share with
# it: a test that waits for a count of frames instead of the event fails here. Takes a while, so
# it is not part of CI.
REPEAT      ?= 20
REPEAT_CPUS ?= 0,1
test-repeat: build
	@taskset -c $(REPEAT_CPUS) yes > /dev/null & b1=$$!; taskset -c $(REPEAT_CPUS) yes > /dev/null & b2=$$!; \
	trap 'kill $$b1 $$b2' EXIT; \
	cd $(BUILD) && taskset -c $(REPEAT_CPUS) ctest -j 2 --timeout 300 --output-on-failure --repeat until-fail:$(REPEAT)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SANITIZER_FLAGS) -DTWINDECK_SANITIZE=address -DTWINDECK_BENCH=OFF -DTWINDECK_DEMO_PACKS=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS) --timeout 600

# The threaded parts (audio engine, web workers, settings store, mix recorder) under ThreadSanitizer.
test-tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SANITIZER_FLAGS) -DTWINDECK_SANITIZE=thread -DTWINDECK_BENCH=OFF -DTWINDECK_DEMO_PACKS=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target engine_tests media_tests framework_tests native_tests
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure -j $(JOBS) --timeout 600 \
	  -R '^(Audio|Mixer|Midi|MainLoopWake|Microphone|Recorder|Waveform|WebFetch|HttpClient|SettingsDatabase|VeltoNetwork|ContentCache|InternetProbe|InternetService|ShareService|NativeMessages|VeltoLoggerConsoleThread|AnalyticsWriter|AnalyticsUploader|AnalyticsPath|AnalyticsService|BrowserDialog|SoundCloudLimits|TrackAnalysis|LibraryIndexer|LibraryScanner|FolderWatcher)[A-Za-z]*Test\.'

# Static checks (scripts/lint): clang-format on every tracked C++ file and clang-tidy on every
# source, JOBS at a time. LINT_FILES="a.cpp b.h" checks only those. `make format` mends the first.
lint: configure
	@BUILD=$(BUILD) JOBS=$(JOBS) LINT_FILES="$(LINT_FILES)" scripts/lint

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Every benchmark runs; the misses are listed at the end, and any miss fails the target.
bench: build
	@missed=""; \
	for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || missed="$$missed $$b"; done; \
	for s in bench/*.sh; do [ -f "$$s" ] || continue; echo "== $$s"; BUILD=$(BUILD) bash $$s || missed="$$missed $$s"; done; \
	if [ -n "$$missed" ]; then echo "Goals missed by:"; for m in $$missed; do echo "  $$m"; done; exit 1; fi; \
	echo "Every benchmark met its goals."

fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTWINDECK_FUZZ=ON -DTWINDECK_BENCH=OFF "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address" >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_decode_audio
	mkdir -p build-fuzz/corpus && ./build-fuzz/fuzz/fuzz_decode_audio -max_total_time=60 build-fuzz/corpus

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
