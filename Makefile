# The two commands of the README, `make run` and `make test`; and `make package`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: run test package deps test-deps build clean

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --test

# The program and numora-cli only: no tests, no benchmarks, the user's compiler warnings
# shown but not fatal. A build folder made by `make test` is used as it is.
run: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja \
	  -DNUMORA_TESTS=OFF -DNUMORA_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target numora numora-cli
	$(BUILD)/app/numora

# Everything, warnings as errors, linked by lld, and every test.
build: test-deps
	cmake -S . -B $(BUILD) -G Ninja -DNUMORA_TESTS=ON -DNUMORA_BENCH=ON -DNUMORA_WERROR=ON \
	  -DNUMORA_LINKER=lld $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A Debian package in $(BUILD), its contents listed and checked by lintian.
package: deps
	@scripts/install-deps --packaging
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja \
	  -DNUMORA_TESTS=OFF -DNUMORA_BENCH=OFF $(CMAKE_FLAGS)
	rm -f $(BUILD)/numora_*.deb
	cmake --build $(BUILD) --target package -j $(JOBS)
	dpkg-deb --info $(BUILD)/numora_*.deb
	dpkg-deb --contents $(BUILD)/numora_*.deb
	lintian --fail-on error $(BUILD)/numora_*.deb

clean:
	rm -rf $(BUILD)
