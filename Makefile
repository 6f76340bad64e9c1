# The two commands: `make run` and `make test`; CI adds `make test-asan` and `make fuzz`.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# Test programs run side by side, each on a desktop of its own (tests/session.sh).
TEST_JOBS ?= $(JOBS)

.PHONY: run test test-asan fuzz deps build build-release bench clean install package test-package shots

deps:
	@bash scripts/install-deps.sh

# Line tables only (-g1): enough for a crash's stack, and a good part of the build's time less.
$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIX_BUILD_TESTS=ON -DTARVIX_UNITY=ON \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)/src/tarvix

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_JOBS)

# What the packages hold: the program, its tools, the backend, manual pages and changelogs.
PACKAGE_TARGETS = tarvix tarvix-playlist tarvix-webdav tarvix-mediaserver tarvix-backend tarvix-package-files

# Pictures of the screens in both languages and on both video drawing paths, as PNG files in
# SHOTS_DIR, for a person to look at (tests/tarvix_shots.cpp), on a desktop of their own.
SHOTS_DIR ?= $(BUILD_DIR)/shots
shots: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvix-shots
	mkdir -p $(SHOTS_DIR)
	bash tests/session.sh $(BUILD_DIR)/tests/tarvix-shots $(abspath $(SHOTS_DIR))

# Installs what the desktop package holds (the program, its tools, desktop entry, icon,
# metainfo and manual pages) under PREFIX (CMake's default: /usr/local); DESTDIR is honoured.
install: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(filter-out tarvix-backend,$(PACKAGE_TARGETS))
	cmake --install $(BUILD_DIR) --component tarvix --strip $(if $(PREFIX),--prefix $(PREFIX))

# The Debian packages tarvix and tarvix-backend in $(BUILD_DIR)/package/.
package: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PACKAGE_TARGETS)
	rm -f $(BUILD_DIR)/package/*.deb
	cd $(BUILD_DIR) && cpack -G DEB -B package

# Makes the packages and checks them: lintian, the metainfo, the service unit, and what the
# desktop package holds, unpacked into a throw-away root.
test-package: package
	bash scripts/test-package.sh $(BUILD_DIR)/package

# The suite built with AddressSanitizer and UndefinedBehaviorSanitizer (the test programs and
# the tools they run, nothing else), optimised lightly and with line tables only, which is
# what the sanitizers' reports need; any report fails it. By default the window-free programs
# (everything read from outside: lists, guides, HTTP, WebDAV and media-server replies, stores,
# and the tools), which is what CI runs; ASAN_SCOPE=all builds and runs every test program.
ASAN_SCOPE ?= window-free
test-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIX_BUILD_TESTS=ON -DTARVIX_SANITIZE=ON \
	  -DTARVIX_UNITY=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS) --target $(if $(filter all,$(ASAN_SCOPE)),tarvix_tests,tarvix_window_free_tests)
	cd $(ASAN_BUILD_DIR) && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(TEST_JOBS) \
	  $(if $(filter all,$(ASAN_SCOPE)),,-L window-free)

# libFuzzer targets (clang), FUZZ_SECONDS each.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTARVIX_FUZZ=ON -DTARVIX_BUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	bash scripts/run-fuzz.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIX_BUILD_BENCH=ON -DTARVIX_BUILD_TESTS=ON -DTARVIX_UNITY=ON
	cmake --build build-bench -j $(JOBS)
	@bash bench/run-all.sh build-bench

clean:
	rm -rf $(BUILD_DIR) build-bench $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
