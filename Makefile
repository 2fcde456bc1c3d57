# The two commands a newcomer needs:
#   make run    install what is missing, build, register the controls, start the viewer
#               with sixteen loopback kit cameras (make run PROFILE=FILE: your own
#               camera profile instead)
#   make test   install what is missing, build with sanitizers, run every test
BUILD  ?= build
JOBS   ?= $(shell nproc)
GEN    := -G Ninja

.PHONY: deps run test build-release build-test fuzz-deps clean

deps:
	scripts/install-deps.sh

build-release: deps
	cmake -S . -B $(BUILD)/release $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_SANITIZE=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

build-test: deps
	cmake -S . -B $(BUILD)/test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DPV_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)

run: build-release
	PROFILE="$(PROFILE)" scripts/run-main.sh $(BUILD)/release

test: build-test
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS) --timeout 300

fuzz-deps:
	scripts/install-deps.sh fuzz

clean:
	rm -rf $(BUILD)
