# The two commands of the README, `make run` and `make test`; and `make package`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: run test package deps configure build clean

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/numora

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A Debian package in $(BUILD), its contents listed and checked by lintian.
package: configure
	@scripts/install-deps --packaging
	rm -f $(BUILD)/numora_*.deb
	cmake --build $(BUILD) --target package -j $(JOBS)
	dpkg-deb --info $(BUILD)/numora_*.deb
	dpkg-deb --contents $(BUILD)/numora_*.deb
	lintian --fail-on error $(BUILD)/numora_*.deb

clean:
	rm -rf $(BUILD)
