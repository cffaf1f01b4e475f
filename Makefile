# Thin front over CMake. `make run` and `make test` install what they need first.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE   := cmake

# `make fuzz`: libFuzzer targets built with clang, each run FUZZ_SECONDS on a scratch copy of its
# committed corpus; crash inputs land in $(FUZZ_BUILD)/findings.
FUZZ_BUILD     ?= build-fuzz
FUZZ_SECONDS   ?= 60
FUZZ_TARGETS   := record_fuzz listing_fuzz
# The locale picks the ANSI code page the texts are decoded from (C: 1251; ja_JP.UTF-8: 932).
FUZZ_LOCALE    ?= C
# Inputs longer than a record mean nothing to record_fuzz.
FUZZ_MAX_LEN_record_fuzz  := 72
FUZZ_MAX_LEN_listing_fuzz := 1024

# `make sanitize`: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
SANITIZE_ENV   := QT_QPA_PLATFORM=offscreen \
                  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0:strict_init_order=1 \
                  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: deps configure build run test faults bench fuzz fuzz-build $(FUZZ_TARGETS:%=fuzz-%) sanitize clean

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

# Every host call of the file commands failed with every failure it can meet; `make test` runs a
# sample of them.
faults: build
	@cd $(BUILD) && VIDEOTEKA_FAULTS=all QT_QPA_PLATFORM=offscreen ctest -L faults --output-on-failure -j $(JOBS)

bench: configure
	@$(CMAKE) --build $(BUILD) -j $(JOBS) --target listing_bench
	@QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/listing_bench

fuzz: $(FUZZ_TARGETS:%=fuzz-%)

fuzz-build: deps
	@$(CMAKE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	          -DVIDEOTEKA_FUZZ=ON >/dev/null
	@$(CMAKE) --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)

# New inputs go to the scratch copy; the committed corpus is only read.
$(FUZZ_TARGETS:%=fuzz-%): fuzz-%: fuzz-build
	@rm -rf $(FUZZ_BUILD)/corpus/$*
	@mkdir -p $(FUZZ_BUILD)/corpus/$* $(FUZZ_BUILD)/findings/$*
	@cp tests/fuzz/corpus/$*/* $(FUZZ_BUILD)/corpus/$*/
	@echo "== $*: $(FUZZ_SECONDS) s"
	@LC_ALL=$(FUZZ_LOCALE) ./$(FUZZ_BUILD)/tests/fuzz/$* $(FUZZ_BUILD)/corpus/$* \
	    -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN_$*) -timeout=10 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/findings/$*/

sanitize: deps
	@$(CMAKE) -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	          "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" >/dev/null
	@$(CMAKE) --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD)
