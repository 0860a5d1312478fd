# Quillo — top-level commands. The real build is CMake; this file only
# strings together install, configure, build and run.

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE    ?= cmake
GEN      := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# CI builds treat warnings as errors.
WERROR   := $(if $(CI),-DQUILLO_WERROR=ON,)
ARGS     ?=
# make install: where to (DESTDIR, if set, is put before it).
PREFIX   ?= /usr/local
WEB      ?= build-web
# make serve-web: the address and port the page is served on.
WEB_ADDR ?= 127.0.0.1
WEB_PORT ?= 8080
EMCMAKE  ?= emcmake
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH),)

.PHONY: all deps configure build play test asan asan-clang bench fuzz clean install deb web web-deps serve-web test-web

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	$(CMAKE) -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR)

configure: $(BUILD)/CMakeCache.txt

build: configure
	$(CMAKE) --build $(BUILD) -j $(JOBS)

# Only the game and its assets: the tests and benchmarks are left for `make test`.
play: deps
	@$(MAKE) --no-print-directory configure
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target quillo
	./$(BUILD)/quillo $(ARGS)

# The normal suite, then the same suite built with the sanitizers.
test: deps
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	@$(MAKE) --no-print-directory asan
	@$(MAKE) --no-print-directory test-web

# AddressSanitizer and UndefinedBehaviorSanitizer (the compiler in CC/CXX, gcc
# by default): Debug at -O1, which keeps the suite fast under the checks, and
# no benchmarks. Any report fails the test that made it.
ASAN_BUILD ?= build-asan
SAN_ENV  := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
asan: deps
	$(CMAKE) -S . -B $(ASAN_BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQUILLO_SANITIZE=ON \
	  -DQUILLO_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" $(WERROR)
	$(CMAKE) --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900

# The same suite under clang's sanitizers, which check more than gcc's (null
# plus an offset, for one), in build-asan-clang. Not part of make test.
asan-clang:
	@$(MAKE) --no-print-directory asan ASAN_BUILD=build-asan-clang CC=clang CXX=clang++

bench: deps
	@$(MAKE) --no-print-directory build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

# The web version: libraries from Debian sources (built once, cached in
# $(WEB)/deps), the desktop build's generated assets, then Emscripten.
web-deps: deps
	@scripts/build-web-deps $(WEB)/deps

web: web-deps
	@$(MAKE) --no-print-directory configure
	$(CMAKE) --build $(BUILD) --target assets -j $(JOBS)
	@[ -f $(WEB)/CMakeCache.txt ] || $(EMCMAKE) $(CMAKE) -S . -B $(WEB) $(GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DQUILLO_WEB_ASSETS=$(abspath $(BUILD))/assets $(WERROR)
	$(CMAKE) --build $(WEB) -j $(JOBS)

serve-web: web
	@$(MAKE) --no-print-directory build
	./$(BUILD)/quillo --serve-web $(WEB) --bind $(WEB_ADDR) --port $(WEB_PORT) $(ARGS)

# The binary, the generated assets, the .desktop entry, the icon and the man
# page under PREFIX; the installed game finds its assets from its own place.
install: build
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package (BUILD/quillo_VERSION_ARCH.deb), its contents checked,
# lintian-clean, and run headless from a dpkg -x root.
deb: build
	scripts/make-deb $(BUILD)

# libFuzzer targets (clang): FUZZ_SECONDS per target (default 60), FUZZ_JOBS at a time.
fuzz: deps
	fuzz/run

# The web version's browser tests (headless Chromium) after building it.
test-web: web
	$(CMAKE) -S . -B $(BUILD) -DQUILLO_WEB_TESTS=ON
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target quillo
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -R '^WebPage\.'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-asan-clang build-fuzz $(WEB)
