# make run: install what is missing, build and start Quillmere.
# make test: the same set-up, then every test, headless.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench bench-large clean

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
# (needs about 10 GB of memory on the current code).
bench-large: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/bench_open --large

clean:
	rm -rf $(BUILD_DIR)
