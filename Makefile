# make run   installs what is missing, builds and starts Quillmere
# make test  installs what is missing, builds with the sanitizers and runs every test headless
JOBS ?= $(shell nproc)

.PHONY: deps build run test build-test clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	build/app/quillmere

build-test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-test
