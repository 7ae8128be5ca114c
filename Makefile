# make run   installs what building and running need, builds and starts Quillmere
# make test  installs that and the test set, builds with the sanitizers and runs every test headless
#            (with clang, which compiles the sanitized code about a fifth faster than gcc)
# make fuzz  runs each fuzz target of the test build for FUZZ_SECONDS seconds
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

# The fuzz targets are built with the test build. Each starts from its corpus of real files and
# its dictionary when it has one, keeps what it finds in a scratch folder, and runs with an empty
# configuration folder. A crash, leak or sanitizer report stops the run.
FUZZ_TARGETS = canvasfile exchangefile settings mapfile
fuzz: build-test
	set -e; for t in $(FUZZ_TARGETS); do \
	  work=$$(mktemp -d); mkdir "$$work/found"; \
	  dict=; if [ -f fuzz/$$t.dict ]; then dict=-dict=fuzz/$$t.dict; fi; \
	  rc=0; XDG_CONFIG_HOME=$$work/config QT_QPA_PLATFORM=offscreen QUILLMERE_APPDIR=$(CURDIR)/build-test/app \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	    build-test/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -print_final_stats=1 \
	      $$dict "$$work/found" fuzz/corpus/$$t || rc=$$?; \
	  rm -rf "$$work"; [ $$rc -eq 0 ] || exit $$rc; \
	done

clean:
	rm -rf build build-test
