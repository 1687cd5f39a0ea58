# make run: install what is missing, build and start Quillmere.
# make test: the same set-up, then every test, headless.
# make fuzz: the same set-up and clang, then the document window's fuzz
# target for FUZZ_SECONDS seconds on FUZZ_JOBS worker processes.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench bench-large fuzz clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/shell/quillmere

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && QT_QPA_PLATFORM=offscreen "$$b"; done

# The open benchmark with the 1,000,000-sibling and 100 MB documents too
# (needs about 10 GB of memory on the current code), and the value benchmark
# with its 100 MB values and 50 MB lines.
bench-large: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/bench_open --large
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/bench_values --large

$(FUZZ_DIR)/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DQUILLMERE_FUZZ=ON

fuzz: deps
	@scripts/install-deps.sh scripts/fuzz-packages.txt
	@$(MAKE) --no-print-directory $(FUZZ_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_DIR) --target fuzz_editwindow -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD_DIR)
