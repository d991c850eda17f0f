# The two set-up commands: `make run` and `make test`. Everything builds under build/.
# `make EXE=path` also copies the program to path (as testing hosts build it);
# `make CXX=clang++` picks the compiler.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_CXX ?= clang++
# the node total of `vemo bench`, as the README's Bench: line states it
BENCH_NODES ?= $(shell sed -n 's/^Bench: \([0-9]*\).*/\1/p' README.md)
# ON turns compiler warnings into errors (CI does)
WERROR ?= OFF
# make's built-in default for CXX is not a choice; one given on the command line or in the environment is
ifneq ($(origin CXX),default)
COMPILER := -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all run test plain spsa perft-deep bench asan tsan fuzz pgo tune format format-check clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVEMO_WERROR=$(WERROR) $(COMPILER)
	cmake --build $(BUILD) -j $(JOBS)
ifneq ($(EXE),)
	mkdir -p "$(dir $(EXE))"
	cp "$(BUILD)/vemo" "$(EXE)"
endif

run: all
	$(BUILD)/vemo

# Without GoogleTest the build leaves the tests out; then testing must fail, not pass empty.
test: all
	@test -e $(BUILD)/tests/CTestTestfile.cmake && test -x $(BUILD)/tests/test_search || { echo "no tests built: install GoogleTest (libgtest-dev)"; exit 1; }
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE perft_deep

# The portable forms of the SSE2 code, in $(BUILD)-plain: the search's node
# total and the shallow perft suites must come out as in the default build.
plain:
	cmake -S . -B $(BUILD)-plain -DCMAKE_BUILD_TYPE=Release -DVEMO_NO_SSE2=ON -DVEMO_WERROR=$(WERROR) $(COMPILER)
	cmake --build $(BUILD)-plain -j $(JOBS)
	$(BUILD)-plain/vemo bench | tail -n 1 | grep -q '^$(BENCH_NODES) nodes' || { echo "plain build: vemo bench total is not $(BENCH_NODES)"; exit 1; }
	cd $(BUILD)-plain && ctest --output-on-failure -j $(JOBS) -R 'Perft|Walk|Rules|GoPerft'

# The tuning build in $(BUILD)-spsa: every number of src/deep/params.def a UCI
# spin option (tools/spsa/spsa.py tunes them). At the defaults its search must
# be the normal build's: the same bench total and search signature.
spsa:
	cmake -S . -B $(BUILD)-spsa -DCMAKE_BUILD_TYPE=Release -DVEMO_SPSA=ON -DVEMO_WERROR=$(WERROR) $(COMPILER)
	cmake --build $(BUILD)-spsa -j $(JOBS) --target vemo test_search test_uci
	$(BUILD)-spsa/vemo bench | tail -n 1 | grep -q '^$(BENCH_NODES) nodes' || { echo "tuning build: vemo bench total is not $(BENCH_NODES)"; exit 1; }
	cd $(BUILD)-spsa && ctest --output-on-failure -j $(JOBS) -R 'Signature|SearchParams'

perft-deep: all
	cd $(BUILD) && ctest --output-on-failure -L perft_deep

bench:
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVEMO_BENCH=ON -DVEMO_TESTS=OFF -DVEMO_WERROR=$(WERROR)
	cmake --build $(BUILD)-bench -j $(JOBS)
	set -e; for b in $(BUILD)-bench/bench/*_bench; do echo "== $$b"; $$b; done

asan:
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DVEMO_SANITIZE=ON -DVEMO_WERROR=$(WERROR)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS) -LE perft_deep

# ThreadSanitizer on the tests that search with several threads (and the table's)
tsan:
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=Debug -DVEMO_TSAN=ON -DVEMO_WERROR=$(WERROR)
	cmake --build $(BUILD)-tsan -j $(JOBS) --target vemo test_deep test_datagen
	cd $(BUILD)-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R '^(HostThreads|Deep|DeepTablebase|Datagen)\.'

fuzz:
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=Debug -DVEMO_FUZZ=ON -DVEMO_TESTS=OFF -DVEMO_WERROR=$(WERROR)
	cmake --build $(BUILD)-fuzz -j $(JOBS)

# A profile-guided build in $(BUILD)-pgo: instrumented build, training run,
# then the same objects rebuilt from the counts it wrote.
pgo:
	rm -rf $(BUILD)-pgo
	cmake -S . -B $(BUILD)-pgo -DCMAKE_BUILD_TYPE=Release -DVEMO_TESTS=OFF -DVEMO_PGO=generate
	cmake --build $(BUILD)-pgo -j $(JOBS) --target vemo
	sh bench/pgo_train.sh $(BUILD)-pgo/vemo
	cmake -S . -B $(BUILD)-pgo -DVEMO_PGO=use
	cmake --build $(BUILD)-pgo -j $(JOBS) --target vemo
	sh bench/pgo_train.sh $(BUILD)-pgo/vemo check

# Texel tuning of the tapered evaluation: fits the weights to the positions in
# DATA (tools/texel/make_data.sh makes them), starting from the weights the
# program was built with, and rewrites src/eval/weights.cpp.
DATA ?= data/positions.txt
EPOCHS ?= 300
PULL ?= 1e-8
tune: all
	$(BUILD)/vemo-tune $(DATA) src/eval/weights.cpp $(EPOCHS) 100000000 $(PULL)

# Source layout by .clang-format: `format` rewrites the files, `format-check`
# only reports what it would change and fails if anything.
CLANG_FORMAT ?= clang-format
FORMAT_FILES = $(shell find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort)

format:
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES) && echo "layout: $(words $(FORMAT_FILES)) files as .clang-format lays them out"

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-plain $(BUILD)-spsa $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-pgo
