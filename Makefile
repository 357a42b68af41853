# Quillmere's front door. `make test` is what CI runs.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= 2
CTEST_ARGS ?= --output-on-failure -j $(JOBS) --timeout 600

# Tests never touch the user's own folders: the shared objects that read the real
# locations (standard defaults, settings, documents, pictures) get a throw-away home.
test_home = QUILLMERE_DATA_HOME=$(abspath $(1))/test-home/data \
  QUILLMERE_CONFIG_HOME=$(abspath $(1))/test-home/config \
  QUILLMERE_DOCUMENTS_DIR=$(abspath $(1))/test-home/Documents \
  QUILLMERE_PICTURES_DIR=$(abspath $(1))/test-home/Pictures

.PHONY: all deps configure build test check-asan bench fuzz run clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	rm -rf $(BUILD)/test-home
	$(call test_home,$(BUILD)) ctest --test-dir $(BUILD) $(CTEST_ARGS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMERE_SANITIZE=ON -DQUILLMERE_BENCH=OFF

check-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	rm -rf $(ASAN_BUILD)/test-home
	$(call test_home,$(ASAN_BUILD)) \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) $(CTEST_ARGS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# libFuzzer targets (clang), each run FUZZ_SECONDS from the seed corpus in fuzz/corpus;
# what they find goes to build-fuzz/corpus, crashes to build-fuzz/artifacts. Not part of CI.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp)))

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUILLMERE_FUZZ=ON -DQUILLMERE_BENCH=OFF

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@mkdir -p $(FUZZ_BUILD)/artifacts
	@for t in $(FUZZ_TARGETS); do \
	  name=$${t#fuzz_}; mkdir -p $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$$name; \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  $(FUZZ_BUILD)/fuzz/$$t $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$$name \
	    -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$name- \
	    $$(cat fuzz/$$t.options 2>/dev/null) > $(FUZZ_BUILD)/$$name.log 2>&1; status=$$?; \
	  grep -E "DONE|stat::(number_of_executed_units|average_exec_per_sec|peak_rss)|ERROR|SUMMARY" $(FUZZ_BUILD)/$$name.log; \
	  if [ $$status -ne 0 ]; then echo "$$t failed: see $(FUZZ_BUILD)/$$name.log and $(FUZZ_BUILD)/artifacts"; exit 1; fi; \
	done

# The app, on the embedded local service unless a discovery_base is configured.
run: build
	$(BUILD)/quillmere

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
