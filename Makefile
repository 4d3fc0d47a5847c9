# Entry points. CMake + Ninja do the work underneath.
#   make          release binaries build/tallywick and build/upgrade
#   make run      build and start tallywick from its run folder (data beside it)
#   make test     sanitizer build of everything, all tests, a clang build, fuzz runs
#   make lint     clang-tidy over the program's sources (compile commands of build-test)
#   make bench    release benchmarks
#   make install  copy both programs into PREFIX (data lives beside them), the manual page
#                 into MANDIR
# make, make run and make install need only the build packages; make test, make lint and
# make bench also install the test kit (tools/deps.sh --test).

RUN_DIR ?= $(HOME)/.local/share/tallywick
PREFIX  ?= $(HOME)/tallywick
MANDIR  ?= $(HOME)/.local/share/man
JOBS    ?= $(shell nproc)

.PHONY: all deps test-deps run test lint bench install clean

all: deps build/build.ninja
	ninja -C build -j $(JOBS) tallywick upgrade

deps:
	@tools/deps.sh

test-deps:
	@tools/deps.sh --test

build/build.ninja:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release

build-test/build.ninja:
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON

# Every target must also compile with clang; the sanitizer tree runs the tests.
build-clang/build.ninja:
	CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug

build-fuzz/build.ninja:
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_FUZZ=ON

run: all
	@mkdir -p "$(RUN_DIR)"
	@cp build/tallywick build/upgrade "$(RUN_DIR)/"
	@echo "tallywick runs from $(RUN_DIR); its books are in $(RUN_DIR)/CHKFILES"
	@cd "$(RUN_DIR)" && ./tallywick

test: test-deps all build-test/build.ninja build-clang/build.ninja build-fuzz/build.ninja
	tools/check_format.sh
	ninja -C build-test -j $(JOBS)
	ninja -C build-clang -j $(JOBS)
	ninja -C build-fuzz -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)
	cd build-fuzz && ctest --output-on-failure

# Lint reads build-test's compile commands; building first makes its generated files exist.
lint: test-deps build-test/build.ninja
	ninja -C build-test -j $(JOBS)
	tools/lint.sh build-test

bench: test-deps all
	ninja -C build -j $(JOBS) benchmarks
	@for b in build/bench/*_bench; do echo "== $$b"; $$b; done

install: all
	@mkdir -p "$(PREFIX)"
	cp build/tallywick build/upgrade "$(PREFIX)/"
	@mkdir -p "$(MANDIR)/man1"
	cp tallywick.1 "$(MANDIR)/man1/"
	@echo "Installed into $(PREFIX); data will live in $(PREFIX)/CHKFILES; man page in $(MANDIR)/man1"

clean:
	rm -rf build build-test build-clang build-fuzz
