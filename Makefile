# Thin front over CMake. `make run` and `make test` install what they need first.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE   := cmake

.PHONY: deps configure build run test bench clean

deps:
	@bash tools/install-deps.sh

configure: deps
	@$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@$(CMAKE) --build $(BUILD) -j $(JOBS)

run: build
	@cd "$(CURDIR)" && ./$(BUILD)/src/videoteka

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: configure
	@$(CMAKE) --build $(BUILD) -j $(JOBS) --target listing_bench
	@QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/listing_bench

clean:
	@rm -rf $(BUILD)
