# Thin front over CMake. Every target installs the Debian packages it needs first.
MAKEFLAGS += --no-print-directory
BUILD      ?= build
JOBS       ?= $(shell nproc)
# A test that hangs fails after this many seconds, unless it sets its own time.
TEST_TIMEOUT ?= 600
CMAKE      := cmake
# Extra configure arguments, e.g. CMAKE_ARGS=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON (as CI does).
CMAKE_ARGS ?=
DEPS       := bash tools/install-deps.sh
CONFIGURE   = $(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
TEST_SWITCHES := -DBUILD_TESTING=ON -DVIDEOTEKA_BENCHMARKS=ON

# `make fuzz`: libFuzzer targets built with clang, each run FUZZ_SECONDS on a scratch copy of its
# committed corpus; crash inputs land in $(FUZZ_BUILD)/findings.
FUZZ_BUILD     ?= build-fuzz
FUZZ_SECONDS   ?= 60
FUZZ_TARGETS   := record_fuzz listing_fuzz films_lines_fuzz films_import_fuzz films_decoding_fuzz \
                  films_roundtrip_fuzz
# The locale picks the ANSI code page the texts are decoded from (C: 1251; ja_JP.UTF-8: 932).
FUZZ_LOCALE    ?= C
# Inputs longer than a record mean nothing to record_fuzz.
FUZZ_MAX_LEN_record_fuzz  := 72
FUZZ_MAX_LEN_listing_fuzz := 1024
# A choice byte and fourteen records, or as text a few lines of five fields.
FUZZ_MAX_LEN_films_lines_fuzz := 1024
# Three choice bytes and a source of a few dozen lines.
FUZZ_MAX_LEN_films_import_fuzz := 2048
# A choice byte and a source past the decoder's first bytes.
FUZZ_MAX_LEN_films_decoding_fuzz := 1024
# Three choice bytes and fourteen records.
FUZZ_MAX_LEN_films_roundtrip_fuzz := 1011

# `make sanitize`: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV   := QT_QPA_PLATFORM=offscreen \
                  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0:strict_init_order=1 \
                  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: run test build-tests faults bench bench-atspi lint fuzz fuzz-build $(FUZZ_TARGETS:%=fuzz-%) sanitize clean

# The program alone: only what building and running it needs.
run:
	@$(DEPS) run
	@$(CONFIGURE)
	@$(CMAKE) --build $(BUILD) -j $(JOBS) --target videoteka
	@cd "$(CURDIR)" && ./$(BUILD)/src/videoteka

# A Debian package of the program, built with Debian's hardening flags in a folder of its own.
PACKAGE_BUILD ?= build-package
.PHONY: package
package:
	@$(DEPS) run
	@JOBS=$(JOBS) bash tools/build-package.sh $(PACKAGE_BUILD) $(PACKAGE_BUILD) $(CMAKE_ARGS)

build-tests:
	@$(DEPS) run test
	@$(CONFIGURE) $(TEST_SWITCHES)
	@$(CMAKE) --build $(BUILD) -j $(JOBS)

test: build-tests
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

# Every host call of the file commands failed with every failure it can meet; `make test` runs a
# sample of them.
faults: build-tests
	@cd $(BUILD) && VIDEOTEKA_FAULTS=all QT_QPA_PLATFORM=offscreen ctest -L faults --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

bench: build-tests
	@QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/listing_bench
	@./$(BUILD)/bench/films_bench

# A listing of a million records on a real accessibility bus, with and without a screen reader.
bench-atspi: build-tests
	@bash bench/atspi_listing.sh $(BUILD)/bench/atspi_listing

# clang-format and clang-tidy over every source of the tree; any finding fails.
lint: build-tests
	@$(DEPS) lint
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	@run-clang-tidy -p $(BUILD) -quiet -j $(JOBS) '$(CURDIR)/(src|tests|bench)/' >$(BUILD)/clang-tidy.log 2>&1 \
	    || { grep -E -A4 '(warning|error):' $(BUILD)/clang-tidy.log; exit 1; }
	@echo "lint: clean"

fuzz: $(FUZZ_TARGETS:%=fuzz-%)

fuzz-build:
	@$(DEPS) run test fuzz
	@$(CMAKE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	          -DVIDEOTEKA_FUZZ=ON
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

sanitize:
	@$(DEPS) run test
	@$(CMAKE) -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
	          -DVIDEOTEKA_SANITIZE=ON $(CMAKE_ARGS)
	@$(CMAKE) --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD) $(PACKAGE_BUILD)
