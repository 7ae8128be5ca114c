# make run   installs what building and running need, builds and starts Quillmere
# make test  installs that and the test set, builds with the sanitizers and runs every test headless
#            (with clang, which compiles the sanitized code about a fifth faster than gcc)
# make fuzz  builds the fuzz targets with clang and runs each for FUZZ_SECONDS seconds
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

.PHONY: deps test-deps build run test build-test fuzz clean

deps:
	scripts/install-deps run

test-deps:
	scripts/install-deps test

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	build/app/quillmere

build-test: test-deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

fuzz: test-deps
	cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)
	work=$$(mktemp -d) && trap 'rm -rf "$$work"' EXIT && \
	  build-fuzz/fuzz_canvasfile -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -print_final_stats=1 \
	    -dict=fuzz/canvasfile.dict "$$work" fuzz/corpus/canvasfile
	work=$$(mktemp -d) && trap 'rm -rf "$$work"' EXIT && \
	  build-fuzz/fuzz_exchangefile -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -print_final_stats=1 \
	    -dict=fuzz/exchangefile.dict "$$work" fuzz/corpus/exchangefile

clean:
	rm -rf build build-test build-fuzz
