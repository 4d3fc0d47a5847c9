# Entry points. CMake + Ninja do the work underneath.
#   make          release binaries build/tallywick and build/upgrade
#   make run      build and start tallywick from its run folder (data beside it)
#   make test     sanitizer build of everything, all tests, a clang build, fuzz runs
#   make lint     clang-tidy over the program's sources (compile commands of build-test)
#   make bench    release benchmarks
#   make install  the GNU layout: programs in $(DESTDIR)$(PREFIX)/bin, the manual page in
#                 $(DESTDIR)$(PREFIX)/share/man/man1 (PREFIX defaults to /usr/local)
#   make uninstall  removes what install put there, never the books
#   make deb      a Debian package of both programs and the manual page, in BUILD (its
#                 maintainer DEB_MAINTAINER="Name <address>", by default the git author;
#                 DEB_REVISION, the Debian revision, 1 by default)
# make, make run and make install need only the build packages; make deb also dpkg-dev;
# make test, make lint and make bench also install the test kit (tools/deps.sh --test).

RUN_DIR ?= $(HOME)/.local/share/tallywick
PREFIX  ?= /usr/local
BINDIR  ?= $(PREFIX)/bin
MANDIR  ?= $(PREFIX)/share/man
BUILD   ?= build
DEB_DIR ?= $(BUILD)
JOBS    ?= $(shell nproc)
# Installed, the upgrade program takes the package's name: a bare "upgrade" on everyone's
# PATH would say nothing of what it upgrades.
INSTALLED_PROGRAMS = tallywick tallywick-upgrade

.PHONY: all deps test-deps run test lint bench install uninstall deb clean

all: deps $(BUILD)/build.ninja
	ninja -C $(BUILD) -j $(JOBS) tallywick upgrade

deps:
	@tools/deps.sh

test-deps:
	@tools/deps.sh --test

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build-test/build.ninja:
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON

# Every target must also compile with clang; the sanitizer tree runs the tests.
build-clang/build.ninja:
	CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug

build-fuzz/build.ninja:
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_FUZZ=ON

# A RUN_DIR given as ~/bin where no shell expanded the ~ still means the home's bin.
RUN_PATH = $(patsubst ~/%,$(HOME)/%,$(RUN_DIR))

run: all
	@mkdir -p "$(RUN_PATH)"
	@cp $(BUILD)/tallywick $(BUILD)/upgrade "$(RUN_PATH)/"
	@echo "tallywick runs from $$(cd "$(RUN_PATH)" && pwd -P); its books are in $$(tools/books_folder.sh "$(RUN_PATH)")"
	@cd "$(RUN_PATH)" && ./tallywick

test: test-deps all build-test/build.ninja build-clang/build.ninja build-fuzz/build.ninja
	tools/check_format.sh
	ninja -C build-test -j $(JOBS)
	ninja -C build-clang -j $(JOBS)
	ninja -C build-fuzz -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)
	cd build-fuzz && ctest --output-on-failure -j $(JOBS)

# Lint reads build-test's compile commands; building first makes its generated files exist.
lint: test-deps build-test/build.ninja
	ninja -C build-test -j $(JOBS)
	tools/lint.sh build-test

bench: test-deps all
	ninja -C build -j $(JOBS) benchmarks
	@for b in build/bench/*_bench; do echo "== $$b"; $$b; done

# The books stay where they are: beside the programs when their folder is the user's own,
# else in $XDG_DATA_HOME/tallywick/CHKFILES; uninstall removes only the files install made.
install: all
	install -d -m 755 "$(DESTDIR)$(BINDIR)" "$(DESTDIR)$(MANDIR)/man1"
	install -m 755 $(BUILD)/tallywick "$(DESTDIR)$(BINDIR)/tallywick"
	install -m 755 $(BUILD)/upgrade "$(DESTDIR)$(BINDIR)/tallywick-upgrade"
	install -m 644 tallywick.1 "$(DESTDIR)$(MANDIR)/man1/tallywick.1"

uninstall:
	rm -f $(foreach p,$(INSTALLED_PROGRAMS),"$(DESTDIR)$(BINDIR)/$(p)") \
	      "$(DESTDIR)$(MANDIR)/man1/tallywick.1"

deb: all
	@tools/deps.sh --deb
	tools/make_deb.sh "$(BUILD)" "$(DEB_DIR)"

clean:
	rm -rf build build-test build-clang build-fuzz
