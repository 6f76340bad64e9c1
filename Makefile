# The two commands: `make run` and `make test`.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test deps build build-release bench clean

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIX_BUILD_TESTS=ON

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)/src/tarvix

test: build
	cd $(BUILD_DIR) && dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j 1

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIX_BUILD_BENCH=ON -DTARVIX_BUILD_TESTS=ON
	cmake --build build-bench -j $(JOBS)
	@bash bench/run-all.sh build-bench

clean:
	rm -rf $(BUILD_DIR) build-bench
