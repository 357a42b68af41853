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

.PHONY: all deps configure build test check-asan bench run clean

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

# The app, on the embedded local service unless a discovery_base is configured.
run: build
	$(BUILD)/quillmere

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
