# The two commands a newcomer needs:
#   make run    install what is missing, build, register the controls, start the viewer
#               with sixteen loopback kit cameras (make run PROFILE=FILE: your own
#               camera profile instead)
#   make test   install what is missing, build with sanitizers, run every test
#   make build-release / build-test   only build the one configuration
# The release build (build/release) has the programs, controls, tools and
# benchmarks and no tests; the test build (build/test) has everything.
BUILD  ?= build
JOBS   ?= $(shell nproc)
# Tests spend much of their time waiting on peers, programs and timers, so
# ctest runs twice as many at once as there are cores.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
GEN    := -G Ninja
# WERROR=ON makes warnings in our own code errors (what CI builds with); when
# it is not given, a build folder keeps what it was configured with, and a
# first configure leaves warnings as warnings, so that another compiler's new
# warning never stops `make run`.
WERROR ?=
werror := $(if $(WERROR),-DPV_WERROR=$(WERROR))

.PHONY: deps run test build-release build-test fuzz-deps clean

deps:
	scripts/install-deps.sh

build-release: deps
	cmake -S . -B $(BUILD)/release $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_SANITIZE=OFF \
	      -DPV_TESTS=OFF $(werror)
	cmake --build $(BUILD)/release -j $(JOBS)

build-test: deps
	cmake -S . -B $(BUILD)/test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DPV_SANITIZE=ON \
	      -DPV_TESTS=ON $(werror)
	cmake --build $(BUILD)/test -j $(JOBS)

run: build-release
	PROFILE="$(PROFILE)" scripts/run-main.sh $(BUILD)/release

test: build-test
	cd $(BUILD)/test && ctest --output-on-failure -j $(TEST_JOBS) --timeout 300

fuzz-deps:
	scripts/install-deps.sh fuzz

clean:
	rm -rf $(BUILD)
